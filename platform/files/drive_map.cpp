#include "platform/files/drive_map.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace files {
namespace {

// /proc/self/mounts writes blanks, tabs, newlines and backslashes as \ooo.
std::string unescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool isPseudoFileSystem(const std::string& fsType) {
    static const std::set<std::string> kPseudo = {
        "autofs",          "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",         "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",          "nsfs",        "proc",     "pstore",   "ramfs",   "rpc_pipefs",
        "securityfs",      "selinuxfs",   "squashfs", "sysfs",    "tmpfs",   "tracefs",
        "fuse.gvfsd-fuse", "fuse.portal", "nfsd",
    };
    return kPseudo.count(fsType) != 0;
}

DriveMap DriveMap::fromMountsText(const std::string& mountsText,
                                  bool (*isUsable)(const std::string& mountPoint)) {
    // The last mount on a mount point hides the earlier ones.
    std::vector<Drive> mounts;
    std::istringstream lines(mountsText);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, fsType;
        if (!(fields >> device >> mountPoint >> fsType))
            continue;
        Drive drive;
        drive.device = unescapeMountField(device);
        drive.mountPoint = unescapeMountField(mountPoint);
        drive.fsType = fsType;
        if (drive.mountPoint.empty() || drive.mountPoint[0] != '/')
            continue;
        mounts.erase(
            std::remove_if(mounts.begin(), mounts.end(),
                           [&](const Drive& d) { return d.mountPoint == drive.mountPoint; }),
            mounts.end());
        mounts.push_back(drive);
    }

    DriveMap map;
    Drive root;
    root.letter = 'C';
    root.mountPoint = "/";
    for (const Drive& d : mounts) {
        if (d.mountPoint == "/") {
            root.fsType = d.fsType;
            root.device = d.device;
        }
    }
    map.drives_.push_back(root);

    std::vector<Drive> further;
    for (const Drive& d : mounts) {
        if (d.mountPoint == "/" || isPseudoFileSystem(d.fsType))
            continue;
        if (isUsable && !isUsable(d.mountPoint))
            continue;
        further.push_back(d);
    }
    std::sort(further.begin(), further.end(),
              [](const Drive& a, const Drive& b) { return a.mountPoint < b.mountPoint; });
    char letter = 'D';
    for (Drive& d : further) {
        if (letter > 'Z')
            break;
        d.letter = letter++;
        map.drives_.push_back(d);
    }
    return map;
}

DriveMap DriveMap::fromSystem() {
    std::ifstream in("/proc/self/mounts");
    std::stringstream text;
    text << in.rdbuf();
    return fromMountsText(text.str(), isFolder);
}

bool DriveMap::toUnixPath(const std::string& path, std::string* unixPath) const {
    if (!path.empty() && path[0] == '/') {
        *unixPath = path;
        return true;
    }
    if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
        return false;
    if (path.size() > 2 && path[2] != '\\' && path[2] != '/')
        return false; // "C:foo" is relative to a current folder we do not have
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    for (const Drive& d : drives_) {
        if (d.letter != letter)
            continue;
        std::string rest = path.size() > 3 ? path.substr(3) : std::string();
        std::replace(rest.begin(), rest.end(), '\\', '/');
        std::string out = d.mountPoint;
        if (!rest.empty()) {
            if (out.back() != '/')
                out += '/';
            out += rest;
        }
        *unixPath = out;
        return true;
    }
    return false;
}

bool DriveMap::toWindowsPath(const std::string& unixPath, std::string* windowsPath) const {
    if (unixPath.empty() || unixPath[0] != '/')
        return false;
    const Drive* best = nullptr;
    for (const Drive& d : drives_) {
        const std::string& m = d.mountPoint;
        const bool under = unixPath.compare(0, m.size(), m) == 0 &&
                           (m == "/" || unixPath.size() == m.size() || unixPath[m.size()] == '/');
        if (under && (!best || m.size() > best->mountPoint.size()))
            best = &d;
    }
    if (!best)
        return false;
    const size_t below = best->mountPoint == "/" ? 1 : best->mountPoint.size() + 1;
    std::string rest = unixPath.size() > below ? unixPath.substr(below) : std::string();
    std::replace(rest.begin(), rest.end(), '/', '\\');
    *windowsPath = std::string(1, best->letter) + ":\\" + rest;
    return true;
}

} // namespace files
