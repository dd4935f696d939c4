// The name a new file has beside its target until it is complete, on every
// platform: ".<name>.<16 hex digits>.part". A writer that was killed leaves
// one behind; the next writer of the same target knows it by this name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace storage {

constexpr std::size_t kSuffixDigits = 16;
constexpr char kPartEnd[] = ".part";

inline std::string temporaryName(const std::string& name, std::uint64_t suffix) {
    char digits[kSuffixDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(suffix));
    return "." + name + "." + digits + kPartEnd;
}

// Whether entry is a temporary of the target named name.
inline bool isTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string lead = "." + name + ".";
    const std::size_t end = sizeof kPartEnd - 1;
    if (entry.size() != lead.size() + kSuffixDigits + end || entry.compare(0, lead.size(), lead) ||
        entry.compare(entry.size() - end, end, kPartEnd))
        return false;
    for (std::size_t i = lead.size(); i < lead.size() + kSuffixDigits; ++i)
        if (!((entry[i] >= '0' && entry[i] <= '9') || (entry[i] >= 'a' && entry[i] <= 'f')))
            return false;
    return true;
}

} // namespace storage
