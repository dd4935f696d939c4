// CPU time (user + system) for the benchmarks that measure whole-process or
// one-thread cost.
#pragma once

#include <sys/resource.h>

namespace bench {

// The user and system time of a resource usage, in seconds.
inline double cpuSeconds(const rusage& ru) {
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
           ru.ru_stime.tv_usec / 1e6;
}

// who: RUSAGE_SELF for the process, RUSAGE_THREAD for the calling thread.
inline double cpuSeconds(int who) {
    rusage ru{};
    getrusage(who, &ru);
    return cpuSeconds(ru);
}

} // namespace bench
