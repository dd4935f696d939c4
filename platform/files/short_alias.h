// Short aliases: what stands for a path whose file URI is too long for the
// caller's buffer, as an 8.3 name stands for a long name.
#pragma once

#include <string>

namespace files {

// The alias of an absolute Unix path: "short:" + 16 hexadecimal digits + the
// name's extension ("short:0123456789abcdef.mp3"), at most 32 characters,
// with no blanks or quotes. The same path always gets the same alias; the
// process remembers it until it ends.
std::string shortAliasOf(const std::string& unixPath);

// The path an alias of this process stands for; false for any other text.
bool pathFromShortAlias(const std::string& alias, std::string* unixPath);

} // namespace files
