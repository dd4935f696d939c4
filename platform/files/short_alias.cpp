#include "platform/files/short_alias.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace files {
namespace {

constexpr char kScheme[] = "short:";

// Aliases given so far, both ways; the playback layer may ask from its own thread.
struct Table {
    std::mutex mutex;
    std::unordered_map<std::string, std::string> byAlias, byPath;
};

Table& table() {
    static Table t;
    return t;
}

uint64_t fnv1a(const std::string& bytes, uint64_t seed) {
    uint64_t h = 14695981039346656037ull ^ seed;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// ".mp3" when the name ends in a dot and one to four letters or digits.
std::string extensionOf(const std::string& path) {
    const auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.' || path.size() - dot > 5 ||
        path.size() - dot < 2)
        return {};
    for (size_t i = dot + 1; i < path.size(); ++i) {
        const char c = path[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return {};
    }
    return path.substr(dot);
}

} // namespace

std::string shortAliasOf(const std::string& unixPath) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto known = t.byPath.find(unixPath);
    if (known != t.byPath.end())
        return known->second;
    // Two paths with the same hash: the later one hashes again with a new seed.
    for (uint64_t seed = 0;; ++seed) {
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx",
                      static_cast<unsigned long long>(fnv1a(unixPath, seed)));
        std::string alias = kScheme + std::string(digits) + extensionOf(unixPath);
        if (t.byAlias.emplace(alias, unixPath).second) {
            t.byPath.emplace(unixPath, alias);
            return alias;
        }
    }
}

bool pathFromShortAlias(const std::string& alias, std::string* unixPath) {
    if (alias.compare(0, sizeof kScheme - 1, kScheme) != 0)
        return false;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.byAlias.find(alias);
    if (found == t.byAlias.end())
        return false;
    *unixPath = found->second;
    return true;
}

} // namespace files
