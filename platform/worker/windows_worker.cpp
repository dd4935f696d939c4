#include "platform/worker/worker.h"

#include <windows.h>

#include <mutex>
#include <new>
#include <vector>

namespace worker {
namespace {

// Threads started and not yet seen to be gone. The library is unloaded only
// by its client, once none is left: a worker never unloads it itself, since
// that would unload its dependencies (WinINet) on a thread that may still be
// inside them.
std::mutex threadsLock;
std::vector<HANDLE> threads;

// Forgets the threads that have ended. Call with threadsLock held.
void reapEnded() {
    for (auto it = threads.begin(); it != threads.end();) {
        if (::WaitForSingleObject(*it, 0) == WAIT_OBJECT_0) {
            ::CloseHandle(*it);
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
}

struct Start {
    Body body;
    void* arg;
};

DWORD WINAPI run(void* p) {
    const Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    start.body(start.arg);
    return 0;
}

} // namespace

bool startBelowNormal(Body body, void* arg) {
    auto* start = new (std::nothrow) Start{body, arg};
    if (!start)
        return false;
    std::lock_guard<std::mutex> lock(threadsLock);
    reapEnded();
    try {
        threads.reserve(threads.size() + 1); // so that a started thread is always kept
    } catch (const std::bad_alloc&) {
        delete start;
        return false;
    }
    HANDLE thread = ::CreateThread(nullptr, 0, run, start, CREATE_SUSPENDED, nullptr);
    if (!thread) {
        delete start;
        return false;
    }
    ::SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    ::ResumeThread(thread);
    threads.push_back(thread);
    return true;
}

bool anyRunning() {
    std::lock_guard<std::mutex> lock(threadsLock);
    reapEnded();
    return !threads.empty();
}

} // namespace worker
