// A TCP connection of our own on Winsock, every wait on it bounded: the
// connect by its own limit, each send and receive by the exchange's deadline.
// Nothing of it is read ahead or kept; the caller decides how much it takes.
#pragma once

#include <winsock2.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace net {

class TcpStream {
  public:
    using Deadline = std::chrono::steady_clock::time_point;

    TcpStream();
    ~TcpStream();
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // To the first of the host's addresses that answers within the limit.
    bool connect(const std::wstring& host, unsigned short port, std::chrono::milliseconds limit,
                 Deadline deadline);
    bool sendAll(const std::string& data, Deadline deadline);
    // What has come, up to size bytes, once something has: 0 at the peer's
    // end, -1 on a failure or when the deadline passes first.
    long receive(char* into, std::size_t size, Deadline deadline);

  private:
    void close();

    bool started_ = false;
    SOCKET socket_ = INVALID_SOCKET;
};

} // namespace net
