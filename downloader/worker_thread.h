// Starting the component's workers at below-normal priority.
#pragma once

namespace brelix {

using WorkerProc = unsigned (*)(void* block);

// Starts proc(block) on a thread of its own, one nice step below the process; nothing
// waits for it. The worker holds the module count until it ends, so the
// library is not unloaded under it. At the process's exit, the workers'
// exchanges are ended and their threads awaited (a few seconds at most), so
// that none is inside a library whose exit handlers are running. False when the thread cannot be
// started; block is then not touched.
bool startWorkerThread(WorkerProc proc, void* block);

// True while a worker started here has not fully ended. A worker drops the
// module count as its last act but still returns through the library's code;
// only once its thread is gone may the library be unmapped.
bool workersRunning();

} // namespace brelix
