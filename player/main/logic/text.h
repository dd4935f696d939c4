// Small text helpers the player and the file browser share.
#pragma once

#include <cstdint>
#include <string>

namespace tunavo {

// The characters before the first NUL; empty when the text holds no NUL at all
// (a buffer the system call never wrote holds nothing usable).
std::string TrimAtNull(const std::string& text);

// A decimal number from the start of the text: leading blanks skipped, reading
// stops at the first character that cannot continue the number, 0 when the text
// does not start with one. Every MCI reply and caption is read back this way.
double readNumber(const std::string& text);

// Nearest integer, halves to the even neighbour.
double roundHalfEven(double value);

// roundHalfEven, held inside the 32-bit range instead of overflowing.
int32_t roundToInt32(double value);

// Plain decimal without sign, blanks or leading zeros, as MCI commands take it.
std::string decimalText(int64_t value);

} // namespace tunavo
