// Drive letters for Unix mount points, the way Wine's dosdevices lay them out:
// C: is the root, then each further real mounted file system takes the next
// free letter and keeps it: a letter stays with its mount while it exists.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace files {

struct Drive {
    char letter = 'C';      // upper case
    std::string mountPoint; // "/" for C:
    std::string fsType;     // as /proc/self/mounts names it ("ext4", "vfat", ...)
    std::string device;     // the mounted device or source ("/dev/sda1")
};

// The letters given so far: the mount point each letter stands for.
using LetterAssignments = std::map<char, std::string>;

class DriveMap {
  public:
    // Builds the map from the text of /proc/self/mounts (or one like it).
    // A mount found in remembered keeps its letter; each new one, in the
    // order of the mount points, takes the first letter never given, else the
    // first one whose mount is gone, and remembered records it. Without
    // remembered, letters go out from D: in that order. isUsable, when given,
    // can veto a mount (the system map drops mount points that are not
    // folders, and RAM disks the user cannot write to). Drives come by letter.
    static DriveMap fromMountsText(const std::string& mountsText,
                                   LetterAssignments* remembered = nullptr,
                                   bool (*isUsable)(const Drive& drive) = nullptr);
    // The map of this process's mounts with the letters remembered in
    // drive_letters.h; read again when the mount table has changed.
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

// A tmpfs under /tmp or /media: a RAM disk, a drive of its own.
bool isRamDisk(const Drive& drive);

// Whether this machine's mount is a drive: its mount point is a folder (not a
// file bind-mounted into a container), and a tmpfs one the user can write to.
bool isUsableMount(const Drive& drive);

} // namespace files
