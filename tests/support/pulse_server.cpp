#include "tests/support/pulse_server.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pulsetest {
namespace {

using Clock = std::chrono::steady_clock;

// Well above parec's 10 ms, far below the null sink's idle 2 s.
constexpr long kShortLatencyUs = 100000;

// Spawns argv with the given environment; stdout goes to outFd (or the log
// file), stderr to the log file. -1 when it cannot be started.
pid_t spawn(const std::vector<std::string>& args, char** env, int outFd, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_adddup2(&actions, 2, 1);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Asks a child to end and reaps it; kills it when it does not end in time.
void endChild(pid_t pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const auto bound = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < bound) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

bool socketAnswers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

PulseServer::PulseServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tunavo-pulse-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        failure_ = "no temporary folder";
        return;
    }
    dir_ = pattern;
    // The server finds its runtime, state and cookie through these, so all of
    // them point into the private folder. As root it warns but runs when
    // --system=false is explicit.
    std::vector<std::string> envText = {
        "HOME=" + dir_,
        "XDG_RUNTIME_DIR=" + dir_,
        "XDG_CONFIG_HOME=" + dir_ + "/config",
        "XDG_STATE_HOME=" + dir_ + "/state",
        "PULSE_RUNTIME_PATH=" + dir_ + "/runtime",
        "PULSE_STATE_PATH=" + dir_ + "/state",
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
    };
    std::vector<char*> env;
    for (std::string& e : envText)
        env.push_back(e.data());
    env.push_back(nullptr);
    const std::string socket = dir_ + "/native";
    const std::string log = dir_ + "/server.log";
    pid_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
                  "--disallow-exit", "--use-pid-file=false", "--log-target=stderr", "-L",
                  "module-null-sink sink_name=tunavo_null", "-L",
                  "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                 env.data(), -1, log);
    if (pid_ <= 0) {
        failure_ = "pulseaudio could not be started";
        return;
    }
    const auto bound = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < bound) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        if (socketAnswers(socket)) {
            ready_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    failure_ = "pulseaudio did not come up:\n" + fileText(log);
}

PulseServer::~PulseServer() {
    endChild(pid_);
    std::error_code ignored;
    if (!dir_.empty())
        std::filesystem::remove_all(dir_, ignored);
}

MonitorRecorder::MonitorRecorder(const PulseServer& server) {
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    const std::string serverArg = "--server=" + server.address();
    pid_ = spawn({"parec", serverArg, "--device=" + std::string(PulseServer::monitor()),
                  "--latency-msec=10", "--format=s16le", "--rate=" + std::to_string(kRate),
                  "--channels=1", "--raw"},
                 environ, fds[1], "/dev/null");
    ::close(fds[1]);
    if (pid_ <= 0) {
        ::close(fds[0]);
        return;
    }
    reader_ = std::thread(&MonitorRecorder::readLoop, this, fds[0]);
    // The sink sends nothing to its monitor while nothing plays, so the
    // server's list of recording streams tells when parec is listening.
    const std::string list = "pactl --server=" + server.address() + " list short source-outputs";
    const auto bound = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < bound) {
        if (FILE* out = ::popen(list.c_str(), "r")) {
            char line[256];
            const bool listed = std::fgets(line, sizeof line, out) != nullptr;
            ::pclose(out);
            if (listed) {
                waitForShortSinkLatency(server);
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    endChild(pid_);
    pid_ = -1;
}

// The null sink renders as far ahead as its clients allow, up to 2 s when it
// has none, and rewinds at most one of its new short blocks when a stream
// starts: a stream started behind that silence waits for it to pass while
// the stream's clock runs on. A bare playbin to pulsesink is held back and
// runs ahead alike, so this is the test sink's state, not the player's. A
// desktop's suspend-on-idle does not spare it: the recorder wakes a suspended
// sink, which renders its 2 s ahead before it learns parec's latency. With
// parec's short latency, the sink's latency (how far ahead it has rendered)
// falls once the silence has passed.
void MonitorRecorder::waitForShortSinkLatency(const PulseServer& server) {
    const std::string list = "pactl --server=" + server.address() + " list sinks";
    const auto bound = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < bound) {
        long latencyUs = -1;
        if (FILE* out = ::popen(list.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, out))
                if (std::sscanf(line, " Latency: %ld usec", &latencyUs) == 1)
                    break;
            ::pclose(out);
        }
        if (latencyUs >= 0 && latencyUs < kShortLatencyUs)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

MonitorRecorder::~MonitorRecorder() {
    endChild(pid_);
    if (reader_.joinable())
        reader_.join();
}

void MonitorRecorder::readLoop(int fd) {
    char buffer[4096];
    std::string carry;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        carry.append(buffer, static_cast<size_t>(n));
        const size_t whole = carry.size() / 2;
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < whole; ++i) {
            const auto lo = static_cast<uint8_t>(carry[2 * i]);
            const auto hi = static_cast<uint8_t>(carry[2 * i + 1]);
            samples_.push_back(static_cast<int16_t>(lo | hi << 8));
        }
        carry.erase(0, whole * 2);
    }
    ::close(fd);
}

size_t MonitorRecorder::received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return samples_.size();
}

bool MonitorRecorder::waitForMoreThan(size_t count, int boundMs) {
    const auto bound = Clock::now() + std::chrono::milliseconds(boundMs);
    while (Clock::now() < bound) {
        if (received() > count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool MonitorRecorder::waitForSound(size_t from, int boundMs) {
    constexpr int kQuiet = 200;
    const auto bound = Clock::now() + std::chrono::milliseconds(boundMs);
    while (Clock::now() < bound) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (; from < samples_.size(); ++from)
                if (std::abs(int(samples_[from])) >= kQuiet)
                    return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::vector<int16_t> MonitorRecorder::samples() {
    std::lock_guard<std::mutex> lock(mutex_);
    return samples_;
}

} // namespace pulsetest
