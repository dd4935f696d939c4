#include "downloader/object_factory.h"

#include "downloader/module.h"
#include "platform/com/ref.h"

namespace brelix {

com::HRESULT ObjectFactory::QueryInterface(com::REFIID riid, void** ppvObject) {
    if (!ppvObject)
        return com::E_POINTER;
    *ppvObject = nullptr;
    if (riid != com::IID_IUnknown && riid != com::IID_IClassFactory)
        return com::E_NOINTERFACE;
    AddRef();
    *ppvObject = static_cast<com::IClassFactory*>(this);
    return com::S_OK;
}

com::ULONG ObjectFactory::AddRef() {
    return ++refs_;
}

com::ULONG ObjectFactory::Release() {
    // The library's own reference is never given back: the object is static.
    com::ULONG expected = refs_.load();
    while (expected > 1 && !refs_.compare_exchange_weak(expected, expected - 1)) {
    }
    return expected > 1 ? expected - 1 : expected;
}

com::HRESULT ObjectFactory::CreateInstance(com::IUnknown* pUnkOuter, com::REFIID riid,
                                           void** ppvObject) {
    if (!ppvObject)
        return com::E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter)
        return com::CLASS_E_NOAGGREGATION;
    // Ours is dropped on return: the caller's reference, when there is one,
    // keeps the object alive.
    const auto object = com::Ref<com::IUnknown>::attach(create_());
    if (!object)
        return com::E_OUTOFMEMORY;
    return object->QueryInterface(riid, ppvObject);
}

com::HRESULT ObjectFactory::LockServer(com::BOOL fLock) {
    if (fLock)
        serverLock();
    else
        serverUnlock();
    return com::S_OK;
}

} // namespace brelix
