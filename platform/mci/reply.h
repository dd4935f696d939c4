// Writing a reply into a caller's fixed buffer.
#pragma once

#include <cstdint>
#include <string>

namespace mci {

// Copies reply into buffer as a NUL-terminated text, cut to fit length and
// never written past it (nothing at all for length 0). Returns 0, or
// kErrParamOverflow when the reply had to be cut.
uint32_t writeReply(const std::string& reply, char* buffer, uint32_t length);

} // namespace mci
