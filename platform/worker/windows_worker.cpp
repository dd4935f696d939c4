#include "platform/worker/worker.h"

#include <windows.h>

#include <atomic>
#include <new>

namespace worker {
namespace {

std::atomic<long> running{0};

struct Start {
    Body body;
    void* arg;
    HMODULE module; // the library the thread runs in, held until its last instruction
};

DWORD WINAPI run(void* p) {
    const Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    start.body(start.arg);
    running.fetch_sub(1);
    // Gives back the thread's hold on the library and ends the thread in one
    // step, so the library may be unloaded the moment it returns.
    ::FreeLibraryAndExitThread(start.module, 0);
}

} // namespace

bool startBelowNormal(Body body, void* arg) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR>(&startBelowNormal), &module))
        return false;
    auto* start = new (std::nothrow) Start{body, arg, module};
    if (!start) {
        ::FreeLibrary(module);
        return false;
    }
    running.fetch_add(1);
    HANDLE thread = ::CreateThread(nullptr, 0, run, start, CREATE_SUSPENDED, nullptr);
    if (!thread) {
        running.fetch_sub(1);
        delete start;
        ::FreeLibrary(module);
        return false;
    }
    ::SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    ::ResumeThread(thread);
    ::CloseHandle(thread);
    return true;
}

bool anyRunning() {
    return running.load() > 0;
}

} // namespace worker
