// GUIDs with their registry text form, "{AD342C5F-8280-11D5-998C-00A04B095160}".
#pragma once

#include "platform/com/guid_text.h"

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

// A GUID from a literal in registry form; a malformed literal fails to compile
// when used in a constant expression.
constexpr GUID guid(std::string_view text) {
    GUID g{};
    if (!detail::parseGuid(text, g))
        throw std::invalid_argument("malformed GUID literal");
    return g;
}

// Registry form: upper-case hexadecimal in braces.
std::string guidToString(const GUID& g);
// Accepts the braced form only; nothing when the text is not exactly one GUID.
std::optional<GUID> guidFromString(std::string_view text);

} // namespace com
