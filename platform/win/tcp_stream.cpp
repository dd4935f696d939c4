/*
 * Runs a TCP connection on a non-blocking socket, with waitFor doing the waiting for connect,
 * sendAll and receive. The time left is worked out anew from a fixed deadline before each wait, so
 * many small steps cannot add up past it. connect must succeed first: while socket_ is
 * INVALID_SOCKET, receive and any sendAll with data fail at once. A new connect drops the
 * connection held before.
 */
#include "platform/win/tcp_stream.h"

#include <ws2tcpip.h>

#include <algorithm>

namespace net {
namespace {

// How long to wait for the socket to be ready, in select's form; false when
// the deadline has passed.
bool waitFor(SOCKET s, bool writing, TcpStream::Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        deadline - std::chrono::steady_clock::now());
    // Without this a socket that is already ready could still pass after the deadline.
    if (left.count() <= 0)
        return false;
    // select takes at most a long of seconds; a deadline past that is none.
    const long long micros = std::min<long long>(left.count(), 3600LL * 1000000);
    // 2500000 microseconds become 2 seconds and 500000 microseconds.
    timeval wait{static_cast<long>(micros / 1000000), static_cast<long>(micros % 1000000)};
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    // A connect that fails is told in the third set.
    const int n = writing ? ::select(0, nullptr, &ready, &failed, &wait)
                          : ::select(0, &ready, nullptr, nullptr, &wait);
    // A count of 0 is a timeout and a negative one an error; both mean not ready.
    return n > 0 && FD_ISSET(s, &ready) && !(writing && FD_ISSET(s, &failed));
}

} // namespace

TcpStream::TcpStream() {
    WSADATA data;
    // Winsock counts its startups, so each success needs one WSACleanup and a failure none;
    // started_ remembers which it was.
    started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

TcpStream::~TcpStream() {
    // The socket goes first, since the last cleanup in the process ends Winsock.
    close();
    if (started_)
        ::WSACleanup();
}

void TcpStream::close() {
    if (socket_ != INVALID_SOCKET)
        ::closesocket(socket_);
    // Keeps a second close, such as the destructor's, from closing a handle value that may by then
    // belong to something else.
    socket_ = INVALID_SOCKET;
}

bool TcpStream::connect(const std::wstring& host, unsigned short port,
                        std::chrono::milliseconds limit, Deadline deadline) {
    close();
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* found = nullptr;
    if (!started_ ||
        ::GetAddrInfoW(host.c_str(), std::to_wstring(port).c_str(), &hints, &found) != 0)
        return false;
    // All addresses share this one limit, which starts after the name lookup.
    const Deadline connected = std::min(deadline, std::chrono::steady_clock::now() + limit);
    // Each failed attempt closes its socket, and that sets socket_ back to INVALID_SOCKET and lets
    // the loop go on to the next address.
    for (const ADDRINFOW* a = found; a && socket_ == INVALID_SOCKET; a = a->ai_next) {
        socket_ = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        // Without blocking, so that no call waits past the deadline.
        u_long nonBlocking = 1;
        if (socket_ == INVALID_SOCKET || ::ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) {
            close();
            continue;
        }
        // A non-blocking connect normally reports WSAEWOULDBLOCK and finishes later. waitFor sees
        // it finish, and SO_ERROR then tells whether it succeeded.
        int error = 0, length = sizeof error;
        if ((::connect(socket_, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0 &&
             ::WSAGetLastError() != WSAEWOULDBLOCK) ||
            !waitFor(socket_, true, connected) ||
            ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) !=
                0 ||
            error != 0)
            close();
    }
    ::FreeAddrInfoW(found);
    return socket_ != INVALID_SOCKET;
}

bool TcpStream::sendAll(const std::string& data, Deadline deadline) {
    for (std::size_t sent = 0; sent < data.size();) {
        if (socket_ == INVALID_SOCKET || !waitFor(socket_, true, deadline))
            return false;
        // The cap keeps the cast to int in range. If each send takes its whole chunk, 150000 bytes
        // go as 65536, 65536 and 18928.
        const int chunk = static_cast<int>(std::min<std::size_t>(data.size() - sent, 1 << 16));
        const int n = ::send(socket_, data.data() + sent, chunk, 0);
        if (n < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK)
            return false;
        // After WSAEWOULDBLOCK nothing is added, and the loop waits again for the same bytes.
        sent += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return true;
}

long TcpStream::receive(char* into, std::size_t size, Deadline deadline) {
    for (;;) {
        if (socket_ == INVALID_SOCKET || !waitFor(socket_, false, deadline))
            return -1;
        const int n =
            ::recv(socket_, into, static_cast<int>(std::min<std::size_t>(size, 1 << 16)), 0);
        if (n >= 0)
            return n;
        // The socket can be reported ready and still have nothing to give; that leads to another
        // wait, not a failure.
        if (::WSAGetLastError() != WSAEWOULDBLOCK)
            return -1;
    }
}

} // namespace net
