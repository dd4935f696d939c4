// BSTR: a wide (UTF-16) string with its byte length stored just before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace com {

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// Null when memory runs out. A null BSTR reads as the empty string everywhere.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length); // text may be null
void SysFreeString(BSTR s);
uint32_t SysStringLen(BSTR s);
uint32_t SysStringByteLen(BSTR s);

// Conversions to and from the 8-bit text the program keeps (UTF-8). A byte
// that is not UTF-8 becomes a lone surrogate U+DC80 to U+DCFF and turns back
// into the same byte, so any byte string survives the way there and back;
// other unpaired surrogates become U+FFFD.
std::string utf8FromWide(std::u16string_view wide);
std::u16string wideFromUtf8(std::string_view utf8);
std::string utf8FromBstr(BSTR s);
BSTR bstrFromUtf8(std::string_view utf8);

} // namespace com
