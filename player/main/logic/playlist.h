// The playlist: row format, ordinals, played marks and SplitPath.
#pragma once

#include <string>

namespace tunavo {

// Sub-items of a row, after the row text (the folder path ending in "\").
enum SubItem { kOrdinal = 1, kFileName = 2, kPlayedMark = 3, kUnused = 4 };

// The operations the logic needs of the list. Rows count from 1; index 0 is "none".
class PlaylistRows {
  public:
    virtual ~PlaylistRows() = default;

    virtual int RowCount() const = 0;
    // The current row, 0 only when there are no rows.
    virtual int CurrentIndex() const = 0;
    virtual void SelectRow(int index) = 0;
    virtual std::string RowText(int index) const = 0;
    virtual std::string SubItemText(int index, int subItem) const = 0;
    virtual void SetSubItemText(int index, int subItem, const std::string& text) = 0;
    // Appends a row with its text, then its sub-items 1, 2 and 3 in this order;
    // the first row appended to an empty list becomes current.
    virtual void AppendRow(const std::string& text, const std::string& ordinal,
                           const std::string& fileName, const std::string& mark) = 0;
    virtual void RemoveAllRows() = 0;
};

// "07." for 7, "12." for 12, "100." for 100.
std::string OrdinalText(int n);

// The browser's way of adding a file: one row with the folder path, the next
// ordinal, the file name and the mark "U".
void AppendFile(PlaylistRows& rows, const std::string& folderPath, const std::string& fileName);

// A browser node's full path ("Data (D:)\Music\Rock") as a folder path ("D:\Music\Rock\");
// empty when the text holds no ")".
std::string SplitPath(const std::string& nodePath);

// The full path of row i's file: its folder path followed by its file name.
std::string FullPath(const PlaylistRows& rows, int index);

} // namespace tunavo
