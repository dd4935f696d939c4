#include "player/main/window/playlist_view.h"

#include "player/main/window/frm_main_layout.h"
#include "player/main/window/small_font.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

namespace tunavo {

namespace {

// Names are bytes on Linux and need not be UTF-8: each cell keeps the exact
// bytes to play from, and shows them as best it can.
constexpr int kBytesRole = Qt::UserRole;
// The current cell, which the keyboard's focus and screen readers show: the
// file name, since the path column is hidden.
constexpr int kFocusColumn = sub_item::kFileName;

void setCell(QTreeWidgetItem& row, int column, const std::string& text) {
    row.setText(column, QString::fromStdString(text));
    row.setData(column, kBytesRole, QByteArray::fromStdString(text));
}

std::string cell(const QTreeWidgetItem* row, int column) {
    return row ? row->data(column, kBytesRole).toByteArray().toStdString() : std::string();
}

} // namespace

PlaylistView::PlaylistView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("lstFiles"));
    setAttribute(Qt::WA_NoMousePropagation);
    setColumnCount(5);
    setHeaderLabels({"File Path.", "Count.", "File Name.", "Time", "Played"});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    setColumnWidth(2, layout::px(3500));
    for (int hidden : {0, 3, 4})
        setColumnHidden(hidden, true);

    setFont(smallFont());
    // 500 twips leave "Count." cut off between the header's margins: the
    // column is as wide as the header needs to show it whole, measured with
    // the header's font and style.
    setColumnWidth(sub_item::kOrdinal,
                   std::max(layout::px(500), header()->sectionSizeHint(sub_item::kOrdinal)));
    QPalette pal = palette();
    const QColor text(layout::kListText.r, layout::kListText.g, layout::kListText.b);
    for (auto role : {QPalette::Base, QPalette::AlternateBase, QPalette::Window})
        pal.setColor(role, Qt::black);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Button, QColor(24, 26, 30));
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Highlight, QColor(0, 64, 128));
    pal.setColor(QPalette::HighlightedText, text);
    setPalette(pal);

    // The logic needs a current row whenever rows remain; a Ctrl+click that
    // empties the selection puts it back.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { keepCurrentRow(); });
}

// The base class tears its rows down after this part is gone; nothing may call back then.
PlaylistView::~PlaylistView() {
    blockSignals(true);
}

void PlaylistView::keepCurrentRow() {
    if (topLevelItemCount() == 0 || !selectedItems().isEmpty())
        return;
    QTreeWidgetItem* row = currentItem() ? currentItem() : topLevelItem(0);
    const QSignalBlocker block(this);
    setCurrentItem(row, kFocusColumn);
    row->setSelected(true);
}

void PlaylistView::append(const std::string& folderPath, const std::string& fileName) {
    appendFile(*this, folderPath, fileName);
}

QTreeWidgetItem* PlaylistView::Row(int index) const {
    return index >= 1 && index <= topLevelItemCount() ? topLevelItem(index - 1) : nullptr;
}

int PlaylistView::rowCount() const {
    return topLevelItemCount();
}

int PlaylistView::currentIndex() const {
    if (QTreeWidgetItem* row = currentItem())
        return indexOfTopLevelItem(row) + 1;
    return topLevelItemCount() > 0 ? 1 : 0;
}

void PlaylistView::selectRow(int index) {
    if (QTreeWidgetItem* row = Row(index)) {
        setCurrentItem(row, kFocusColumn);
        row->setSelected(true);
        scrollToItem(row);
    }
}

std::string PlaylistView::rowText(int index) const {
    return cell(Row(index), 0);
}

std::string PlaylistView::subItemText(int index, int subItem) const {
    return cell(Row(index), subItem);
}

void PlaylistView::setSubItemText(int index, int subItem, const std::string& text) {
    if (QTreeWidgetItem* row = Row(index))
        setCell(*row, subItem, text);
}

void PlaylistView::appendRow(const std::string& text, const std::string& ordinal,
                             const std::string& fileName, const std::string& mark) {
    auto* row = new QTreeWidgetItem;
    setCell(*row, 0, text);
    setCell(*row, 1, ordinal);
    setCell(*row, 2, fileName);
    setCell(*row, 3, mark);
    addTopLevelItem(row);
    if (topLevelItemCount() == 1)
        selectRow(1);
}

void PlaylistView::removeAllRows() {
    clear();
}

void PlaylistView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        onDoubleClick();
}

} // namespace tunavo
