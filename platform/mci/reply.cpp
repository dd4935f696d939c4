/*
 * Copies a reply into a fixed buffer and reports whether it fitted.
 */
#include "platform/mci/reply.h"

#include "platform/mci/mci_errors.h"

#include <cstring>

namespace mci {

uint32_t writeReply(const std::string& reply, char* buffer, uint32_t length) {
    if (!buffer || length == 0)
        return reply.empty() ? kOk : kErrParamOverflow;
    // One byte is kept for the NUL: with length 4, "123" fits but "1234" becomes "123".
    const size_t fits = reply.size() < length ? reply.size() : length - 1;
    std::memcpy(buffer, reply.data(), fits);
    buffer[fits] = '\0';
    return fits == reply.size() ? kOk : kErrParamOverflow;
}

} // namespace mci
