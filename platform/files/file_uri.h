// file:// URIs for local paths: the form that never holds blanks or quotes.
#pragma once

#include <string>

namespace files {

// The percent-encoded file:// URI of an absolute Unix path. Every byte
// outside the unreserved set and '/' is encoded, so the result is plain ASCII.
std::string fileUriFromPath(const std::string& absolutePath);

// The Unix path of a file:// URI (with an empty or "localhost" host).
// Returns false for other schemes, other hosts and broken percent escapes.
bool pathFromFileUri(const std::string& uri, std::string* path);

} // namespace files
