// Where the player writes its own files (the downloaded banner). A program
// folder this user may write to (the build tree, a portable copy) keeps them
// beside the executable; an installed, read-only one sends them to the user's
// cache folder instead.
#pragma once

#include <string>

namespace tunavo {

// Whether this process may create files in the folder, as the kernel decides
// it (so root may write where the mode bits say no).
bool folderWritable(const std::string& folder);

// The program folder when it is writable; else $XDG_CACHE_HOME/tunavo (by
// default ~/.cache/tunavo), made when missing. Where neither can be had, the
// program folder: the download then fails quietly as it would there anyway.
std::string WritableFolder(const std::string& programFolder);

} // namespace tunavo
