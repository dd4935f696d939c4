// A class factory as a static object of the library: it serves one class,
// becomes available at the library's start-up, and is never deleted.
#pragma once

#include "downloader/platform.h"

#include <atomic>
#include <cstddef>
#include <mutex>

namespace brelix {

class ObjectFactory final : public com::IClassFactory {
  public:
    // Makes a new object holding one reference, or nullptr when memory runs out.
    using CreateFn = com::IUnknown* (*)();

    constexpr ObjectFactory(const com::CLSID& clsid, const char* progId, CreateFn create)
        : clsid_(clsid), progId_(progId), create_(create) {}

    com::HRESULT QueryInterface(com::REFIID riid, void** ppvObject) override;
    com::ULONG AddRef() override;
    com::ULONG Release() override;
    com::HRESULT CreateInstance(com::IUnknown* pUnkOuter, com::REFIID riid,
                                void** ppvObject) override;
    com::HRESULT LockServer(com::BOOL fLock) override;

    const com::CLSID& clsid() const { return clsid_; }
    const char* progId() const { return progId_; }
    bool available() const { return available_.load(); }
    void makeAvailable() { available_.store(true); }
    // The library holds one reference itself; any more belong to clients.
    bool heldByClient() const { return refs_.load() > 1; }

  private:
    com::CLSID clsid_;
    const char* progId_;
    CreateFn create_;
    std::atomic<com::ULONG> refs_{1};
    std::atomic<bool> available_{false};
};

// The module's factories, in list order, and the lock under which the list is walked.
struct FactoryList {
    ObjectFactory* const* first;
    std::size_t count;
    ObjectFactory* const* begin() const { return first; }
    ObjectFactory* const* end() const { return first + count; }
};
FactoryList moduleFactories();
std::mutex& factoryListLock();

} // namespace brelix
