// A headless Wayland compositor of the test's own (weston's headless
// backend) in a runtime folder of its own, ended with it.
#pragma once

#include "tests/support/test_env.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Forks weston with a temporary folder as its runtime directory, then polls for the socket file it
// makes there, whose appearance turns ok() true. Clients find the compositor through runtimeDir()
// and socket(). The destructor ends and reaps the process in its body, before the members go, so
// the folder is removed only after weston has exited.
class WestonServer {
  public:
    WestonServer() {
        if (runtime_.path().empty() || chmod(runtime_.path().c_str(), 0700) != 0)
            return;
        const std::string socketArg = "--socket=" + std::string(kSocket);
        const std::string logArg = "--log=" + runtime_ / "weston.log";
        pid_ = fork();
        if (pid_ == 0) {
            // NOLINTBEGIN(concurrency-mt-unsafe): the forked child has one thread
            setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("DISPLAY");
            // NOLINTEND(concurrency-mt-unsafe)
            execlp("weston", "weston", "--backend=headless-backend.so", "--no-config",
                   "--idle-time=0", "--width=1280", "--height=800", socketArg.c_str(),
                   logArg.c_str(), static_cast<char*>(nullptr));
            // Unlike exit, _exit runs none of the exit handlers copied from the test process and
            // flushes none of its buffered output a second time.
            _exit(127);
        }
        struct stat st {};
        const std::string socket = runtime_ / kSocket;
        // 200 tries 50 ms apart give weston about 10 s; a failed fork leaves pid_ at -1 and skips
        // the wait.
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            if (stat(socket.c_str(), &st) == 0) {
                ready_ = true;
                break;
            }
            usleep(50000);
        }
    }
    ~WestonServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    bool ok() const { return ready_; }
    // For XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
    const std::string& runtimeDir() const { return runtime_.path(); }
    static const char* socket() { return kSocket; }

  private:
    static constexpr const char* kSocket = "tunavo-wayland";
    TempDir runtime_;
    pid_t pid_ = -1;
    bool ready_ = false;
};
