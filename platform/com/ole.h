// Per-thread initialisation of the component layer.
#pragma once

#include "platform/com/hresult.h"

namespace com {

// S_OK for the thread's first call, S_FALSE for nested ones.
HRESULT OleInitialize(void* reserved);
// Ends one OleInitialize; the thread's last one unloads the libraries no
// longer in use (CoFreeUnusedLibraries).
void OleUninitialize();

} // namespace com
