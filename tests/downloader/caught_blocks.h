// The blocks the component's workers are handed, caught on each worker's own
// thread together with that thread's nice value. While a hold is set, the
// worker then waits there until the test writes a byte to the hold's other end.
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

template <class Block> class CaughtBlocks {
  public:
    struct Caught {
        Block block;
        int nice;
    };

    // Called on the worker's thread.
    static void catchOne(const Block& block) {
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        {
            std::lock_guard<std::mutex> lock(lock_);
            caught_.push_back({block, nice});
        }
        changed_.notify_all();
        if (const int fd = holdFd_; fd >= 0) {
            char c;
            while (::read(fd, &c, 1) < 0 && errno == EINTR) {
            }
        }
    }

    static std::vector<Caught> all() {
        std::lock_guard<std::mutex> lock(lock_);
        return caught_;
    }
    // What has come once n blocks have, or within has passed.
    static std::vector<Caught> waitFor(std::size_t n, std::chrono::milliseconds within) {
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait_for(lock, within, [&] { return caught_.size() >= n; });
        return caught_;
    }
    static void clear() {
        std::lock_guard<std::mutex> lock(lock_);
        caught_.clear();
    }
    // Workers that come later wait on fd; -1 lets them pass.
    static void hold(int fd) { holdFd_ = fd; }

  private:
    static inline std::mutex lock_;
    static inline std::condition_variable changed_;
    static inline std::vector<Caught> caught_;
    static inline std::atomic<int> holdFd_{-1};
};
