// Which mapped drive a Unix folder lies on, for tests that name a real folder
// the way the player does.
#pragma once

#include "platform/files/drive_map.h"

#include <string>

// The drive whose mount point is the deepest one above (or at) unixFolder;
// null when none is. Points into map.
inline const files::Drive* driveHolding(const files::DriveMap& map, const std::string& unixFolder) {
    return map.driveHolding(unixFolder);
}
