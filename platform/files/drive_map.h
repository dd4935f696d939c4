// Drive letters for Unix mount points, the way Wine's dosdevices lay them out:
// C: is the root, then each further real mounted file system takes the next
// letter, in the order of its mount point, so the letters stay put between runs.
#pragma once

#include <string>
#include <vector>

namespace files {

struct Drive {
    char letter = 'C';      // upper case
    std::string mountPoint; // "/" for C:
    std::string fsType;     // as /proc/self/mounts names it ("ext4", "vfat", ...)
    std::string device;     // the mounted device or source ("/dev/sda1")
};

class DriveMap {
  public:
    // Builds the map from the text of /proc/self/mounts (or one like it).
    // isUsable, when given, can veto a mount point (the system map drops
    // mount points that are not folders, such as files bind-mounted into a container).
    static DriveMap fromMountsText(const std::string& mountsText,
                                   bool (*isUsable)(const std::string& mountPoint) = nullptr);
    // The map of this process's mounts, read afresh on every call.
    static DriveMap fromSystem();

    const std::vector<Drive>& drives() const { return drives_; }

    // "C:\Music\a b.mp3" to its Unix path, each name by its Linux form
    // (windows_name.h). An absolute Unix path comes back unchanged. Returns
    // false for a relative path and for a drive letter that is not mapped.
    bool toUnixPath(const std::string& path, std::string* unixPath) const;

    // The other way: an absolute Unix path as the path on the drive of the
    // deepest mount point holding it ("/media/ann/My Stick/a.mp3" gives
    // "F:\a.mp3"). False for a relative path.
    bool toDrivePath(const std::string& unixPath, std::string* drivePath) const;

    // The drive whose mount point is the deepest one above (or at) unixPath; null when none.
    const Drive* driveHolding(const std::string& unixPath) const;

  private:
    std::vector<Drive> drives_;
};

// Whether a file-system type holds no user files (proc, sysfs, cgroup, ...).
bool isPseudoFileSystem(const std::string& fsType);

} // namespace files
