// A small HTTP server on 127.0.0.1 for tests: records every request and gives
// the answer the test sets, or keeps silent.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecordedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

class HttpTestServer {
  public:
    HttpTestServer(); // listens on a free port at once
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/ads") const;

    // extraHeaders: whole lines, each ending in \r\n (a Location, say).
    void answer(int status, std::string body, std::string extraHeaders = std::string());
    // Requests without an Authorization header get a 401 with these lines
    // (WWW-Authenticate ..., each ending in \r\n); empty to challenge none.
    void challenge(std::string lines);
    // Accepts and reads, but never answers, until the server ends.
    void keepSilent();
    // Answers with head, then repeated over and over until the client goes
    // or kStreamCap bytes have gone out: a peer that never ends its answer.
    void answerEndlessly(std::string head, std::string repeated);
    static constexpr std::size_t kStreamCap = 64u << 20;
    // Bytes the last answer got out before its client went.
    std::size_t sentBytes() const;

    std::vector<RecordedRequest> requests() const;
    // Connections taken while silent, still held open.
    std::size_t heldConnections() const;
    // Of those, the ones whose client has not closed its side.
    std::size_t heldStillOpen() const;

  private:
    void serve();
    void handle(int fd);

    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex lock_;
    int status_ = 200;
    std::string body_;
    std::string extraHeaders_;
    std::string challenge_;
    bool silent_ = false;
    std::string repeated_; // non-empty: answer endlessly
    std::size_t sent_ = 0;
    std::vector<RecordedRequest> requests_;
    std::vector<int> held_;
    std::thread thread_;
};
