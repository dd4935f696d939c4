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
    if (multi_)
        curl_multi_cleanup(multi_);
    if (curl_)
        curl_easy_cleanup(curl_);
}

CURLcode CurlHandle::perform() {
    if (!multi_ && !(multi_ = curl_multi_init()))
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi_, curl_) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // curl_easy_perform's own loop would do, but for a wait in libcurl 7.88:
    // when the reply to EPSV or PASV comes at once, on a connection it re-uses,
    // the passive data connection is not started yet and there is no socket
    // to wait on, and it sits out a whole second before it goes on. Here an
    // idle step with nothing to wait on goes on at once; only a second one in
    // a row waits a little, so that nothing spins.
    constexpr int kWaitMs = 1000;
    constexpr int kIdleWaitMs = 10;
    int running = 1;
    bool idle = false;
    while (curl_multi_perform(multi_, &running) == CURLM_OK && running) {
        fd_set read, write, error;
        FD_ZERO(&read);
        FD_ZERO(&write);
        FD_ZERO(&error);
        int highest = -1;
        curl_multi_fdset(multi_, &read, &write, &error, &highest);
        const bool nothingToWaitOn = highest < 0;
        curl_multi_poll(multi_, nullptr, 0, nothingToWaitOn ? (idle ? kIdleWaitMs : 0) : kWaitMs,
                        nullptr);
        idle = nothingToWaitOn;
    }
    CURLcode result = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl_)
            result = message->data.result;
    curl_multi_remove_handle(multi_, curl_);
    return result;
}

} // namespace net
