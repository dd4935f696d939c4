#include "downloader/worker_thread.h"

#include "downloader/module.h"
#include "platform/trace.h"

#include <cerrno>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace brelix {
namespace {

// Below normal: a few steps nicer than the thread that starts it.
constexpr int kBelowNormalNiceStep = 5;

struct Start {
    WorkerProc proc;
    void* block;
};

void lowerPriority() {
    const pid_t tid = ::gettid();
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (nice == -1 && errno != 0)
        return;
    nice = nice + kBelowNormalNiceStep > 19 ? 19 : nice + kBelowNormalNiceStep;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0)
        TRACE("brelix", "cannot lower the worker's priority (errno %d)", errno);
}

void* run(void* arg) {
    const Start start = *static_cast<Start*>(arg);
    delete static_cast<Start*>(arg);
    lowerPriority();
    start.proc(start.block);
    // Last act: from here on only the return into the C library remains.
    moduleUnlock();
    return nullptr;
}

} // namespace

bool startWorkerThread(WorkerProc proc, void* block) {
    auto* start = new (std::nothrow) Start{proc, block};
    if (!start)
        return false;
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0) {
        delete start;
        return false;
    }
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    moduleLock();
    pthread_t thread;
    const int rc = ::pthread_create(&thread, &attr, run, start);
    ::pthread_attr_destroy(&attr);
    if (rc != 0) {
        moduleUnlock();
        delete start;
        TRACE("brelix", "cannot start a worker (error %d)", rc);
        return false;
    }
    return true;
}

} // namespace brelix
