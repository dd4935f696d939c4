/*
 * Serves lines and counted bytes from a stream through one buffer, refilled a chunk at a time
 * against a single deadline. Bytes received beyond what a call takes stay buffered for the next,
 * so lines and bodies can be read in turn.
 */
#include "platform/win/capped_reader.h"

#include <algorithm>

namespace net {
namespace {

// What one receive takes at most.
constexpr std::size_t kChunk = 16 << 10;

} // namespace

bool CappedReader::fill() {
    if (ended_)
        return false;
    char chunk[kChunk];
    const long n = stream_.receive(chunk, sizeof chunk, deadline_);
    if (n <= 0) {
        // Only 0 marks the peer's end; after a negative result ended_ stays false, and readToEnd
        // reports failure.
        ended_ = n == 0;
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

bool CappedReader::readLine(std::size_t most, std::string* line, std::size_t* taken) {
    std::size_t searched = 0;
    for (;;) {
        const std::size_t end = buffer_.find('\n', searched);
        if (end != std::string::npos) {
            // The bound counts the line's own bytes, its line break too.
            if (end + 1 > most)
                return false;
            // For "ab\r\n" end is 3: the line is "ab", taken is 4, and most must be at least 4.
            line->assign(buffer_, 0, end > 0 && buffer_[end - 1] == '\r' ? end - 1 : end);
            buffer_.erase(0, end + 1);
            *taken = end + 1;
            return true;
        }
        // What was searched holds no line break, so the next search starts at the new bytes.
        searched = buffer_.size();
        if (searched >= most || !fill())
            return false;
    }
}

bool CappedReader::read(std::size_t n, std::string* out) {
    while (buffer_.size() < n) {
        // Moved out before refilling, so a failed read leaves the bytes that did arrive in out.
        out->append(buffer_);
        n -= buffer_.size();
        buffer_.clear();
        if (!fill())
            return false;
    }
    out->append(buffer_, 0, n);
    buffer_.erase(0, n);
    return true;
}

bool CappedReader::readToEnd(std::size_t most, std::string* out) {
    for (;;) {
        if (out->size() + buffer_.size() > most)
            return false;
        out->append(buffer_);
        buffer_.clear();
        if (!fill())
            return ended_;
    }
}

} // namespace net
