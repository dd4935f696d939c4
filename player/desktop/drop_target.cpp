/*
 * Hands files dropped on a window to the playlist's append callback. The constructor hooks the
 * window's events; drags are accepted only while they carry a URI list, and the drop itself is
 * decoded by pathsFromUriList, sorted and passed on in one call.
 */
#include "player/desktop/drop_target.h"

#include "platform/files/computer_name.h"
#include "platform/files/name_order.h"
#include "player/desktop/file_intake.h"
#include "player/desktop/uri_list.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace tunavo {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// The zeroed buffer gives an empty name if the call writes nothing, and pathsFromUriList then
// matches no host of its own. strnlen stops at the buffer's end should no terminator fit.
std::string hostName() {
    char name[256] = {};
    uint32_t size = sizeof name;
    files::GetComputerNameA(name, &size);
    return std::string(name, strnlen(name, sizeof name));
}

} // namespace

DropTarget::DropTarget(QWidget& window, std::function<void(const std::vector<std::string>&)> append)
    : QObject(&window), append_(std::move(append)) {
    // Without this Qt sends the window no drag or drop events for the filter to see.
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData()->hasFormat(kUriList))
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasFormat(kUriList))
            return false;
        // The raw list, not QMimeData::urls(): a name that is not UTF-8 only
        // survives as its percent-encoded bytes.
        std::vector<std::string> paths =
            pathsFromUriList(drop->mimeData()->data(kUriList).toStdString(), hostName());
        std::sort(paths.begin(), paths.end(), files::nameBefore);
        drop->acceptProposedAction();
        if (append_)
            append_(paths);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace tunavo
