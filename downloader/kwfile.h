// CKwFile: the KwFile automation object (dispinterface IKwFile).
#pragma once

#include "downloader/kwfile_properties.h"
#include "downloader/platform.h"

#include <atomic>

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

  private:
    CKwFile();
    ~CKwFile();
    com::HRESULT Run(com::EXCEPINFO* excepInfo);

    std::atomic<com::ULONG> refs_{1};
    KwFileProperties properties_; // the Password reads back empty: it is write-only
};

} // namespace brelix
