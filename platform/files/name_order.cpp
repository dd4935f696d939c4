/*
 * Builds sort keys that ignore case. A name is decoded as UTF-8 one character at a time, each
 * character is folded through a table of code point runs, and the keys are compared by value, with
 * the raw bytes breaking ties.
 */
#include "platform/files/name_order.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace files {
namespace {

struct FoldRun {
    char32_t first, last;
    int32_t delta;
    uint32_t stride;
};

// FoldCase does a binary search here, so the runs must be in ascending order of first and must not
// overlap.
constexpr FoldRun kFoldRuns[] = {
#include "platform/files/case_fold_table.inc"
};

// The length of the valid UTF-8 character at s[i] and its value; 0 when the
// byte there does not start one (overlong forms and surrogates included).
size_t decodeUtf8(std::string_view s, size_t i, char32_t* c) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    if (b < 0x80) {
        *c = b;
        return 1;
    }
    size_t n;
    char32_t value, min;
    if ((b & 0xE0) == 0xC0)
        n = 2, value = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0)
        n = 3, value = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0)
        n = 4, value = b & 0x07, min = 0x10000;
    else
        return 0;
    // Tested before the following bytes are read, so a character cut off at the end of the name is
    // refused without reading past it.
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (at(i + k) & 0x3F);
    }
    // The bytes C0 AF would give 0x2F, below the two-byte minimum of 0x80, and are refused.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000))
        return 0;
    *c = value;
    return n;
}

} // namespace

char32_t FoldCase(char32_t c) {
    if (c < 0x80)
        return static_cast<char32_t>(ascii::toLower(static_cast<char>(c)));
    const auto run = std::upper_bound(std::begin(kFoldRuns), std::end(kFoldRuns), c,
                                      [](char32_t v, const FoldRun& r) { return v < r.first; });
    if (run == std::begin(kFoldRuns))
        return c;
    // The last run that starts at or before c is the only one that can hold it. With a stride of
    // 2, every other character in the run stays as it is.
    const FoldRun& r = *std::prev(run);
    if (c > r.last || (c - r.first) % r.stride != 0)
        return c;
    return static_cast<char32_t>(static_cast<int32_t>(c) + r.delta);
}

std::u32string nameOrderKey(std::string_view name) {
    std::u32string key;
    key.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        char32_t c;
        const size_t n = decodeUtf8(name, i, &c);
        if (n == 0) {
            // A stray byte E9 gets the same key value as a valid U+00E9; nameBefore then tells the
            // two apart by their bytes.
            key += static_cast<char32_t>(static_cast<unsigned char>(name[i]));
            ++i;
        } else {
            key += FoldCase(c);
            i += n;
        }
    }
    return key;
}

bool nameBefore(std::string_view a, std::string_view b) {
    const std::u32string ka = nameOrderKey(a), kb = nameOrderKey(b);
    if (ka != kb)
        return ka < kb;
    return a < b;
}

} // namespace files
