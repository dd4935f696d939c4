/*
 * Fills the file list with one folder's MP3 files and formats their sizes. The rows are gathered
 * in a vector while the folder is read and handed to the hidden list in one call. A folder that
 * cannot be searched leaves the list empty, since the old rows are removed first.
 */
#include "player/browser/file_list.h"

#include "platform/ascii_case.h"
#include "player/browser/file_list_view.h"
#include "player/main/logic/text.h"

#include <QLocale>
#include <QWidget>

#include <utility>
#include <vector>

namespace tunavo {
std::string formatFileSize(uint64_t bytes, const QLocale& locale) {
    return locale.toString(static_cast<qulonglong>(bytes)).toStdString();
}

std::string formatFileSize(uint64_t bytes) {
    return formatFileSize(bytes, QLocale());
}

void ListMp3Files(FileListView& list, QWidget& window, const std::string& folderPath,
                  const files::PathResolver& resolve) {
    list.hide();
    list.removeAllRows();

    const std::string pattern = folderPath + "*.mp3";
    files::FindDataA entry;
    files::FindHandle search = files::findFirstFileWith(resolve, pattern.c_str(), &entry);
    window.setCursor(Qt::WaitCursor);
    const QLocale locale; // the user's, read once for the whole folder
    std::vector<FileListView::NewRow> rows;
    if (search != files::kInvalidFindHandle) {
        do {
            if (entry.dwFileAttributes & files::kAttrDirectory)
                continue;
            const std::string name =
                TrimAtNull(std::string(entry.cFileName, sizeof entry.cFileName));
            if (name.empty())
                continue;
            // The high half is widened to 64 bits before the shift, or its bits would be lost;
            // high 1 and low 5 give 4294967301.
            const uint64_t size = (uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow;
            // The colour goes in with the row: the list stays hidden until all are in.
            const bool mp3 = ascii::lowered(name).find(".mp3") != std::string::npos;
            // The row only points at its colour, which is fine for kMp3Name, a constant that
            // outlives the vector.
            rows.push_back({name, formatFileSize(size, locale), mp3 ? &kMp3Name : nullptr});
        } while (files::FindNextFileA(search, &entry) > 0);
    }
    list.addRows(rows);
    window.unsetCursor();
    files::FindClose(search);
    list.show();
}

} // namespace tunavo
