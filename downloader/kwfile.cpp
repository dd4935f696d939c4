/*
 * A COM automation object whose members are looked up by name in GetIDsOfNames and used by number
 * through Invoke. A put is converted to the property's type and stored in properties_, a get reads
 * it from there, and a method call goes to Run. Run checks each property against its field in the
 * worker's block before it launches anything. The member table ties this together: the entry for
 * DISPID n has to stand at index n - 1. Each object holds a module lock from constructor to
 * destructor.
 */
#include "downloader/kwfile.h"

#include "downloader/download_launcher.h"
#include "downloader/fixed_field.h"
#include "downloader/kwfile_idl.h"
#include "downloader/module.h"
#include "downloader/query_params.h"
#include "platform/ascii_case.h"
#include "platform/trace.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <string>

namespace brelix {

namespace {

constexpr com::DISPID kMemberCount = static_cast<com::DISPID>(std::size(kKwFileMembers));

// A secret: it reads back empty.
constexpr com::DISPID kWriteOnly = DISPID_Password;

// A put's value, already converted to the property's type, into the object.
void store(std::string& text, const com::VARIANT& value) {
    text = com::utf8FromBstr(value.bstrVal);
}
void store(int32_t& number, const com::VARIANT& value) {
    // Booleans and numbers share the int32_t properties. VARIANT_TRUE is -1 but is stored as 1,
    // while a long of 4 stays 4.
    number = value.vt == com::VT_BOOL ? (value.boolVal ? 1 : 0) : value.lVal;
}

// A get's answer from the object.
com::HRESULT answer(const std::string& text, const MemberInfo& m, com::VARIANT* result) {
    // Reading the write-only property succeeds with an empty string, so a caller gets no error
    // from it.
    result->bstrVal = com::bstrFromUtf8(m.dispid != kWriteOnly ? text : std::string());
    if (!result->bstrVal)
        return com::E_OUTOFMEMORY;
    // The type is set only once the string exists. If it cannot be made, the result stays the
    // empty variant that Invoke prepared.
    result->vt = com::VT_BSTR;
    return com::S_OK;
}
com::HRESULT answer(int32_t number, const MemberInfo& m, com::VARIANT* result) {
    // The declared type picks the union member that is filled, so a boolean stored as 1 goes back
    // out as VARIANT_TRUE.
    result->vt = m.type;
    if (m.type == com::VT_BOOL)
        result->boolVal = number ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    else
        result->lVal = number;
    return com::S_OK;
}

// Why a value cannot go into its field of the block; empty when it can.
std::string whyUnfit(const std::string& value, std::size_t fieldSize) {
    if (fitsField(value, fieldSize))
        return {};
    // One byte of the field is kept for the NUL: with a 256-byte field, 255 bytes fit and 256 are
    // "longer than 255 bytes". Length is judged first, so a long value with a NUL is reported as
    // too long.
    return value.size() >= fieldSize ? "is longer than " + std::to_string(fieldSize - 1) + " bytes"
                                     : "holds a NUL";
}
// A number always fits; this overload lets Run treat both kinds of property alike.
std::string whyUnfit(int32_t, std::size_t) {
    return {};
}

// The caller always gets DISP_E_EXCEPTION, and the real code travels in scode. With a null
// excepInfo the reason is lost. The strings pass to the caller, who frees them.
com::HRESULT raise(com::EXCEPINFO* excepInfo, com::HRESULT code, const std::string& description) {
    if (excepInfo) {
        *excepInfo = com::EXCEPINFO{};
        excepInfo->bstrSource = com::bstrFromUtf8(kProgId);
        excepInfo->bstrDescription = com::bstrFromUtf8(description);
        excepInfo->scode = code;
    }
    return com::DISP_E_EXCEPTION;
}

} // namespace

com::IUnknown* CKwFile::create() {
    return new (std::nothrow) CKwFile;
}

CKwFile::CKwFile() {
    moduleLock();
}

CKwFile::~CKwFile() {
    moduleUnlock();
}

com::HRESULT CKwFile::QueryInterface(com::REFIID riid, void** ppvObject) {
    if (!ppvObject)
        return com::E_POINTER;
    *ppvObject = nullptr;
    // All three interfaces are answered with the same pointer, which also keeps COM's rule that
    // IUnknown is identical on every query.
    if (riid != com::IID_IUnknown && riid != com::IID_IDispatch && riid != IID_IKwFile)
        return com::E_NOINTERFACE;
    AddRef();
    *ppvObject = static_cast<com::IDispatch*>(this);
    return com::S_OK;
}

com::ULONG CKwFile::AddRef() {
    return ++refs_;
}

com::ULONG CKwFile::Release() {
    // The count is kept in a local because refs_ no longer exists after the delete.
    const com::ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

com::HRESULT CKwFile::GetTypeInfoCount(com::UINT* pctinfo) {
    if (!pctinfo)
        return com::E_POINTER;
    *pctinfo = 0;
    return com::S_OK;
}

com::HRESULT CKwFile::GetTypeInfo(com::UINT, com::LCID, com::ITypeInfo** ppTInfo) {
    if (ppTInfo)
        *ppTInfo = nullptr;
    return com::DISP_E_BADINDEX;
}

com::HRESULT CKwFile::GetIDsOfNames(com::REFIID riid, com::LPOLESTR* rgszNames, com::UINT cNames,
                                    com::LCID, com::DISPID* rgDispId) {
    // Automation reserves this argument and requires IID_NULL.
    if (riid != com::IID_NULL)
        return com::DISP_E_UNKNOWNINTERFACE;
    if (!rgszNames || !rgDispId || cNames == 0)
        return com::E_INVALIDARG;
    com::HRESULT hr = com::S_OK;
    rgDispId[0] = com::DISPID_UNKNOWN;
    if (rgszNames[0]) {
        const std::string name = com::utf8FromWide(rgszNames[0]);
        for (const MemberInfo& m : kKwFileMembers)
            if (ascii::equalsIgnoringCase(name, m.name))
                rgDispId[0] = m.dispid;
    }
    if (rgDispId[0] == com::DISPID_UNKNOWN)
        hr = com::DISP_E_UNKNOWNNAME;
    // Any name beyond the first fails the call, yet rgDispId[0] still holds the id if the first
    // one was found.
    for (com::UINT i = 1; i < cNames; ++i) { // no member takes named arguments
        rgDispId[i] = com::DISPID_UNKNOWN;
        hr = com::DISP_E_UNKNOWNNAME;
    }
    return hr;
}

com::HRESULT CKwFile::Invoke(com::DISPID dispIdMember, com::REFIID riid, com::LCID,
                             com::WORD wFlags, com::DISPPARAMS* pDispParams,
                             com::VARIANT* pVarResult, com::EXCEPINFO* pExcepInfo,
                             com::UINT* puArgErr) {
    TRACE("brelix", "dispid %ld flags %u", static_cast<long>(dispIdMember), unsigned{wFlags});
    if (riid != com::IID_NULL)
        return com::DISP_E_UNKNOWNINTERFACE;
    // A null array is accepted only when its count is zero.
    if (!pDispParams || (pDispParams->cArgs && !pDispParams->rgvarg) ||
        (pDispParams->cNamedArgs && !pDispParams->rgdispidNamedArgs))
        return com::E_INVALIDARG;
    // This check guards the table index below: DISPID 1 is entry 0, and kMemberCount is the last
    // entry.
    if (dispIdMember < 1 || dispIdMember > kMemberCount)
        return com::DISP_E_MEMBERNOTFOUND;
    const MemberInfo& info = kKwFileMembers[dispIdMember - 1];
    const com::DISPPARAMS& args = *pDispParams;

    // wFlags is a set of bits, and callers may send method and get together. Such a call runs a
    // method here, while for a property it falls through to the get below.
    if (info.isMethod) {
        if (!(wFlags & com::DISPATCH_METHOD))
            return com::DISP_E_MEMBERNOTFOUND;
        if (args.cNamedArgs)
            return com::DISP_E_NONAMEDARGS;
        if (args.cArgs)
            return com::DISP_E_BADPARAMCOUNT;
        if (pVarResult)
            com::VariantInit(pVarResult);
        return Run(pExcepInfo);
    }

    if (wFlags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
        if (args.cArgs != 1)
            return com::DISP_E_BADPARAMCOUNT;
        // Automation passes a put's value as one argument named DISPID_PROPERTYPUT, so an unnamed
        // value is refused.
        if (args.cNamedArgs != 1 || args.rgdispidNamedArgs[0] != com::DISPID_PROPERTYPUT)
            return com::DISP_E_PARAMNOTOPTIONAL;
        com::VARIANT value;
        com::VariantInit(&value); // the system's conversion clears its target first
        // The conversion goes into a separate variant, so the caller's argument is unchanged, and
        // a value that cannot be converted leaves the property as it was.
        if (com::HRESULT hr = com::VariantChangeType(&value, &args.rgvarg[0], 0, info.type);
            com::FAILED(hr)) {
            if (puArgErr)
                *puArgErr = 0;
            return hr;
        }
        // The properties differ in C++ type, so the generic lambda is compiled for each and the
        // member's type picks the store overload. Only the one with the matching DISPID is
        // written.
        forEachProperty([&](const MemberInfo& m, auto member, auto) {
            if (m.dispid == dispIdMember)
                store(properties_.*member, value);
        });
        // The property has its own copy by now, so the converted string can be freed.
        com::VariantClear(&value);
        // Only the name is traced, as the value may be the password.
        TRACE("brelix", "put %s", info.name);
        return com::S_OK;
    }

    if (wFlags & com::DISPATCH_PROPERTYGET) {
        if (args.cArgs || args.cNamedArgs)
            return com::DISP_E_BADPARAMCOUNT;
        if (!pVarResult)
            return com::S_OK;
        com::VariantInit(pVarResult);
        com::HRESULT hr = com::S_OK;
        forEachProperty([&](const MemberInfo& m, auto member, auto) {
            if (m.dispid == dispIdMember)
                hr = answer(properties_.*member, m, pVarResult);
        });
        return hr;
    }
    return com::DISP_E_MEMBERNOTFOUND;
}

com::HRESULT CKwFile::Run(com::EXCEPINFO* excepInfo) {
    // A value is never cut to fit: one that does not fit its field stops the run.
    std::string refused;
    forEachProperty([&](const MemberInfo& m, auto value, auto field) {
        // sizeof does not evaluate its operand, so no QueryParams is built here; only the field's
        // width is taken.
        const std::string why = whyUnfit(properties_.*value, sizeof(QueryParams{}.*field));
        // The walk cannot stop early, so the first misfit is kept and later ones are ignored.
        if (refused.empty() && !why.empty())
            refused = std::string(m.name) + " " + why;
    });
    if (!refused.empty()) {
        TRACE("brelix", "Run refused: %s", refused.c_str());
        // Refusing here names the property at fault, which Launch's bare E_INVALIDARG could not
        // do.
        return raise(excepInfo, com::E_INVALIDARG, refused);
    }
    CDownloadLauncher launcher;
    // Launch does not wait for the worker, so success here says nothing about whether the download
    // works.
    const com::HRESULT hr = launcher.Launch(properties_);
    if (com::FAILED(hr))
        return raise(excepInfo, hr, "the download could not be launched");
    return com::S_OK;
}

} // namespace brelix
