// The download component registers itself only when asked; an installed
// player asks for it at its first start, so that nobody has to run regsvr.
#pragma once

#include <string>

namespace tunavo {

// When Brelix.KwFile is not in the user's registry, or the library it was
// registered with is no longer there, calls DllRegisterServer of the library
// at libraryPath, as regsvr does. Quiet like the rest of the ad machinery;
// true when the ProgID is registered with a library that exists afterwards.
bool registerComponentIfMissing(const std::string& libraryPath);

} // namespace tunavo
