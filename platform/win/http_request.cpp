// The HTTP request on the system's own WinHTTP. The XMLHTTP object knows no
// time limit, reads a whole answer of any size before it says a word, and
// keeps every answer in the user's internet cache; WinHTTP has no cache, waits
// each step within the limits it is given, and hands the answer over chunk by
// chunk, so that one over the limit is dropped as it arrives. A watchdog ends
// the exchange when its overall time limit passes.
#include "platform/net/http_request.h"

#include "platform/net/limits.h"
#include "platform/win/watchdog.h"

#include <windows.h>

#include <winhttp.h>

#include "platform/win/com.h"

#include <chrono>
#include <mutex>

namespace net {
namespace {

// Redirects followed before the exchange fails.
constexpr DWORD kMostRedirects = 5;

bool hasLineBreak(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool isToken(const std::string& s) {
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (c <= ' ' || c >= 127 || c == ':')
            return false;
    return true;
}

// The strongest scheme both sides know, as libcurl picks on Linux.
DWORD strongestScheme(DWORD offered) {
    for (DWORD scheme :
         {WINHTTP_AUTH_SCHEME_NTLM, WINHTTP_AUTH_SCHEME_DIGEST, WINHTTP_AUTH_SCHEME_BASIC})
        if (offered & scheme)
            return scheme;
    return 0;
}

} // namespace

struct HttpRequest::State {
    std::mutex lock; // the handles, which the watchdog may close
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    std::wstring method;
    bool secure = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path; // with its query
    std::wstring user;
    std::wstring password;
    std::wstring headers; // lines, each ending in CR LF
    std::string answer;
    int readyState = kUninitialized;
    long status = 0;

    void closeAll() {
        std::lock_guard<std::mutex> guard(lock);
        for (HINTERNET* h : {&request, &connection, &session})
            if (*h) {
                ::WinHttpCloseHandle(*h);
                *h = nullptr;
            }
    }
    HINTERNET currentRequest() {
        std::lock_guard<std::mutex> guard(lock);
        return request;
    }
};

HttpRequest::HttpRequest() : state_(std::make_unique<State>()) {}

HttpRequest::~HttpRequest() {
    abort();
}

bool HttpRequest::open(const std::string& method, const std::string& url, bool async,
                       const std::string& user, const std::string& password) {
    abort();
    if (async || (method != "POST" && method != "GET"))
        return false;
    const std::wstring wideUrl = com::wideFromUtf8(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = ~0u;
    if (wideUrl.empty() || hasLineBreak(url) ||
        !::WinHttpCrackUrl(wideUrl.c_str(), static_cast<DWORD>(wideUrl.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
        parts.dwHostNameLength == 0)
        return false;
    State& s = *state_;
    s.method = com::wideFromUtf8(method);
    s.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    s.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    s.port = parts.nPort;
    s.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    s.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (s.path.empty())
        s.path = L"/";
    s.user = com::wideFromUtf8(user);
    s.password = com::wideFromUtf8(password);
    s.readyState = kOpen;
    return true;
}

bool HttpRequest::setRequestHeader(const std::string& name, const std::string& value) {
    if (state_->readyState != kOpen || !isToken(name) || hasLineBreak(value))
        return false;
    state_->headers += com::wideFromUtf8(name + ": " + value + "\r\n");
    return true;
}

bool HttpRequest::send(const std::string& body) {
    State& s = *state_;
    if (s.readyState != kOpen)
        return false;
    const Limits l = limits();
    // A silent server is noticed within the connect limit at each step; a
    // slow one by the watchdog.
    const int waitMs = static_cast<int>(l.connectMs);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.session = ::WinHttpOpen(L"Brelix", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        if (!s.session || !::WinHttpSetTimeouts(s.session, waitMs, waitMs, waitMs, waitMs))
            return false;
        s.connection = ::WinHttpConnect(s.session, s.host.c_str(), s.port, 0);
        if (s.connection)
            s.request = ::WinHttpOpenRequest(s.connection, s.method.c_str(), s.path.c_str(),
                                             nullptr, WINHTTP_NO_REFERER,
                                             WINHTTP_DEFAULT_ACCEPT_TYPES,
                                             s.secure ? WINHTTP_FLAG_SECURE : 0);
        if (!s.request)
            return false;
        DWORD redirects = kMostRedirects;
        DWORD noCookies = WINHTTP_DISABLE_COOKIES;
        DWORD neverOwnLogon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
        if (!::WinHttpSetOption(s.request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                                sizeof redirects) ||
            !::WinHttpSetOption(s.request, WINHTTP_OPTION_DISABLE_FEATURE, &noCookies,
                                sizeof noCookies))
            return false;
        ::WinHttpSetOption(s.request, WINHTTP_OPTION_AUTOLOGON_POLICY, &neverOwnLogon,
                           sizeof neverOwnLogon);
    }
    State* state = state_.get();
    const Watchdog watchdog(std::chrono::milliseconds(l.totalMs), [state] { state->closeAll(); });
    HINTERNET request = s.request;
    const DWORD bodySize = static_cast<DWORD>(body.size());
    void* bodyData = const_cast<char*>(body.data());
    bool exchanged = false;
    // Credentials answer a 401 once; they are never sent unasked.
    for (int round = 0; round < 2 && !watchdog.expired(); ++round) {
        exchanged = ::WinHttpSendRequest(
                        request, s.headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : s.headers.c_str(),
                        static_cast<DWORD>(s.headers.size()), bodyData, bodySize, bodySize, 0) &&
                    ::WinHttpReceiveResponse(request, nullptr);
        DWORD status = 0, size = sizeof status;
        if (!exchanged ||
            !::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                   WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                                   WINHTTP_NO_HEADER_INDEX)) {
            exchanged = false;
            break;
        }
        s.status = static_cast<long>(status);
        DWORD offered = 0, first = 0, target = 0;
        if (status != 401 || round > 0 || (s.user.empty() && s.password.empty()) ||
            !::WinHttpQueryAuthSchemes(request, &offered, &first, &target) ||
            !strongestScheme(offered) ||
            !::WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER, strongestScheme(offered),
                                     s.user.c_str(), s.password.c_str(), nullptr))
            break;
    }
    // The answer, dropped as soon as it outgrows its limit.
    char buffer[16 << 10];
    while (exchanged) {
        DWORD n = 0;
        if (!::WinHttpReadData(request, buffer, sizeof buffer, &n) || watchdog.expired()) {
            exchanged = false;
            break;
        }
        if (n == 0)
            break;
        if (s.answer.size() + n > l.maxAnswerBytes) {
            exchanged = false;
            break;
        }
        s.answer.append(buffer, n);
    }
    if (!exchanged || watchdog.expired()) {
        s.answer.clear();
        return false;
    }
    s.readyState = kCompleted;
    return true;
}

int HttpRequest::readyState() const {
    return state_->readyState;
}

bool HttpRequest::responseText(std::string* text) const {
    if (state_->readyState != kCompleted)
        return false;
    *text = state_->answer;
    return true;
}

long HttpRequest::status() const {
    return state_->status;
}

void HttpRequest::abort() {
    state_->closeAll();
    state_->answer.clear();
    state_->headers.clear();
    state_->readyState = kUninitialized;
}

} // namespace net
