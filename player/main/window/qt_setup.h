// Choices about how Qt runs the player's windows; they must be made before
// the QApplication exists.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tunavo {

// While music plays, the window wakes once a second to repaint a few small
// captions, so the cost of each wake-up and repaint is most of its cost:
// - Through X11's shared memory each repaint waits for the server to let go
//   of the shared image first; that round trip costs more than copying a few
//   kilobytes down the socket. The banner's frames gain the same way.
// - Qt's own event loop does less per wake-up than GLib's, and nothing here
//   waits on a GLib source (playback messages are taken on GStreamer's threads).
// A value the user set already stays: it is theirs to choose.
inline void prepareQt() {
    for (const char* name : {"QT_XCB_NO_MITSHM", "QT_NO_GLIB"})
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, QByteArrayLiteral("1"));
}

} // namespace tunavo
