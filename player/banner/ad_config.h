// ReadAdConfig: the ad service settings from flashcfg.ini in the program folder.
#pragma once

#include <string>

namespace tunavo {

// The decoded settings the main window keeps for the download component.
struct AdSettings {
    std::string AdHttpServer;
    std::string AdUserName;
    std::string AdPassword; // never traced
    std::string AdProgramID;
};

inline constexpr char kAdConfigName[] = "/flashcfg.ini";

// Reads programFolder + kAdConfigName and stores all four values, each with
// its spaces trimmed, decoded and lower-cased; an item that does not decode
// gives an empty value. A file that cannot be opened or ends before its fourth
// item changes nothing; an empty file empties all four. Reports nothing.
void ReadAdConfig(const std::string& programFolder, AdSettings& settings);

} // namespace tunavo
