// The registry file's text: ".reg" style keys with their default values.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CLASSES_ROOT\Brelix.KwFile]
//   @="Brelix.KwFile"
//
// Values escape '\' and '"' with a backslash, and newlines as \n and \r.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com::reg {

struct Key {
    std::string path;                 // "HKEY_CLASSES_ROOT\CLSID\{...}"
    std::optional<std::string> value; // the default value, when set
};

struct ParsedText {
    std::vector<Key> keys; // each path once, parents included, in file order
    bool complete = true;  // false when a line was not valid or the last one unfinished
};

// Reads every valid line, LF or CRLF ended: an invalid line is skipped (with a
// key that is not valid, the value lines under it too), so that one damaged
// line never loses the keys after it. A last line without its newline is read
// when valid, but the text then counts as not complete.
ParsedText parseRegistryText(std::string_view text);

// Keys sorted parent before child, each with its value line when set.
std::string formatRegistryText(std::vector<Key> keys);

// A path is a root (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, ...) followed by
// non-empty names joined by '\'; names hold no control characters, '[' or ']'.
bool validKeyPath(std::string_view path);
bool isRootPath(std::string_view path);
// Key names compare ignoring ASCII case, as the platform's do.
bool samePath(std::string_view a, std::string_view b);
std::string parentPath(std::string_view path); // empty for a root

Key* findKey(std::vector<Key>& keys, std::string_view path);
// The key, added with its missing parents when absent (roots are never stored);
// changed is set when something was added.
Key& ensureKey(std::vector<Key>& keys, std::string_view path, bool& changed);

} // namespace com::reg
