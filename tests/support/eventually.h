// Waiting for what other threads make true, without a fixed sleep.
#pragma once

#include <chrono>
#include <thread>

// Polls condition every 10 ms until it holds or within has passed; the last
// answer is the result.
template <class F>
bool eventually(F condition, std::chrono::milliseconds within = std::chrono::seconds(10)) {
    for (auto waited = std::chrono::milliseconds(0); waited < within && !condition();
         waited += std::chrono::milliseconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}
