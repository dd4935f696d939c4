#include "downloader/module.h"

#include <atomic>

namespace brelix {
namespace {
std::atomic<long> count{0};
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

} // namespace brelix
