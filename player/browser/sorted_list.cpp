#include "player/browser/sorted_list.h"

#include "platform/files/name_order.h"

namespace tunavo {
namespace {

// An item need not be UTF-8 (a folder name with its marker): keep its bytes.
constexpr int kBytesRole = Qt::UserRole;

} // namespace

SortedList::SortedList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("List1"));
}

void SortedList::AddItem(const std::string& text) {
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
    item->setData(kBytesRole, QByteArray::fromStdString(text));
    insertItem(low, item);
}

std::string SortedList::List(int i) const {
    const QListWidgetItem* it = item(i);
    return it ? it->data(kBytesRole).toByteArray().toStdString() : std::string();
}

} // namespace tunavo
