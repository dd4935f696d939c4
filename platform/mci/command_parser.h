// Command strings to structured commands, from one table of verbs and the
// keywords each takes. Knows nothing of devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mci {

enum class Verb { kOpen, kClose, kPlay, kPause, kResume, kStop, kStatus, kSet, kSetAudio };

struct Param {
    std::string keyword; // the canonical phrase, lower case: "from", "time format"
    uint32_t number = 0; // for keywords that take a number
    std::string word;    // for keywords that take a word
};

struct Command {
    Verb verb = Verb::kOpen;
    std::string device; // the alias, "all", or for open the element (file)
    std::vector<Param> params;

    const Param* find(const char* keyword) const;
};

// Parses one command string. Returns 0 and fills *command, or an error number.
uint32_t parseCommand(const std::string& text, Command* command);

// The keywords the parser takes after a verb's device name, as Param::keyword
// spells them.
std::vector<std::string> keywordsOf(Verb verb);

// Splits a command into blank-separated tokens. A token in quotes may hold
// blanks, and "" inside it stands for one quote. Returns 0 or an error number.
uint32_t tokenize(const std::string& text, std::vector<std::string>* tokens);

} // namespace mci
