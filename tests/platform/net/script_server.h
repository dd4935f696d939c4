// A test server written in Python, run by the system's interpreter on
// 127.0.0.1: started with its arguments and one line on standard input (a
// secret stays off the command line), it prints the port it listens on. Make
// it on a thread that outlives it: it ends with the thread that started it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class ScriptServer {
  public:
    ScriptServer(const char* script, const std::vector<std::string>& args,
                 const std::string& inputLine);
    ~ScriptServer(); // ends the process it started
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    int port() const { return port_; } // 0 when it did not start

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};
