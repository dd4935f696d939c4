// What a request header may hold, the same rule for every platform's HTTP
// client: a value with a line break would start a header of its own.
#pragma once

#include <string>

namespace net {

inline bool hasLineBreak(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

inline bool isHeaderToken(const std::string& s) {
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (c <= ' ' || c >= 127 || c == ':')
            return false;
    return true;
}

} // namespace net
