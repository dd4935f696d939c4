#include "player/browser/sorted_list.h"

namespace tunavo {

SortedList::SortedList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("List1"));
}

void SortedList::AddItem(const std::string& text) {
    const QString item = QString::fromStdString(text);
    // Binary search for the first item that sorts after the new one, so equal
    // items keep the order they came in.
    int low = 0, high = count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (QString::compare(this->item(mid)->text(), item, Qt::CaseInsensitive) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    insertItem(low, item);
}

std::string SortedList::List(int i) const {
    const QListWidgetItem* it = item(i);
    return it ? it->text().toStdString() : std::string();
}

} // namespace tunavo
