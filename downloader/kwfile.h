// CKwFile: the KwFile automation object (dispinterface IKwFile).
#pragma once

#include "downloader/platform.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace brelix {

class CKwFile final : public com::IDispatch {
  public:
    // A new object holding one reference, or nullptr when memory runs out.
    static com::IUnknown* create();

    com::HRESULT QueryInterface(com::REFIID riid, void** ppvObject) override;
    com::ULONG AddRef() override;
    com::ULONG Release() override;
    com::HRESULT GetTypeInfoCount(com::UINT* pctinfo) override;
    com::HRESULT GetTypeInfo(com::UINT iTInfo, com::LCID lcid, com::ITypeInfo** ppTInfo) override;
    com::HRESULT GetIDsOfNames(com::REFIID riid, com::LPOLESTR* rgszNames, com::UINT cNames,
                               com::LCID lcid, com::DISPID* rgDispId) override;
    com::HRESULT Invoke(com::DISPID dispIdMember, com::REFIID riid, com::LCID lcid,
                        com::WORD wFlags, com::DISPPARAMS* pDispParams, com::VARIANT* pVarResult,
                        com::EXCEPINFO* pExcepInfo, com::UINT* puArgErr) override;

    struct Member; // one row of the dispatch table, in dispid order
    friend struct KwFileTable;

  private:
    CKwFile();
    ~CKwFile();
    com::HRESULT Run(com::EXCEPINFO* excepInfo);

    std::atomic<com::ULONG> refs_{1};
    std::string m_strProgramID;
    std::string m_strHttpServer;
    int32_t m_nPassive = 0;
    std::string m_strPassword; // write-only: reads back empty
    std::string m_strUserName;
    int32_t m_nTransferType = 0;
    int32_t m_bFailIfExists = 0; // 0 false, any other value true
    std::string m_strProxy;
    std::string m_strLocalFile;
};

} // namespace brelix
