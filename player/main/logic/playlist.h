// The playlist: row format, ordinals, played marks and SplitPath.
#pragma once

#include <string>

namespace tunavo {

// Sub-items of a row, after the row text (the folder path ending in "\").
namespace sub_item {
inline constexpr int kOrdinal = 1;
inline constexpr int kFileName = 2;
inline constexpr int kPlayedMark = 3;
inline constexpr int kUnused = 4;
} // namespace sub_item

// The operations the logic needs of the list. Rows count from 1; index 0 is "none".
class PlaylistRows {
  public:
    virtual ~PlaylistRows() = default;

    virtual int rowCount() const = 0;
    // The current row, 0 only when there are no rows.
    virtual int currentIndex() const = 0;
    virtual void selectRow(int index) = 0;
    virtual std::string rowText(int index) const = 0;
    virtual std::string subItemText(int index, int subItem) const = 0;
    virtual void setSubItemText(int index, int subItem, const std::string& text) = 0;
    // Appends a row with its text, then its sub-items 1, 2 and 3 in this order;
    // the first row appended to an empty list becomes current.
    virtual void appendRow(const std::string& text, const std::string& ordinal,
                           const std::string& fileName, const std::string& mark) = 0;
    virtual void removeAllRows() = 0;
};

// "07." for 7, "12." for 12, "100." for 100.
std::string ordinalText(int n);

// The browser's way of adding a file: one row with the folder path, the next
// ordinal, the file name and the mark "U".
void appendFile(PlaylistRows& rows, const std::string& folderPath, const std::string& fileName);

// A browser node's full path ("Data (D:)\Music\Rock") as a folder path ("D:\Music\Rock\");
// empty when the text holds no ")".
std::string SplitPath(const std::string& nodePath);

// The full path of row i's file: its folder path followed by its file name.
std::string fullPath(const PlaylistRows& rows, int index);

} // namespace tunavo
