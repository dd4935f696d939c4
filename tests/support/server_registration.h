// Registering a server library as regsvr does, in the registry file that
// TUNAVO_REGISTRY names, for tests that then create its objects by ProgID.
#pragma once

#include "platform/com/server_library.h"

#include <gtest/gtest.h>

#include <string>

// need: the exports the library must have (ServerLibrary::kExport bits).
inline testing::AssertionResult
registerServerLibrary(const std::string& path,
                      unsigned need = com::ServerLibrary::kExportRegisterServer) {
    com::HRESULT hr;
    std::string error;
    auto lib = com::ServerLibrary::open(path, need, &hr, &error);
    if (!lib)
        return testing::AssertionFailure() << error;
    const com::HRESULT registered = lib->registerServer()();
    if (registered != com::S_OK)
        return testing::AssertionFailure() << "registering " << path << " returned " << registered;
    return testing::AssertionSuccess();
}
