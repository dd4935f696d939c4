/*
 * Makes Qt's xcb platform do without shared-memory images.
 */
#include "player/main/display_setup.h"

#include <QByteArray>
#include <QtGlobal>

namespace tunavo {

void PrepareDisplay() {
    qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}

} // namespace tunavo
