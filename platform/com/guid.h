// GUIDs with their registry text form, "{AD342C5F-8280-11D5-998C-00A04B095160}".
#pragma once

#include "platform/percent_encoding.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace com {

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
};
using CLSID = GUID;
using IID = GUID;
using REFGUID = const GUID&;
using REFCLSID = const GUID&;
using REFIID = const GUID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
constexpr bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}

inline constexpr GUID GUID_NULL{};

namespace detail {
// Parses exactly the braced 38-character form; hexadecimal of either case.
constexpr bool parseGuid(std::string_view s, GUID& g) {
    if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' ||
        s[19] != '-' || s[24] != '-')
        return false;
    uint8_t bytes[16] = {};
    int n = 0;
    for (std::size_t i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24)
            continue;
        const int hi = percent::hexDigitValue(s[i]);
        const int lo = percent::hexDigitValue(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
        ++i;
    }
    g.Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
              static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    return true;
}
} // namespace detail

// A GUID from a literal in registry form; a malformed literal fails to compile
// when used in a constant expression.
constexpr GUID guid(std::string_view text) {
    GUID g;
    if (!detail::parseGuid(text, g))
        throw std::invalid_argument("malformed GUID literal");
    return g;
}

// Registry form: upper-case hexadecimal in braces.
std::string guidToString(const GUID& g);
// Accepts the braced form only; nothing when the text is not exactly one GUID.
std::optional<GUID> guidFromString(std::string_view text);

} // namespace com
