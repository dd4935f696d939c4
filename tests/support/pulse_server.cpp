#include "tests/support/pulse_server.h"
#include "tests/support/c_string_array.h"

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

// Spawns argv with the given environment; stdout goes to outFd (or the log
// file), stderr to the log file. -1 when it cannot be started.
pid_t spawn(const std::vector<std::string>& args, char** env, int outFd, const std::string& log) {
    std::vector<char*> argv = cStringArray(args);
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

PulseServer::PulseServer(Kind kind) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tunavo-pulse-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        failure_ = "no temporary folder";
        return;
    }
    dir_ = pattern;
    // The servers find their runtime, state, configuration, cookie and session
    // bus through these, so all of them point into the private folder.
    const std::vector<std::string> envText = {
        "HOME=" + dir_,
        "XDG_RUNTIME_DIR=" + dir_,
        "XDG_CONFIG_HOME=" + dir_ + "/config",
        "XDG_STATE_HOME=" + dir_ + "/state",
        "PULSE_RUNTIME_PATH=" + dir_ + "/runtime",
        "PULSE_STATE_PATH=" + dir_ + "/state",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_ + "/bus",
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
    };
    std::vector<char*> env = cStringArray(envText);
    ready_ = kind == Kind::PipeWire
                 ? startPipeWire(env.data())
                 : startPulseAudio(env.data(), kind == Kind::PulseAudioWithRewinds);
    if (!ready_)
        failure_ += ":\n" + fileText(log());
}

// The null sink without rewinds renders at most 50 ms ahead, and no more
// than its clients ask for, so what its monitor records is what it plays.
// With rewinds it renders 2 s ahead while idle yet takes back no more than
// its latency of the moment: a stream started behind that silence is heard
// late by the rest, and its first milliseconds are lost, where a sound
// card's rewind covers the whole of its buffer. But with rewinds it wakes as
// seldom as its clients allow, as a card's sink does, so the server's CPU is
// measured on that one.
bool PulseServer::startPulseAudio(char** env, bool rewinds) {
    socket_ = dir_ + "/native";
    // As root the server warns but runs when --system=false is explicit.
    return startChild(
        {"pulseaudio", "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
         "--disallow-exit", "--use-pid-file=false", "--log-target=stderr", "-L",
         std::string("module-null-sink sink_name=tunavo_null") + (rewinds ? "" : " norewinds=1"),
         "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
        env, socket_);
}

// PipeWire with its PulseAudio front and WirePlumber to link the streams,
// which wants a session bus. The graph runs at the file's rate, as the
// PulseAudio server does by default.
bool PulseServer::startPipeWire(char** env) {
    const std::string conf = dir_ + "/config/pipewire/pipewire.conf.d";
    std::error_code ignored;
    std::filesystem::create_directories(conf, ignored);
    std::ofstream(conf + "/rate.conf") << "context.properties = { default.clock.rate = 44100 }\n";
    socket_ = dir_ + "/runtime/native";
    if (!startChild({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                     "--address=unix:path=" + dir_ + "/bus"},
                    env, dir_ + "/bus") ||
        !startChild({"pipewire"}, env, dir_ + "/pipewire-0") ||
        !startChild({"wireplumber"}, env, "") || !startChild({"pipewire-pulse"}, env, socket_))
        return false;
    if (!pactl("load-module module-null-sink sink_name=tunavo_null rate=44100 channels=2")) {
        failure_ = "the null sink could not be loaded";
        return false;
    }
    // WirePlumber makes the only sink the default once it has seen it.
    const auto bound = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < bound) {
        std::string out;
        if (pactl("info", &out) && out.find("Default Sink: tunavo_null") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    failure_ = "the null sink did not become the default";
    return false;
}

// Starts a program and, when a socket is named, waits until it answers there.
bool PulseServer::startChild(const std::vector<std::string>& args, char** env,
                             const std::string& socket) {
    const pid_t pid = spawn(args, env, -1, log());
    if (pid <= 0) {
        failure_ = args[0] + " could not be started";
        return false;
    }
    pids_.push_back(pid);
    const auto bound = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < bound) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pids_.pop_back();
            break;
        }
        if (socket.empty() || socketAnswers(socket))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    failure_ = args[0] + " did not come up";
    return false;
}

bool PulseServer::pactl(const std::string& command, std::string* output) const {
    const std::string line = "pactl --server=" + address() + " " + command + " 2>/dev/null";
    FILE* out = ::popen(line.c_str(), "r");
    if (!out)
        return false;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out))
        if (output)
            *output += buffer;
    return ::pclose(out) == 0;
}

PulseServer::~PulseServer() {
    for (auto pid = pids_.rbegin(); pid != pids_.rend(); ++pid)
        endChild(*pid);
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
            if (listed)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    endChild(pid_);
    pid_ = -1;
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
