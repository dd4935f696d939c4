/*
 * Makes sure the download component can be created by its ProgID. The registry is checked first,
 * and the library is loaded and asked to register itself only when that check fails. The same
 * check afterwards gives the answer.
 */
#include "player/banner/component_registration.h"

#include "downloader/kwfile_idl.h"
#include "platform/com/creation.h"
#include "platform/com/progid.h"
#include "platform/com/server_library.h"
#include "platform/trace.h"

#include <filesystem>

namespace tunavo {

namespace {

// Brelix.KwFile resolves to a class whose library is still there: the user's
// registry outlives a removed package or a moved build.
bool registered() {
    const std::u16string progId = com::wideFromUtf8(brelix::kProgId);
    com::CLSID clsid;
    std::string library;
    if (com::FAILED(com::CLSIDFromProgID(progId.c_str(), &clsid)) ||
        com::FAILED(com::inProcServerOf(clsid, &library)))
        return false;
    // With an error code a path that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(library, ec))
        return true;
    TRACE("banner", "the registered %s is gone", library.c_str());
    return false;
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
    // The first call yields the library's entry point, the second runs it. Its result is only
    // traced, since registered() below decides.
    hr = library->registerServer()();
    TRACE("banner", "registered %s: 0x%08x", libraryPath.c_str(), unsigned(hr));
    return registered();
}

} // namespace tunavo
