#include "downloader/worker_thread.h"

#include "downloader/module.h"
#include "platform/worker/worker.h"

#include <new>

namespace brelix {
namespace {

struct Job {
    WorkerProc proc;
    void* block;
};

void runJob(void* arg) {
    const Job job = *static_cast<Job*>(arg);
    delete static_cast<Job*>(arg);
    job.proc(job.block);
    // Last act: from here on only the return through the thread's start remains.
    moduleUnlock();
}

} // namespace

bool startWorkerThread(WorkerProc proc, void* block) {
    auto* job = new (std::nothrow) Job{proc, block};
    if (!job)
        return false;
    moduleLock();
    if (!worker::startBelowNormal(runJob, job)) {
        moduleUnlock();
        delete job;
        return false;
    }
    return true;
}

bool workersRunning() {
    return worker::anyRunning();
}

} // namespace brelix
