// The system's own COM and OLE automation under the names our component
// layer gives them (namespace com), so that the component's sources build
// unchanged against ole32 and oleaut32. The system headers spell many of these
// names as macros; they are taken back here and declared as constants with
// the same numbers, so include this after every other system header.
#pragma once

#include <windows.h>

#include <ole2.h>
#include <oleauto.h>

#include "platform/com/guid_text.h"
#include "platform/com/hresult_table.h"

#include <string>
#include <string_view>

#undef S_OK
#undef S_FALSE
#undef E_NOTIMPL
#undef E_NOINTERFACE
#undef E_POINTER
#undef E_ABORT
#undef E_FAIL
#undef E_UNEXPECTED
#undef E_ACCESSDENIED
#undef E_OUTOFMEMORY
#undef E_INVALIDARG
#undef CLASS_E_NOAGGREGATION
#undef CLASS_E_CLASSNOTAVAILABLE
#undef REGDB_E_READREGDB
#undef REGDB_E_WRITEREGDB
#undef REGDB_E_KEYMISSING
#undef REGDB_E_INVALIDVALUE
#undef REGDB_E_CLASSNOTREG
#undef CO_E_NOTINITIALIZED
#undef CO_E_CLASSSTRING
#undef CO_E_DLLNOTFOUND
#undef CO_E_ERRORINDLL
#undef DISP_E_UNKNOWNINTERFACE
#undef DISP_E_MEMBERNOTFOUND
#undef DISP_E_PARAMNOTFOUND
#undef DISP_E_TYPEMISMATCH
#undef DISP_E_UNKNOWNNAME
#undef DISP_E_NONAMEDARGS
#undef DISP_E_BADVARTYPE
#undef DISP_E_EXCEPTION
#undef DISP_E_OVERFLOW
#undef DISP_E_BADINDEX
#undef DISP_E_UNKNOWNLCID
#undef DISP_E_ARRAYISLOCKED
#undef DISP_E_BADPARAMCOUNT
#undef DISP_E_PARAMNOTOPTIONAL
#undef DISP_E_BADCALLEE
#undef DISP_E_NOTACOLLECTION
#undef FAILED
#undef SUCCEEDED
#undef REFGUID
#undef REFIID
#undef REFCLSID
#undef IID_NULL
#undef DISPID_UNKNOWN
#undef DISPID_PROPERTYPUT
#undef DISPATCH_METHOD
#undef DISPATCH_PROPERTYGET
#undef DISPATCH_PROPERTYPUT
#undef DISPATCH_PROPERTYPUTREF
#undef VARIANT_TRUE
#undef VARIANT_FALSE
#undef VARIANT_ALPHABOOL

namespace com {

using ::BOOL;
using ::BSTR;
using ::CLSID;
using ::DISPID;
using ::DISPPARAMS;
using ::EXCEPINFO;
using ::GUID;
using ::HRESULT;
using ::IID;
using ::LCID;
using ::LPCOLESTR;
using ::LPOLESTR;
using ::OLECHAR;
using ::UINT;
using ::ULONG;
using ::VARIANT;
using ::VARIANT_BOOL;
using ::VARTYPE;
using ::WORD;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

using ::IClassFactory;
using ::IDispatch;
using ::IID_IClassFactory;
using ::IID_IDispatch;
using ::IID_IUnknown;
using ::ITypeInfo;
using ::IUnknown;
inline constexpr IID IID_NULL{};
inline constexpr GUID GUID_NULL{};

#define COM_DECLARE_HRESULT(name, number, text)                                                    \
    inline constexpr HRESULT name = static_cast<HRESULT>(number##UL);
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

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
inline constexpr WORD VARIANT_ALPHABOOL = 0x2;

using ::VT_BOOL;
using ::VT_BSTR;
using ::VT_EMPTY;
using ::VT_I2;
using ::VT_I4;
using ::VT_NULL;

using ::CoTaskMemFree;
using ::OleInitialize;
using ::OleUninitialize;
using ::ProgIDFromCLSID;
using ::SysFreeString;
using ::VariantChangeType;
using ::VariantClear;
using ::VariantInit;

// A GUID from a literal in registry form; a malformed literal fails to compile
// when used in a constant expression.
constexpr GUID guid(std::string_view text) {
    GUID g{};
    if (!detail::parseGuid(text, g))
        throw "malformed GUID literal";
    return g;
}
inline std::string guidToString(const GUID& g) {
    return formatGuid(g);
}

// The component keeps its 8-bit text as UTF-8 on every platform.
std::string utf8FromWide(const OLECHAR* wide);
std::string utf8FromBstr(BSTR s);
std::wstring wideFromUtf8(std::string_view utf8);
// Null when memory runs out.
BSTR bstrFromUtf8(std::string_view utf8);

} // namespace com
