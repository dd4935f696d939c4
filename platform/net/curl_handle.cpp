#include "platform/net/curl_handle.h"

#include "platform/net/limits.h"
#include "platform/net/trust.h"

#include <atomic>
#include <mutex>

namespace net {
namespace {

std::atomic<bool> aborting{false};

// libcurl calls this often while it works, at least once a second when idle.
int abortWhenExiting(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return aborting.load() ? 1 : 0;
}

} // namespace

// Once per process, before any handle; never cleaned up, since other users of
// libcurl in the process may still need it.
bool curlGlobalInit() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

void abortAllTransfers() {
    aborting = true;
}

void resumeTransfers() {
    aborting = false;
}

CurlHandle::CurlHandle(const char* protocols) {
    if (aborting.load() || !curlGlobalInit() || !(curl_ = curl_easy_init()))
        return;
    const Limits l = limits();
    bool ok = curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK &&
              curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, protocols) == CURLE_OK &&
              curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, l.connectMs) == CURLE_OK &&
              curl_easy_setopt(curl_, CURLOPT_ACCEPTTIMEOUT_MS, l.connectMs) == CURLE_OK &&
              curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, l.totalMs) == CURLE_OK &&
              curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, abortWhenExiting) == CURLE_OK &&
              curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L) == CURLE_OK && applyTrust(curl_);
    if (!ok) {
        curl_easy_cleanup(curl_);
        curl_ = nullptr;
    }
}

CurlHandle::~CurlHandle() {
    if (curl_)
        curl_easy_cleanup(curl_);
}

} // namespace net
