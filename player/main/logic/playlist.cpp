#include "player/main/logic/playlist.h"

namespace tunavo {

std::string OrdinalText(int n) {
    const std::string digits = std::to_string(n);
    return (n < 10 ? "0" + digits : digits) + ".";
}

void AppendFile(PlaylistRows& rows, const std::string& folderPath, const std::string& fileName) {
    rows.AppendRow(folderPath, OrdinalText(rows.RowCount() + 1), fileName, "U");
}

std::string SplitPath(const std::string& nodePath) {
    const auto open = nodePath.find('(');
    const auto close = nodePath.find(')');
    if (close == std::string::npos)
        return {};
    const std::string drive = open == std::string::npos ? "" : nodePath.substr(open + 1, 2);
    return drive + nodePath.substr(close + 1) + "\\";
}

std::string FullPath(const PlaylistRows& rows, int index) {
    return rows.RowText(index) + rows.SubItemText(index, kFileName);
}

} // namespace tunavo
