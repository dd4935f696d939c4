// List1: a hidden list box that keeps its items in ascending order, letters
// compared without case (the folder search's order of names), as a sorted
// list box does. Items are bytes and come back unchanged.
#pragma once

#include <QListWidget>

#include <string>

namespace tunavo {

class SortedList final : public QListWidget {
  public:
    explicit SortedList(QWidget* parent);

    void addItem(const std::string& text);
    int listCount() const { return count(); }
    // Item i, counting from 0.
    std::string List(int i) const;
    void Clear() { clear(); }
};

} // namespace tunavo
