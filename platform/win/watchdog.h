// A time limit over calls that have none of their own: when the limit passes
// before the watchdog is dropped, it calls expire once, on a thread of its
// own, while the calls it guards may still be running. The system's network
// handles are ended so: closing one ends the calls waiting on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace net {

class Watchdog {
  public:
    Watchdog(std::chrono::milliseconds limit, std::function<void()> expire);
    ~Watchdog(); // waits for expire when it is running
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    bool expired() const;
    // The time left, at least 1 ms and at most cap: for a call that takes a limit of its own.
    std::chrono::milliseconds left(std::chrono::milliseconds cap) const;

  private:
    const std::chrono::steady_clock::time_point deadline_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool dropped_ = false;
    bool expired_ = false;
    std::thread thread_;
};

} // namespace net
