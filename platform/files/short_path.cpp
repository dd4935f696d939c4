/*
 * Maps a path to its Unix form, checks that it exists and turns it into a URI or, past the length
 * limit, an alias; the result is then copied out under the Windows buffer rules. An empty string
 * carries failure from one function to the other.
 */
#include "platform/files/short_path.h"

#include "platform/files/drive_map.h"
#include "platform/files/file_uri.h"
#include "platform/files/short_alias.h"
#include "platform/trace.h"

#include <cstring>
#include <sys/stat.h>

namespace files {

std::string shortFormOf(const char* longPath, const DriveMap& drives) {
    std::string unixPath;
    if (!longPath || !drives.toUnixPath(longPath, &unixPath))
        return std::string();
    struct stat st;
    // stat follows symbolic links, so a dangling link counts as missing.
    if (stat(unixPath.c_str(), &st) != 0)
        return std::string();
    std::string uri = fileUriFromPath(unixPath);
    return uri.size() <= kMaxShortPath ? uri : shortAliasOf(unixPath);
}

uint32_t GetShortPathNameA(const char* longPath, char* shortPath, uint32_t bufferLength) {
    std::string form = shortFormOf(longPath, DriveMap::fromSystem());
    TRACE("files", "%s -> %s", longPath ? longPath : "(null)", form.c_str());
    if (form.empty())
        return 0;
    const uint32_t length = static_cast<uint32_t>(form.size());
    // A form of 20 characters needs a buffer of 21; given 20, the call returns 21.
    if (!shortPath || bufferLength <= length)
        return length + 1;
    std::memcpy(shortPath, form.c_str(), length + 1);
    return length;
}

} // namespace files
