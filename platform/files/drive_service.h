// Stand-in for the drive side of "Scripting.FileSystemObject": the drives of
// the drive map with their kind, readiness and volume label.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace files {

class DriveMap;

// DriveType numbers; a drive may report one outside these, so they stay plain ints.
inline constexpr int kDriveUnknown = 0;
inline constexpr int kDriveRemovable = 1;
inline constexpr int kDriveFixed = 2;
inline constexpr int kDriveNetwork = 3;
inline constexpr int kDriveCdRom = 4;
inline constexpr int kDriveRamDisk = 5;

// What a drive object answers; read once when the drive is fetched.
struct DriveProperties {
    char DriveLetter = 'C';
    int DriveType = kDriveUnknown;
    bool IsReady = false;
    std::string VolumeName; // empty for a drive that is not ready
};

class FileSystemObject {
  public:
    virtual ~FileSystemObject() = default;
    // Every drive, in a stable order.
    virtual std::vector<DriveProperties> Drives() const = 0;
    // The drive with that letter; false when there is none.
    virtual bool GetDrive(char letter, DriveProperties* drive) const = 0;
};

// Where the system service looks; tests point it at folders of their own.
struct SystemPaths {
    std::string mounts = "/proc/self/mounts";
    std::string sysBlock = "/sys/class/block";
    std::string byLabel = "/dev/disk/by-label";
};

// The drives of this machine, read when the object is created.
std::unique_ptr<FileSystemObject> createSystemFileSystemObject(const SystemPaths& paths = {});

// The kind from the file-system type: CD-ROM for iso9660/udf, network for
// nfs/cifs/sshfs and the like, RAM disk for tmpfs/ramfs, removable when the
// block device says so, fixed otherwise.
int driveTypeOf(const std::string& fsType, bool removableDevice);

// Whether the block device ("/dev/sdb1") sits on a disk marked removable.
bool isRemovableDevice(const std::string& device, const std::string& sysBlock);

// The label udev gives the device in the by-label folder, or empty.
std::string volumeLabelOf(const std::string& device, const std::string& byLabel);

} // namespace files
