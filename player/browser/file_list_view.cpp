/*
 * Holds rows of file name and size, numbered from 1 in the order they were added. The first column
 * shows decoded text, while the name's bytes are kept beside it as item data for building paths.
 * Calls with a row number go through Row, so a number outside the list changes nothing and reads
 * as empty or unselected.
 */
#include "player/browser/file_list_view.h"

#include "player/browser/item_bytes.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

namespace tunavo {

FileListView::FileListView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("FileList"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("FileName."), QStringLiteral("FileSize.")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting by column would move rows away from the numbers callers hold.
    setSortingEnabled(false);
    header()->setSectionsMovable(false);
}

void FileListView::addRows(const std::vector<NewRow>& rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const NewRow& row : rows) {
        auto* item = new QTreeWidgetItem(
            {QString::fromStdString(row.text), QString::fromStdString(row.size)});
        // rowText reads this copy, so a name that is not valid UTF-8 still leads to its file.
        item->setData(0, kBytesRole, bytesData(row.text));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (row.colour)
            item->setForeground(0, QColor(row.colour->r, row.colour->g, row.colour->b));
        items.append(item);
    }
    // The items have no parent until this call, which passes their ownership to the tree.
    addTopLevelItems(items);
}

QTreeWidgetItem* FileListView::Row(int index) const {
    return index >= 1 && index <= rowCount() ? topLevelItem(index - 1) : nullptr;
}

std::string FileListView::rowText(int index) const {
    const QTreeWidgetItem* row = Row(index);
    return row ? textOfBytesData(row->data(0, kBytesRole)) : std::string();
}

std::string FileListView::subItemText(int index) const {
    const QTreeWidgetItem* row = Row(index);
    return row ? row->text(1).toStdString() : std::string();
}

void FileListView::setRowForeColor(int index, Rgb colour) {
    if (QTreeWidgetItem* row = Row(index))
        row->setForeground(0, QColor(colour.r, colour.g, colour.b));
}

bool FileListView::rowSelected(int index) const {
    const QTreeWidgetItem* row = Row(index);
    return row && row->isSelected();
}

void FileListView::setRowSelected(int index, bool selected) {
    if (QTreeWidgetItem* row = Row(index))
        row->setSelected(selected);
}

void FileListView::selectAllRows() {
    selectAll();
}

std::vector<int> FileListView::selectedRows() const {
    std::vector<int> rows;
    // Ranges come in the order of picking, not of the list: rows 5 and 6 picked before 1 and 2
    // give 5, 6, 1, 2, which the sort turns into 1, 2, 5, 6. Removing repeats afterwards keeps a
    // row that lies in several ranges from being returned twice.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row + 1);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace tunavo
