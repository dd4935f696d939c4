// Where a loaded library lies on disk.
#pragma once

#include <string>

namespace sys {

// The full path of the library (or program) holding address, in the form the
// registry keeps for it; empty when it cannot be found.
std::string moduleFileOf(const void* address);

} // namespace sys
