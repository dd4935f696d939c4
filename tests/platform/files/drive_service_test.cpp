/*
 * Checks how a drive gets its kind, its removable flag and its label. The first test feeds file
 * system types straight to the classifier. The fixture then builds a small sysfs, a by-label
 * folder and a mounts file in a temporary folder and passes their places on in SystemPaths, so the
 * results do not hang on the devices of the machine. The last test sends the same data through the
 * file system object, which joins drive map, kinds and labels.
 */
#include "platform/files/drive_service.h"

#include "tests/support/test_env.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(DriveType, FromFileSystemTypeAndRemovability) {
    struct Case {
        const char* fsType;
        bool removable;
        int kind;
    };
    // For discs the type wins over the flag: iso9660 is a CD-ROM although it is removable, and udf
    // is one without the flag. For vfat the flag makes the drive a removable one.
    const Case cases[] = {
        {"ext4", false, files::kDriveFixed},         {"vfat", true, files::kDriveRemovable},
        {"iso9660", true, files::kDriveCdRom},       {"udf", false, files::kDriveCdRom},
        {"nfs4", false, files::kDriveNetwork},       {"cifs", false, files::kDriveNetwork},
        {"fuse.sshfs", false, files::kDriveNetwork}, {"tmpfs", false, files::kDriveRamDisk},
        {"ramfs", false, files::kDriveRamDisk},      {"btrfs", false, files::kDriveFixed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, files::driveTypeOf(c.fsType, c.removable)) << c.fsType;
}

// A sysfs, a by-label folder and a mounts file of our own.
class DriveServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        root_ = dir.path();
        for (const char* d : {"dev", "devices/sdb/sdb1", "devices/sda/sda1", "devices/sr0", "block",
                              "by-label", "mnt/usb", "mnt/data", "mnt/cd"})
            fs::create_directories(root_ + "/" + d);
        for (const char* dev : {"sdb1", "sda1", "sr0"})
            std::ofstream(root_ + "/dev/" + dev);
        // The removable flag belongs to the whole disk, so for sdb1 it is found one folder up, in
        // sdb. The partition file marks sdb1 as a part of a disk. sr0 has no partitions and
        // carries the flag itself.
        std::ofstream(root_ + "/devices/sdb/removable") << "1\n";
        std::ofstream(root_ + "/devices/sdb/sdb1/partition") << "1\n";
        std::ofstream(root_ + "/devices/sda/removable") << "0\n";
        std::ofstream(root_ + "/devices/sda/sda1/partition") << "1\n";
        std::ofstream(root_ + "/devices/sr0/removable") << "1\n";
        // As in the real sysfs, the block entries are links into the devices tree. The link has to
        // be followed first: only then is the parent of sdb1 the disk sdb and not the block
        // folder.
        fs::create_directory_symlink("../devices/sdb/sdb1", root_ + "/block/sdb1");
        fs::create_directory_symlink("../devices/sda/sda1", root_ + "/block/sda1");
        fs::create_directory_symlink("../devices/sr0", root_ + "/block/sr0");
        // udev writes a space in a label as \x20, so this link stands for USB STICK. The other
        // link has plain spaces in its name, and these must come through as they are.
        fs::create_symlink("../dev/sdb1", root_ + "/by-label/USB\\x20STICK");
        fs::create_symlink("../dev/sr0", root_ + "/by-label/Music (old)");

        paths_.sysBlock = root_ + "/block";
        paths_.byLabel = root_ + "/by-label";
        paths_.mounts = root_ + "/mounts";
        // The folder named missing is never created, and this is what keeps the nfs4 mount out of
        // the drive list. /dev/vda has no entry in the sysfs made above, so the root counts as
        // fixed and has no label.
        std::ofstream(paths_.mounts) << "/dev/vda / ext4 rw 0 0\n"
                                     << "proc /proc proc rw 0 0\n"
                                     << root_ << "/dev/sdb1 " << root_ << "/mnt/usb vfat rw 0 0\n"
                                     << root_ << "/dev/sda1 " << root_ << "/mnt/data ext4 rw 0 0\n"
                                     << root_ << "/dev/sr0 " << root_ << "/mnt/cd iso9660 ro 0 0\n"
                                     << "server:/export " << root_ << "/missing nfs4 rw 0 0\n"
                                     << "tmpfs /tmp tmpfs rw 0 0\n"
                                     << "tmpfs /dev/shm tmpfs rw 0 0\n";
    }
    TempDir dir;
    std::string root_;
    files::SystemPaths paths_;
};

TEST_F(DriveServiceTest, RemovabilityAndLabelsComeFromTheDevice) {
    EXPECT_TRUE(files::isRemovableDevice(root_ + "/dev/sdb1", paths_.sysBlock));
    EXPECT_FALSE(files::isRemovableDevice(root_ + "/dev/sda1", paths_.sysBlock));
    EXPECT_TRUE(files::isRemovableDevice(root_ + "/dev/sr0", paths_.sysBlock));
    // A server share and a device without a sysfs entry count as not removable; neither is an
    // error.
    EXPECT_FALSE(files::isRemovableDevice("server:/export", paths_.sysBlock));
    EXPECT_FALSE(files::isRemovableDevice(root_ + "/dev/none", paths_.sysBlock));

    EXPECT_EQ("USB STICK", files::volumeLabelOf(root_ + "/dev/sdb1", paths_.byLabel));
    EXPECT_EQ("Music (old)", files::volumeLabelOf(root_ + "/dev/sr0", paths_.byLabel));
    // An empty label covers two cases: a device that no link points to, and a by-label folder that
    // does not exist.
    EXPECT_EQ("", files::volumeLabelOf(root_ + "/dev/sda1", paths_.byLabel));
    EXPECT_EQ("", files::volumeLabelOf(root_ + "/dev/sdb1", root_ + "/no-such-folder"));
}

TEST_F(DriveServiceTest, SystemObjectListsTheDriveMapWithKindsAndLabels) {
    auto fso = files::createSystemFileSystemObject(paths_);
    const auto drives = fso->Drives();
    // C: is the root; the rest follow in mount-point order; the missing
    // mount point, /proc and the tmpfs outside /tmp and /media get no letter.
    ASSERT_EQ(5u, drives.size());
    struct Want {
        char letter;
        int kind;
        const char* label;
    };
    // Below the temporary folder mnt/cd sorts before mnt/data and mnt/usb, so sr0 becomes E, sda1
    // F and sdb1 G, although the mounts file lists them the other way round.
    const Want want[] = {{'C', files::kDriveFixed, ""},
                         {'D', files::kDriveRamDisk, ""}, // /tmp, which the user can write to
                         {'E', files::kDriveCdRom, "Music (old)"},
                         {'F', files::kDriveFixed, ""},
                         {'G', files::kDriveRemovable, "USB STICK"}};
    for (size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(want[i].letter, drives[i].DriveLetter);
        EXPECT_EQ(want[i].kind, drives[i].DriveType) << want[i].letter;
        EXPECT_TRUE(drives[i].IsReady);
        EXPECT_EQ(want[i].label, drives[i].VolumeName);
    }
    files::DriveProperties f;
    // Asking for a single letter must give the same label as the list does.
    ASSERT_TRUE(fso->GetDrive('G', &f));
    EXPECT_EQ("USB STICK", f.VolumeName);
    EXPECT_FALSE(fso->GetDrive('Z', &f));
}

} // namespace
