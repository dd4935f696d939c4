// Which mapped drive a Unix folder lies on, for tests that name a real folder
// the way the player does.
#pragma once

#include "platform/files/drive_map.h"

#include <string>

// The drive whose mount point is the deepest one above (or at) unixFolder;
// null when none is. Points into map.
inline const files::Drive* driveHolding(const files::DriveMap& map, const std::string& unixFolder) {
    const files::Drive* best = nullptr;
    for (const files::Drive& d : map.drives()) {
        const std::string& m = d.mountPoint;
        const bool under =
            unixFolder.compare(0, m.size(), m) == 0 &&
            (m == "/" || unixFolder.size() == m.size() || unixFolder[m.size()] == '/');
        if (under && (!best || m.size() > best->mountPoint.size()))
            best = &d;
    }
    return best;
}
