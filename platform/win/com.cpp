/*
 * Converts text between UTF-8 and the wide strings of COM. Each conversion asks the system twice,
 * first for the size and then to fill a string of that size; a failed sizing gives an empty
 * result.
 */
#include "platform/win/com.h"

#include <cstdio>

namespace com {

#include "platform/com/hresult_lookup.inc"

std::string utf8FromWide(const OLECHAR* wide) {
    if (!wide || !*wide)
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // A length of -1 makes the count include the closing null: "ab" gives 3, cut to 2 below, and 1
    // means no text.
    if (n <= 1)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::string utf8FromBstr(BSTR s) {
    if (!s)
        return {};
    // The BSTR carries its own length, so nulls inside the text survive.
    const int length = static_cast<int>(::SysStringLen(s));
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, s, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, s, length, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wideFromUtf8(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int length = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), n);
    return out;
}

BSTR bstrFromUtf8(std::string_view utf8) {
    const std::wstring wide = wideFromUtf8(utf8);
    // Empty text gives a BSTR of length 0, not null. The caller frees the result with
    // SysFreeString.
    return ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

} // namespace com
