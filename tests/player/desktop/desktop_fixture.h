// The real window offscreen with the desktop's ways in wired as the player
// wires them; bus gives MPRIS a bus, an unconnected one leaves it out.
#pragma once

#include "player/app/desktop_control.h"
#include "player/main/volume.h"
#include "tests/player/main/window_fixture.h"

#include <QDBusConnection>

namespace tunavo::testing {

// The Play sequence for fixture row n at the start volume; after Stop when restarted.
inline std::vector<std::string> PlayOf(int track, bool afterStop = false) {
    std::vector<std::string> c;
    if (afterStop)
        c = {"stop mp3", "close all"};
    for (const char* s : {"set mp3 time format tmsf", "play mp3", "status mp3 length",
                          "setaudio mp3 volume to 498"})
        c.emplace_back(s);
    c.insert(c.begin() + (afterStop ? 2 : 0), OpenOf(track));
    return c;
}

inline QDBusConnection NoBus() {
    return QDBusConnection(QStringLiteral("tunavo-test-no-bus"));
}

class DesktopTest : public WindowTest {
  protected:
    explicit DesktopTest(QDBusConnection bus = NoBus()) : desktop(window, bus) {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    DesktopControl desktop;
};

} // namespace tunavo::testing
