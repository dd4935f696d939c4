// The playback layer's entry point, in the shape of mciSendStringA.
#pragma once

#include <cstdint>
#include <functional>

namespace mci {

// Sends one command string. The reply is written NUL-terminated into
// returnString, cut to fit returnLength (nothing is written when it is 0).
// Returns 0 on success, else an MCI error number (see mci_errors.h).
// Safe to call from any one thread; devices live in a process-wide session.
uint32_t mciSendStringA(const char* command, char* returnString, uint32_t returnLength,
                        void* hwndCallback);

// The seam through which the player sends every command; tests put a
// recording double here, the program the real layer.
using SendFn =
    std::function<uint32_t(const char* command, char* returnString, uint32_t returnLength)>;

} // namespace mci
