/*
 * Turns the mount table into a list of lettered drives and translates paths through that list in
 * both directions. fromSystem reads the table and the remembered letters, has fromMountsText
 * filter the mounts and assign letters, saves the letters if they changed and caches the map until
 * the kernel reports a new table. Path lookups then work on the finished map: toUnixPath goes by
 * letter, toDrivePath by the deepest mount point from driveHolding.
 */
#include "platform/files/drive_map.h"

#include "platform/ascii_case.h"
#include "platform/files/drive_letters.h"
#include "platform/files/file_kind.h"
#include "platform/files/windows_name.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <unistd.h>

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
            // The three digits are octal: "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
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

bool isRamDisk(const Drive& drive) {
    const std::string& m = drive.mountPoint;
    // rfind with position 0 is a prefix test. The closing slash in the prefix keeps a name such as
    // "/tmpfiles" from matching "/tmp".
    return drive.fsType == "tmpfs" &&
           (m == "/tmp" || m.rfind("/tmp/", 0) == 0 || m.rfind("/media/", 0) == 0);
}

DriveMap DriveMap::fromMountsText(const std::string& mountsText, LetterAssignments* remembered,
                                  bool (*isUsable)(const Drive& drive)) {
    // The last mount on a mount point hides the earlier ones.
    std::vector<Drive> mounts;
    std::istringstream lines(mountsText);
    std::string line;
    while (std::getline(lines, line)) {
        // Fields are split at blanks first and unescaped afterwards; the other way round, a mount
        // point containing a blank would break into two fields.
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
    // C: exists even if the text lists no root mount; its file-system type and device then stay
    // empty.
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
        // tmpfs is on the pseudo list, so RAM disks need the exception. The root is skipped
        // because it is already C:.
        if (d.mountPoint == "/" || (isPseudoFileSystem(d.fsType) && !isRamDisk(d)))
            continue;
        if (isUsable && !isUsable(d))
            continue;
        further.push_back(d);
    }
    // Sorting makes the letters of new mounts independent of the order in which they were mounted.
    std::sort(further.begin(), further.end(),
              [](const Drive& a, const Drive& b) { return a.mountPoint < b.mountPoint; });

    LetterAssignments none;
    LetterAssignments& letters = remembered ? *remembered : none;
    letters.erase('C');
    std::set<char> taken = {'C'};
    auto present = [&](const std::string& mountPoint) {
        return std::any_of(further.begin(), further.end(),
                           [&](const Drive& d) { return d.mountPoint == mountPoint; });
    };
    // A mount keeps the letter it was given; a new one takes the first letter
    // never given, else the first one whose mount is gone.
    std::vector<Drive*> fresh;
    // Mounts with a remembered letter claim it in this pass, before any new one is served. If two
    // letters name the same mount point, the lower one wins, as the map is ordered by letter.
    for (Drive& d : further) {
        const auto known = std::find_if(letters.begin(), letters.end(), [&](const auto& entry) {
            return entry.second == d.mountPoint && !taken.count(entry.first);
        });
        if (known == letters.end()) {
            fresh.push_back(&d);
            continue;
        }
        d.letter = known->first;
        taken.insert(d.letter);
    }
    for (Drive* d : fresh) {
        // A Drive starts out with letter 'C', so it is zeroed to mean "none yet"; otherwise
        // neither loop below would run.
        d->letter = 0;
        // Letters of absent mounts are passed over here so that they can return to them. With D
        // remembered for an unplugged stick and E in use, a new mount gets F.
        for (char l = 'D'; l <= 'Z' && !d->letter; ++l)
            if (!taken.count(l) && !letters.count(l))
                d->letter = l;
        // Reached without a letter only when each one from D to Z is taken or remembered, so
        // letters[l] finds an existing entry and does not insert an empty one.
        for (char l = 'D'; l <= 'Z' && !d->letter; ++l)
            if (!taken.count(l) && !present(letters[l]))
                d->letter = l;
        // A mount left without a letter is not listed; its paths are then reached through the
        // drive of the mount above it, at the latest C:.
        if (!d->letter)
            continue; // all 23 letters are in use
        // Overwriting a reused entry makes the absent mount lose its claim to the letter.
        letters[d->letter] = d->mountPoint;
        taken.insert(d->letter);
    }
    for (const Drive& d : further)
        if (d.letter)
            map.drives_.push_back(d);
    std::sort(map.drives_.begin(), map.drives_.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return map;
}

bool isUsableMount(const Drive& drive) {
    if (!isFolder(drive.mountPoint))
        return false;
    return drive.fsType != "tmpfs" || access(drive.mountPoint.c_str(), W_OK) == 0;
}

DriveMap DriveMap::fromSystem() {
    // Read again only when the mount table changed: the kernel flags the open
    // table with POLLPRI then.
    static std::mutex mutex;
    // The descriptor stays open for the life of the process because the change notice belongs to
    // this open file; reopening it for each call would lose the notice.
    static const int table = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    static std::optional<DriveMap> cached;
    std::lock_guard<std::mutex> lock(mutex);
    // A zero timeout only asks for the current state and does not wait.
    pollfd changed{table, POLLPRI, 0};
    const bool stale = poll(&changed, 1, 0) > 0 && (changed.revents & (POLLPRI | POLLERR));
    // If the open failed, poll ignores the negative descriptor and reports no change, so the cache
    // is bypassed and the map is rebuilt from empty text on each call.
    if (cached && !stale && table >= 0)
        return *cached;

    std::string text;
    char chunk[16384];
    // pread at the offset of what was gathered so far reads from the start each time without
    // moving the descriptor's own position, until it returns 0 at the end or an error.
    for (ssize_t n; table >= 0 &&
                    (n = pread(table, chunk, sizeof chunk, static_cast<off_t>(text.size()))) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    LetterAssignments letters = loadDriveLetters();
    const LetterAssignments before = letters;
    cached = fromMountsText(text, &letters, isUsableMount);
    // Comparing first avoids opening and writing the registry when no letter changed.
    if (letters != before)
        saveDriveLetters(letters);
    return *cached;
}

bool DriveMap::toUnixPath(const std::string& path, std::string* unixPath) const {
    if (!path.empty() && path[0] == '/') {
        *unixPath = path;
        return true;
    }
    if (path.size() < 2 || path[1] != ':' || !ascii::isLetter(path[0]))
        return false;
    if (path.size() > 2 && path[2] != '\\')
        return false; // "C:foo" is relative to a current folder we do not have
    const char letter = ascii::toUpper(path[0]);
    for (const Drive& d : drives_) {
        if (d.letter != letter)
            continue;
        std::string out = d.mountPoint;
        // Index 3 is the first character after "C:\". Both "C:" and "C:\" skip the loop and give
        // the bare mount point.
        for (size_t at = 3; at < path.size();) {
            size_t end = path.find('\\', at);
            if (end == std::string::npos)
                end = path.size();
            // The root's mount point already ends in a slash, so "C:\Music" becomes "/Music" and
            // not "//Music".
            if (out.back() != '/')
                out += '/';
            out += linuxNameOf(path.substr(at, end - at));
            at = end + 1;
            // The loop would end before seeing an empty last name, so the separator is added here:
            // "C:\Music\" becomes "/Music/".
            if (end + 1 == path.size() && out.back() != '/')
                out += '/'; // a folder path keeps its trailing separator
        }
        *unixPath = out;
        return true;
    }
    return false;
}

const Drive* DriveMap::driveHolding(const std::string& unixPath) const {
    const Drive* best = nullptr;
    for (const Drive& d : drives_) {
        const std::string& m = d.mountPoint;
        // The character after the prefix must be a slash or the end, or "/media/a" would claim
        // "/media/ab/x". The root is exempt because its slash is the whole prefix.
        const bool under = unixPath.compare(0, m.size(), m) == 0 &&
                           (m == "/" || unixPath.size() == m.size() || unixPath[m.size()] == '/');
        if (under && (!best || m.size() > best->mountPoint.size()))
            best = &d;
    }
    return best;
}

bool DriveMap::toDrivePath(const std::string& unixPath, std::string* drivePath) const {
    const Drive* drive = unixPath.empty() || unixPath[0] != '/' ? nullptr : driveHolding(unixPath);
    if (!drive)
        return false;
    std::string out = std::string(1, drive->letter) + ":";
    // The rest is empty or starts with a slash, which the loop relies on; the root's own slash is
    // kept for that reason. "/media/s/a.mp3" on "/media/s" leaves "/a.mp3".
    const std::string rest =
        unixPath.substr(drive->mountPoint == "/" ? 0 : drive->mountPoint.size());
    for (size_t at = 0; at < rest.size();) {
        size_t end = rest.find('/', at + 1);
        if (end == std::string::npos)
            end = rest.size();
        out += "\\" + windowsNameOf(rest.substr(at + 1, end - at - 1));
        at = end;
    }
    // A mount point itself adds no names, and "F:" alone would not name the drive's top folder.
    if (out.size() == 2)
        out += "\\";
    *drivePath = out;
    return true;
}

} // namespace files
