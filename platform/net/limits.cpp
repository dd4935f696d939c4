/*
 * Keeps the process-wide limits under a mutex; readers get a copy, so a later ScopedLimits does
 * not alter values already taken.
 */
#include "platform/net/limits.h"

#include <mutex>
#include <utility>

namespace net {
namespace {

std::mutex lock;
Limits current;

} // namespace

Limits limits() {
    std::lock_guard<std::mutex> guard(lock);
    return current;
}

ScopedLimits::ScopedLimits(const Limits& l) {
    std::lock_guard<std::mutex> guard(lock);
    previous_ = std::exchange(current, l);
}

ScopedLimits::~ScopedLimits() {
    std::lock_guard<std::mutex> guard(lock);
    current = previous_;
}

} // namespace net
