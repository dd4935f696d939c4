// Stand-in for GetComputerNameA over gethostname.
#pragma once

#include <cstdint>

namespace files {

// size: in, the buffer's length; out, the name's length without its NUL on
// success, or the length needed with the NUL when the buffer is too small.
// Returns 1 on success, 0 on failure.
int GetComputerNameA(char* buffer, uint32_t* size);

} // namespace files
