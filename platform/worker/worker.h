// Worker threads below normal priority, started from a component library
// that must not be unloaded under them.
#pragma once

namespace worker {

using Body = void (*)(void* arg);

// Starts body(arg) on a thread of its own, one step below normal priority;
// nothing waits for it. False when the thread cannot be started (arg is then
// not touched) or the process is exiting.
bool startBelowNormal(Body body, void* arg);

// True while a thread started here has not fully ended: after its body it
// still returns through the library's code, so only once this is false may
// the library be unmapped.
bool anyRunning();

} // namespace worker
