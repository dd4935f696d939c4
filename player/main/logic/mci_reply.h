// MciReply: the main window's 30-character reply buffer for status queries.
#pragma once

#include "platform/mci/mci.h"

#include <array>
#include <string>

namespace tunavo {

// Keeps its content between queries: a shorter reply leaves the tail of the
// older one behind its NUL, and a query the device does not answer leaves the
// whole buffer as it was. Only the part before the first NUL is the reply.
class MciReply {
  public:
    static constexpr uint32_t kLength = 30;

    MciReply() { chars_.fill('\0'); }

    // Sends the query with the buffer and its full length.
    void Query(const mci::SendFn& send, const std::string& command);

    // The reply text: the characters before the first NUL.
    std::string Text() const;
    // All thirty characters, old content included.
    std::string raw() const { return std::string(chars_.data(), kLength); }

  private:
    std::array<char, kLength> chars_;
};

} // namespace tunavo
