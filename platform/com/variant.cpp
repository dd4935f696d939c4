/*
 * Each conversion builds its result in a separate VARIANT, so the caller's destination changes
 * only once the conversion has succeeded. Integer targets widen the source to 64 bits in toInteger
 * and then check the range; boolean targets use the same number unless the text is a truth word,
 * and string targets allocate a new BSTR. VariantCopy is a conversion to the source's own type.
 * VARIANT has no destructor, so its holder must call VariantClear to free a BSTR.
 */
#include "platform/com/variant.h"

#include "platform/ascii_case.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace com {
namespace {

// Gates both clearing and converting: a type added here also needs its cases in toInteger and
// convert, and in VariantClear if it owns memory.
bool handled(VARTYPE vt) {
    return vt == VT_EMPTY || vt == VT_NULL || vt == VT_I2 || vt == VT_I4 || vt == VT_BSTR ||
           vt == VT_BOOL;
}

// A variant's value as a 64-bit integer, for the integer and boolean targets.
HRESULT toInteger(const VARIANT& v, int64_t& out) {
    switch (v.vt) {
    case VT_EMPTY:
        out = 0;
        return S_OK;
    case VT_I2:
        out = v.iVal;
        return S_OK;
    case VT_I4:
        out = v.lVal;
        return S_OK;
    case VT_BOOL:
        // Any nonzero boolVal counts as true and becomes -1, the value of VARIANT_TRUE.
        out = v.boolVal ? -1 : 0;
        return S_OK;
    case VT_BSTR: {
        const std::string text = ascii::trimmed(utf8FromBstr(v.bstrVal));
        // Without this check strtoll would stop at once on the terminating NUL and blank text
        // would pass as 0.
        if (text.empty())
            return DISP_E_TYPEMISMATCH;
        char* end = nullptr;
        // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would
        // be mistaken for this call's.
        errno = 0;
        const long long n = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be a number: "12abc" stops at 'a' and "1.5" at the point, and both
        // are mismatches.
        if (*end != '\0')
            return DISP_E_TYPEMISMATCH;
        if (errno == ERANGE)
            return DISP_E_OVERFLOW;
        out = n;
        return S_OK;
    }
    // VT_NULL ends here: unlike EMPTY it does not count as 0.
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT convert(const VARIANT& src, uint16_t flags, VARTYPE vt, VARIANT& out) {
    // The type is set before the value is known, so after a failure out must be discarded, not
    // cleared or used.
    out.vt = vt;
    switch (vt) {
    case VT_EMPTY:
        return S_OK;
    case VT_NULL:
        return src.vt == VT_NULL ? S_OK : DISP_E_TYPEMISMATCH;
    case VT_I2:
    case VT_I4: {
        int64_t n = 0;
        if (HRESULT hr = toInteger(src, n); FAILED(hr))
            return hr;
        if (vt == VT_I2) {
            // 40000 overflows here, while the same value fits VT_I4.
            if (n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max())
                return DISP_E_OVERFLOW;
            out.iVal = static_cast<int16_t>(n);
        } else {
            if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
                return DISP_E_OVERFLOW;
            out.lVal = static_cast<int32_t>(n);
        }
        return S_OK;
    }
    case VT_BOOL: {
        // The words are tried first; other text must be a number, so "0" is false, "5" is true and
        // "yes" is a mismatch.
        if (src.vt == VT_BSTR) {
            const std::string text = ascii::trimmed(utf8FromBstr(src.bstrVal));
            if (ascii::equalsIgnoringCase(text, "true") ||
                ascii::equalsIgnoringCase(text, "false")) {
                out.boolVal =
                    ascii::equalsIgnoringCase(text, "true") ? VARIANT_TRUE : VARIANT_FALSE;
                return S_OK;
            }
        }
        int64_t n = 0;
        if (HRESULT hr = toInteger(src, n); FAILED(hr))
            return hr;
        out.boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case VT_BSTR: {
        std::string text;
        switch (src.vt) {
        case VT_EMPTY:
            break;
        case VT_I2:
            text = std::to_string(src.iVal);
            break;
        case VT_I4:
            text = std::to_string(src.lVal);
            break;
        case VT_BOOL:
            if (flags & VARIANT_ALPHABOOL)
                text = src.boolVal ? "True" : "False";
            else
                text = src.boolVal ? "-1" : "0";
            break;
        case VT_BSTR:
            // Copying by stored length keeps NULs inside the string, which a round trip through a
            // C string would cut off.
            out.bstrVal = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
            return out.bstrVal ? S_OK : E_OUTOFMEMORY;
        default:
            return DISP_E_TYPEMISMATCH;
        }
        out.bstrVal = bstrFromUtf8(text);
        return out.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    default:
        return DISP_E_BADVARTYPE;
    }
}

} // namespace

// Overwrites without freeing, so it suits a variant that is new or whose BSTR was already
// released.
void VariantInit(VARIANT* v) {
    v->vt = VT_EMPTY;
    v->lVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_INVALIDARG;
    if (!handled(v->vt))
        return DISP_E_BADVARTYPE;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    return VariantChangeType(dest, src, 0, src->vt);
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t flags, VARTYPE vt) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!handled(src->vt) || !handled(vt))
        return DISP_E_BADVARTYPE;
    VARIANT result;
    if (HRESULT hr = convert(*src, flags, vt, result); FAILED(hr))
        return hr; // a failed conversion owns nothing
    // The old value goes only now because dest may be src, whose string convert has just read.
    // dest must have been initialised, since its vt decides whether a BSTR is freed.
    VariantClear(dest);
    *dest = result;
    return S_OK;
}

} // namespace com
