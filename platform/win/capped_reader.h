// Lines and bytes from a stream, never more of them held than the caller
// allows: a peer that sends a line without end, or more than it announced,
// is refused once it passes the bound, not after it stops.
#pragma once

#include "platform/win/tcp_stream.h"

#include <cstddef>
#include <string>

namespace net {

class CappedReader {
  public:
    CappedReader(TcpStream& stream, TcpStream::Deadline deadline)
        : stream_(stream), deadline_(deadline) {}

    // The next line without its CR LF (or lone LF), and how many bytes it took
    // with its line break; false when it runs past most bytes, the stream
    // ends first or the deadline passes.
    bool readLine(std::size_t most, std::string* line, std::size_t* taken);
    // Exactly n bytes more, added to out.
    bool read(std::size_t n, std::string* out);
    // Everything up to the peer's end, added to out; false past most bytes in all.
    bool readToEnd(std::size_t most, std::string* out);

  private:
    // More bytes in the buffer; false at the end, on a failure or the deadline.
    bool fill();

    TcpStream& stream_;
    const TcpStream::Deadline deadline_;
    std::string buffer_; // received, not yet taken
    bool ended_ = false;
};

} // namespace net
