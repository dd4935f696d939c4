/*
 * Reads the sub-folders of one folder and hangs them below a tree node, and in the other direction
 * turns a node back into its folder path. The scan first collects the names in the sorted list and
 * adds the nodes from there, so sibling numbers follow the sorted order.
 */
#include "player/browser/explorer_tree.h"

#include "player/browser/explorer_view.h"
#include "player/browser/sorted_list.h"
#include "player/main/logic/playlist.h"
#include "player/main/logic/text.h"

namespace tunavo {

void AddSubFolders(SortedList& list, ExplorerView& tree, const std::string& folderPath,
                   int parentIndex, const files::PathResolver& resolve) {
    const std::string pattern = folderPath + "*.*";
    files::FindDataA entry;
    files::FindHandle search = files::findFirstFileWith(resolve, pattern.c_str(), &entry);
    if (search != files::kInvalidFindHandle) {
        do {
            if (!(entry.dwFileAttributes & files::kAttrDirectory))
                continue;
            const std::string name =
                TrimAtNull(std::string(entry.cFileName, sizeof entry.cFileName));
            if (name == "." || name == "..")
                continue;
            // The three-character mark carries the attribute state through the sort: "Rock" with
            // the folder bit alone becomes "Rock~~~", with a hidden bit as well "Rock~A~". Both
            // marks must keep the same length, because the loop below cuts three characters off.
            list.addItem(name + (entry.dwFileAttributes == files::kAttrDirectory ? "~~~" : "~A~"));
        } while (files::FindNextFileA(search, &entry));
        files::FindClose(search);
    }

    for (int i = 0; i < list.listCount(); ++i) {
        const std::string item = list.List(i);
        const int node = tree.addNode(parentIndex, "", item.substr(0, item.size() - 3), "cldfolder",
                                      "opnfolder");
        if (item.compare(item.size() - 3, 3, "~A~") == 0)
            tree.setForeColor(node, kMarkedFolder);
    }
    list.Clear();
}

std::string folderPathOf(const ExplorerView& tree, int index) {
    const int depth = tree.depth(index);
    if (depth < 1)
        return {};
    // Walk up to the drive node, keeping the folder names below it.
    std::string below;
    int drive = index;
    // For Rock in Music on "Disk (C:)", depth 3, below grows to "\Rock" and then "\Music\Rock",
    // and drive ends on the drive node.
    for (int d = depth; d > 1; --d) {
        below.insert(0, "\\" + tree.Text(drive));
        drive = tree.indexOf(tree.Node(drive)->parent());
    }
    const std::string driveText = tree.Text(drive);
    const auto open = driveText.rfind(" (");
    const std::string letterPart = open == std::string::npos ? driveText : driveText.substr(open);
    return SplitPath(letterPart + below);
}

} // namespace tunavo
