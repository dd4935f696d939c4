/*
 * Runs a scripted FTP server and reads back the commands it logged, one per line, from a file
 * beside the served folder. The destructor deletes that file.
 */
#include "tests/platform/net/ftp_test_server.h"

#include <cstdio>
#include <fstream>

FtpTestServer::FtpTestServer(const std::string& root, const std::string& user,
                             const std::string& password)
    : logFile_(root + ".commands"), server_(FTP_SERVER_SCRIPT, {root, user, logFile_}, password) {}

FtpTestServer::~FtpTestServer() {
    std::remove(logFile_.c_str());
}

std::string FtpTestServer::host() const {
    return "127.0.0.1:" + std::to_string(server_.port());
}

std::vector<std::string> FtpTestServer::commands() const {
    // A log file that does not exist yet reads as no commands.
    std::ifstream in(logFile_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}
