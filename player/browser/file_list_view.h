// FileList: the browser's list of the chosen folder's files, in report form
// with the columns "FileName." and "FileSize."; rows count from 1 and several
// can be selected at once.
#pragma once

#include "player/main/logic/colours.h"

#include <QTreeWidget>

#include <string>
#include <vector>

namespace tunavo {

class FileListView final : public QTreeWidget {
  public:
    explicit FileListView(QWidget* parent);

    void removeAllRows() { clear(); }
    struct NewRow {
        std::string text, size;
        const Rgb* colour = nullptr; // the text colour; the list's own when null
    };
    // Adds rows in one go, so the view lays out once.
    void addRows(const std::vector<NewRow>& rows);
    int rowCount() const { return topLevelItemCount(); }
    std::string rowText(int index) const;
    std::string subItemText(int index) const;
    void setRowForeColor(int index, Rgb colour);
    bool rowSelected(int index) const;
    void setRowSelected(int index, bool selected);
    // Every row selected in one step: row by row, each step would cost the
    // whole selection so far.
    void selectAllRows();
    // The selected rows, in list order.
    std::vector<int> selectedRows() const;

  private:
    QTreeWidgetItem* Row(int index) const;
};

} // namespace tunavo
