/*
 * Loads a component server's shared library and looks up its four entry points. open resolves them
 * all at once, and the accessors cast the stored addresses to their function types. The object
 * owns the library handle, so pointers taken from it must not be called after it is destroyed.
 */
#include "platform/com/server_library.h"

#include "platform/trace.h"

#include <dlfcn.h>

namespace com {
namespace {

// In the order of the kExport bits.
constexpr const char* kExportNames[] = {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer",
                                        "DllUnregisterServer"};

} // namespace

std::unique_ptr<ServerLibrary> ServerLibrary::open(const std::string& path, unsigned need,
                                                   HRESULT* hr, std::string* error) {
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps one server's exports from satisfying another library's symbols.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        if (error)
            *error = why ? why : path + ": cannot be loaded";
        if (hr)
            *hr = CO_E_DLLNOTFOUND;
        return nullptr;
    }
    // Owned from here on, so the early return below also closes the library.
    std::unique_ptr<ServerLibrary> lib(new ServerLibrary(path, handle));
    for (unsigned i = 0; i < 4; ++i) {
        lib->symbols_[i] = ::dlsym(handle, kExportNames[i]);
        // Bit i of need makes export i mandatory: 5 demands DllGetClassObject and
        // DllRegisterServer. Other missing exports stay null, and their accessors return null.
        if (!lib->symbols_[i] && (need & (1u << i))) {
            if (error)
                *error = path + ": missing export " + kExportNames[i];
            if (hr)
                *hr = CO_E_ERRORINDLL;
            return nullptr;
        }
    }
    TRACE("com", "loaded %s", path.c_str());
    if (hr)
        *hr = S_OK;
    return lib;
}

ServerLibrary::~ServerLibrary() {
    TRACE("com", "unloading %s", path_.c_str());
    ::dlclose(handle_);
}

DllGetClassObjectFn ServerLibrary::getClassObject() const {
    return reinterpret_cast<DllGetClassObjectFn>(symbols_[0]);
}
DllServerFn ServerLibrary::canUnloadNow() const {
    return reinterpret_cast<DllServerFn>(symbols_[1]);
}
DllServerFn ServerLibrary::registerServer() const {
    return reinterpret_cast<DllServerFn>(symbols_[2]);
}
DllServerFn ServerLibrary::unregisterServer() const {
    return reinterpret_cast<DllServerFn>(symbols_[3]);
}

} // namespace com
