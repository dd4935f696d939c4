#include "player/browser/sorted_list.h"

#include "platform/files/name_order.h"
#include "player/browser/item_bytes.h"

namespace tunavo {

SortedList::SortedList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("List1"));
}

void SortedList::addItem(const std::string& text) {
    // Binary search for the first item that sorts after the new one, in the
    // folder search's order of names.
    int low = 0, high = count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (files::nameBefore(text, List(mid)))
            high = mid;
        else
            low = mid + 1;
    }
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kBytesRole, bytesData(text));
    insertItem(low, item);
}

std::string SortedList::List(int i) const {
    const QListWidgetItem* it = item(i);
    return it ? textOfBytesData(it->data(kBytesRole)) : std::string();
}

} // namespace tunavo
