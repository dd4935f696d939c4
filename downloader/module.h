// The module's counts: live objects and running workers in one, the server
// locks of IClassFactory::LockServer in another. The library may be unloaded
// only while both are 0 (and no client holds a factory).
#pragma once

namespace brelix {

// Objects and workers, always paired by their own code.
void moduleLock();
void moduleUnlock();
long moduleCount();

// A client's LockServer calls, counted apart so that an unlock without its
// lock can never take an object's count away: it is ignored, the count never
// goes below 0.
void serverLock();
void serverUnlock();
long serverLockCount();

} // namespace brelix
