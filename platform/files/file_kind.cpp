/*
 * Both checks are false when stat fails, so a missing path or dangling link is neither kind.
 */
#include "platform/files/file_kind.h"

#include <sys/stat.h>

namespace files {

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace files
