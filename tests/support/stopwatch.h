// How long part of a test took, for tests whose subject is a time limit or a
// prompt end: their bounds are generous, yet far below what a fault costs.
#pragma once

#include <chrono>

class Stopwatch {
  public:
    long long elapsedMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
