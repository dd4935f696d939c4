// Percent-encoding of a path's bytes for a URI, and the hexadecimal digits it
// is made of.
#pragma once

#include <string>
#include <string_view>

namespace percent {

// The value of one hexadecimal digit of either case; -1 for anything else.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The unreserved characters, tested on the byte: no locale may widen the set.
constexpr bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Every byte that keep(byte) refuses as %XX.
template <class Keep> std::string encodeBytes(std::string_view text, Keep keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Every byte but the unreserved ones and '/' as %XX, so the result is plain ASCII.
inline std::string encodePath(std::string_view path) {
    return encodeBytes(path, [](unsigned char c) { return isUnreserved(c) || c == '/'; });
}

} // namespace percent
