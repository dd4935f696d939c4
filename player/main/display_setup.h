// Choices about how the window reaches the screen; they must be made before
// the QApplication exists.
#pragma once

namespace tunavo {

// The window repaints a few small captions each second. Through X11's shared
// memory each repaint waits for the server to let go of the shared image
// before painting again, and that round trip costs more than copying a few
// kilobytes down the socket; the banner's frames gain the same way.
void PrepareDisplay();

} // namespace tunavo
