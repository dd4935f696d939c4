// How long a peer may keep a worker waiting and how much it may send. A silent
// or hostile server must never hold a worker forever or exhaust memory or disk.
#pragma once

#include <cstddef>

namespace net {

struct Limits {
    long connectMs = 15000; // to reach the server (and, for active FTP, its data link)
    long totalMs = 60000;   // one whole exchange, from connect to last byte
    std::size_t maxAnswerBytes = 1 << 20; // an HTTP answer beyond this is dropped
    std::size_t maxHeadBytes = 64 << 10;  // its status line and header lines, likewise
    std::size_t maxFileBytes = 64 << 20;  // an FTP file beyond this is dropped
};

// Redirects an HTTP request follows before it fails.
constexpr std::size_t kMostRedirects = 5;

Limits limits();

// Test seam: other limits while it lives, the earlier ones again after it.
class ScopedLimits {
  public:
    explicit ScopedLimits(const Limits& l);
    ~ScopedLimits();
    ScopedLimits(const ScopedLimits&) = delete;
    ScopedLimits& operator=(const ScopedLimits&) = delete;

  private:
    Limits previous_;
};

} // namespace net
