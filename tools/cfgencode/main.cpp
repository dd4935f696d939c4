// cfgencode: writes flashcfg.ini, the ad service settings in the digit-pair
// scheme the player reads, to standard output.
//
//   cfgencode URL USER PASSWORD PROGRAMID > flashcfg.ini
//
// The values come in the file's order (kAdConfigItems). A secret one given as
// "-" (PASSWORD) is read from a line of standard input instead, so that it
// stays off command lines. The scheme only hides the values from a casual
// look; it protects nothing. The player lower-cases every value.
// Exit status: 0 written, 1 a value cannot be encoded, 2 usage.
#include "player/banner/ad_settings.h"
#include "player/banner/mdl_crypt.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

using tunavo::kAdConfigItems;
constexpr std::size_t kCount = std::size(kAdConfigItems);

int Usage(const char* why) {
    std::string synopsis = "cfgencode";
    for (const tunavo::AdConfigItem& item : kAdConfigItems)
        synopsis += std::string(" ") + item.name + (item.secret ? "|-" : "");
    std::fprintf(stderr, "cfgencode: %s\nusage: %s > flashcfg.ini\n", why, synopsis.c_str());
    return 2;
}

bool ReadSecret(std::string& out) {
    if (!std::getline(std::cin, out))
        return false;
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != static_cast<int>(kCount) + 1)
        return Usage("one value per item expected");
    std::string values[kCount];
    for (std::size_t i = 0; i < kCount; ++i) {
        values[i] = argv[i + 1];
        if (kAdConfigItems[i].secret && values[i] == "-" && !ReadSecret(values[i]))
            return Usage(
                (std::string("no ") + kAdConfigItems[i].name + " on standard input").c_str());
    }

    std::string lines;
    for (std::size_t i = 0; i < kCount; ++i) {
        const char* name = kAdConfigItems[i].name;
        std::size_t badAt = 0;
        const auto encoded = tunavo::mdlCrypt::encodeDigitPairs(values[i], &badAt);
        if (!encoded) {
            // The position only: the value may be the password.
            if (badAt >= tunavo::mdlCrypt::kMaxPairs)
                std::fprintf(stderr, "cfgencode: %s is longer than %zu characters\n", name,
                             tunavo::mdlCrypt::kMaxPairs);
            else
                std::fprintf(stderr,
                             "cfgencode: %s: character %zu is not printable ASCII and cannot "
                             "be encoded\n",
                             name, badAt + 1);
            return 1;
        }
        for (char c : values[i])
            if (c >= 'A' && c <= 'Z') {
                std::fprintf(stderr, "cfgencode: warning: %s reaches the service lower-cased\n",
                             name);
                break;
            }
        lines += *encoded + "\n";
    }
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
