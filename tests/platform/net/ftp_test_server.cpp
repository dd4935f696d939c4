#include "tests/platform/net/ftp_test_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

FtpTestServer::FtpTestServer(std::string root, std::string user, const std::string& password)
    : logFile_(root + ".commands") {
    int toServer[2], fromServer[2];
    if (::pipe(toServer) != 0)
        return;
    if (::pipe(fromServer) != 0) {
        ::close(toServer[0]);
        ::close(toServer[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // Ends with the thread that started it, also when the test is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(toServer[0], 0);
        ::dup2(fromServer[1], 1);
        for (int fd : {toServer[0], toServer[1], fromServer[0], fromServer[1]})
            ::close(fd);
        // Debian's pyftpdlib is importable by the system's interpreter.
        ::execl("/usr/bin/python3", "python3", FTP_SERVER_SCRIPT, root.c_str(), user.c_str(),
                logFile_.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toServer[0]);
    ::close(fromServer[1]);
    const std::string line = password + "\n";
    (void)!::write(toServer[1], line.data(), line.size());
    ::close(toServer[1]);
    FILE* out = ::fdopen(fromServer[0], "r");
    if (!out) {
        ::close(fromServer[0]);
        return;
    }
    int port = 0;
    if (std::fscanf(out, "%d", &port) == 1)
        port_ = port;
    std::fclose(out);
}

FtpTestServer::~FtpTestServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::remove(logFile_.c_str());
}

std::string FtpTestServer::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> FtpTestServer::commands() const {
    std::ifstream in(logFile_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}
