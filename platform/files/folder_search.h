// Stand-ins for FindFirstFileA / FindNextFileA / FindClose: a folder search
// with the Windows pattern rules over opendir/readdir.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace files {

// Entry attribute bits, as Windows numbers them.
// The user has no write permission by the mode bits.
inline constexpr uint32_t kAttrReadOnly = 1;
// A dot-name ("." and ".." excepted).
inline constexpr uint32_t kAttrHidden = 2;
// Neither a regular file nor a folder (device, fifo, socket).
inline constexpr uint32_t kAttrSystem = 4;
// A folder, also when reached through a symbolic link.
inline constexpr uint32_t kAttrDirectory = 16;
// Every plain file carries it, as freshly written files do.
inline constexpr uint32_t kAttrArchive = 32;
// A symbolic link.
inline constexpr uint32_t kAttrReparsePoint = 1024;

struct FindDataA {
    uint32_t dwFileAttributes = 0;
    uint32_t nFileSizeHigh = 0;
    uint32_t nFileSizeLow = 0;
    char cFileName[260] = {}; // NUL-terminated
};

struct FolderSearch;
using FindHandle = FolderSearch*;
inline constexpr FindHandle kInvalidFindHandle = nullptr;

// Turns a Windows-form folder ("C:\Music\") into a Unix one; false when it
// cannot be mapped. The system one goes through the drive map.
using PathResolver = std::function<bool(const std::string& windowsPath, std::string* unixPath)>;
PathResolver systemPathResolver();

// pattern = folder + name pattern ("C:\Music\*.mp3", or a Unix folder
// "/music/*.mp3"); with no folder part the search runs in the current working
// folder. Returns kInvalidFindHandle when the folder cannot be read or nothing
// matches; otherwise fills data with the first match. Entries come in name
// order (name_order.h), each named by its Windows form (windows_name.h),
// which is also what the pattern matches.
FindHandle FindFirstFileA(const char* pattern, FindDataA* data);
FindHandle findFirstFileWith(const PathResolver& resolve, const char* pattern, FindDataA* data);
// 1 and the next match in data, or 0 at the end.
int FindNextFileA(FindHandle search, FindDataA* data);
// Ends the search; 0 for an invalid handle.
int FindClose(FindHandle search);

// The name pattern rules: "*" any run of characters, "?" one character,
// "*.*" and "*" every name, letters compared without case.
bool matchesPattern(const std::string& pattern, const std::string& name);

} // namespace files
