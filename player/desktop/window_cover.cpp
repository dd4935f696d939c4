/*
 * Reports when an X11 window becomes wholly covered and when it shows again. The constructor asks
 * the X server for visibility events and installs an application-wide filter, which picks out this
 * window's notices and calls back only on a change. If the constructor returns early, window_
 * stays 0 and the callback is never called.
 */
#include "player/desktop/window_cover.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <xcb/xcb.h>

namespace tunavo {

WindowCover::WindowCover(QWidget& window, std::function<void(bool)> changed)
    : changed_(std::move(changed)) {
    // The offscreen platform may offer the interface too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    xcb_connection_t* connection = x11->connection();
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Each client has its own event mask on a window: add to the one Qt set.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes)
        return;
    // The request replaces this client's whole mask, so Qt's own bits must be included or its
    // events would stop.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    // xcb replies are allocated with malloc and belong to the caller.
    std::free(attributes);
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    // Set only on success: the destructor takes a non-zero window_ to mean the filter is
    // installed.
    window_ = id;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowCover::~WindowCover() {
    if (window_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowCover::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; it is masked off to leave the type.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto* notice = static_cast<const xcb_visibility_notify_event_t*>(message);
    if (notice->window != window_)
        return false;
    // A partly covered window counts as showing.
    const bool covered = notice->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (covered != covered_) {
        covered_ = covered;
        changed_(covered);
    }
    return false; // Qt sees it as well
}

} // namespace tunavo
