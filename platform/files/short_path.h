// Stand-in for GetShortPathNameA: the short form of a path has no blanks.
#pragma once

#include <cstdint>
#include <string>

namespace files {

// longPath is a Windows-form path ("C:\Music\a b.mp3", mapped through the
// drive map) or an absolute Unix path. The short form written into
// shortPath is the file's percent-encoded file:// URI, NUL-terminated.
// Returns its length without the NUL; when the buffer is too small, the
// length needed including the NUL and nothing is written; 0 when the file
// does not exist.
uint32_t GetShortPathNameA(const char* longPath, char* shortPath, uint32_t bufferLength);

class DriveMap;
// The short form through a given drive map; empty when the file does not exist.
std::string shortPathUri(const char* longPath, const DriveMap& drives);

} // namespace files
