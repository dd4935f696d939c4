// Developer tracing, off by default: TUNAVO_TRACE=1 sends it to standard error.
// The system itself reports nothing to the user; this is for people debugging it.
//
// Traced text may come from the network, so every line is cleaned before it
// is written: the secrets the thread holds (trace::Secret) show as "***", and
// control characters are escaped, so that no text can forge a line of its own.
// Still, never pass a password to TRACE on purpose.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace trace {

// Read on every call so that tests can switch it without a reset hook.
inline bool enabled() {
    const char* v = std::getenv("TUNAVO_TRACE");
    return v && *v && *v != '0';
}

namespace detail {

struct HeldSecret {
    std::string value;
    std::string key;
};

inline std::vector<HeldSecret>& held() {
    thread_local std::vector<HeldSecret> secrets;
    return secrets;
}

} // namespace detail

// While it lives, value is redacted from every line traced on this thread.
// key names the text that leads in the value where texts carry it ("PWD="):
// after the key, even the start of the value alone is redacted, as a piece
// cut out of such a text may hold it.
// Secrets nest: the last one made on a thread is the first to end.
class Secret {
  public:
    explicit Secret(std::string value, std::string key = std::string()) {
        if (value.empty())
            return;
        detail::held().push_back({std::move(value), std::move(key)});
        pushed_ = true;
    }
    ~Secret() {
        if (pushed_)
            detail::held().pop_back();
    }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

  private:
    bool pushed_ = false;
};

inline void redactAll(std::string& text, const std::string& secret) {
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
}

// The line as it may be shown: secrets redacted, control characters escaped.
inline std::string clean(std::string text) {
    for (const detail::HeldSecret& s : detail::held())
        redactAll(text, s.value);
    for (const detail::HeldSecret& s : detail::held()) {
        if (s.key.empty())
            continue;
        for (auto at = text.find(s.key); at != std::string::npos; at = text.find(s.key, at + 1)) {
            const std::size_t from = at + s.key.size();
            std::size_t n = 0;
            while (from + n < text.size() && n < s.value.size() && text[from + n] == s.value[n])
                ++n;
            if (n > 0)
                text.replace(from, n, "***");
        }
    }
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f) {
            out += c;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
        out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : escaped;
    }
    return out;
}

#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
inline void
print(const char* channel, const char* function, const char* format, ...) {
    try {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        const int n = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
        if (n > 0)
            std::vsnprintf(text.data(), text.size() + 1, format, again);
        va_end(again);
        // One write per line, so that threads never mix their lines.
        const std::string line =
            "trace:" + std::string(channel) + ":" + function + ": " + clean(std::move(text)) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    } catch (...) {
        // tracing never changes what the program does
    }
}

} // namespace trace

#define TRACE(channel, ...)                                                                        \
    do {                                                                                           \
        if (::trace::enabled())                                                                    \
            ::trace::print(channel, __func__, __VA_ARGS__);                                        \
    } while (0)
