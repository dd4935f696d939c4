// Run in a mount namespace of its own: looks at the drives, mounts a tmpfs at
// the folder given, and looks again. Prints the letter the folder had at each
// look ("-" for none), as "D" or "-" on a line each.
#include "platform/files/drive_map.h"

#include <cstdio>
#include <string>
#include <sys/mount.h>

namespace {

char letterOf(const std::string& mountPoint) {
    const files::DriveMap map = files::DriveMap::fromSystem();
    for (const files::Drive& d : map.drives())
        if (d.mountPoint == mountPoint)
            return d.letter;
    return '-';
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::string stick = argv[1];
    const char before = letterOf(stick);
    if (::mount("tunavo-stick", stick.c_str(), "tmpfs", 0, nullptr) != 0)
        return 3;
    std::printf("%c\n%c\n", before, letterOf(stick));
    return 0;
}
