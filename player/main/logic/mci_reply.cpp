/*
 * Sends status queries into one reused buffer; with no send function set, the buffer keeps what it
 * held.
 */
#include "player/main/logic/mci_reply.h"

#include <algorithm>

namespace tunavo {

void MciReply::Query(const mci::SendFn& send, const std::string& command) {
    if (send)
        send(command.c_str(), chars_.data(), kLength);
}

std::string MciReply::Text() const {
    // When no NUL is found, end is chars_.end() and all thirty characters are returned.
    const auto end = std::find(chars_.begin(), chars_.end(), '\0');
    return std::string(chars_.begin(), end);
}

} // namespace tunavo
