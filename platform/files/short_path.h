// Stand-in for GetShortPathNameA: the short form of a path has no blanks and
// always fits MAX_PATH, as an 8.3 path does.
#pragma once

#include <cstdint>
#include <string>

namespace files {

// The longest short form, without its NUL: what MAX_PATH (260) leaves.
inline constexpr uint32_t kMaxShortPath = 259;

// longPath is a Windows-form path ("C:\Music\a b.mp3", mapped through the
// drive map) or an absolute Unix path. The short form written into
// shortPath, NUL-terminated, is the file's percent-encoded file:// URI when
// that is at most kMaxShortPath long, else the file's short alias
// (short_alias.h), which the playback layer opens. Returns its length without
// the NUL; when the buffer is too small, the length needed including the NUL
// and nothing is written; 0 when the file does not exist.
uint32_t GetShortPathNameA(const char* longPath, char* shortPath, uint32_t bufferLength);

class DriveMap;
// The short form through a given drive map; empty when the file does not exist.
std::string shortFormOf(const char* longPath, const DriveMap& drives);

} // namespace files
