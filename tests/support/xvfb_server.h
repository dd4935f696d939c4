// An X server of the test's own (Xvfb on a free display), ended with it.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class XvfbServer {
  public:
    // size as Xvfb takes it: "1280x800x24".
    explicit XvfbServer(const std::string& size = "640x480x24") {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            if (!freopen("/dev/null", "w", stderr)) // its notes on free display numbers
                _exit(126);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        readFd_ = fds[0]; // stays open: Xvfb fails when it cannot write there
        char number[16] = {};
        const ssize_t n = pid_ > 0 ? read(readFd_, number, sizeof number - 1) : -1;
        if (n > 0)
            display_ = ":" + std::string(number, static_cast<size_t>(n - (number[n - 1] == '\n')));
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (readFd_ >= 0)
            close(readFd_);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    int readFd_ = -1;
    std::string display_;
};
