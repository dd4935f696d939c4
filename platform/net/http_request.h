// An HTTP request in the shape of the XMLHTTP object: open, set headers, send
// synchronously, then read the state and the answer text. Only http and https.
#pragma once

#include <memory>
#include <string>

namespace net {

class HttpRequest {
  public:
    // readyState numbers as XMLHTTP gives them.
    static constexpr int kUninitialized = 0;
    static constexpr int kOpen = 1;
    static constexpr int kCompleted = 4;

    HttpRequest();
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Only synchronous requests, with the methods GET and POST. A non-empty
    // user or password answers the server's 401 (Basic, Digest or NTLM, the
    // strongest it offers); it is never sent unasked, nor to another host.
    bool open(const std::string& method, const std::string& url, bool async,
              const std::string& user, const std::string& password);
    bool setRequestHeader(const std::string& name, const std::string& value);
    // Returns once the whole answer is in (or the exchange failed: refused,
    // over a time limit, or an answer over the size limit).
    bool send(const std::string& body);
    int readyState() const;
    // The answer body as it came, whatever the HTTP status.
    bool responseText(std::string* text) const;
    long status() const;
    void abort();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace net
