// A flashcfg.ini as the reader expects it: every item of kAdConfigItems in
// file order, one a line, each in the digit-pair scheme.
#pragma once

#include "player/banner/ad_settings.h"
#include "player/banner/mdl_crypt.h"

#include <fstream>
#include <string>

inline void writeConfigFile(const std::string& path, const tunavo::AdSettings& settings) {
    std::ofstream out(path);
    for (const tunavo::AdConfigItem& item : tunavo::kAdConfigItems)
        out << tunavo::mdlCrypt::encodeDigitPairs(settings.*item.setting).value() << "\n";
}
