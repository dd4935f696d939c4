/*
 * Writes and removes a class's registry entries, with every key placed under the classes root.
 * Registering takes the ProgID from the factory, while unregistering looks it up by CLSID and so
 * must do that before any key is deleted. Registering stops at the first failed write and keeps
 * what was already written; a key that cannot be deleted does not stop unregistering.
 */
#include "downloader/registration.h"

#include "downloader/object_factory.h"
#include "platform/module_file.h"
#include "platform/trace.h"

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
    // The function's own address lies in this library, so the look-up finds the library's file and
    // not the host program's.
    return sys::moduleFileOf(reinterpret_cast<const void*>(&libraryPath));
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
    // Rewritten every time, so registering again from another folder updates the path in
    // InProcServer32.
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
    // The two parent keys come first and stay while they have subkeys. Deleting ProgID\CLSID then
    // climbs to the ProgID key and removes it if it is empty; the class's CLSID key goes the same
    // way after InProcServer32.
    for (const std::string& key : {progId, clsidKey, progId + "\\CLSID", clsidKey + "\\ProgID",
                                   clsidKey + "\\InProcServer32"})
        deleteKeyAndEmptyParents(registry, com::reg::classesRoot(key));
    return com::S_OK;
}

} // namespace brelix
