/*
 * Builds playlist rows and turns them back into paths; joining row text and file name works
 * because SplitPath ends every non-empty folder path with a backslash.
 */
#include "player/main/logic/playlist.h"

namespace tunavo {

std::string ordinalText(int n) {
    const std::string digits = std::to_string(n);
    return (n < 10 ? "0" + digits : digits) + ".";
}

void appendFile(PlaylistRows& rows, const std::string& folderPath, const std::string& fileName) {
    // The count is taken before the row is added, so the first file gets "01.".
    rows.appendRow(folderPath, ordinalText(rows.rowCount() + 1), fileName, "U");
}

std::string SplitPath(const std::string& nodePath) {
    const auto open = nodePath.find('(');
    const auto close = nodePath.find(')');
    if (close == std::string::npos)
        return {};
    // Takes the two characters after "(": "Data (D:)\Music" gives "D:", then "\Music" and the
    // closing backslash.
    const std::string drive = open == std::string::npos ? "" : nodePath.substr(open + 1, 2);
    return drive + nodePath.substr(close + 1) + "\\";
}

std::string fullPath(const PlaylistRows& rows, int index) {
    return rows.rowText(index) + rows.subItemText(index, sub_item::kFileName);
}

} // namespace tunavo
