// A real FTP server (pyftpdlib) on 127.0.0.1 on a free port, serving a folder
// to one user, and recording the commands it receives. Make it on a thread
// that outlives it: the server ends with the thread that started it.
#pragma once

#include "tests/platform/net/script_server.h"

#include <string>
#include <vector>

class FtpTestServer {
  public:
    FtpTestServer(const std::string& root, const std::string& user, const std::string& password);
    ~FtpTestServer(); // ends the server process it started
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool running() const { return server_.port() > 0; }
    // The host text the fetch is given: "127.0.0.1:PORT".
    std::string host() const;
    // The command names received so far, in order (USER, PASS, EPSV, RETR, ...).
    std::vector<std::string> commands() const;

  private:
    std::string logFile_; // before the server, which is given its name
    ScriptServer server_;
};
