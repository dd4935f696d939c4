// Developer tracing, off by default: TUNAVO_TRACE=1 sends it to standard error.
// The system itself reports nothing to the user; this is for people debugging it.
// Never pass a password or other secret to TRACE.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace trace {

// Read on every call so that tests can switch it without a reset hook.
inline bool enabled() {
    const char* v = std::getenv("TUNAVO_TRACE");
    return v && *v && *v != '0';
}

} // namespace trace

#define TRACE(channel, ...)                                                                        \
    do {                                                                                           \
        if (::trace::enabled()) {                                                                  \
            std::fprintf(stderr, "trace:%s:%s: ", channel, __func__);                              \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fputc('\n', stderr);                                                              \
        }                                                                                          \
    } while (0)
