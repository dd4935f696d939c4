// Explorer: the browser's tree view. Nodes are numbered from 1 in the order
// they were added (nothing is removed while the window lives); drive nodes
// also carry a key. The path separator is "\".
#pragma once

#include "player/main/logic/colours.h"

#include <QTreeWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tunavo {

class ImageList;

class ExplorerView final : public QTreeWidget {
  public:
    ExplorerView(const ImageList& images, QWidget* parent);

    // Adds a node under node parentIndex (0: at the top) with a key (none
    // when empty); returns its index, 0 when the parent does not exist.
    int addNode(int parentIndex, const std::string& key, const std::string& text,
                const std::string& image, const std::string& selectedImage);
    // The node with that key, or 0.
    int indexOfKey(const std::string& key) const;

    int nodeCount() const { return static_cast<int>(nodes_.size()); }
    int indexOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* Node(int index) const;
    int children(int index) const;
    int firstChild(int index) const; // 0 when it has none
    int lastChild(int index) const;
    std::string Text(int index) const;
    std::string Key(int index) const;
    std::string Image(int index) const;
    std::string selectedImage(int index) const;
    // The node texts from the root down, joined by "\".
    std::string fullPath(int index) const;
    // 0 for the root, 1 for a drive, and so on.
    int depth(int index) const;
    bool isSelected(int index) const;
    int selectedIndex() const;
    void Select(int index);
    void setExpanded(int index, bool expanded);
    void setForeColor(int index, Rgb colour);

    // NodeClick comes after the user has made a node the selected one, with
    // the mouse or the keyboard (not when focus alone sets a current node);
    // Expand whenever a node opens, also when the program opens it.
    std::function<void(int index)> NodeClick;
    std::function<void(int index)> Expand;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showImages(QTreeWidgetItem* item, bool selected);

    const ImageList& images_;
    std::vector<QTreeWidgetItem*> nodes_;
    std::map<std::string, int> keys_;
    bool inUserAction_ = false;
    bool pressChangedNode_ = false;
};

} // namespace tunavo
