/*
 * Converts between text and digit pairs. Decoding is all or nothing: one bad pair empties the
 * whole result. Encoding accepts printable ASCII only and can report where it stopped.
 */
#include "player/banner/mdl_crypt.h"

namespace tunavo::mdlCrypt {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void appendLatin1(std::string& out, int code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else {
        // Two UTF-8 bytes: code 233 (0xE9) gives 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string DecodeDigitPairs(std::string_view text) {
    return DecodeDigitPairs(text, kDigitPairOffset);
}

std::string DecodeDigitPairs(std::string_view text, int offset) {
    if (text.empty() || text.size() % 2 != 0 || text.size() > 2 * kMaxPairs)
        return {};
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (!isDigit(text[i]) || !isDigit(text[i + 1]))
            return {};
        // With the offset -32, "3373" gives 33 + 32 = 65 and 73 + 32 = 105, so "Ai".
        const int code = (text[i] - '0') * 10 + (text[i + 1] - '0') - offset;
        if (code < 0 || code > 255)
            return {};
        appendLatin1(out, code);
    }
    return out;
}

std::optional<std::string> encodeDigitPairs(std::string_view value, std::size_t* badAt) {
    std::string out;
    out.reserve(value.size() * 2);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const int code = static_cast<unsigned char>(value[i]);
        const int pair = code + kDigitPairOffset;
        // Printable codes give pairs 0 to 94 with the present offset; the pair test keeps two
        // digits enough if the offset changes.
        if (code < 0x20 || code > 0x7E || pair < 0 || pair > 99) {
            if (badAt)
                *badAt = i;
            return std::nullopt;
        }
        out += static_cast<char>('0' + pair / 10);
        out += static_cast<char>('0' + pair % 10);
    }
    // Checked after the loop, so an unprintable character anywhere is reported before the excess
    // length.
    if (value.size() > kMaxPairs) {
        if (badAt)
            *badAt = kMaxPairs;
        return std::nullopt;
    }
    return out;
}

} // namespace tunavo::mdlCrypt
