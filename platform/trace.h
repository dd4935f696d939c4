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

class Secret;

namespace detail {

// The innermost secret held on this thread; each links to the one it nests
// in. Only a pointer is thread-local: a thread-local with a destructor, in a
// MinGW DLL, is destroyed after its storage is already freed as the thread
// ends, and frees what it reads from freed memory.
inline const Secret*& innermost() {
    thread_local const Secret* top = nullptr;
    return top;
}

} // namespace detail

// While it lives, value is redacted from every line traced on this thread.
// key names the text that leads in the value where texts carry it ("PWD="):
// after the key, even the start of the value alone is redacted, as a piece
// cut out of such a text may hold it.
// Secrets nest: the last one made on a thread is the first to end.
class Secret {
  public:
    explicit Secret(std::string value, std::string key = std::string())
        : value_(std::move(value)), key_(std::move(key)) {
        if (value_.empty())
            return;
        outer_ = detail::innermost();
        detail::innermost() = this;
        pushed_ = true;
    }
    ~Secret() {
        if (pushed_)
            detail::innermost() = outer_;
    }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const std::string& value() const { return value_; }
    const std::string& key() const { return key_; }
    const Secret* outer() const { return outer_; }

  private:
    std::string value_;
    std::string key_;
    const Secret* outer_ = nullptr;
    bool pushed_ = false;
};

namespace detail {

// The secrets held on this thread, the first made first.
inline std::vector<const Secret*> held() {
    std::vector<const Secret*> secrets;
    for (const Secret* s = innermost(); s; s = s->outer())
        secrets.insert(secrets.begin(), s);
    return secrets;
}

} // namespace detail

inline void redactAll(std::string& text, const std::string& secret) {
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
}

// The line as it may be shown: secrets redacted, control characters escaped.
inline std::string clean(std::string text) {
    const std::vector<const Secret*> secrets = detail::held();
    for (const Secret* s : secrets)
        redactAll(text, s->value());
    for (const Secret* s : secrets) {
        const std::string& key = s->key();
        const std::string& value = s->value();
        if (key.empty())
            continue;
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            const std::size_t from = at + key.size();
            std::size_t n = 0;
            while (from + n < text.size() && n < value.size() && text[from + n] == value[n])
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
