// The text/uri-list a file manager drops: one URI a line, "#" lines are
// comments (RFC 2483).
#pragma once

#include <string>
#include <vector>

namespace tunavo {

// The local paths of the list's file:// URIs, as bytes, in the list's order;
// a host equal to hostName counts as local, as "localhost" and none do.
std::vector<std::string> pathsFromUriList(const std::string& text, const std::string& hostName);

} // namespace tunavo
