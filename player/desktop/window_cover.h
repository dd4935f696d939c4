// Whether a window is covered whole by others. Qt says when a window is
// minimised, but on X11 it counts a mapped window as exposed however covered,
// so the window asks the X server for its visibility notices itself. On other
// platforms, and under a compositing window manager, no notice ever says
// "covered" and the window counts as seen.
#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

class QWidget;

namespace tunavo {

class WindowCover : public QAbstractNativeEventFilter {
  public:
    // `changed` hears each change: true when none of `window` shows.
    WindowCover(QWidget& window, std::function<void(bool covered)> changed);
    ~WindowCover() override;
    WindowCover(const WindowCover&) = delete;
    WindowCover& operator=(const WindowCover&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    uint32_t window_ = 0; // the X window watched; 0 when not on X11
    bool covered_ = false;
    std::function<void(bool)> changed_;
};

} // namespace tunavo
