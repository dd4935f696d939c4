// Where an HTTP request goes, read from its URL or from a Location header,
// the same for the exchange on WinHTTP and the one on our own sockets.
#pragma once

#include <cstddef>
#include <string>

namespace net {

struct Target {
    bool secure = false;
    std::wstring host;
    unsigned short port = 0;
    std::wstring path; // with its query
};

// An absolute http or https URL.
bool parseUrl(const std::wstring& url, Target* target);

// Where a Location header sends the request next: absolute, or relative to
// the present target.
bool redirectTarget(const std::wstring& location, const Target& from, Target* to);

bool isRedirect(long status);

// The same scheme, host and port: credentials given for one go to no other.
bool sameServer(const Target& a, const Target& b);

// A request as it goes from one answer to the next.
struct Exchange {
    Target target;
    std::string method; // GET or POST
    std::string body;
    std::size_t redirects = 0; // followed so far
    long status = 0;           // of the latest answer
};

// On to where a redirect sends the exchange: false past the most redirects
// or for a Location that names no http or https place.
bool followRedirect(const std::wstring& location, Exchange* x);

} // namespace net
