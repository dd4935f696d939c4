// The registry file's text: ".reg" style keys with their default values.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CLASSES_ROOT\Brelix.KwFile]
//   @="Brelix.KwFile"
//
// Values escape '\' and '"' with a backslash, and newlines as \n and \r.
#pragma once

#include "platform/com/key_tree.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace com::reg {

// The file is the user's and may be damaged or hostile; its limits are the
// home platform's, so that what one registry holds the other can.
// Names below a root: the platform's registry tree is 512 levels deep.
inline constexpr std::size_t kMaxKeyDepth = 512;
// A key name's length, as on the platform.
inline constexpr std::size_t kMaxNameLength = 255;
// A value's bytes: the platform's limit for a value in its standard hive
// format. With the two above, no line of a valid file is longer than about
// 2 MiB (a value's escapes at most double it).
inline constexpr std::size_t kMaxValueBytes = std::size_t(1) << 20;

struct ParsedText {
    KeyTree keys;         // each path once, parents included
    bool complete = true; // false when a line was not valid or the last one unfinished
};

// Reads every valid line, LF or CRLF ended: an invalid line is skipped (with a
// key that is not valid, the value lines under it too), so that one damaged
// line never loses the keys after it. A key deeper than kMaxKeyDepth, a name
// or a value over its limit is such a line. A last line without its newline
// is read when valid, but the text then counts as not complete. Time and
// memory grow in proportion to the text's length.
ParsedText parseRegistryText(std::string_view text);

// Keys sorted parent before child; a key whose being is implied by a subkey
// is written only when it has a value, so that the text stays in proportion
// to what was read however deep the keys go.
std::string formatRegistryText(const KeyTree& keys);

// A path is a root (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, ...) followed by at
// most kMaxKeyDepth names joined by '\'; names are 1 to kMaxNameLength bytes
// with no control characters, '[' or ']'.
bool validKeyPath(std::string_view path);
bool isRootPath(std::string_view path);
// Key names compare ignoring ASCII case, as the platform's do.
bool samePath(std::string_view a, std::string_view b);
std::string parentPath(std::string_view path); // empty for a root

} // namespace com::reg
