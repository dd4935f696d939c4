/*
 * Runs a Python script as a child process over two pipes: the input line goes down one, and the
 * port number comes back on the other. The constructor waits until the number or the end of the
 * output arrives, so port() is settled when it returns, and the destructor stops the child and
 * reaps it.
 */
#include "tests/platform/net/script_server.h"

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

ScriptServer::ScriptServer(const char* script, const std::vector<std::string>& args,
                           const std::string& inputLine) {
    int toServer[2], fromServer[2];
    if (::pipe(toServer) != 0)
        return;
    if (::pipe(fromServer) != 0) {
        ::close(toServer[0]);
        ::close(toServer[1]);
        return;
    }
    std::vector<const char*> argv{"python3", script};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        // Ends with the thread that started it, also when the test is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(toServer[0], 0);
        ::dup2(fromServer[1], 1);
        // The child must not keep the write end of its own input, or it would never see the end of
        // it.
        for (int fd : {toServer[0], toServer[1], fromServer[0], fromServer[1]})
            ::close(fd);
        // Debian's pyftpdlib is importable by the system's interpreter.
        ::execv("/usr/bin/python3", const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(toServer[0]);
    ::close(fromServer[1]);
    const std::string line = inputLine + "\n";
    (void)!::write(toServer[1], line.data(), line.size());
    ::close(toServer[1]);
    FILE* out = ::fdopen(fromServer[0], "r");
    if (!out) {
        ::close(fromServer[0]);
        return;
    }
    int port = 0;
    // A script that ends without printing a number leaves port_ at 0.
    if (std::fscanf(out, "%d", &port) == 1)
        port_ = port;
    std::fclose(out);
}

ScriptServer::~ScriptServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}
