// A private sound server that speaks the PulseAudio protocol, for tests and
// benchmarks: PulseAudio itself or PipeWire with its PulseAudio front, with a
// null sink in a fresh runtime folder, reached only through its own socket;
// and a recorder of that sink's monitor. Neither touches the machine's own
// sound server.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace pulsetest {

class PulseServer {
  public:
    // PulseAudioWithRewinds keeps the null sink's rewinds: its monitor is
    // then not true to what it plays, but it wakes as seldom as a card's.
    enum class Kind { PulseAudio, PulseAudioWithRewinds, PipeWire };

    // Starts the server with one null sink, the default, and the native
    // protocol on a socket in a temporary folder; ok() says whether it came up.
    explicit PulseServer(Kind kind = Kind::PulseAudio);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool ok() const { return ready_; }
    // Why it did not come up, with the server's log.
    const std::string& failure() const { return failure_; }
    // The value for PULSE_SERVER.
    std::string address() const { return "unix:" + socket_; }
    // The null sink's monitor source.
    static const char* monitor() { return "tunavo_null.monitor"; }
    // The process that serves the protocol.
    pid_t pid() const { return pids_.empty() ? -1 : pids_.back(); }

  private:
    bool startPulseAudio(char** env, bool rewinds);
    bool startPipeWire(char** env);
    bool startChild(const std::vector<std::string>& args, char** env, const std::string& socket);
    bool pactl(const std::string& command, std::string* output = nullptr) const;
    std::string log() const { return dir_ + "/server.log"; }

    std::string dir_;
    std::string socket_;
    std::vector<pid_t> pids_; // in the order started
    bool ready_ = false;
    std::string failure_;
};

// Records the monitor of a server's null sink, 16-bit mono at 44.1 kHz,
// through `parec` with a short latency, so what arrives is what the sink has
// just played.
class MonitorRecorder {
  public:
    static constexpr int kRate = 44100;

    explicit MonitorRecorder(const PulseServer& server);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    bool ok() const { return pid_ > 0; }
    // Samples received so far.
    size_t received();
    // Waits until more than `count` samples have arrived or the bound has passed.
    bool waitForMoreThan(size_t count, int boundMs);
    // Waits until a sample from `from` on is louder than silence or the bound
    // has passed.
    bool waitForSound(size_t from, int boundMs);
    std::vector<int16_t> samples();

  private:
    void readLoop(int fd);

    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<int16_t> samples_; // guarded by mutex_
};

} // namespace pulsetest
