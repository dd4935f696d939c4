/*
 * Runs a small HTTP server on one background thread, with answers the test scripts as it goes. The
 * thread polls the listening socket and a stop pipe, takes one connection at a time, reads and
 * records its request, sends the answer and closes it, or parks it unread when silent. Settings,
 * recorded requests and the byte count pass between the test's thread and this one under lock_,
 * which is free while a request is read or an answer sent. A setting takes effect with the next
 * answer composed, so it belongs before the request it is meant for.
 */
#include "tests/platform/net/http_test_server.h"

#include "platform/ascii_case.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The bytes that went out: fewer when the client has gone (as it does with
// an answer it drops).
std::size_t sendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // A client that closed early would raise SIGPIPE and end the whole test process;
        // MSG_NOSIGNAL turns that into a failed send, which ends the loop.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Reads until the headers are complete and Content-Length bytes of body follow.
bool readRequest(int fd, RecordedRequest* r) {
    std::string in;
    char buf[4096];
    std::size_t headerEnd;
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        in.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t lineEnd = in.find("\r\n");
    const std::string requestLine = in.substr(0, lineEnd);
    // For "GET /ads HTTP/1.1" the spaces are at 3 and 8, so the target is the 4 characters from 4.
    const auto sp1 = requestLine.find(' ');
    const auto sp2 = requestLine.find(' ', sp1 + 1);
    r->method = requestLine.substr(0, sp1);
    r->target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t pos = lineEnd + 2;
    // The last header line ends where headerEnd points, so pos then becomes headerEnd + 2 and the
    // loop stops; with no headers it starts there.
    while (pos < headerEnd) {
        lineEnd = in.find("\r\n", pos);
        const std::string line = in.substr(pos, lineEnd - pos);
        const auto colon = line.find(':');
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // Lower-case names make the later lookups independent of the client's spelling; a repeated
        // header keeps its last value.
        r->headers[ascii::lowered(line.substr(0, colon))] = value;
        pos = lineEnd + 2;
    }
    const auto length = r->headers.find("content-length");
    const std::size_t want = length == r->headers.end() ? 0 : std::stoul(length->second);
    r->body = in.substr(headerEnd + 4);
    while (r->body.size() < want) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        r->body.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

// Port 0 in the zeroed address asks the kernel for a free one, which getsockname reads back. If a
// step fails, port_ stays 0 and no thread starts; the thread comes last because serve() uses both
// descriptors.
HttpTestServer::HttpTestServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

// The byte wakes poll, and the join comes before the closes because serve() may still be using the
// descriptors and adding to held_.
HttpTestServer::~HttpTestServer() {
    if (thread_.joinable()) {
        (void)!::write(stopPipe_[1], "x", 1);
        thread_.join();
    }
    for (int fd : held_)
        ::close(fd);
    for (int fd : {listenFd_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0)
            ::close(fd);
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Also ends silence and endless answers; a challenge stays in force.
void HttpTestServer::answer(int status, std::string body, std::string extraHeaders) {
    std::lock_guard<std::mutex> guard(lock_);
    status_ = status;
    body_ = std::move(body);
    extraHeaders_ = std::move(extraHeaders);
    silent_ = false;
    repeated_.clear();
}

// The head goes out as it stands, so it must hold its own status line and headers.
void HttpTestServer::answerEndlessly(std::string head, std::string repeated) {
    std::lock_guard<std::mutex> guard(lock_);
    body_ = std::move(head);
    repeated_ = std::move(repeated);
    silent_ = false;
}

std::size_t HttpTestServer::sentBytes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sent_;
}

void HttpTestServer::challenge(std::string lines) {
    std::lock_guard<std::mutex> guard(lock_);
    challenge_ = std::move(lines);
}

void HttpTestServer::keepSilent() {
    std::lock_guard<std::mutex> guard(lock_);
    silent_ = true;
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

std::size_t HttpTestServer::heldConnections() const {
    std::lock_guard<std::mutex> guard(lock_);
    return held_.size();
}

std::size_t HttpTestServer::heldStillOpen() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t open = 0;
    for (int fd : held_) {
        // What the client sent is never answered: read it away first.
        char buffer[4096];
        ssize_t n;
        do {
            n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        } while (n > 0);
        // Nothing to read yet means the client is still there; 0 is its orderly close, and another
        // error counts as closed too.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            ++open;
    }
    return open;
}

void HttpTestServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            handle(fd);
    }
}

void HttpTestServer::handle(int fd) {
    RecordedRequest r;
    bool silent;
    {
        std::lock_guard<std::mutex> guard(lock_);
        silent = silent_;
    }
    if (silent) { // not even the request is read: a peer that has hung
        std::lock_guard<std::mutex> guard(lock_);
        held_.push_back(fd);
        return;
    }
    if (!readRequest(fd, &r)) {
        ::close(fd);
        return;
    }
    std::string reply, repeated;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Recorded before the answer is sent, so a client that has its answer finds its request in
        // requests().
        requests_.push_back(r);
        repeated = repeated_;
        sent_ = 0;
        const bool challenged = !challenge_.empty() && !r.headers.count("authorization");
        const std::string& body = challenged ? std::string() : body_;
        reply = "HTTP/1.1 " + std::to_string(challenged ? 401 : status_) +
                " Test\r\nContent-Type: text/xml\r\n" +
                "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                (challenged ? challenge_ : extraHeaders_) + "\r\n";
        // A HEAD answer still gives the Content-Length the body would have.
        if (r.method != "HEAD")
            reply += body;
        // Takes the place of the whole composed answer, a challenge's 401 included.
        if (!repeated.empty())
            reply = body_;
    }
    std::size_t sent = sendAll(fd, reply);
    if (!repeated.empty() && sent == reply.size()) {
        // Whole blocks of the repeated text, so that each send is large.
        std::string block;
        // A 1000-byte text is joined 66 times, to 66000 bytes, the first multiple to reach 65536.
        while (block.size() < (64u << 10))
            block += repeated;
        std::size_t n;
        do
            sent += n = sendAll(fd, block);
        while (n == block.size() && sent < kStreamCap);
    }
    {
        // Until here sentBytes() reads 0 for the answer under way.
        std::lock_guard<std::mutex> guard(lock_);
        sent_ = sent;
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}
