// The HTTP request on the system's own WinHTTP. The XMLHTTP object knows no
// time limit, reads a whole answer of any size before it says a word, and
// keeps every answer in the user's internet cache; WinHTTP has no cache, waits
// each step within the limits it is given, and hands the answer over chunk by
// chunk, so that one over the limit is dropped as it arrives. A watchdog ends
// the exchange when its overall time limit passes.
#include "platform/net/http_request.h"
#include "platform/net/header_field.h"

#include "platform/net/limits.h"
#include "platform/win/socket_cut.h" // Winsock before windows.h
#include "platform/win/watchdog.h"

#include <windows.h>

#include <winhttp.h>

#include "platform/win/com.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace net {
namespace {

// Redirects followed before the exchange fails, as on Linux.
constexpr DWORD kMostRedirects = 5;

// Header lines an answer may bring beside its body, as WinHTTP on Windows
// allows them.
constexpr unsigned long long kMostHeaderBytes = 64 << 10;

// Where a request goes.
struct Target {
    bool secure = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path; // with its query
};

// An absolute http or https URL.
bool parseUrl(const std::wstring& url, Target* target) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = ~0u;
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

// Where a Location header sends the request next: absolute, or relative to
// the present target.
bool redirectTarget(const std::wstring& location, const Target& from, Target* to) {
    if (parseUrl(location, to))
        return true;
    if (location.empty() ||
        location.find_first_of(std::wstring(L"\r\n\0", 3)) != std::wstring::npos)
        return false;
    *to = from;
    if (location[0] == L'/')
        to->path = location;
    else
        to->path = from.path.substr(0, from.path.find_last_of(L'/') + 1) + location;
    return true;
}

bool isRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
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
    Target target;
    std::wstring user;
    std::wstring password;
    std::wstring headers; // lines, each ending in CR LF
    std::string answer;
    int readyState = kUninitialized;
    long status = 0;
    // The connection under the present request, and what came over it.
    SOCKADDR_STORAGE local{};
    SOCKADDR_STORAGE remote{};
    std::atomic<unsigned long long> received{0};
    unsigned long long mostReceived = 0;

    // Watches the bytes arrive: an answer, header lines included, is cut off
    // as it passes its limit, whether or not the reading call ever returns.
    static void CALLBACK onStatus(HINTERNET handle, DWORD_PTR context, DWORD status, void* info,
                                  DWORD length) {
        auto* state = reinterpret_cast<State*>(context);
        if (!state)
            return;
        if (status == WINHTTP_CALLBACK_STATUS_REQUEST_SENT) {
            WINHTTP_CONNECTION_INFO connection{};
            DWORD size = sizeof connection;
            connection.cbSize = size;
            state->received = 0;
            if (::WinHttpQueryOption(handle, WINHTTP_OPTION_CONNECTION_INFO, &connection, &size)) {
                std::lock_guard<std::mutex> guard(state->lock);
                state->local = connection.LocalAddress;
                state->remote = connection.RemoteAddress;
            }
        } else if (status == WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED && info &&
                   length >= sizeof(DWORD) &&
                   (state->received += *static_cast<DWORD*>(info)) > state->mostReceived) {
            state->cutConnection();
        }
    }
    void cutConnection() {
        SOCKADDR_STORAGE from, to;
        {
            std::lock_guard<std::mutex> guard(lock);
            from = local;
            to = remote;
        }
        shutDownConnection(from, to);
    }

    void closeRequest() {
        std::lock_guard<std::mutex> guard(lock);
        for (HINTERNET* h : {&request, &connection})
            if (*h) {
                ::WinHttpCloseHandle(*h);
                *h = nullptr;
            }
    }
    void closeAll() {
        closeRequest();
        std::lock_guard<std::mutex> guard(lock);
        if (session)
            ::WinHttpCloseHandle(session);
        session = nullptr;
    }
    // A request to the present target; none once the watchdog has closed the session.
    HINTERNET openRequest(const std::wstring& verb) {
        std::lock_guard<std::mutex> guard(lock);
        if (!session)
            return nullptr;
        connection = ::WinHttpConnect(session, target.host.c_str(), target.port, 0);
        if (connection)
            request = ::WinHttpOpenRequest(connection, verb.c_str(), target.path.c_str(), nullptr,
                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           target.secure ? WINHTTP_FLAG_SECURE : 0);
        // Redirects are followed here, by our count; cookies are not kept;
        // the user's own logon is never offered.
        DWORD noRedirectsNoCookies = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
        DWORD neverOwnLogon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
        if (request && !::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE,
                                           &noRedirectsNoCookies, sizeof noRedirectsNoCookies)) {
            ::WinHttpCloseHandle(request);
            request = nullptr;
        }
        // Windows refuses header lines past this bound; Wine 8 ignores it and
        // keeps every line (README: the Windows build's limits).
        DWORD mostHeaderBytes = kMostHeaderBytes;
        if (request) {
            ::WinHttpSetOption(request, WINHTTP_OPTION_AUTOLOGON_POLICY, &neverOwnLogon,
                               sizeof neverOwnLogon);
            ::WinHttpSetOption(request, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &mostHeaderBytes,
                               sizeof mostHeaderBytes);
            ::WinHttpSetStatusCallback(
                request, onStatus,
                WINHTTP_CALLBACK_FLAG_SEND_REQUEST | WINHTTP_CALLBACK_FLAG_RECEIVE_RESPONSE, 0);
        }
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
    State& s = *state_;
    if (async || (method != "POST" && method != "GET") ||
        !parseUrl(com::wideFromUtf8(url), &s.target))
        return false;
    s.method = com::wideFromUtf8(method);
    s.user = com::wideFromUtf8(user);
    s.password = com::wideFromUtf8(password);
    s.readyState = kOpen;
    return true;
}

bool HttpRequest::setRequestHeader(const std::string& name, const std::string& value) {
    if (state_->readyState != kOpen || !isHeaderToken(name) || hasLineBreak(value))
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
        // The wait for the answer's first line has a limit of its own,
        // which is none unless set.
        DWORD answerWaitMs = static_cast<DWORD>(waitMs);
        if (!s.session || !::WinHttpSetTimeouts(s.session, waitMs, waitMs, waitMs, waitMs) ||
            !::WinHttpSetOption(s.session, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &answerWaitMs,
                                sizeof answerWaitMs))
            return false;
    }
    s.mostReceived = l.maxAnswerBytes + kMostHeaderBytes;
    State* state = state_.get();
    const Watchdog watchdog(std::chrono::milliseconds(l.totalMs), [state] {
        state->cutConnection();
        state->closeAll();
    });
    std::wstring verb = s.method;
    std::string sent = body;
    bool exchanged = false;
    HINTERNET request = nullptr;
    for (std::size_t redirects = 0; !watchdog.expired(); ++redirects) {
        s.closeRequest();
        if (!(request = s.openRequest(verb)))
            break;
        void* data = sent.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(sent.data());
        const DWORD size = static_cast<DWORD>(sent.size());
        DWORD status = 0;
        // Credentials answer a 401 once; they are never sent unasked.
        for (int round = 0; round < 2 && !watchdog.expired(); ++round) {
            DWORD length = sizeof status;
            exchanged = ::WinHttpSendRequest(request,
                                             s.headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS
                                                               : s.headers.c_str(),
                                             static_cast<DWORD>(s.headers.size()), data, size, size,
                                             reinterpret_cast<DWORD_PTR>(state)) &&
                        ::WinHttpReceiveResponse(request, nullptr) &&
                        ::WinHttpQueryHeaders(request,
                                              WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &length,
                                              WINHTTP_NO_HEADER_INDEX);
            DWORD offered = 0, first = 0, target = 0;
            if (!exchanged || status != 401 || round > 0 ||
                (s.user.empty() && s.password.empty()) ||
                !::WinHttpQueryAuthSchemes(request, &offered, &first, &target) ||
                !strongestScheme(offered) ||
                !::WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER,
                                         strongestScheme(offered), s.user.c_str(),
                                         s.password.c_str(), nullptr))
                break;
        }
        s.status = static_cast<long>(status);
        if (!exchanged || !isRedirect(status))
            break;
        wchar_t location[2048];
        DWORD length = sizeof location;
        Target next;
        exchanged =
            redirects < kMostRedirects &&
            ::WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                                  location, &length, WINHTTP_NO_HEADER_INDEX) &&
            redirectTarget(location, s.target, &next);
        if (!exchanged)
            break;
        s.target = next;
        // As libcurl does: after 301, 302 and 303 a POST goes on as a GET.
        if (verb == L"POST" && status <= 303) {
            verb = L"GET";
            sent.clear();
        }
    }
    // The answer, dropped as soon as it outgrows its limit.
    char buffer[16 << 10];
    while (exchanged) {
        // Only what has come: a read for more waits until it is all there,
        // however slowly it trickles in.
        DWORD n = 0, ready = 0;
        if (!::WinHttpQueryDataAvailable(request, &ready) || watchdog.expired() ||
            (ready > 0 && !::WinHttpReadData(request, buffer,
                                             ready < sizeof buffer ? ready : sizeof buffer, &n)) ||
            watchdog.expired()) {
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
