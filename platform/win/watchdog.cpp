/*
 * Waits on a thread of its own for the deadline or the destructor, and calls expire if the
 * deadline comes first. lock_ guards the two flags that thread and owner share.
 */
#include "platform/win/watchdog.h"

#include <algorithm>

namespace net {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::function<void()> expire)
    : deadline_(std::chrono::steady_clock::now() + limit) {
    thread_ = std::thread([this, expire = std::move(expire)] {
        std::unique_lock<std::mutex> guard(lock_);
        if (wake_.wait_until(guard, deadline_, [this] { return dropped_; }))
            return;
        expired_ = true;
        // Released first, so that expire may call expired() without deadlock.
        guard.unlock();
        expire();
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        dropped_ = true;
    }
    wake_.notify_all();
    // expire must not destroy the watchdog, as the thread would then join itself.
    thread_.join();
}

bool Watchdog::expired() const {
    std::lock_guard<std::mutex> guard(lock_);
    // The clock counts too, since the thread may wake late.
    return expired_ || std::chrono::steady_clock::now() >= deadline_;
}

std::chrono::milliseconds Watchdog::left(std::chrono::milliseconds cap) const {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    return std::clamp(rest, std::chrono::milliseconds(1), cap);
}

} // namespace net
