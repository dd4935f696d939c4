// The item syntax of flashcfg.ini, read the way sequential text input reads
// it: items end at a comma or a line break (LF, CR or CRLF), spaces before an
// item are skipped, and an item that opens with a double quote runs to the
// next double quote (the quotes are not part of it; text between the closing
// quote and the next separator is dropped).
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace tunavo {

struct ConfigItem {
    std::string text;
    // Longer than kMaxItemChars after its leading spaces: the text is cut
    // there and the item can never decode.
    bool overlong = false;
};

// More than any encoded value with its surrounding spaces needs.
inline constexpr std::size_t kMaxItemChars = 65536;

// Reads `count` items from `in`. False when the input ends before one of them
// starts; `items` then holds those that were read.
bool readConfigItems(std::istream& in, std::size_t count, std::vector<ConfigItem>& items);

} // namespace tunavo
