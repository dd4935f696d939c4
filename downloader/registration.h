// Writing and removing a class's registry entries.
#pragma once

#include "downloader/platform.h"

#include <string>

namespace brelix {

class ObjectFactory;

// The absolute path of this library's file, empty when it cannot be found.
std::string libraryPath();

// Writes the five entries: the ProgID and CLSID keys only when absent, then
// ProgID\CLSID, CLSID\{...}\ProgID and CLSID\{...}\InProcServer32 always.
// Stops at the first write that fails and reports it.
com::HRESULT registerFactory(const ObjectFactory& factory, const std::string& libraryFile);

// Removes the five entries, each only when it has no subkeys, walking up to
// remove parents left empty. The ProgID look-up's error when not registered.
com::HRESULT unregisterFactory(const ObjectFactory& factory, const std::string& libraryFile);

} // namespace brelix
