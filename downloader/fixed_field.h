// Filling the fixed-width text fields of the hand-off blocks. A value that
// does not fit is never cut: the copy is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace brelix {

// A NUL would end the value early in its field: it does not fit either.
inline bool fitsField(const std::string& value, std::size_t fieldSize) {
    return value.size() < fieldSize && value.find('\0') == std::string::npos;
}

template <std::size_t N> bool copyToField(char (&field)[N], const std::string& value) {
    if (!fitsField(value, N))
        return false;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

// The answer's values each end up in a command line of the FTP exchange on
// either platform: a line break there would end the command early and start
// another of the service's choosing. They are judged here, once, before any
// FTP code sees them.
template <std::size_t N> bool copyLineToField(char (&field)[N], const std::string& value) {
    return value.find_first_of("\r\n") == std::string::npos && copyToField(field, value);
}

template <std::size_t N> std::string fieldText(const char (&field)[N]) {
    return {field, strnlen(field, N)};
}

template <std::size_t N> void copyFromField(const char (&field)[N], std::string& value) {
    value = fieldText(field);
}

// A number has a field of its own size: it always fits.
inline bool copyToField(int32_t& field, int32_t value) {
    field = value;
    return true;
}

inline void copyFromField(int32_t field, int32_t& value) {
    value = field;
}

} // namespace brelix
