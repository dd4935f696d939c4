/*
 * Switches off Qt's X11 shared memory and GLib event loop; call it before QApplication is
 * constructed.
 */
#include "player/main/qt_setup.h"

#include <QByteArray>
#include <QtGlobal>

namespace tunavo {

void PrepareQt() {
    qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
    qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
}

} // namespace tunavo
