#include "downloader/kwfile.h"

#include "downloader/download_launcher.h"
#include "downloader/fixed_field.h"
#include "downloader/kwfile_idl.h"
#include "downloader/module.h"
#include "downloader/query_params.h"
#include "platform/ascii_case.h"
#include "platform/trace.h"

#include <iterator>
#include <new>

namespace brelix {

// Where each member of IKwFile lives; the name and type come from the IDL.
struct CKwFile::Member {
    com::DISPID dispid;
    std::string CKwFile::*text; // a string property
    int32_t CKwFile::*number;   // an integer or boolean property
    bool readable;              // false: a secret that reads back empty
    std::size_t fieldSize;      // its QueryParams field, terminator included
};

// The dispatch table that GetIDsOfNames and Invoke both read, in dispid order.
struct KwFileTable {
    using M = CKwFile::Member;
    static constexpr M rows[] = {
        {DISPID_LocalFile, &CKwFile::m_strLocalFile, nullptr, true, sizeof QueryParams::LocalFile},
        {DISPID_Proxy, &CKwFile::m_strProxy, nullptr, true, sizeof QueryParams::Proxy},
        {DISPID_FailIfExists, nullptr, &CKwFile::m_bFailIfExists, true, 0},
        {DISPID_TransferType, nullptr, &CKwFile::m_nTransferType, true, 0},
        {DISPID_UserName, &CKwFile::m_strUserName, nullptr, true, sizeof QueryParams::UserName},
        {DISPID_Password, &CKwFile::m_strPassword, nullptr, false, sizeof QueryParams::Password},
        {DISPID_Passive, nullptr, &CKwFile::m_nPassive, true, 0},
        {DISPID_HttpServer, &CKwFile::m_strHttpServer, nullptr, true,
         sizeof QueryParams::HttpServer},
        {DISPID_ProgramID, &CKwFile::m_strProgramID, nullptr, true, sizeof QueryParams::ProgramID},
        {DISPID_Run, nullptr, nullptr, false, 0},
    };

    static constexpr bool matchesIdl() {
        if (std::size(rows) != std::size(kKwFileMembers))
            return false;
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const M& row = rows[i];
            const MemberInfo& info = kKwFileMembers[i];
            if (row.dispid != static_cast<com::DISPID>(i + 1) || info.dispid != row.dispid)
                return false;
            const bool ok = info.isMethod               ? !row.text && !row.number
                            : info.type == com::VT_BSTR ? row.text && !row.number && row.fieldSize
                                                        : !row.text && row.number;
            if (!ok)
                return false;
        }
        return true;
    }
};
static_assert(KwFileTable::matchesIdl(), "the dispatch table must follow IKwFile's description");

namespace {

constexpr com::DISPID kMemberCount = static_cast<com::DISPID>(std::size(kKwFileMembers));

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
    if (!pDispParams || (pDispParams->cArgs && !pDispParams->rgvarg) ||
        (pDispParams->cNamedArgs && !pDispParams->rgdispidNamedArgs))
        return com::E_INVALIDARG;
    if (dispIdMember < 1 || dispIdMember > kMemberCount)
        return com::DISP_E_MEMBERNOTFOUND;
    const Member& row = KwFileTable::rows[dispIdMember - 1];
    const MemberInfo& info = kKwFileMembers[dispIdMember - 1];
    const com::DISPPARAMS& args = *pDispParams;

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
        if (args.cNamedArgs != 1 || args.rgdispidNamedArgs[0] != com::DISPID_PROPERTYPUT)
            return com::DISP_E_PARAMNOTOPTIONAL;
        com::VARIANT value;
        com::VariantInit(&value); // the system's conversion clears its target first
        if (com::HRESULT hr = com::VariantChangeType(&value, &args.rgvarg[0], 0, info.type);
            com::FAILED(hr)) {
            if (puArgErr)
                *puArgErr = 0;
            return hr;
        }
        if (row.text)
            this->*row.text = com::utf8FromBstr(value.bstrVal);
        else if (info.type == com::VT_BOOL)
            this->*row.number = value.boolVal ? 1 : 0;
        else
            this->*row.number = value.lVal;
        com::VariantClear(&value);
        TRACE("brelix", "put %s", info.name);
        return com::S_OK;
    }

    if (wFlags & com::DISPATCH_PROPERTYGET) {
        if (args.cArgs || args.cNamedArgs)
            return com::DISP_E_BADPARAMCOUNT;
        if (!pVarResult)
            return com::S_OK;
        com::VariantInit(pVarResult);
        if (row.text) {
            pVarResult->bstrVal = com::bstrFromUtf8(row.readable ? this->*row.text : std::string());
            if (!pVarResult->bstrVal)
                return com::E_OUTOFMEMORY;
            pVarResult->vt = com::VT_BSTR;
        } else if (info.type == com::VT_BOOL) {
            pVarResult->vt = com::VT_BOOL;
            pVarResult->boolVal = this->*row.number ? com::VARIANT_TRUE : com::VARIANT_FALSE;
        } else {
            pVarResult->vt = com::VT_I4;
            pVarResult->lVal = this->*row.number;
        }
        return com::S_OK;
    }
    return com::DISP_E_MEMBERNOTFOUND;
}

com::HRESULT CKwFile::Run(com::EXCEPINFO* excepInfo) {
    // A value is never cut to fit: one that does not fit its field stops the run.
    for (std::size_t i = 0; i < std::size(KwFileTable::rows); ++i) {
        const Member& row = KwFileTable::rows[i];
        if (row.text && !fitsField(this->*row.text, row.fieldSize)) {
            const std::string& value = this->*row.text;
            const std::string what =
                std::string(kKwFileMembers[i].name) +
                (value.size() >= row.fieldSize
                     ? " is longer than " + std::to_string(row.fieldSize - 1) + " bytes"
                     : std::string(" holds a NUL"));
            TRACE("brelix", "Run refused: %s", what.c_str());
            return raise(excepInfo, com::E_INVALIDARG, what);
        }
    }
    CDownloadLauncher launcher;
    const com::HRESULT hr =
        launcher.Launch(m_strHttpServer, m_strUserName, m_strPassword, m_strProgramID, m_strProxy,
                        m_strLocalFile, m_nPassive, m_bFailIfExists, m_nTransferType);
    if (com::FAILED(hr))
        return raise(excepInfo, hr, "the download could not be launched");
    return com::S_OK;
}

} // namespace brelix
