// shortpath PATH...: for each Linux path, the drive path the browser gives
// that file, a tab, and the short path Play sends (empty for a missing file).
#include "platform/com/registry.h"
#include "platform/files/drive_letters.h"
#include "platform/files/drive_map.h"
#include "platform/files/short_path.h"

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Relative paths start from the working folder; nothing else changes, as the
// browser does not follow links either.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: shortpath PATH...\n");
        return 2;
    }
    // The player's letters.
    files::rememberDriveLettersIn(com::reg::defaultRegistryPath());
    const files::DriveMap map = files::DriveMap::fromSystem();
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::string drivePath;
        if (!map.toDrivePath(Absolute(argv[i]), &drivePath)) {
            std::fprintf(stderr, "shortpath: %s: not on a drive\n", argv[i]);
            status = 1;
            continue;
        }
        char shortPath[260] = {};
        files::GetShortPathNameA(drivePath.c_str(), shortPath, sizeof shortPath);
        std::printf("%s\t%s\n", drivePath.c_str(), shortPath);
    }
    return status;
}
