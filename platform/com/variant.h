// VARIANT with the types a property put needs (EMPTY, NULL, I2, I4, BOOL, BSTR)
// and the standard conversions among them.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"

#include <cstdint>

namespace com {

using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// VariantChangeType flag: booleans become "True"/"False" instead of "-1"/"0".
inline constexpr uint16_t VARIANT_ALPHABOOL = 0x2;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        int16_t iVal;
        int32_t lVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
    };
    VARIANT() : lVal(0) {}
};

void VariantInit(VARIANT* v);
// Frees what the variant owns (its BSTR) and leaves it EMPTY.
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Converts src to type vt into dest (dest may be src). On failure dest is left
// unchanged: DISP_E_TYPEMISMATCH when the value has no form in that type,
// DISP_E_OVERFLOW when it does not fit, DISP_E_BADVARTYPE for a type not handled.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t flags, VARTYPE vt);

} // namespace com
