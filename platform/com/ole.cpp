/*
 * Counts nested initialisations per thread; an OleUninitialize without a matching OleInitialize
 * leaves the count at zero.
 */
#include "platform/com/ole.h"

#include "platform/com/creation.h"

namespace com {
namespace {
thread_local int initCount = 0;
} // namespace

HRESULT OleInitialize(void* /*reserved*/) {
    return ++initCount == 1 ? S_OK : S_FALSE;
}

void OleUninitialize() {
    if (initCount > 0 && --initCount == 0)
        CoFreeUnusedLibraries();
}

} // namespace com
