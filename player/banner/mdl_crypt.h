// mdlCrypt: the digit-pair scheme of flashcfg.ini. Each character of a value
// is written as two decimal digits: its code plus the offset below.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tunavo::mdlCrypt {

// code = pair - offset: pairs 00..94 are space to '~', all printable ASCII.
inline constexpr int kDigitPairOffset = -32;
// The longest value the scheme holds, in characters.
inline constexpr std::size_t kMaxPairs = 16383;

// The decoded value (codes above 127 come back as their Latin-1 characters in
// UTF-8), or an empty text when the input is empty, of odd length, longer than
// kMaxPairs pairs, holds a pair that is not two decimal digits, or gives a code
// outside 0..255 after the offset.
std::string DecodeDigitPairs(std::string_view text);
std::string DecodeDigitPairs(std::string_view text, int offset);

// The encoded form, or nothing for a value longer than kMaxPairs or holding a
// character outside printable ASCII; badAt then names the first such character.
std::optional<std::string> encodeDigitPairs(std::string_view value, std::size_t* badAt = nullptr);

} // namespace tunavo::mdlCrypt
