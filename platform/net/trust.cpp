/*
 * Turns on TLS certificate and host name checks for a libcurl handle and, while a
 * ScopedExtraAuthorities names a file, makes that file the handle's CA bundle. The setting is
 * shared by the process and read only as a handle is set up.
 */
#include "platform/net/trust.h"

#include <mutex>
#include <utility>

namespace net {
namespace {

std::mutex lock;
std::string extra;

} // namespace

ScopedExtraAuthorities::ScopedExtraAuthorities(const std::string& pemFile) {
    std::lock_guard<std::mutex> guard(lock);
    previous_ = std::exchange(extra, pemFile);
}

ScopedExtraAuthorities::~ScopedExtraAuthorities() {
    std::lock_guard<std::mutex> guard(lock);
    extra = previous_;
}

bool applyTrust(CURL* c) {
    if (curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) != CURLE_OK ||
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) != CURLE_OK)
        return false;
    std::string file;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Copied so that the lock is not held during the libcurl calls.
        file = extra;
    }
    if (file.empty())
        return true;
    // The bundle file gives way to the added one; the system's store stays
    // through its folder, libcurl's default.
    char* folder = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CAPATH, &folder) != CURLE_OK)
        folder = nullptr;
    return curl_easy_setopt(c, CURLOPT_CAINFO, file.c_str()) == CURLE_OK &&
           (!folder || curl_easy_setopt(c, CURLOPT_CAPATH, folder) == CURLE_OK);
}

} // namespace net
