// ReadAdConfig: the ad service settings from flashcfg.ini in the program folder.
#pragma once

#include "player/banner/ad_settings.h"

#include <string>

namespace tunavo {

inline constexpr char kAdConfigName[] = "/flashcfg.ini";

// Reads programFolder + kAdConfigName and stores every item of kAdConfigItems,
// each with its spaces trimmed, decoded and lower-cased; an item that does not
// decode gives an empty value. A file that cannot be opened or ends before its
// last item changes nothing; an empty file empties them all. Reports nothing.
void ReadAdConfig(const std::string& programFolder, AdSettings& settings);

} // namespace tunavo
