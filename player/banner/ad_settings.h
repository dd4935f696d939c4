// The ad service settings and the items of flashcfg.ini that hold them. The
// table below is the file's one description: the reader, cfgencode and the
// tests all go through it, so an item added there is read, written and tested.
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

// Every item is written the same way: its value in the digit-pair scheme
// (mdl_crypt.h), one item a line. The reader trims the spaces around an item,
// decodes it and lower-cases it.
struct AdConfigItem {
    std::string AdSettings::*setting; // where the reader keeps it
    const char* name;                 // cfgencode's name for it, in its usage and messages
    bool secret;                      // cfgencode takes "-" as "from standard input"
};

// In file order (and cfgencode's argument order).
inline constexpr AdConfigItem kAdConfigItems[] = {
    {&AdSettings::AdHttpServer, "URL", false},
    {&AdSettings::AdUserName, "USER", false},
    {&AdSettings::AdPassword, "PASSWORD", true},
    {&AdSettings::AdProgramID, "PROGRAMID", false},
};

} // namespace tunavo
