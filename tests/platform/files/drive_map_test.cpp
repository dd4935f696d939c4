/*
 * Builds drive maps from mounts texts and checks which mounts get a letter, in what order, and how
 * paths turn from one form into the other. Letters given at an earlier look live in a
 * LetterAssignments that the caller passes in again, and that set can also be saved to a registry
 * file, so the order of the calls matters in those tests. The last two tests look at the machine's
 * real mounts, one of them through a probe program that runs in a mount namespace of its own.
 */
#include "platform/files/drive_map.h"

#include "platform/files/drive_letters.h"
#include "tests/support/test_env.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// What /proc/self/mounts says on a desktop with a USB stick and a second disk.
const char kMounts[] = "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
                       "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
                       "udev /dev devtmpfs rw,nosuid,relatime 0 0\n"
                       "devpts /dev/pts devpts rw,nosuid,noexec,relatime 0 0\n"
                       "tmpfs /run tmpfs rw,nosuid,nodev,noexec 0 0\n"
                       "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
                       "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                       "/dev/sdb1 /media/ann/My\\040Stick vfat rw,nosuid 0 0\n"
                       "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
                       "/dev/sda1 /data ext4 rw 0 0\n"
                       "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
                       "/dev/sda2 /data ext4 rw 0 0\n"
                       "garbage line\n";

TEST(DriveMapTest, GivesLettersLikeWineFromTheMountsText) {
    const files::DriveMap map = files::DriveMap::fromMountsText(kMounts);
    std::vector<std::string> got;
    for (const files::Drive& d : map.drives())
        got.push_back(std::string(1, d.letter) + ": " + d.mountPoint + " " + d.fsType + " " +
                      d.device);
    // The root comes first as C, then the others by mount point: /boot/efi, /data, /media. The
    // mounts under /run and /snap and the garbage line give no drive, and \040 in the mounts text
    // is read as a space.
    const std::vector<std::string> expected = {
        "C: / ext4 /dev/nvme0n1p2",
        "D: /boot/efi vfat /dev/nvme0n1p1",
        "E: /data ext4 /dev/sda2", // the later mount hides the earlier one
        "F: /media/ann/My Stick vfat /dev/sdb1",
    };
    EXPECT_EQ(expected, got);
    // The order does not depend on the order of mounting.
    const files::DriveMap reversed = files::DriveMap::fromMountsText(
        "/dev/sda1 /data ext4 rw 0 0\n/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n");
    // Two lines give three drives, because the root is there as C: even when the text does not
    // name it. That is why /boot/efi sits at index 1 and not at 0.
    ASSERT_EQ(3u, reversed.drives().size());
    EXPECT_EQ("/boot/efi", reversed.drives()[1].mountPoint);
}

TEST(DriveMapTest, TurnsWindowsPathsIntoUnixPaths) {
    const files::DriveMap map = files::DriveMap::fromMountsText(kMounts);
    struct Case {
        const char* path;
        const char* unixPath; // nullptr: refused
    };
    // A drive path swaps the two slashes: '\' separates folders, and '/' stands for a backslash
    // inside a Linux name. So C:\AC/DC\Back.mp3 is the file Back.mp3 in the Linux folder AC\DC.
    // After the colon there must be a '\' or nothing, which is why C:relative.mp3 is refused. The
    // drive letter may be in either case, and a path that starts with '/' passes through
    // unchanged.
    const Case cases[] = {
        {"C:\\Music\\Rock\\a b.mp3", "/Music/Rock/a b.mp3"},
        {"c:\\Music\\x.mp3", "/Music/x.mp3"},
        {"C:/Music/x.mp3", nullptr}, // '/' belongs to a name: the separator is '\'
        {"C:\\AC/DC\\Back.mp3", "/AC\\DC/Back.mp3"},
        {"C:\\Music\\Rock\\", "/Music/Rock/"},
        {"C:\\", "/"},
        {"C:", "/"},
        {"E:\\Songs\\", "/data/Songs/"},
        {"f:\\one.mp3", "/media/ann/My Stick/one.mp3"},
        {"/already/unixPath path.mp3", "/already/unixPath path.mp3"},
        {"Z:\\nothing", nullptr},
        {"C:relative.mp3", nullptr},
        {"relative\\a.mp3", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string unixPath;
        // For a refused path the return value is what counts; what is left in unixPath is not
        // looked at.
        EXPECT_EQ(c.unixPath != nullptr, map.toUnixPath(c.path, &unixPath));
        if (c.unixPath) {
            EXPECT_EQ(c.unixPath, unixPath);
        }
    }
}

// Every name Linux allows has one drive form and comes back from it.
TEST(DriveMapTest, DrivePathsAndUnixPathsTurnIntoEachOther) {
    const files::DriveMap map = files::DriveMap::fromMountsText(kMounts);
    // A mount point has to match up to a folder boundary: /data and /data/Songs/ are on E:, but
    // /database/x stays on C:. The fourth case is a folder named with two backslashes that holds
    // an entry named with one, hence the run of slashes in its drive form.
    const struct {
        const char* unixPath;
        const char* drivePath;
    } cases[] = {
        {"/", "C:\\"},
        {"/home/ann/a b.mp3", "C:\\home\\ann\\a b.mp3"},
        {"/home/AC\\DC/x\\.mp3", "C:\\home\\AC/DC\\x/.mp3"},
        {"/home/\\\\/\\", "C:\\home\\//\\/"},
        {"/data/Songs/", "E:\\Songs\\"},
        {"/data", "E:\\"},
        {"/database/x", "C:\\database\\x"},
        {"/media/ann/My Stick/d\xE9mo/two\nlines.mp3", "F:\\d\xE9mo\\two\nlines.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unixPath);
        std::string drivePath, back;
        ASSERT_TRUE(map.toDrivePath(c.unixPath, &drivePath));
        EXPECT_EQ(c.drivePath, drivePath);
        ASSERT_TRUE(map.toUnixPath(drivePath, &back));
        EXPECT_EQ(c.unixPath, back);
    }
    std::string none;
    EXPECT_FALSE(map.toDrivePath("relative/a.mp3", &none));
    EXPECT_FALSE(map.toDrivePath("", &none));
}

// A letter stays with its mount while mounts come and go; a new mount takes
// the first letter never given, and only when none is left one whose mount is gone.
TEST(DriveMapTest, ALetterStaysWithItsMountWhileMountsComeAndGo) {
    const std::string root = "/dev/nvme0n1p2 / ext4 rw 0 0\n",
                      data = "/dev/sda1 /data ext4 rw 0 0\n",
                      stick = "/dev/sdb1 /media/ann/STICK vfat rw 0 0\n",
                      boot = "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n",
                      ram = "tmpfs /tmp/ram tmpfs rw 0 0\n",
                      notDrives =
                          "tmpfs /dev/shm tmpfs rw 0 0\ntmpfs /run/user/1000 tmpfs rw 0 0\n";
    // Each call of letters reads and updates this one set, so the expectations below hold only in
    // the order they are written.
    files::LetterAssignments remembered;
    auto letters = [&](const std::string& mounts) {
        std::string text;
        const files::DriveMap map = files::DriveMap::fromMountsText(mounts, &remembered);
        for (const files::Drive& d : map.drives())
            text += std::string(text.empty() ? "" : " ") + d.letter + ":" + d.mountPoint;
        return text;
    };
    EXPECT_EQ("C:/ D:/data", letters(root + data + notDrives));
    EXPECT_EQ("C:/ D:/data E:/media/ann/STICK", letters(root + data + stick));
    // /boot/efi sorts first, yet it came last.
    EXPECT_EQ("C:/ D:/data E:/media/ann/STICK F:/boot/efi", letters(boot + root + data + stick));
    // The stick is gone, but its letter E stays reserved, so /boot/efi keeps F and does not move
    // up.
    EXPECT_EQ("C:/ D:/data F:/boot/efi", letters(root + boot + data));
    // E has no mount at this moment, yet /tmp/ram gets G, because letters never given are used
    // first.
    EXPECT_EQ("C:/ D:/data F:/boot/efi G:/tmp/ram", letters(root + boot + data + ram));
    EXPECT_EQ("C:/ D:/data E:/media/ann/STICK F:/boot/efi G:/tmp/ram",
              letters(root + stick + boot + data + ram));

    // Fill every letter, then take the stick away: only now may its letter go.
    std::string many = root + data + stick + boot + ram;
    // C to G are already given, so the 19 mounts from H to Z use up what is left and all 24
    // letters from C on are taken.
    for (char l = 'H'; l <= 'Z'; ++l)
        many += "/dev/x" + std::string(1, l) + " /mnt/" + std::string(1, l) + " ext4 rw 0 0\n";
    const files::DriveMap full = files::DriveMap::fromMountsText(many, &remembered);
    EXPECT_EQ('Z', full.drives().back().letter);
    // Cuts the stick's line out of the text and adds a new mount, so 24 mounts again need 24
    // letters and E is the one letter whose mount is gone.
    const std::string withoutStick = many.substr(0, many.find(stick)) +
                                     many.substr(many.find(stick) + stick.size()) +
                                     "/dev/sdc1 /media/ann/NEW vfat rw 0 0\n";
    const files::DriveMap after = files::DriveMap::fromMountsText(withoutStick, &remembered);
    std::string unixPath;
    ASSERT_TRUE(after.toUnixPath("E:\\a.mp3", &unixPath));
    EXPECT_EQ("/media/ann/NEW/a.mp3", unixPath);
    // Giving E away must not disturb the letters whose mounts are still there.
    ASSERT_TRUE(after.toUnixPath("D:\\a.mp3", &unixPath));
    EXPECT_EQ("/data/a.mp3", unixPath);
}

TEST(DriveMapTest, LettersAreRememberedInTheRegistryFile) {
    TempDir dir;
    // One mount point holds a line break and a byte that is not UTF-8; both must survive being
    // written to the file and read back.
    const files::LetterAssignments letters = {{'D', "/data"}, {'E', "/media/ann/My\nStick \xE9"}};
    files::rememberDriveLettersIn(dir / "registry.reg");
    files::saveDriveLetters(letters);
    // A file that does not exist yet must load as an empty set. This also shows that loading
    // follows the file now set and does not return what was saved a moment ago.
    files::rememberDriveLettersIn(dir / "other.reg");
    EXPECT_TRUE(files::loadDriveLetters().empty());
    files::rememberDriveLettersIn(dir / "registry.reg");
    EXPECT_EQ(letters, files::loadDriveLetters());
    // Saving replaces the whole set: E must be gone afterwards and not be merged in from the
    // earlier save.
    files::saveDriveLetters({{'D', "/data"}});
    EXPECT_EQ((files::LetterAssignments{{'D', "/data"}}), files::loadDriveLetters());
}

TEST(DriveMapTest, SystemMapStartsWithTheRootAsC) {
    const files::DriveMap map = files::DriveMap::fromSystem();
    ASSERT_FALSE(map.drives().empty());
    EXPECT_EQ('C', map.drives()[0].letter);
    EXPECT_EQ("/", map.drives()[0].mountPoint);
    // Other mounts differ from machine to machine, so beyond the root this checks just the rule
    // that a pseudo file system gets no letter.
    for (const files::Drive& d : map.drives())
        EXPECT_FALSE(files::isPseudoFileSystem(d.fsType)) << d.mountPoint;
}

// A stick plugged in after the player has looked at its drives: the next look
// sees it. A private mount namespace keeps the mount from the machine.
TEST(DriveMapTest, ADriveMountedAfterTheFirstLookGetsALetter) {
    // A trial run shows whether this user may make a mount namespace. Where that is not allowed,
    // the test is skipped and does not fail.
    if (std::system("unshare -m --propagation private true 2>/dev/null") != 0)
        GTEST_SKIP() << "no private mount namespace here";
    TempDir dir("/tmp"); // a tmpfs under /tmp counts as a drive
    const std::string stick = dir / "stick";
    ASSERT_TRUE(std::filesystem::create_directory(stick));
    // MOUNT_WATCH_PROBE is a string literal that the compiler joins to its neighbours. The command
    // goes through the shell, hence the quotes around the folder.
    FILE* probe = ::popen(
        ("unshare -m --propagation private " MOUNT_WATCH_PROBE " '" + stick + "'").c_str(), "r");
    ASSERT_NE(probe, nullptr);
    char letters[8] = {};
    // The probe prints four bytes, such as '-', newline, 'E', newline, so letters[2] is the letter
    // after the mount. Reading one byte less than the array holds keeps a NUL at the end for the
    // failure messages.
    const size_t got = std::fread(letters, 1, sizeof letters - 1, probe);
    // When the mount fails the probe exits with 3 and prints nothing, so its status is checked
    // before its output.
    ASSERT_EQ(::pclose(probe), 0) << letters;
    EXPECT_EQ(std::string(letters, got).substr(0, 2), "-\n") << "a drive before its mount";
    ASSERT_EQ(got, 4u) << letters;
    EXPECT_GE(letters[2], 'D') << "no letter after the mount";
    EXPECT_LE(letters[2], 'Z');
}

} // namespace
