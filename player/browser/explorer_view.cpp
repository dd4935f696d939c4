/*
 * Keeps a tree whose nodes are addressed by number, and tells its owner when the user picks a node
 * or when a node opens. Each item stores its own number, image names and raw text as item data,
 * while nodes_ leads from the number back to the item. A mouse or key press raises inUserAction_
 * around Qt's own handling, so the current-item signal can tell the user's choice from the
 * program's.
 */
#include "player/browser/explorer_view.h"

#include "player/browser/image_list.h"

#include <QHeaderView>

namespace tunavo {
namespace {

// The item data roles the tree keeps its node fields under.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;
constexpr int kBytesRole = Qt::UserRole + 4;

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
    // The single column is sized to its contents instead of to the view, so a long or deeply
    // nested name makes the view scroll sideways.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                // The icons follow the current node for program changes too, which is why this
                // comes before the inUserAction_ test.
                if (previous)
                    showImages(previous, false);
                if (!current)
                    return;
                showImages(current, true);
                if (!inUserAction_)
                    return;
                // Set before the callback so that the itemClicked ending this same mouse press
                // does not report the node twice.
                pressChangedNode_ = true;
                if (NodeClick)
                    NodeClick(indexOf(current));
            });
    // A click on the node that is already selected lists it again.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        // Qt emits itemClicked on release, when inUserAction_ is already false again, so
        // pressChangedNode_ has to remember what the press did.
        if (!pressChangedNode_ && NodeClick)
            NodeClick(indexOf(item));
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (Expand)
            Expand(indexOf(item));
    });
}

// Both flags must be set before the base class runs, because it changes the current item, and so
// emits currentItemChanged, inside that call.
void ExplorerView::mousePressEvent(QMouseEvent* event) {
    inUserAction_ = true;
    pressChangedNode_ = false;
    QTreeWidget::mousePressEvent(event);
    inUserAction_ = false;
}

// Arrow keys reach NodeClick through the same signal. A pressChangedNode_ left true by a key does
// no harm, as the next mouse press clears it.
void ExplorerView::keyPressEvent(QKeyEvent* event) {
    inUserAction_ = true;
    QTreeWidget::keyPressEvent(event);
    inUserAction_ = false;
}

int ExplorerView::addNode(int parentIndex, const std::string& key, const std::string& text,
                          const std::string& image, const std::string& selectedImage) {
    QTreeWidgetItem* parent = parentIndex == 0 ? nullptr : Node(parentIndex);
    if (parentIndex != 0 && !parent)
        return 0;
    auto* item = new QTreeWidgetItem(QStringList(Q(text)));
    // A folder name need not be UTF-8: keep its bytes for the paths.
    item->setData(0, kBytesRole, QByteArray::fromStdString(text));
    // The number is the item's place in nodes_ plus one: with four nodes present the new one gets
    // 5 and lands in nodes_[4]. Removing an entry would shift the later ones away from their
    // stored numbers.
    const int index = nodeCount() + 1;
    item->setData(0, kIndexRole, index);
    item->setData(0, kImageRole, Q(image));
    item->setData(0, kSelectedImageRole, Q(selectedImage));
    showImages(item, false);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    // The tree owns the item from here on; nodes_ only points to it.
    nodes_.push_back(item);
    if (!key.empty()) {
        item->setData(0, kKeyRole, Q(key));
        // A key used twice leads to the node added last.
        keys_[key] = index;
    }
    return index;
}

int ExplorerView::indexOfKey(const std::string& key) const {
    const auto found = keys_.find(key);
    return found == keys_.end() ? 0 : found->second;
}

void ExplorerView::showImages(QTreeWidgetItem* item, bool selected) {
    std::string key = S(item->data(0, kImageRole));
    const std::string selectedKey = S(item->data(0, kSelectedImageRole));
    // A node without a selected image keeps its plain one while it is current.
    if (selected && !selectedKey.empty())
        key = selectedKey;
    item->setIcon(0, images_.icon(key));
}

int ExplorerView::indexOf(const QTreeWidgetItem* item) const {
    return item ? item->data(0, kIndexRole).toInt() : 0;
}

QTreeWidgetItem* ExplorerView::Node(int index) const {
    if (index < 1 || index > nodeCount())
        return nullptr;
    return nodes_[static_cast<size_t>(index - 1)];
}

int ExplorerView::children(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n ? n->childCount() : 0;
}

int ExplorerView::firstChild(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n && n->childCount() ? indexOf(n->child(0)) : 0;
}

int ExplorerView::lastChild(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n && n->childCount() ? indexOf(n->child(n->childCount() - 1)) : 0;
}

std::string ExplorerView::Text(int index) const {
    const QTreeWidgetItem* n = Node(index);
    // Reads the stored bytes and not the label, where bytes that are not valid UTF-8 have been
    // replaced.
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

std::string ExplorerView::selectedImage(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n ? S(n->data(0, kSelectedImageRole)) : std::string();
}

std::string ExplorerView::fullPath(int index) const {
    std::string path;
    // Climbs from the node to the root and puts each parent in front: "Music", then "Disk
    // (C:)\Music", then the computer's name before that.
    for (const QTreeWidgetItem* n = Node(index); n; n = n->parent()) {
        if (n == Node(index))
            path = Text(index);
        else
            path.insert(0, Text(indexOf(n)) + "\\");
    }
    return path;
}

int ExplorerView::depth(int index) const {
    // Starts below zero so that a top node counts as 0 and a number without a node gives -1.
    int depth = -1;
    for (const QTreeWidgetItem* n = Node(index); n; n = n->parent())
        ++depth;
    return depth;
}

bool ExplorerView::isSelected(int index) const {
    const QTreeWidgetItem* n = Node(index);
    return n && n == currentItem();
}

int ExplorerView::selectedIndex() const {
    return indexOf(currentItem());
}

void ExplorerView::Select(int index) {
    // This runs the currentItemChanged handler, so the icons change, but outside a user's press
    // NodeClick stays silent.
    if (QTreeWidgetItem* n = Node(index))
        setCurrentItem(n);
}

void ExplorerView::setExpanded(int index, bool expanded) {
    // Opening a closed node this way raises Expand just as the user's click on its arrow does.
    if (QTreeWidgetItem* n = Node(index))
        n->setExpanded(expanded);
}

void ExplorerView::setForeColor(int index, Rgb colour) {
    if (QTreeWidgetItem* n = Node(index))
        n->setForeground(0, QColor(colour.r, colour.g, colour.b));
}

} // namespace tunavo
