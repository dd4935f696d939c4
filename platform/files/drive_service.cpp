/*
 * Takes a snapshot of the drives when the object is created, so later mounts or label changes need
 * a new object. Each drive of the map gets its kind from the file-system type and the removable
 * flag in sysfs, its readiness from statvfs, and its label from the by-label links. Devices are
 * compared by resolved path, since one device can have several names.
 */
#include "platform/files/drive_service.h"

#include "platform/files/drive_map.h"
#include "platform/trace.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace files {
namespace {

// Empty on failure, which callers take as "no such path".
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened reads as empty text, so a missing removable flag means "not
// removable".
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// udev writes unsafe label characters as \xNN ("My\x20Disk").
std::string decodeLabel(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            // "\x20" gives hexadecimal 20, which is 32, a blank.
            out += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

class SystemFileSystemObject final : public FileSystemObject {
  public:
    // With a mounts file other than the default, no remembered letters are passed: letters run
    // from D: and the process's table is neither read nor changed.
    explicit SystemFileSystemObject(const SystemPaths& paths) {
        // The system's mounts come with the letters the process gives them.
        const DriveMap map =
            paths.mounts == SystemPaths().mounts
                ? DriveMap::fromSystem()
                : DriveMap::fromMountsText(readFile(paths.mounts), nullptr, isUsableMount);
        for (const Drive& d : map.drives()) {
            DriveProperties p;
            p.DriveLetter = d.letter;
            p.DriveType = driveTypeOf(d.fsType, isRemovableDevice(d.device, paths.sysBlock));
            struct statvfs vfs;
            // A drive whose statvfs fails stays in the list as not ready, and its label is not
            // looked up.
            p.IsReady = statvfs(d.mountPoint.c_str(), &vfs) == 0;
            if (p.IsReady)
                p.VolumeName = volumeLabelOf(d.device, paths.byLabel);
            TRACE("files", "%c: %s %s type %d ready %d label '%s'", p.DriveLetter,
                  d.mountPoint.c_str(), d.fsType.c_str(), p.DriveType, p.IsReady,
                  p.VolumeName.c_str());
            drives_.push_back(p);
        }
    }

    std::vector<DriveProperties> Drives() const override { return drives_; }

    bool GetDrive(char letter, DriveProperties* drive) const override {
        for (const DriveProperties& p : drives_) {
            // The match is exact and the map's letters are upper case, so a lower-case letter
            // finds nothing; drive is then left untouched.
            if (p.DriveLetter == letter) {
                *drive = p;
                return true;
            }
        }
        return false;
    }

  private:
    std::vector<DriveProperties> drives_;
};

} // namespace

int driveTypeOf(const std::string& fsType, bool removableDevice) {
    static const std::set<std::string> kCd = {"iso9660", "udf"};
    static const std::set<std::string> kNetworkTypes = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs", "9p", "afs", "ceph"};
    static const std::set<std::string> kRam = {"tmpfs", "ramfs"};
    // The file-system type outranks the removable flag: an iso9660 disc in a removable drive is a
    // CD-ROM.
    if (kCd.count(fsType))
        return kDriveCdRom;
    if (kNetworkTypes.count(fsType))
        return kDriveNetwork;
    if (kRam.count(fsType))
        return kDriveRamDisk;
    return removableDevice ? kDriveRemovable : kDriveFixed;
}

bool isRemovableDevice(const std::string& device, const std::string& sysBlock) {
    if (device.empty() || device[0] != '/') // "server:/export" and "tmpfs" have no disk
        return false;
    // Links such as those under /dev/mapper have to be followed, because sysfs lists devices by
    // kernel name. If that fails, the name as given is tried.
    std::string real = realPath(device);
    if (real.empty())
        real = device;
    const std::string name = real.substr(real.find_last_of('/') + 1);
    std::string node = realPath(sysBlock + "/" + name);
    if (node.empty())
        return false;
    // The removable flag belongs to the whole disk. The sysfs link of sdb1 resolves to a folder
    // inside that of sdb, so dropping the last component gives the disk.
    if (exists(node + "/partition"))
        node = node.substr(0, node.find_last_of('/')); // the disk holding the partition
    // The file holds a digit and a newline, so only the first character is compared.
    return readFile(node + "/removable").rfind('1', 0) == 0;
}

std::string volumeLabelOf(const std::string& device, const std::string& byLabel) {
    const std::string real = realPath(device);
    if (real.empty())
        return {};
    DIR* dir = opendir(byLabel.c_str());
    if (!dir)
        return {};
    const std::string folder = byLabel + "/";
    std::string label;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Each entry is a link to a device node; resolving both sides lets a mount made through
        // another alias match too.
        if (realPath(folder + name) == real) {
            label = decodeLabel(name);
            // Leaves the loop instead of returning so that the folder is still closed.
            break;
        }
    }
    closedir(dir);
    return label;
}

std::unique_ptr<FileSystemObject> createSystemFileSystemObject(const SystemPaths& paths) {
    return std::make_unique<SystemFileSystemObject>(paths);
}

} // namespace files
