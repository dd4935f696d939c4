// The module's count of live objects, server locks and running workers; the
// library may be unloaded only while it is 0 (and no client holds a factory).
#pragma once

namespace brelix {

void moduleLock();
void moduleUnlock();
long moduleCount();

} // namespace brelix
