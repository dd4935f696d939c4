// Whom a TLS peer must prove itself to: the system's trust store, with the
// peer's certificate and host name always checked. A test may add
// authorities of its own beside the system's.
#pragma once

#include <curl/curl.h>
#include <string>

namespace net {

// Test seam: a PEM file of further authorities while it lives (empty for the
// system's alone), then those trusted before.
class ScopedExtraAuthorities {
  public:
    explicit ScopedExtraAuthorities(const std::string& pemFile);
    ~ScopedExtraAuthorities();
    ScopedExtraAuthorities(const ScopedExtraAuthorities&) = delete;
    ScopedExtraAuthorities& operator=(const ScopedExtraAuthorities&) = delete;

  private:
    std::string previous_;
};

bool applyTrust(CURL* curl);

} // namespace net
