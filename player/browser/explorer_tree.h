// mExplorerTree: folder nodes below the drives, one level at a time.
#pragma once

#include "platform/files/folder_search.h"
#include "player/main/logic/colours.h"

#include <string>

namespace tunavo {

class ExplorerView;
class SortedList;

// Folders with any attribute besides "folder" (read-only, hidden, ...).
inline constexpr Rgb kMarkedFolder{120, 120, 120};

// Adds the sub-folders of folderPath (ending in "\") as children of node
// parentIndex, sorted without case through list, which it leaves empty.
void AddSubFolders(SortedList& list, ExplorerView& tree, const std::string& folderPath,
                   int parentIndex, const files::PathResolver& resolve);

// The folder path of a node ("C:\Music\Rock\"; "C:\" for a drive, empty for
// the computer). It is SplitPath of the node's path from its drive node on,
// so a parenthesis in the computer name or the volume label cannot shift it.
std::string folderPathOf(const ExplorerView& tree, int index);

} // namespace tunavo
