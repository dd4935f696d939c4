#include "player/banner/component_registration.h"

#include "downloader/kwfile_idl.h"
#include "platform/com/progid.h"
#include "platform/com/server_library.h"
#include "platform/trace.h"

namespace tunavo {

namespace {

bool registered() {
    const std::u16string progId = com::wideFromUtf8(brelix::kProgId);
    com::CLSID clsid;
    return com::SUCCEEDED(com::CLSIDFromProgID(progId.c_str(), &clsid));
}

} // namespace

bool registerComponentIfMissing(const std::string& libraryPath) {
    if (registered())
        return true;
    com::HRESULT hr = com::S_OK;
    std::string error;
    auto library = com::ServerLibrary::open(libraryPath, com::ServerLibrary::kExportRegisterServer,
                                            &hr, &error);
    if (!library) {
        TRACE("banner", "%s", error.c_str());
        return false;
    }
    hr = library->registerServer()();
    TRACE("banner", "registered %s: 0x%08x", libraryPath.c_str(), unsigned(hr));
    return registered();
}

} // namespace tunavo
