// Starting the component's detached workers at below-normal priority.
#pragma once

namespace brelix {

using WorkerProc = unsigned (*)(void* block);

// Starts proc(block) on a detached thread whose nice value is raised. The
// worker holds the module count until it ends, so the library is not unloaded
// under it. False when the thread cannot be started; block is then not touched.
bool startWorkerThread(WorkerProc proc, void* block);

} // namespace brelix
