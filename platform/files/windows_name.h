// A Linux name in a Windows-form path. Windows names never hold '/', Linux
// names never hold '/' either but may hold '\', the Windows separator: the
// two swap, so every Linux name has a Windows form and back.
#pragma once

#include <algorithm>
#include <string>

namespace files {

inline std::string windowsNameOf(std::string linuxName) {
    std::replace(linuxName.begin(), linuxName.end(), '\\', '/');
    return linuxName;
}

inline std::string linuxNameOf(std::string windowsName) {
    std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
    return windowsName;
}

} // namespace files
