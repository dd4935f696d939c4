// One libcurl easy handle with the settings every exchange of ours shares:
// no signals (we run on worker threads), the time limits, the protocols a URL
// (or a redirect) may use, and the TLS trust (trust.h).
#pragma once

#include <curl/curl.h>

namespace net {

// Readies libcurl and the TLS library under it. A component calls this as it
// loads, so that their exit handlers are registered before its own.
bool curlGlobalInit();

// Ends every exchange under way within about a second and refuses new ones:
// the process is exiting. resumeTransfers() undoes it (for tests).
void abortAllTransfers();
void resumeTransfers();

class CurlHandle {
  public:
    // protocols: a libcurl list such as "http,https"; redirects stay within it.
    explicit CurlHandle(const char* protocols);
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    CURL* get() const { return curl_; }
    explicit operator bool() const { return curl_ != nullptr; }

    // Runs the exchange set on the handle, as curl_easy_perform does; the
    // connection it leaves open serves the next perform on this handle.
    CURLcode perform();

  private:
    CURL* curl_ = nullptr;
    CURLM* multi_ = nullptr; // holds the open connections between performs
};

} // namespace net
