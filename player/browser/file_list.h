// mFileList: the MP3 files of a folder in the browser's file list.
#pragma once

#include "platform/files/folder_search.h"
#include "player/main/logic/colours.h"

#include <cstdint>
#include <string>

class QWidget;

namespace tunavo {

class FileListView;

// Rows whose name holds ".mp3", without case.
inline constexpr Rgb kMp3Name{60, 60, 140};

// A size in bytes with the user's digit grouping and no decimals ("1,234,567");
// the full 64-bit size, also from 2 GiB on.
std::string formatFileSize(uint64_t bytes);

// Replaces the rows of list with the files folderPath + "*.mp3" matches;
// window shows the hourglass while the folder is read.
void ListMp3Files(FileListView& list, QWidget& window, const std::string& folderPath,
                  const files::PathResolver& resolve);

} // namespace tunavo
