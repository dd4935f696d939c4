#include "downloader/registration.h"

#include "downloader/object_factory.h"
#include "platform/com/progid.h"
#include "platform/com/registry.h"
#include "platform/trace.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace brelix {
namespace {

struct Entry {
    std::string key;
    std::string value;
};

// Deletes the key when it has no subkeys, then each parent left empty, up to the root.
void deleteKeyAndEmptyParents(com::reg::Registry& registry, std::string key) {
    while (!key.empty() && !com::reg::isRootPath(key)) {
        if (com::FAILED(registry.deleteKey(key)))
            return;
        key = com::reg::parentPath(key);
    }
}

} // namespace

std::string libraryPath() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&libraryPath), &info) || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved))
        return {};
    return resolved;
}

com::HRESULT registerFactory(const ObjectFactory& factory, const std::string& libraryFile) {
    const std::string clsid = com::guidToString(factory.clsid());
    const std::string progId = factory.progId();
    const std::string clsidKey = "CLSID\\" + clsid;
    if (libraryFile.empty())
        return com::E_FAIL;
    com::reg::Registry registry = com::reg::Registry::standard();
    const Entry writtenIfAbsent[] = {{progId, progId}, {clsidKey, progId}};
    const Entry alwaysWritten[] = {{progId + "\\CLSID", clsid},
                                   {clsidKey + "\\ProgID", progId},
                                   {clsidKey + "\\InProcServer32", libraryFile}};
    for (const Entry& e : writtenIfAbsent) {
        const std::string key = com::reg::classesRoot(e.key);
        if (registry.keyExists(key))
            continue;
        if (com::HRESULT hr = registry.setValue(key, e.value); com::FAILED(hr))
            return hr;
    }
    for (const Entry& e : alwaysWritten)
        if (com::HRESULT hr = registry.setValue(com::reg::classesRoot(e.key), e.value);
            com::FAILED(hr))
            return hr;
    return com::S_OK;
}

com::HRESULT unregisterFactory(const ObjectFactory& factory, const std::string& libraryFile) {
    com::LPOLESTR registered = nullptr;
    if (com::HRESULT hr = com::ProgIDFromCLSID(factory.clsid(), &registered); com::FAILED(hr))
        return hr;
    const std::string progId = com::utf8FromWide(registered);
    com::CoTaskMemFree(registered);
    if (libraryFile.empty() || progId.empty())
        return com::E_FAIL;
    const std::string clsidKey = "CLSID\\" + com::guidToString(factory.clsid());
    com::reg::Registry registry = com::reg::Registry::standard();
    for (const std::string& key : {progId, clsidKey, progId + "\\CLSID", clsidKey + "\\ProgID",
                                   clsidKey + "\\InProcServer32"})
        deleteKeyAndEmptyParents(registry, com::reg::classesRoot(key));
    return com::S_OK;
}

} // namespace brelix
