// HRESULT values with their standard numbers, and their text.
#pragma once

#include "platform/com/hresult_table.h"

#include <cstdint>
#include <string>

namespace com {

using HRESULT = int32_t;

#define COM_DECLARE_HRESULT(name, number, text)                                                    \
    inline constexpr HRESULT name = static_cast<HRESULT>(static_cast<uint32_t>(number));
COM_HRESULT_TABLE(COM_DECLARE_HRESULT)
#undef COM_DECLARE_HRESULT

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// The name and the meaning of a result; nullptr when it is not in the table.
const char* hresultName(HRESULT hr);
const char* hresultMessage(HRESULT hr);
// "0x80004005 E_FAIL (unspecified failure)"; an unknown number gives the number alone.
std::string hresultText(HRESULT hr);

} // namespace com
