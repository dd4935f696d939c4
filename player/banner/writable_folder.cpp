#include "player/banner/writable_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace tunavo {

namespace {

// The XDG base directory rules: a relative value counts as unset.
std::string userCacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return cache;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.cache";
    return std::string();
}

} // namespace

bool folderWritable(const std::string& folder) {
    // access() asks the kernel with the caller's own rights, which also
    // counts root's, read-only mounts and ACLs.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string WritableFolder(const std::string& programFolder) {
    if (folderWritable(programFolder))
        return programFolder;
    const std::string cache = userCacheFolder();
    if (cache.empty())
        return programFolder;
    const std::string folder = cache + "/tunavo";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && folderWritable(folder) ? folder : programFolder;
}

} // namespace tunavo
