// Whom a TLS peer must prove itself to: the system's trust store, with the
// peer's certificate and host name always checked. A test may add
// authorities of its own beside the system's.
#pragma once

#include <curl/curl.h>
#include <string>

namespace net {

// A PEM file of further authorities; empty for the system's alone.
void setExtraAuthorities(const std::string& pemFile);

bool applyTrust(CURL* curl);

} // namespace net
