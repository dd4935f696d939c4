#include "platform/net/limits.h"

#include <mutex>

namespace net {
namespace {

std::mutex lock;
Limits current;

} // namespace

Limits limits() {
    std::lock_guard<std::mutex> guard(lock);
    return current;
}

void setLimits(const Limits& l) {
    std::lock_guard<std::mutex> guard(lock);
    current = l;
}

void resetLimits() {
    setLimits(Limits());
}

} // namespace net
