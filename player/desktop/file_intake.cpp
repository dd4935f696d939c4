/*
 * Turns paths from the desktop into playlist rows. appendPaths chains the work: mp3Files expands
 * folders and leaves out what is no MP3, then appendFiles maps each file to a drive path and
 * splits it for its row. absolutePath serves callers holding relative paths and has to run before,
 * since mp3Files skips whatever does not begin with a slash.
 */
#include "player/desktop/file_intake.h"

#include "platform/files/drive_map.h"
#include "platform/files/file_kind.h"
#include "platform/files/folder_search.h"
#include "platform/files/name_order.h"
#include "player/main/logic/playlist.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <memory>

namespace tunavo {

namespace {

constexpr const char* kMp3Pattern = "*.mp3"; // what the browser lists

// realpath allocates its result with malloc, so free is the deleter; a path that cannot be
// resolved gives an empty string.
std::string realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool isMp3File(const std::string& folder, const std::string& name) {
    return files::matchesPattern(kMp3Pattern, name) && files::isFile(joined(folder, name));
}

} // namespace

std::string absolutePath(const std::string& path, const std::string& cwd) {
    if (path.empty())
        return {};
    std::string full = path[0] == '/' ? path : joined(cwd, path);
    // Trailing slashes would leave an empty last name below; "/" alone is kept.
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    const size_t slash = full.rfind('/');
    const std::string name = full.substr(slash + 1);
    if (name == "." || name == ".." || name.empty() || files::isFolder(full))
        return realPath(full);
    // Only the folder is resolved: if /m links to /data, "/m/a.mp3" becomes "/data/a.mp3" even
    // when a.mp3 is itself a link.
    const std::string folder = realPath(slash == 0 ? "/" : full.substr(0, slash));
    return folder.empty() ? std::string() : joined(folder, name);
}

std::vector<std::string> mp3Files(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        if (path.empty() || path[0] != '/')
            continue;
        if (!files::isFolder(path)) {
            const size_t slash = path.rfind('/');
            if (isMp3File(path.substr(0, slash), path.substr(slash + 1)))
                out.push_back(path);
            continue;
        }
        std::vector<std::string> names;
        if (DIR* dir = opendir(path.c_str())) {
            while (const dirent* entry = readdir(dir))
                if (isMp3File(path, entry->d_name))
                    names.emplace_back(entry->d_name);
            closedir(dir);
        }
        // readdir promises no order.
        std::sort(names.begin(), names.end(), files::nameBefore);
        for (const std::string& name : names)
            out.push_back(joined(path, name));
    }
    return out;
}

int appendFiles(PlaylistRows& rows, const std::vector<std::string>& files,
                const files::DriveMap& drives) {
    int first = 0;
    for (const std::string& file : files) {
        std::string windowsPath;
        if (!drives.toDrivePath(file, &windowsPath))
            continue;
        // The folder part keeps its backslash: "D:\Music\a.mp3" has the last one at 8, so cut is
        // 9. With none, npos + 1 wraps to 0 and the whole text is the name.
        const size_t cut = windowsPath.rfind('\\') + 1;
        appendFile(rows, windowsPath.substr(0, cut), windowsPath.substr(cut));
        if (first == 0)
            first = rows.rowCount();
    }
    return first;
}

int appendPaths(PlaylistRows& rows, const std::vector<std::string>& paths) {
    return appendFiles(rows, mp3Files(paths), files::DriveMap::fromSystem());
}

} // namespace tunavo
