// The order in which the folder search returns names: letters compared
// without case, as the home platform's file systems keep their folders.
#pragma once

#include <string>
#include <string_view>

namespace files {

// The name as the order sees it: each UTF-8 character case-folded, each byte
// that is not part of a valid UTF-8 character by its own value.
std::u32string nameOrderKey(std::string_view name);

// Whether name a comes before name b: by their keys, and names with equal
// keys ("Song.mp3", "song.mp3") by their bytes, so no two names tie.
bool nameBefore(std::string_view a, std::string_view b);

// The simple case folding of one character (its lower case, mostly).
char32_t FoldCase(char32_t c);

} // namespace files
