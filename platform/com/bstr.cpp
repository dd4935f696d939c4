/*
 * Allocates length-prefixed wide strings and converts between UTF-16 and the program's 8-bit text.
 * wideFromUtf8 takes one code point at a time from decodeUtf8 and writes it with appendUtf16;
 * utf8FromWide joins surrogate pairs itself and writes with appendUtf8. Both directions share one
 * escape for bytes that do not decode, so a change to it must be made in both. The length and free
 * functions reach the prefix through header, so they need a pointer that came from the allocators
 * here.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace com {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A byte that is not UTF-8 travels as a lone low surrogate, U+DC80 to U+DCFF,
// and comes back as the same byte: file names are bytes, whatever they hold.
constexpr char32_t kEscapedByte = 0xDC00;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // U+1F600 leaves 0xF600 here, which gives the pair D83D DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// Decodes one code point at s[i], advancing i; a byte that does not begin a
// valid sequence is escaped on its own.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const std::size_t start = i;
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80)
        return b0;
    // A stray 0xE9 becomes U+DCE9. ASCII has already returned, so no escape falls below U+DC80.
    const char32_t escaped = kEscapedByte + b0;
    int extra;
    char32_t c;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        return escaped;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Goes back to just after the first byte, so that bytes already taken as continuations
            // are decoded again and none is lost.
            i = start + 1;
            return escaped;
        }
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // Refuses overlong forms (C0 80 for zero), values past U+10FFFF and encoded surrogates. Were
    // ED B2 80 accepted as U+DC80, the way back would give the single byte 80 instead of three.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        i = start + 1;
        return escaped;
    }
    return c;
}

uint32_t* header(BSTR s) {
    return reinterpret_cast<uint32_t*>(s) - 1;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
    // Keeps prefix, text and terminator together within 32 bits, so neither the stored byte count
    // nor the allocation size can wrap.
    if (length > (UINT32_MAX - sizeof(uint32_t) - sizeof(OLECHAR)) / sizeof(OLECHAR))
        return nullptr;
    const std::size_t bytes = length * sizeof(OLECHAR);
    auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    block[0] = static_cast<uint32_t>(bytes);
    BSTR s = reinterpret_cast<BSTR>(block + 1);
    if (text)
        std::memcpy(s, text, bytes);
    else
        std::memset(s, 0, bytes);
    // The terminator is not counted in the prefix; zeros inside the text are allowed and do not
    // end it.
    s[length] = 0;
    return s;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    uint32_t n = 0;
    while (text[n])
        ++n;
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR s) {
    if (s)
        std::free(header(s));
}

uint32_t SysStringByteLen(BSTR s) {
    return s ? *header(s) : 0;
}

uint32_t SysStringLen(BSTR s) {
    return SysStringByteLen(s) / sizeof(OLECHAR);
}

std::string utf8FromWide(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // Pairs are tested before escapes because a low half may lie in the escape range: D83D
        // DC80 is the one character U+1F480.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF) {
            // Written raw, since appendUtf8 would turn it into three bytes.
            out += static_cast<char>(c - kEscapedByte);
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u16string wideFromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        appendUtf16(out, decodeUtf8(utf8, i));
    return out;
}

std::string utf8FromBstr(BSTR s) {
    return s ? utf8FromWide(std::u16string_view(s, SysStringLen(s))) : std::string();
}

BSTR bstrFromUtf8(std::string_view utf8) {
    const std::u16string wide = wideFromUtf8(utf8);
    // Empty text gives an allocated string of length zero, so null here means a failed allocation.
    return SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

} // namespace com
