/*
 * Two independent atomic counters that any thread may change without taking a lock.
 */
#include "downloader/module.h"

#include <atomic>

namespace brelix {
namespace {
std::atomic<long> count{0};
std::atomic<long> serverLocks{0};
} // namespace

void moduleLock() {
    count.fetch_add(1);
}
void moduleUnlock() {
    count.fetch_sub(1);
}
long moduleCount() {
    return count.load();
}

void serverLock() {
    serverLocks.fetch_add(1);
}
void serverUnlock() {
    long held = serverLocks.load();
    // A failed exchange reloads held, so the zero test is repeated before each retry.
    while (held > 0 && !serverLocks.compare_exchange_weak(held, held - 1)) {
    }
}
long serverLockCount() {
    return serverLocks.load();
}

} // namespace brelix
