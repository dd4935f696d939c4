#include "player/browser/explorer_view.h"

#include "player/browser/image_list.h"

#include <QHeaderView>

namespace tunavo {
namespace {

enum Role { kIndexRole = Qt::UserRole, kKeyRole, kImageRole, kSelectedImageRole, kBytesRole };

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QVariant& value) {
    return value.toString().toStdString();
}

} // namespace

ExplorerView::ExplorerView(const ImageList& images, QWidget* parent)
    : QTreeWidget(parent), images_(images) {
    setObjectName(QStringLiteral("Explorer"));
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                if (previous)
                    ShowImages(previous, false);
                if (!current)
                    return;
                ShowImages(current, true);
                if (!inUserAction_)
                    return;
                pressChangedNode_ = true;
                if (NodeClick)
                    NodeClick(IndexOf(current));
            });
    // A click on the node that is already selected lists it again.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (!pressChangedNode_ && NodeClick)
            NodeClick(IndexOf(item));
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (Expand)
            Expand(IndexOf(item));
    });
}

void ExplorerView::mousePressEvent(QMouseEvent* event) {
    inUserAction_ = true;
    pressChangedNode_ = false;
    QTreeWidget::mousePressEvent(event);
    inUserAction_ = false;
}

void ExplorerView::keyPressEvent(QKeyEvent* event) {
    inUserAction_ = true;
    QTreeWidget::keyPressEvent(event);
    inUserAction_ = false;
}

int ExplorerView::AddNode(int parentIndex, const std::string& key, const std::string& text,
                          const std::string& image, const std::string& selectedImage) {
    QTreeWidgetItem* parent = parentIndex == 0 ? nullptr : Node(parentIndex);
    if (parentIndex != 0 && !parent)
        return 0;
    auto* item = new QTreeWidgetItem(QStringList(Q(text)));
    // A folder name need not be UTF-8: keep its bytes for the paths.
    item->setData(0, kBytesRole, QByteArray::fromStdString(text));
    const int index = NodeCount() + 1;
    item->setData(0, kIndexRole, index);
    item->setData(0, kImageRole, Q(image));
    item->setData(0, kSelectedImageRole, Q(selectedImage));
    ShowImages(item, false);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    nodes_.push_back(item);
    if (!key.empty()) {
        item->setData(0, kKeyRole, Q(key));
        keys_[key] = index;
    }
    return index;
}

int ExplorerView::IndexOfKey(const std::string& key) const {
    const auto found = keys_.find(key);
    return found == keys_.end() ? 0 : found->second;
}

void ExplorerView::ShowImages(QTreeWidgetItem* item, bool selected) {
    std::string key = S(item->data(0, kImageRole));
    const std::string selectedKey = S(item->data(0, kSelectedImageRole));
    if (selected && !selectedKey.empty())
        key = selectedKey;
    item->setIcon(0, images_.Icon(key));
}

int ExplorerView::IndexOf(const QTreeWidgetItem* item) const {
    return item ? item->data(0, kIndexRole).toInt() : 0;
}

QTreeWidgetItem* ExplorerView::Node(int index) const {
    if (index < 1 || index > NodeCount())
        return nullptr;
    return nodes_[static_cast<size_t>(index - 1)];
}

int ExplorerView::Children(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n ? n->childCount() : 0;
}

int ExplorerView::FirstChild(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n && n->childCount() ? IndexOf(n->child(0)) : 0;
}

int ExplorerView::LastChild(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n && n->childCount() ? IndexOf(n->child(n->childCount() - 1)) : 0;
}

std::string ExplorerView::Text(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n ? n->data(0, kBytesRole).toByteArray().toStdString() : std::string();
}

std::string ExplorerView::Key(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n ? S(n->data(0, kKeyRole)) : std::string();
}

std::string ExplorerView::Image(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n ? S(n->data(0, kImageRole)) : std::string();
}

std::string ExplorerView::SelectedImage(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n ? S(n->data(0, kSelectedImageRole)) : std::string();
}

std::string ExplorerView::FullPath(int index) const {
    std::string path;
    for (const QTreeWidgetItem* n = Node(index); n; n = n->parent()) {
        if (n == Node(index))
            path = Text(index);
        else
            path.insert(0, Text(IndexOf(n)) + "\\");
    }
    return path;
}

int ExplorerView::Depth(int index) const {
    int depth = -1;
    for (const QTreeWidgetItem* n = Node(index); n; n = n->parent())
        ++depth;
    return depth;
}

bool ExplorerView::IsSelected(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n && n == currentItem();
}

int ExplorerView::SelectedIndex() const {
    return IndexOf(currentItem());
}

void ExplorerView::Select(int index) {
    if (QTreeWidgetItem* n = Node(index))
        setCurrentItem(n);
}

void ExplorerView::SetExpanded(int index, bool expanded) {
    if (QTreeWidgetItem* n = Node(index))
        n->setExpanded(expanded);
}

void ExplorerView::SetForeColor(int index, Rgb colour) {
    if (QTreeWidgetItem* n = Node(index))
        n->setForeground(0, QColor(colour.r, colour.g, colour.b));
}

} // namespace tunavo
