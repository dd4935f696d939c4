/*
 * Splits URLs into scheme, host, port and path, and moves an exchange on from one redirect to the
 * next. redirectTarget tries parseUrl first and falls back on the present target for a relative
 * Location. followRedirect takes that result, counts the step and adapts the method. It changes
 * the exchange only once the new target is known, so a refused redirect leaves it as it was.
 */
#include "platform/win/http_target.h"

#include "platform/net/limits.h"

#include <windows.h>

#include <winhttp.h>

namespace net {

bool parseUrl(const std::wstring& url, Target* target) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A nonzero length beside a null pointer makes WinHttpCrackUrl point into url itself, so url
    // must outlive the assigns below.
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = ~0u;
    // The search set is built with its length of 3, since a plain literal would end at its NUL.
    if (url.empty() || url.find_first_of(std::wstring(L"\r\n\0", 3)) != std::wstring::npos ||
        !::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
        parts.dwHostNameLength == 0)
        return false;
    target->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    target->host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target->port = parts.nPort;
    target->path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    target->path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target->path.empty())
        target->path = L"/";
    return true;
}

bool redirectTarget(const std::wstring& location, const Target& from, Target* to) {
    if (parseUrl(location, to))
        return true;
    if (location.empty() ||
        location.find_first_of(std::wstring(L"\r\n\0", 3)) != std::wstring::npos)
        return false;
    *to = from;
    // A relative path replaces what follows the last slash: from "/a/b", the location "c" gives
    // "/a/" + "c" = "/a/c".
    if (location[0] == L'/')
        to->path = location;
    else
        to->path = from.path.substr(0, from.path.find_last_of(L'/') + 1) + location;
    return true;
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameServer(const Target& a, const Target& b) {
    return a.secure == b.secure && a.port == b.port &&
           ::CompareStringOrdinal(a.host.c_str(), static_cast<int>(a.host.size()), b.host.c_str(),
                                  static_cast<int>(b.host.size()), TRUE) == CSTR_EQUAL;
}

bool followRedirect(const std::wstring& location, Exchange* x) {
    Target next;
    if (x->redirects >= kMostRedirects || !redirectTarget(location, x->target, &next))
        return false;
    ++x->redirects;
    x->target = next;
    // As libcurl does: after 301, 302 and 303 a POST goes on as a GET.
    if (x->method == "POST" && x->status <= 303) {
        x->method = "GET";
        // requestText appends the body whatever the method, so one left here would follow the
        // GET's headers with no Content-Length.
        x->body.clear();
    }
    return true;
}

} // namespace net
