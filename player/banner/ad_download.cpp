/*
 * Creates the download component and drives it late-bound, through IDispatch::Invoke alone. The
 * settings become VARIANTs, Put writes them one by one, and Run follows only if every write
 * succeeded. This code owns the strings it passes in and those an EXCEPINFO brings back, and frees
 * both on success and on failure.
 */
#include "player/banner/ad_download.h"

#include "downloader/kwfile_idl.h"
#include "platform/com/creation.h"
#include "platform/com/progid.h"
#include "platform/com/ref.h"
#include "platform/trace.h"
#include "player/banner/ad_config.h"

#include <iterator>

namespace tunavo {

namespace {

using com::VARIANT;

// The caller owns the string and must release it with VariantClear. A failed allocation shows up
// as a null bstrVal, which Put checks.
VARIANT Text(const std::string& value) {
    VARIANT v;
    v.vt = com::VT_BSTR;
    v.bstrVal = com::bstrFromUtf8(value);
    return v;
}

VARIANT shortVariant(int16_t value) {
    VARIANT v;
    v.vt = com::VT_I2;
    v.iVal = value;
    return v;
}

VARIANT boolVariant(bool value) {
    VARIANT v;
    v.vt = com::VT_BOOL;
    v.boolVal = value ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    return v;
}

// Strings returned in an EXCEPINFO belong to the caller of Invoke; SysFreeString accepts null, so
// an unfilled one is fine.
void clearExcepInfo(com::EXCEPINFO& info) {
    com::SysFreeString(info.bstrSource);
    com::SysFreeString(info.bstrDescription);
    info = com::EXCEPINFO{};
}

com::HRESULT Put(com::IDispatch& object, com::DISPID dispid, VARIANT& value) {
    if (value.vt == com::VT_BSTR && !value.bstrVal)
        return com::E_OUTOFMEMORY;
    // A property put must pass its new value as an argument named DISPID_PROPERTYPUT, hence one
    // argument and one named argument.
    com::DISPID named = com::DISPID_PROPERTYPUT;
    com::DISPPARAMS args{&value, &named, 1, 1};
    com::EXCEPINFO info;
    const com::HRESULT hr = object.Invoke(dispid, com::IID_NULL, 0, com::DISPATCH_PROPERTYPUT,
                                          &args, nullptr, &info, nullptr);
    clearExcepInfo(info);
    return hr;
}

} // namespace

com::HRESULT createAdDownloader(com::IDispatch** out) {
    *out = nullptr;
    const std::u16string progId = com::wideFromUtf8(brelix::kProgId);
    com::CLSID clsid;
    com::HRESULT hr = com::CLSIDFromProgID(progId.c_str(), &clsid);
    if (com::FAILED(hr))
        return hr;
    com::Ref<com::IUnknown> unknown;
    hr = com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                               unknown.putVoid());
    if (com::FAILED(hr))
        return hr;
    // The reference handed to the caller is the one QueryInterface adds; the Ref drops its own on
    // return.
    hr = unknown->QueryInterface(brelix::IID_IKwFile, reinterpret_cast<void**>(out));
    if (com::FAILED(hr))
        *out = nullptr;
    return hr;
}

com::HRESULT driveAdDownloader(com::IDispatch& object, const AdSettings& settings,
                               const std::string& localFile) {
    struct Step {
        com::DISPID dispid;
        VARIANT value;
    } steps[] = {
        {brelix::DISPID_HttpServer, Text(settings.AdHttpServer)},
        {brelix::DISPID_UserName, Text(settings.AdUserName)},
        {brelix::DISPID_Password, Text(settings.AdPassword)},
        {brelix::DISPID_ProgramID, Text(settings.AdProgramID)},
        {brelix::DISPID_FailIfExists, boolVariant(false)},
        {brelix::DISPID_LocalFile, Text(localFile)},
        {brelix::DISPID_Passive, shortVariant(1)},      // passive FTP
        {brelix::DISPID_TransferType, shortVariant(0)}, // binary transfer
    };
    com::HRESULT hr = com::S_OK;
    // The loop goes on after a failed write because the remaining values still have to be cleared;
    // only the writes stop.
    for (Step& step : steps) {
        if (com::SUCCEEDED(hr)) {
            hr = Put(object, step.dispid, step.value);
            // Traces the dispid and the result but not the value, which may be the password.
            if (com::FAILED(hr))
                TRACE("banner", "put %d: 0x%08x", int(step.dispid), unsigned(hr));
        }
        com::VariantClear(&step.value);
    }
    if (com::FAILED(hr))
        return hr;
    com::DISPPARAMS none{};
    com::EXCEPINFO info;
    hr = object.Invoke(brelix::DISPID_Run, com::IID_NULL, 0, com::DISPATCH_METHOD, &none, nullptr,
                       &info, nullptr);
    clearExcepInfo(info);
    TRACE("banner", "Run: 0x%08x", unsigned(hr));
    return hr;
}

} // namespace tunavo
