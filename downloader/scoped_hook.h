// A test seam that a worker calls with each block it receives: one function
// pointer per type, null (nothing called) except while a ScopedHook of that
// type lives, so that no test leaves its hook to the next.
#pragma once

#include <atomic>

namespace brelix {

template <class Fn> class ScopedHook {
  public:
    explicit ScopedHook(Fn hook) : previous_(slot().exchange(hook)) {}
    ~ScopedHook() { slot().store(previous_); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

    // What the worker calls, or null.
    static Fn current() { return slot().load(); }

  private:
    static std::atomic<Fn>& slot() {
        static std::atomic<Fn> hook{nullptr};
        return hook;
    }
    Fn previous_;
};

} // namespace brelix
