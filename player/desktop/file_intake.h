// Files from the desktop, dropped or named on the command line, into the
// playlist: one row each in the browser's "Open Files" row format. Names are
// bytes; nothing here asks them to be UTF-8.
#pragma once

#include <string>
#include <vector>

namespace files {
class DriveMap;
}

namespace tunavo {

class PlaylistRows;

// path as an absolute path from its real folder (cwd for a relative one): the
// folder's "." and ".." and links resolved, the last name kept, so the
// playlist shows the name it was given. Empty when the folder does not exist.
std::string absolutePath(const std::string& path, const std::string& cwd);

// The MP3s the absolute paths stand for, in order: a file whose name the
// browser would list ("*.mp3"), or the MP3 files directly in a folder, in
// name order. Anything else stands for nothing.
std::vector<std::string> mp3Files(const std::vector<std::string>& paths);

// Appends a row for each file (an absolute path); returns the first new
// row's index, 0 when none was appended.
int appendFiles(PlaylistRows& rows, const std::vector<std::string>& files,
                const files::DriveMap& drives);

// The MP3s of the absolute paths, appended through this machine's drive map;
// the first new row's index, 0 when none.
int appendPaths(PlaylistRows& rows, const std::vector<std::string>& paths);

} // namespace tunavo
