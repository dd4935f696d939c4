/*
 * Runs a whole folder search up front and hands out the results one at a time. The first call
 * splits the pattern into folder and name part, resolves and opens the folder, then collects and
 * sorts the matching names before it returns the first one. Later calls step an index and read
 * that entry's attributes afresh, so the list of names is a snapshot while sizes and modes are
 * current. The handle owns the open folder and the list until FindClose releases both.
 */
#include "platform/files/folder_search.h"

#include "platform/ascii_case.h"
#include "platform/files/drive_map.h"
#include "platform/files/name_order.h"
#include "platform/files/windows_name.h"
#include "platform/trace.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace files {

struct FolderSearch {
    // Stays open after the names are read, because fill looks entries up relative to its
    // descriptor.
    DIR* dir = nullptr;
    // The matching entries by their Linux names, in name order; next to return.
    std::vector<std::string> names;
    size_t next = 0;
};

namespace {

bool inGroup(gid_t gid) {
    // The effective group is tested by itself, since getgroups need not list it.
    if (getegid() == gid)
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // A failed call gives -1, so the loop does not run and the answer is false.
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid)
            return true;
    return false;
}

// Read-only is a property of the entry, as on Windows: the write bit of the
// permission class the user falls in, not what root could do anyway.
bool writableByUser(const struct stat& st) {
    // The first class that fits decides alone: the owner of a file with mode 0464 gets false here,
    // although its group may write.
    if (geteuid() == st.st_uid)
        return st.st_mode & S_IWUSR;
    if (inGroup(st.st_gid))
        return st.st_mode & S_IWGRP;
    return st.st_mode & S_IWOTH;
}

void fill(int folderFd, const char* name, FindDataA* data) {
    *data = FindDataA();
    const std::string windowsName = windowsNameOf(name);
    // The struct was just zeroed and its last byte is left out of the copy, so the name ends in
    // NUL even when it is cut.
    std::strncpy(data->cFileName, windowsName.c_str(), sizeof data->cFileName - 1);

    struct stat st {};
    uint32_t attributes = 0;
    // Needs the Linux name, not the Windows form. An entry that vanished since the listing is
    // still reported, with size 0 and no attribute except perhaps hidden.
    const bool have = fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (have && S_ISLNK(st.st_mode)) {
        attributes |= kAttrReparsePoint;
        struct stat target {};
        if (fstatat(folderFd, name, &target, 0) == 0)
            st = target; // a dangling link stays an entry of its own
    }
    if (have) {
        if (S_ISDIR(st.st_mode))
            attributes |= kAttrDirectory;
        else if (S_ISREG(st.st_mode))
            attributes |= kAttrArchive;
        else
            attributes |= kAttrSystem;
        if (!writableByUser(st))
            attributes |= kAttrReadOnly;
        // A file of 5 GiB is 0x140000000 bytes, so high becomes 1 and low 0x40000000. Folders keep
        // 0 in both.
        if (!S_ISDIR(st.st_mode)) {
            const auto size = static_cast<uint64_t>(st.st_size);
            data->nFileSizeHigh = static_cast<uint32_t>(size >> 32);
            data->nFileSizeLow = static_cast<uint32_t>(size & 0xffffffffu);
        }
    }
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= kAttrHidden;
    data->dwFileAttributes = attributes;
}

// The names of the folder whose Windows form matches, in name order, as the
// home platform's file systems return them.
std::vector<std::string> matchingNames(DIR* dir, const std::string& pattern) {
    struct Named {
        std::u32string key;
        std::string windowsName, linuxName;
    };
    std::vector<Named> found;
    while (const dirent* entry = readdir(dir)) {
        std::string windowsName = windowsNameOf(entry->d_name);
        // The braces evaluate from left to right, so the key is made before windowsName is moved
        // from.
        if (matchesPattern(pattern, windowsName))
            found.push_back({nameOrderKey(windowsName), std::move(windowsName), entry->d_name});
    }
    // The same order as nameBefore, with each key computed once instead of at every comparison.
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        return a.key != b.key ? a.key < b.key : a.windowsName < b.windowsName;
    });
    std::vector<std::string> names;
    names.reserve(found.size());
    for (Named& n : found)
        names.push_back(std::move(n.linuxName));
    return names;
}

// The next matching entry, or false at the end.
bool advance(FolderSearch& search, FindDataA* data) {
    if (search.next >= search.names.size())
        return false;
    fill(dirfd(search.dir), search.names[search.next++].c_str(), data);
    return true;
}

} // namespace

bool matchesPattern(const std::string& pattern, const std::string& name) {
    // Without this, names that hold no dot, such as "README", would not match.
    if (pattern == "*.*")
        return true;
    // Greedy match with one backtrack point: the last "*" seen.
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || ascii::toLower(pattern[p]) == ascii::toLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // Lets the last star take one more byte and tries again: "*.mp3" on "a.b.mp3" fails at
            // the "b", then goes on until the star covers "a.b".
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

PathResolver systemPathResolver() {
    return [](const std::string& windowsPath, std::string* unixPath) {
        return DriveMap::fromSystem().toUnixPath(windowsPath, unixPath);
    };
}

FindHandle findFirstFileWith(const PathResolver& resolve, const char* pattern, FindDataA* data) {
    if (!pattern || !data)
        return kInvalidFindHandle;
    const std::string text(pattern);
    // A Windows-form folder ends at its last '\', a Unix one at its last '/'.
    const auto cut = text.find_last_of(!text.empty() && text[0] == '/' ? '/' : '\\');
    // The separator stays with the folder: "C:\Music\*.mp3" splits into "C:\Music\" and "*.mp3".
    const std::string folder = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    const std::string names = cut == std::string::npos ? text : text.substr(cut + 1);

    std::string unixFolder = ".";
    if (!folder.empty() && !(resolve && resolve(folder, &unixFolder))) {
        TRACE("files", "%s: folder not mapped", pattern);
        return kInvalidFindHandle;
    }
    DIR* dir = opendir(unixFolder.c_str());
    if (!dir) {
        TRACE("files", "%s: %s cannot be read", pattern, unixFolder.c_str());
        return kInvalidFindHandle;
    }
    auto* search = new FolderSearch{dir, matchingNames(dir, names), 0};
    // With no match the caller gets no handle to close, so the search is released here.
    if (!advance(*search, data)) {
        FindClose(search);
        return kInvalidFindHandle;
    }
    return search;
}

FindHandle FindFirstFileA(const char* pattern, FindDataA* data) {
    return findFirstFileWith(systemPathResolver(), pattern, data);
}

int FindNextFileA(FindHandle search, FindDataA* data) {
    if (search == kInvalidFindHandle || !data)
        return 0;
    return advance(*search, data) ? 1 : 0;
}

int FindClose(FindHandle search) {
    if (search == kInvalidFindHandle)
        return 0;
    // The handle points to freed memory after this and must not be passed in again.
    closedir(search->dir);
    delete search;
    return 1;
}

} // namespace files
