/*
 * Turns a class identifier into an object: the registry gives the library's path, the process's
 * table finds or loads that library, and its exported function supplies the factory that makes the
 * object. CoCreateInstance takes this whole path by way of CoGetClassObject. CoFreeUnusedLibraries
 * later drops the libraries that report themselves idle. The table's mutex guards its list and is
 * also held while a library is asked for a factory or whether it can unload.
 */
#include "platform/com/creation.h"

#include "platform/com/ref.h"
#include "platform/com/registry.h"
#include "platform/com/server_library.h"
#include "platform/trace.h"

#include <atomic>

namespace com {

// Defined here, not in the header, because destroying the unique_ptr elements needs ServerLibrary
// to be a complete type.
LibraryTable::LibraryTable() = default;

LibraryTable::~LibraryTable() = default;

HRESULT LibraryTable::getClassObject(const std::string& path, REFCLSID clsid, REFIID iid,
                                     void** out) {
    // Held across the call, so that freeUnused cannot unload the library
    // between finding its entry point and the factory's reference being taken.
    std::lock_guard<std::mutex> lock(mutex_);
    DllGetClassObjectFn get = nullptr;
    for (const auto& lib : libraries_)
        if (lib->path() == path)
            get = lib->getClassObject();
    if (!get) {
        HRESULT hr = S_OK;
        std::string error;
        auto lib = ServerLibrary::open(path, ServerLibrary::kExportGetClassObject, &hr, &error);
        // A failed load adds no entry, so the next request for this path tries again.
        if (!lib) {
            TRACE("com", "%s", error.c_str());
            return hr;
        }
        get = lib->getClassObject();
        libraries_.push_back(std::move(lib));
    }
    // A library just loaded stays in the table even when it refuses the class. The mutex is not
    // recursive, so DllGetClassObject must not call back into this table on the same thread.
    return get(clsid, iid, out);
}

std::size_t LibraryTable::freeUnused() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t freed = 0;
    for (auto it = libraries_.begin(); it != libraries_.end();) {
        // A library without this export is never unloaded by this loop.
        const DllServerFn canUnload = (*it)->canUnloadNow();
        if (canUnload && canUnload() == S_OK) {
            it = libraries_.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

std::size_t LibraryTable::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return libraries_.size();
}

bool LibraryTable::isLoaded(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& lib : libraries_)
        if (lib->path() == path)
            return true;
    return false;
}

namespace {
// Stays null until loadedLibraries first runs, which lets CoFreeUnusedLibraries look for a table
// without creating one.
std::atomic<LibraryTable*> processTable{nullptr};
} // namespace

LibraryTable& loadedLibraries() {
    static LibraryTable* const table = [] {
        auto* t = new LibraryTable; // outlives every static destructor
        processTable.store(t);
        return t;
    }();
    return *table;
}

HRESULT inProcServerOf(REFCLSID clsid, std::string* path) {
    const std::string key = "CLSID\\" + guidToString(clsid) + "\\InProcServer32";
    // A failed read and an empty value both count as an unregistered class, so callers never try
    // to load an empty path.
    if (FAILED(reg::Registry::standard().queryValue(reg::classesRoot(key), path)) || path->empty())
        return REGDB_E_CLASSNOTREG;
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, uint32_t clsctx, void* /*reserved*/, REFIID iid,
                         void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!(clsctx & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG; // only in-process servers exist here
    std::string path;
    if (const HRESULT hr = inProcServerOf(clsid, &path); FAILED(hr))
        return hr;
    return loadedLibraries().getClassObject(path, clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, uint32_t clsctx, REFIID iid, void** out) {
    TRACE("com", "%s", guidToString(clsid).c_str());
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Refused before the lookup, so a request for aggregation loads no library.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    Ref<IClassFactory> factory;
    const HRESULT hr =
        CoGetClassObject(clsid, clsctx, nullptr, IID_IClassFactory, factory.putVoid());
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(nullptr, iid, out);
}

void CoFreeUnusedLibraries() {
    // Does not make the table: a component's own worker threads call this
    // through OleUninitialize, and a table made there would outlive its library.
    if (LibraryTable* table = processTable.load())
        table->freeUnused();
}

} // namespace com
