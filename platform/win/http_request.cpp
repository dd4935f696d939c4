// The HTTP request: http on sockets of our own (plain_http.h), and https, or
// a challenge to answer with credentials, on the system's own WinHTTP. The
// XMLHTTP object knows no time limit, reads a whole answer of any size before
// it says a word, and keeps every answer in the user's internet cache;
// WinHTTP has no cache, waits each step within the limits it is given, and
// hands the answer over chunk by chunk, so that one over the limit is dropped
// as it arrives. A watchdog ends its exchange when the overall time limit
// passes.
#include "platform/net/http_request.h"
#include "platform/net/header_field.h"

#include "platform/net/limits.h"
#include "platform/win/plain_http.h" // Winsock before windows.h
#include "platform/win/socket_cut.h"
#include "platform/win/watchdog.h"

#include <windows.h>

#include <winhttp.h>

#include "platform/win/com.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace net {
namespace {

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
    std::string method;
    Target target;
    std::wstring user;
    std::wstring password;
    std::string headers; // lines, each ending in CR LF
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
    // A request to that target; none once the watchdog has closed the session.
    HINTERNET openRequest(const Target& to, const std::wstring& verb) {
        std::lock_guard<std::mutex> guard(lock);
        if (!session)
            return nullptr;
        connection = ::WinHttpConnect(session, to.host.c_str(), to.port, 0);
        if (connection)
            request = ::WinHttpOpenRequest(connection, verb.c_str(), to.path.c_str(), nullptr,
                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           to.secure ? WINHTTP_FLAG_SECURE : 0);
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
        DWORD mostHeaderBytes = static_cast<DWORD>(limits().maxHeadBytes);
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

    // The exchange on WinHTTP from where x stands, until the deadline.
    bool exchange(Exchange* x, const Limits& l, std::chrono::steady_clock::time_point deadline);
};

bool HttpRequest::State::exchange(Exchange* x, const Limits& l,
                                  std::chrono::steady_clock::time_point deadline) {
    // A silent server is noticed within the connect limit at each step; a
    // slow one by the watchdog.
    const int waitMs = static_cast<int>(l.connectMs);
    {
        std::lock_guard<std::mutex> guard(lock);
        session = ::WinHttpOpen(L"Brelix", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0);
        // The wait for the answer's first line has a limit of its own,
        // which is none unless set.
        DWORD answerWaitMs = static_cast<DWORD>(waitMs);
        if (!session || !::WinHttpSetTimeouts(session, waitMs, waitMs, waitMs, waitMs) ||
            !::WinHttpSetOption(session, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &answerWaitMs,
                                sizeof answerWaitMs))
            return false;
    }
    mostReceived = l.maxAnswerBytes + l.maxHeadBytes;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const Watchdog watchdog(std::max(left, std::chrono::milliseconds(1)), [this] {
        cutConnection();
        closeAll();
    });
    const std::wstring wideHeaders = com::wideFromUtf8(headers);
    bool exchanged = false;
    HINTERNET handle = nullptr;
    while (!watchdog.expired()) {
        closeRequest();
        if (!(handle = openRequest(x->target, com::wideFromUtf8(x->method))))
            break;
        void* data = x->body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(x->body.data());
        const DWORD size = static_cast<DWORD>(x->body.size());
        DWORD status = 0;
        // Credentials answer a 401 once; they are never sent unasked.
        for (int round = 0; round < 2 && !watchdog.expired(); ++round) {
            DWORD length = sizeof status;
            exchanged =
                ::WinHttpSendRequest(handle,
                                     wideHeaders.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS
                                                         : wideHeaders.c_str(),
                                     static_cast<DWORD>(wideHeaders.size()), data, size, size,
                                     reinterpret_cast<DWORD_PTR>(this)) &&
                ::WinHttpReceiveResponse(handle, nullptr) &&
                ::WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &length,
                                      WINHTTP_NO_HEADER_INDEX);
            DWORD offered = 0, first = 0, authTarget = 0;
            if (!exchanged || status != 401 || round > 0 || (user.empty() && password.empty()) ||
                !sameServer(x->target, this->target) ||
                !::WinHttpQueryAuthSchemes(handle, &offered, &first, &authTarget) ||
                !strongestScheme(offered) ||
                !::WinHttpSetCredentials(handle, WINHTTP_AUTH_TARGET_SERVER,
                                         strongestScheme(offered), user.c_str(), password.c_str(),
                                         nullptr))
                break;
        }
        x->status = static_cast<long>(status);
        if (!exchanged || !isRedirect(x->status))
            break;
        wchar_t location[2048];
        DWORD length = sizeof location;
        exchanged =
            ::WinHttpQueryHeaders(handle, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                                  location, &length, WINHTTP_NO_HEADER_INDEX) &&
            followRedirect(location, x);
        if (!exchanged)
            break;
    }
    // The answer, dropped as soon as it outgrows its limit.
    char buffer[16 << 10];
    while (exchanged) {
        // Only what has come: a read for more waits until it is all there,
        // however slowly it trickles in.
        DWORD n = 0, ready = 0;
        if (!::WinHttpQueryDataAvailable(handle, &ready) || watchdog.expired() ||
            (ready > 0 && !::WinHttpReadData(handle, buffer,
                                             ready < sizeof buffer ? ready : sizeof buffer, &n)) ||
            watchdog.expired()) {
            exchanged = false;
            break;
        }
        if (n == 0)
            break;
        if (answer.size() + n > l.maxAnswerBytes) {
            exchanged = false;
            break;
        }
        answer.append(buffer, n);
    }
    return exchanged && !watchdog.expired();
}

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
    s.method = method;
    s.user = com::wideFromUtf8(user);
    s.password = com::wideFromUtf8(password);
    s.readyState = kOpen;
    return true;
}

bool HttpRequest::setRequestHeader(const std::string& name, const std::string& value) {
    if (state_->readyState != kOpen || !isHeaderToken(name) || hasLineBreak(value))
        return false;
    state_->headers += name + ": " + value + "\r\n";
    return true;
}

bool HttpRequest::send(const std::string& body) {
    State& s = *state_;
    if (s.readyState != kOpen)
        return false;
    const Limits l = limits();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(l.totalMs);
    Exchange x{s.target, s.method, body};
    const bool credentials = !s.user.empty() || !s.password.empty();
    const PlainOutcome plain =
        exchangePlain(&x, s.headers, credentials ? &s.target : nullptr, l, deadline, &s.answer);
    const bool answered = plain == PlainOutcome::kAnswered ||
                          (plain == PlainOutcome::kHandedOver && s.exchange(&x, l, deadline));
    s.status = x.status;
    if (!answered) {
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
