#include "player/banner/component_registration.h"

#include "downloader/kwfile_idl.h"
#include "platform/com/progid.h"
#include "platform/com/server_library.h"
#include "platform/trace.h"

namespace tunavo {

namespace {

bool Registered() {
    const std::u16string progId = com::wideFromUtf8(brelix::kProgId);
    com::CLSID clsid;
    return com::SUCCEEDED(com::CLSIDFromProgID(progId.c_str(), &clsid));
}

} // namespace

bool RegisterComponentIfMissing(const std::string& libraryPath) {
    if (Registered())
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
    return Registered();
}

} // namespace tunavo
