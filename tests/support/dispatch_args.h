// Invoke arguments as a client builds them, and the property put that sends
// one and frees it.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/interfaces.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <string>

inline com::VARIANT bstr(const std::string& s) {
    com::VARIANT v;
    v.vt = com::VT_BSTR;
    v.bstrVal = com::bstrFromUtf8(s);
    return v;
}

inline com::VARIANT i2(int16_t n) {
    com::VARIANT v;
    v.vt = com::VT_I2;
    v.iVal = n;
    return v;
}

inline com::VARIANT boolean(bool b) {
    com::VARIANT v;
    v.vt = com::VT_BOOL;
    v.boolVal = b ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    return v;
}

// Puts value as property id of object; value is cleared afterwards.
inline com::HRESULT putProperty(com::IDispatch* object, com::DISPID id, com::VARIANT value) {
    com::DISPID named = com::DISPID_PROPERTYPUT;
    com::DISPPARAMS args{&value, &named, 1, 1};
    const com::HRESULT hr = object->Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYPUT, &args,
                                           nullptr, nullptr, nullptr);
    com::VariantClear(&value);
    return hr;
}
