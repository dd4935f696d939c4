// Playback to a real sound server: a private PulseAudio (or PipeWire) with a
// null sink, started here and ended here.
//   pulse_bench latency FILE [ROUNDS [pipewire]]
//       Play to first sound: from the play command to the first sound in a
//       recording of the sink's monitor (which adds its own ~10 ms), the layer
//       and a bare playbin to pulsesink interleaved round by round; to
//       PipeWire's PulseAudio front when asked.
//   pulse_bench faults FILE [ROUNDS [pipewire]]
//       What reached the sink, lined up with the file: play 1.5 s, jump to
//       two thirds of the file, play to the end; the layer and a bare playbin
//       to pulsesink (seeking as any player does) round by round. Per player:
//       the rounds the sink played sample for sample, the breaks (gaps,
//       repeats, skips, sound not from the file), and how much of the file
//       went unheard at the start and at the jump.
//   pulse_bench cpu MCISEND FILE SECONDS [ROUNDS]
//       CPU seconds (user + system) of the client and of the server while
//       playing, the layer (through mcisend) and gst-launch playbin to
//       pulsesink one after the other, round by round.
#include "bench/cpu_seconds.h"
#include "platform/mci/gst_device.h"
#include "platform/mci/session.h"
#include "tests/platform/mci/audio_fixtures.h"
#include "tests/platform/mci/heard_audio.h"
#include "tests/support/c_string_array.h"
#include "tests/support/pulse_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gst/gst.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using pulsetest::MonitorRecorder;
using pulsetest::PulseServer;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The time since t0 once a sample after `from` sounds; -1 when none does.
double firstSound(MonitorRecorder& recorder, size_t from, Clock::time_point t0) {
    return recorder.waitForSound(from, 5000) ? msSince(t0) : -1;
}

// Waits until what came before has been played out: 300 ms with no sound
// reaching the monitor (or none of it at all, as from an idle sink).
void waitForSilence(MonitorRecorder& recorder) {
    size_t from = recorder.received();
    const Clock::time_point bound = Clock::now() + std::chrono::seconds(10);
    for (Clock::time_point quietSince = Clock::now(); Clock::now() < bound;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::vector<int16_t> s = recorder.samples();
        for (size_t i = from; i < s.size(); ++i)
            if (std::abs(int(s[i])) >= 200)
                quietSince = Clock::now();
        from = s.size();
        if (Clock::now() - quietSince > std::chrono::milliseconds(300))
            return;
    }
}

double layerLatency(MonitorRecorder& recorder, const std::string& path) {
    mci::Session session(mci::makeGstDevice, mci::resolveElementPath);
    std::string reply;
    if (session.execute("open \"" + path + "\" type MPEGVideo alias mp3", &reply) != 0)
        return -1;
    waitForSilence(recorder);
    const size_t from = recorder.received();
    const Clock::time_point t0 = Clock::now();
    session.execute("play mp3", &reply);
    return firstSound(recorder, from, t0);
}

double bareLatency(MonitorRecorder& recorder, const std::string& path) {
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("pulsesink", nullptr);
    g_object_set(playbin, "uri", uri, "audio-sink", sink, nullptr);
    g_free(uri);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    gst_element_get_state(playbin, nullptr, nullptr, 5 * GST_SECOND);
    waitForSilence(recorder);
    const size_t from = recorder.received();
    const Clock::time_point t0 = Clock::now();
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    const double latency = firstSound(recorder, from, t0);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return latency;
}

void report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-28s median %7.1f  min %7.1f  max %7.1f  (%zu rounds)\n", what, v[v.size() / 2],
                v.front(), v.back(), v.size());
}

// The private server, with this process's pipelines pointed at it; nullptr,
// with the reason told, when it does not come up.
std::unique_ptr<PulseServer> startServer(PulseServer::Kind kind) {
    auto server = std::make_unique<PulseServer>(kind);
    if (!server->ok()) {
        std::fprintf(stderr, "%s\n", server->failure().c_str());
        return nullptr;
    }
    // NOLINTNEXTLINE(concurrency-mt-unsafe): before the first pipeline starts
    ::setenv("PULSE_SERVER", server->address().c_str(), 1);
    return server;
}

int latency(const std::string& path, int rounds, PulseServer::Kind kind) {
    gst_init(nullptr, nullptr);
    const std::unique_ptr<PulseServer> server = startServer(kind);
    if (!server)
        return 1;
    MonitorRecorder recorder(*server);
    std::vector<double> layer, bare;
    for (int round = 0; round < rounds; ++round) {
        // The sink is idle before each play, as it is when a user presses Play.
        layer.push_back(layerLatency(recorder, path));
        bare.push_back(bareLatency(recorder, path));
    }
    std::printf("== Play to first sound at the sink (ms; lower is better)\n");
    report("layer", layer);
    report("bare playbin ! pulsesink", bare);
    return 0;
}

// One play of the file with a jump, as the sink's monitor heard it.
struct Played {
    int breaks = 0;         // beyond the two stretches a clean play makes
    double startLateMs = 0; // of the file's start, not heard
    double jumpLateMs = 0;  // of the place jumped to, not heard
    bool sampleTrue() const { return breaks == 0 && startLateMs <= 10 && jumpLateMs <= 10; }
};

Played judge(const std::vector<int16_t>& recording, const std::vector<int16_t>& file, long jumpAt) {
    const mcitest::HeardAudio heard = mcitest::followRecording(recording, file);
    Played played;
    const auto ms = [](long samples) { return samples * 1000.0 / MonitorRecorder::kRate; };
    played.breaks = static_cast<int>(heard.faults.size()) +
                    std::max(0, static_cast<int>(heard.stretches.size()) - 2);
    if (heard.stretches.empty()) {
        played.breaks = 1;
        return played;
    }
    played.startLateMs = ms(heard.stretches.front().fileStart);
    // The first stretch that starts near or after the place jumped to.
    const long near = jumpAt - MonitorRecorder::kRate / 10;
    const auto jumped =
        std::find_if(heard.stretches.begin(), heard.stretches.end(),
                     [&](const mcitest::Stretch& s) { return s.fileStart >= near; });
    if (jumped == heard.stretches.end())
        ++played.breaks;
    else
        played.jumpLateMs = ms(jumped->fileStart - jumpAt);
    return played;
}

// What the recorder took in since `from`, once the sink has played out.
std::vector<int16_t> recordedSince(MonitorRecorder& recorder, size_t from) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<int16_t> all = recorder.samples();
    return std::vector<int16_t>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                all.end());
}

constexpr auto kBeforeJump = std::chrono::milliseconds(1500);

std::vector<int16_t> layerPlay(MonitorRecorder& recorder, const std::string& path, long jumpMs) {
    mci::Session session(mci::makeGstDevice, mci::resolveElementPath);
    std::string reply;
    if (session.execute("open \"" + path + "\" type MPEGVideo alias mp3", &reply) != 0)
        return {};
    waitForSilence(recorder);
    const size_t from = recorder.received();
    session.execute("play mp3", &reply);
    std::this_thread::sleep_for(kBeforeJump);
    session.execute("play mp3 from " + std::to_string(jumpMs), &reply);
    for (int i = 0; i < 400 && (session.execute("status mp3 mode", &reply), reply) != "stopped";
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return recordedSince(recorder, from);
}

std::vector<int16_t> barePlay(MonitorRecorder& recorder, const std::string& path, long jumpMs) {
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    g_object_set(playbin, "uri", uri, "audio-sink", gst_element_factory_make("pulsesink", nullptr),
                 nullptr);
    g_free(uri);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    gst_element_get_state(playbin, nullptr, nullptr, 5 * GST_SECOND);
    waitForSilence(recorder);
    const size_t from = recorder.received();
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    std::this_thread::sleep_for(kBeforeJump);
    gst_element_seek_simple(playbin, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            jumpMs * GST_MSECOND);
    GstBus* bus = gst_element_get_bus(playbin);
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    std::vector<int16_t> recording = recordedSince(recorder, from);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return recording;
}

void reportFaults(const char* what, const std::vector<Played>& rounds) {
    int clean = 0, breaks = 0;
    std::vector<double> start, jump;
    for (const Played& p : rounds) {
        clean += p.sampleTrue();
        breaks += p.breaks;
        start.push_back(p.startLateMs);
        jump.push_back(p.jumpLateMs);
    }
    std::sort(start.begin(), start.end());
    std::sort(jump.begin(), jump.end());
    std::printf("%-26s sample-true %d/%zu  breaks %3d  start late median %5.1f max %5.1f  "
                "jump late median %5.1f max %5.1f\n",
                what, clean, rounds.size(), breaks, start[start.size() / 2], start.back(),
                jump[jump.size() / 2], jump.back());
}

int faults(const std::string& path, int rounds, PulseServer::Kind kind) {
    gst_init(nullptr, nullptr);
    int rate = 0;
    const std::vector<int16_t> file = mcitest::decodedSamples(path, &rate);
    if (rate != MonitorRecorder::kRate || file.size() < 4 * size_t(rate)) {
        std::fprintf(stderr, "faults: needs a file of 4 s or more at %d Hz\n",
                     MonitorRecorder::kRate);
        return 2;
    }
    const std::unique_ptr<PulseServer> server = startServer(kind);
    if (!server)
        return 1;
    MonitorRecorder recorder(*server);
    const long jumpMs = static_cast<long>(file.size() * 2 / 3 * 1000 / MonitorRecorder::kRate);
    const long jumpAt = jumpMs * MonitorRecorder::kRate / 1000;
    std::printf("== What the sink played: from the start, a jump to %ld ms after 1.5 s, to the "
                "end\n",
                jumpMs);
    std::vector<Played> layer, bare;
    for (int round = 0; round < rounds; ++round) {
        layer.push_back(judge(layerPlay(recorder, path, jumpMs), file, jumpAt));
        bare.push_back(judge(barePlay(recorder, path, jumpMs), file, jumpAt));
        std::printf(
            "round %d  layer breaks %d jump late %5.1f ms  bare breaks %d jump late %5.1f ms\n",
            round + 1, layer.back().breaks, layer.back().jumpLateMs, bare.back().breaks,
            bare.back().jumpLateMs);
        std::fflush(stdout);
    }
    reportFaults("layer", layer);
    reportFaults("bare playbin ! pulsesink", bare);
    return 0;
}

double processCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::vector<std::string> fields;
    std::string field;
    for (char c : text.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // utime and stime, fields 14 and 15 of the whole line.
    return (std::stod(fields[11]) + std::stod(fields[12])) / ::sysconf(_SC_CLK_TCK);
}

// Runs argv to its end; the child's CPU seconds.
double runChild(const std::vector<std::string>& args) {
    std::vector<char*> argv = cStringArray(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    rusage ru{};
    ::wait4(pid, &status, 0, &ru);
    return bench::cpuSeconds(ru);
}

int cpu(const std::string& mcisend, const std::string& path, int seconds, int rounds) {
    PulseServer server(PulseServer::Kind::PulseAudioWithRewinds);
    if (!server.ok()) {
        std::fprintf(stderr, "%s\n", server.failure().c_str());
        return 1;
    }
    // For the children it starts; this process runs no pipeline here.
    // NOLINTBEGIN(concurrency-mt-unsafe)
    ::setenv("PULSE_SERVER", server.address().c_str(), 1);
    ::unsetenv("TUNAVO_AUDIO_SINK");
    // NOLINTEND(concurrency-mt-unsafe)
    const std::string uri = "file://" + path;
    const std::vector<std::string> layer = {mcisend, "open " + uri + " type MPEGVideo alias mp3",
                                            "play mp3",
                                            "wait " + std::to_string(seconds * 1000 + 500)};
    const std::vector<std::string> bare = {"gst-launch-1.0", "-q", "playbin", "uri=" + uri,
                                           "audio-sink=pulsesink"};
    std::printf("== CPU to play %d s to a real server (user+sys seconds; lower is better)\n",
                seconds);
    for (int round = 0; round < rounds; ++round) {
        for (const auto* run : {&layer, &bare}) {
            const double serverBefore = processCpu(server.pid());
            const double client = runChild(*run);
            const double serverCpu = processCpu(server.pid()) - serverBefore;
            std::printf("round %d %-26s client %6.2f  server %6.2f\n", round + 1,
                        run == &layer ? "layer (mcisend)" : "gst-launch playbin", client,
                        serverCpu);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const auto server = [&] {
        return argc > 4 && std::string(argv[4]) == "pipewire" ? PulseServer::Kind::PipeWire
                                                              : PulseServer::Kind::PulseAudio;
    };
    if (mode == "latency" && argc >= 3)
        return latency(argv[2], argc > 3 ? std::atoi(argv[3]) : 10, server());
    if (mode == "faults" && argc >= 3)
        return faults(argv[2], argc > 3 ? std::atoi(argv[3]) : 5, server());
    if (mode == "cpu" && argc >= 5)
        return cpu(argv[2], argv[3], std::atoi(argv[4]), argc > 5 ? std::atoi(argv[5]) : 2);
    std::fprintf(stderr, "usage: pulse_bench latency FILE [ROUNDS [pipewire]]\n"
                         "       pulse_bench faults FILE [ROUNDS [pipewire]]\n"
                         "       pulse_bench cpu MCISEND FILE SECONDS [ROUNDS]\n");
    return 2;
}
