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

    void RemoveAllRows() { clear(); }
    struct NewRow {
        std::string text, size;
        const Rgb* colour = nullptr; // the text colour; the list's own when null
    };
    // Adds rows in one go, so the view lays out once.
    void AddRows(const std::vector<NewRow>& rows);
    int RowCount() const { return topLevelItemCount(); }
    std::string RowText(int index) const;
    std::string SubItemText(int index) const;
    void SetRowForeColor(int index, Rgb colour);
    bool RowSelected(int index) const;
    void SetRowSelected(int index, bool selected);
    // Every row selected in one step: row by row, each step would cost the
    // whole selection so far.
    void SelectAllRows();
    // The selected rows, in list order.
    std::vector<int> SelectedRows() const;

  private:
    QTreeWidgetItem* Row(int index) const;
};

} // namespace tunavo
