#include "platform/worker/worker.h"

#include "platform/net/curl_handle.h"
#include "platform/trace.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace worker {
namespace {

// Below normal: one step nicer than the process, whichever thread starts it
// (a fetch is started by a query that already runs below normal).
constexpr int kBelowNormalNiceStep = 1;

// How long the process's exit waits for its workers to end their exchanges.
constexpr auto kExitWait = std::chrono::seconds(5);

std::atomic<bool> exiting{false};

// Threads started and not yet seen to be gone. They are joinable rather than
// detached only so that their end can be seen; only the process's exit waits
// for them.
std::mutex workersLock;
std::vector<pthread_t> workers;

// Forgets the workers whose threads have ended. Call with workersLock held.
void reapEnded() {
    for (auto it = workers.begin(); it != workers.end();)
        it = ::pthread_tryjoin_np(*it, nullptr) == 0 ? workers.erase(it) : it + 1;
}

struct Start {
    Body body;
    void* arg;
};

void lowerPriority() {
    const pid_t tid = ::gettid();
    errno = 0;
    // The process's value is its main thread's.
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    if (nice == -1 && errno != 0)
        return;
    nice = nice + kBelowNormalNiceStep > 19 ? 19 : nice + kBelowNormalNiceStep;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0)
        TRACE("worker", "cannot lower the worker's priority (errno %d)", errno);
}

void endWorkers() {
    exiting = true;
    net::abortAllTransfers();
    const auto deadline = std::chrono::steady_clock::now() + kExitWait;
    while (anyRunning()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            TRACE("worker", "workers still running at exit");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Exit handlers run in the reverse order of registration: readying libcurl
// (and the TLS library under it) here, on the starting thread, before ours is
// registered makes ours run first, while theirs still find a quiet process.
void prepareForExit() {
    static std::once_flag once;
    std::call_once(once, [] {
        net::curlGlobalInit();
        std::atexit(endWorkers);
    });
}

void* run(void* arg) {
    const Start start = *static_cast<Start*>(arg);
    delete static_cast<Start*>(arg);
    lowerPriority();
    start.body(start.arg);
    return nullptr;
}

} // namespace

bool startBelowNormal(Body body, void* arg) {
    if (exiting.load())
        return false;
    prepareForExit();
    auto* start = new (std::nothrow) Start{body, arg};
    if (!start)
        return false;
    std::lock_guard<std::mutex> lock(workersLock);
    reapEnded();
    try {
        workers.reserve(workers.size() + 1); // so that a started worker is always kept
    } catch (const std::bad_alloc&) {
        delete start;
        return false;
    }
    pthread_t thread;
    const int rc = ::pthread_create(&thread, nullptr, run, start);
    if (rc != 0) {
        delete start;
        TRACE("worker", "cannot start a worker (error %d)", rc);
        return false;
    }
    workers.push_back(thread);
    return true;
}

bool anyRunning() {
    std::lock_guard<std::mutex> lock(workersLock);
    reapEnded();
    return !workers.empty();
}

} // namespace worker
