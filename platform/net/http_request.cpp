/*
 * Runs one blocking HTTP exchange at a time on a libcurl handle. open() drops the previous handle,
 * sets up a new one and points libcurl's callbacks at the answer and head inside State;
 * setRequestHeader() extends the header list; send() passes on list and body and waits. readyState
 * enforces the order: headers and sending need kOpen, reading the text needs kCompleted. libcurl
 * holds raw pointers into State, so State must stay at one address while the handle lives.
 */
#include "platform/net/http_request.h"
#include "platform/net/header_field.h"

#include "platform/net/curl_handle.h"
#include "platform/net/limits.h"
#include "platform/trace.h"

#include <curl/curl.h>
#include <new>

namespace net {
namespace {

// The schemes the platform's request object answers a challenge with.
constexpr long kAuthSchemes = static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM);

struct Answer {
    std::string body;
    // Zero until send() fills it in from limits().
    std::size_t limit;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    const std::size_t n = size * count;
    // Tested before appending, so the body never outgrows the limit. With a limit of 1048576 and
    // 1048000 bytes held, a chunk of 576 still fits and one of 577 fails the exchange.
    if (answer->body.size() + n > answer->limit)
        return 0; // too large: the exchange fails and the answer is dropped
    try {
        answer->body.append(data, n);
    } catch (const std::bad_alloc&) {
        return 0; // no exception may cross libcurl
    }
    return n;
}

// The status line and header lines of one answer, counted as they come.
struct Head {
    std::size_t bytes = 0;
    std::size_t limit;
    bool ended = false; // its empty line has come: what follows is another answer's
};

std::size_t countHead(char* data, std::size_t size, std::size_t count, void* user) {
    auto* head = static_cast<Head*>(user);
    const std::size_t n = size * count;
    // A redirect or a 401 brings a further head through this same callback. Restarting the count
    // after an empty line applies the limit to each head rather than to their sum.
    if (head->ended)
        head->bytes = 0;
    head->bytes += n;
    // libcurl passes one header line per call, so the empty line is "\r\n" (n is 2) or "\n" (n is
    // 1).
    head->ended = n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n');
    return head->bytes > head->limit ? 0 : n; // too long: the exchange fails
}

// Scheme http or https, and a URL that libcurl can read.
bool acceptableUrl(const std::string& url) {
    CURLU* u = curl_url();
    if (!u)
        return false;
    char* scheme = nullptr;
    // Flags of 0 allow no default scheme, so "example.com/x" is refused here instead of being
    // taken for http.
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
              curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              (std::string(scheme) == "http" || std::string(scheme) == "https");
    curl_free(scheme);
    curl_url_cleanup(u);
    return ok;
}

} // namespace

struct HttpRequest::State {
    std::unique_ptr<CurlHandle> curl;
    curl_slist* headers = nullptr;
    std::string method;
    std::string body; // kept alive while libcurl sends it
    Answer answer{{}, 0};
    Head head{0, 0};
    int readyState = kUninitialized;
    long status = 0;

    ~State() { curl_slist_free_all(headers); }
};

HttpRequest::HttpRequest() : state_(new State) {}
HttpRequest::~HttpRequest() = default;

bool HttpRequest::open(const std::string& method, const std::string& url, bool async,
                       const std::string& user, const std::string& password) {
    // Comes before the checks, so a refused open() also ends the earlier request and leaves
    // readyState at kUninitialized.
    abort();
    if (async || (method != "POST" && method != "GET") || !acceptableUrl(url)) {
        TRACE("net", "request refused (method %s, async %d)", method.c_str(), async);
        return false;
    }
    auto curl = std::make_unique<CurlHandle>("http,https");
    if (!*curl)
        return false;
    CURL* c = curl->get();
    bool ok =
        curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(kMostRedirects)) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &state_->answer) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, countHead) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &state_->head) == CURLE_OK;
    // More than one scheme: libcurl first asks without credentials and answers
    // a 401 with the strongest scheme offered. They never go to another host.
    if (ok && (!user.empty() || !password.empty()))
        ok = curl_easy_setopt(c, CURLOPT_HTTPAUTH, kAuthSchemes) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str()) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str()) == CURLE_OK;
    // libcurl would otherwise wait for "100 Continue" before a larger body.
    if (ok)
        ok = (state_->headers = curl_slist_append(nullptr, "Expect:")) != nullptr;
    if (!ok)
        return false;
    // Only a fully configured handle gets into State; on the failure paths above, the local one
    // cleans up after itself.
    state_->curl = std::move(curl);
    state_->method = method;
    state_->readyState = kOpen;
    return true;
}

bool HttpRequest::setRequestHeader(const std::string& name, const std::string& value) {
    if (state_->readyState != kOpen || !isHeaderToken(name) || hasLineBreak(value))
        return false;
    // On failure curl_slist_append returns null and leaves the old list intact. Assigning its
    // result straight to headers would lose that list.
    curl_slist* more = curl_slist_append(state_->headers, (name + ": " + value).c_str());
    if (!more)
        return false;
    state_->headers = more;
    return true;
}

bool HttpRequest::send(const std::string& body) {
    if (state_->readyState != kOpen)
        return false;
    CURL* c = state_->curl->get();
    state_->body = body;
    const Limits l = limits();
    // Assigned in place, because open() gave libcurl the addresses of answer and head. These size
    // limits are read at each send, while CurlHandle took its time limits when open() made it.
    state_->answer = Answer{{}, l.maxAnswerBytes};
    state_->head = Head{0, l.maxHeadBytes};
    bool ok = curl_easy_setopt(c, CURLOPT_HTTPHEADER, state_->headers) == CURLE_OK;
    // libcurl's default method is GET, and setting POSTFIELDS turns the request into a POST. The
    // explicit size lets a body hold zero bytes, and libcurl does not copy the data, so it must
    // point into State.
    if (ok && state_->method == "POST")
        ok = curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(state_->body.size())) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_POSTFIELDS, state_->body.data()) == CURLE_OK;
    if (!ok)
        return false;
    const CURLcode rc = curl_easy_perform(c);
    // An HTTP error status such as 404 is still CURLE_OK and completes normally. After a real
    // failure readyState stays kOpen, so responseText() refuses and send() may be called again.
    if (rc != CURLE_OK) {
        TRACE("net", "request failed: %s", curl_easy_strerror(rc));
        state_->answer.body.clear();
        return false;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &state_->status);
    state_->readyState = kCompleted;
    TRACE("net", "answer: status %ld, %zu bytes", state_->status, state_->answer.body.size());
    return true;
}

int HttpRequest::readyState() const {
    return state_->readyState;
}

bool HttpRequest::responseText(std::string* text) const {
    if (state_->readyState != kCompleted)
        return false;
    *text = state_->answer.body;
    return true;
}

long HttpRequest::status() const {
    return state_->status;
}

void HttpRequest::abort() {
    state_->curl.reset();
    curl_slist_free_all(state_->headers);
    // Nulled because ~State and the next abort() free this pointer again.
    state_->headers = nullptr;
    state_->answer.body.clear();
    state_->readyState = kUninitialized;
}

} // namespace net
