// An HTTP/1.1 answer read within bounds: the status line and header lines
// together up to one limit, the body, by Content-Length, chunks or the
// connection's end, up to another, each refused as soon as it passes.
#pragma once

#include "platform/win/capped_reader.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace net {

struct AnswerHead {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> fields; // names lowered

    // The first field of that (lowered) name; empty when there is none.
    std::string field(const std::string& name) const;
};

// The head of the final answer: interim 1xx answers are passed over, their
// bytes counted against the same limit.
bool readAnswerHead(CappedReader& in, std::size_t mostHeadBytes, AnswerHead* head);

// The body that follows that head, added to body. Chunk lines and trailers
// count against mostHeadBytes, as header lines do.
bool readAnswerBody(CappedReader& in, const AnswerHead& head, std::size_t mostHeadBytes,
                    std::size_t mostBodyBytes, std::string* body);

} // namespace net
