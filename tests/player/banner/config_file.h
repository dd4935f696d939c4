// A flashcfg.ini as the reader expects it: ad server, user name, password and
// program ID, one a line, each in the digit-pair scheme.
#pragma once

#include "player/banner/mdl_crypt.h"

#include <array>
#include <fstream>
#include <string>

inline void writeConfigFile(const std::string& path, const std::array<std::string, 4>& values) {
    std::ofstream out(path);
    for (const std::string& value : values)
        out << tunavo::mdlCrypt::encodeDigitPairs(value).value() << "\n";
}
