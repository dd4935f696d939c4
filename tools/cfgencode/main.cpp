// cfgencode: writes flashcfg.ini, the ad service settings in the digit-pair
// scheme the player reads, to standard output.
//
//   cfgencode URL USER PASSWORD PROGRAMID > flashcfg.ini
//
// PASSWORD "-" reads the password from the first line of standard input, so
// that it stays off command lines. The scheme only hides the values from a
// casual look; it protects nothing. The player lower-cases every value.
// Exit status: 0 written, 1 a value cannot be encoded, 2 usage.
#include "player/banner/mdl_crypt.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr const char* kNames[] = {"URL", "USER", "PASSWORD", "PROGRAMID"};

int Usage(const char* why) {
    std::fprintf(stderr,
                 "cfgencode: %s\nusage: cfgencode URL USER PASSWORD|- PROGRAMID > flashcfg.ini\n",
                 why);
    return 2;
}

bool ReadPassword(std::string& out) {
    if (!std::getline(std::cin, out))
        return false;
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        return Usage("four values expected");
    std::string values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = argv[i + 1];
    if (values[2] == "-" && !ReadPassword(values[2]))
        return Usage("no password on standard input");

    std::string lines;
    for (int i = 0; i < 4; ++i) {
        std::size_t badAt = 0;
        const auto encoded = tunavo::mdlCrypt::encodeDigitPairs(values[i], &badAt);
        if (!encoded) {
            // The position only: the value may be the password.
            if (badAt >= tunavo::mdlCrypt::kMaxPairs)
                std::fprintf(stderr, "cfgencode: %s is longer than %zu characters\n", kNames[i],
                             tunavo::mdlCrypt::kMaxPairs);
            else
                std::fprintf(stderr,
                             "cfgencode: %s: character %zu is not printable ASCII and cannot "
                             "be encoded\n",
                             kNames[i], badAt + 1);
            return 1;
        }
        for (char c : values[i])
            if (c >= 'A' && c <= 'Z') {
                std::fprintf(stderr, "cfgencode: warning: %s reaches the service lower-cased\n",
                             kNames[i]);
                break;
            }
        lines += *encoded + "\n";
    }
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
