// A recording MCI double: keeps every command text and answers status queries
// from a script, or passes the commands on to a real device.
#pragma once

#include "platform/mci/mci.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tunavo::testing {

class RecordingMci {
  public:
    std::vector<std::string> Commands;
    // Replies per query text, used in order; the last one repeats. A query
    // without a script leaves the caller's buffer untouched.
    std::map<std::string, std::deque<std::string>> Replies;

    void script(const std::string& query, std::deque<std::string> replies) {
        Replies[query] = std::move(replies);
    }

    // Records each command; then passes it on to a given device, or answers
    // from the script.
    mci::SendFn fn(mci::SendFn passOn = {}) {
        return [this, passOn = std::move(passOn)](const char* command, char* reply,
                                                  uint32_t length) -> uint32_t {
            Commands.emplace_back(command);
            if (passOn)
                return passOn(command, reply, length);
            auto it = Replies.find(command);
            if (it == Replies.end() || it->second.empty() || length == 0)
                return 0;
            const std::string answer = it->second.front();
            if (it->second.size() > 1)
                it->second.pop_front();
            const std::size_t n = std::min<std::size_t>(answer.size(), length - 1);
            std::memcpy(reply, answer.data(), n);
            reply[n] = '\0';
            return 0;
        };
    }

    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(Commands);
        return out;
    }
};

// Short paths without a file system: the long path with its blanks encoded.
inline uint32_t fakeShortPath(const char* longPath, char* shortPath, uint32_t length) {
    std::string s = "file:///";
    for (const char* p = longPath; *p; ++p) {
        if (*p == ' ')
            s += "%20";
        else if (*p == '\\')
            s += '/';
        else if (*p != ':')
            s += *p;
    }
    if (s.size() + 1 > length)
        return static_cast<uint32_t>(s.size() + 1);
    std::memcpy(shortPath, s.c_str(), s.size() + 1);
    return static_cast<uint32_t>(s.size());
}

} // namespace tunavo::testing
