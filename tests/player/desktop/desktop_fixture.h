// The real window offscreen with the desktop's ways in wired as the player
// wires them; bus gives MPRIS a bus, an unconnected one leaves it out.
#pragma once

#include "player/app/desktop_control.h"
#include "player/main/logic/volume.h"
#include "tests/player/main/window_fixture.h"

#include <QDBusConnection>

namespace tunavo::testing {

using Commands = std::vector<std::string>;

// The Play sequence for fixture row n at the start volume; after Stop when restarted.
inline std::vector<std::string> playOf(int track, bool afterStop = false) {
    std::vector<std::string> c;
    if (afterStop)
        c = {"stop mp3", "close all"};
    for (const char* s : {"set mp3 time format tmsf", "play mp3", "status mp3 length",
                          "setaudio mp3 volume to 498"})
        c.emplace_back(s);
    c.insert(c.begin() + (afterStop ? 2 : 0), openOf(track));
    return c;
}

// Where a case starts from.
enum class Start { kStopped, kPlayingRow1, kPlayingRow2, kPaused };

inline QDBusConnection noBus() {
    return QDBusConnection(QStringLiteral("tunavo-test-no-bus"));
}

class DesktopTest : public WindowTest {
  protected:
    explicit DesktopTest(const QDBusConnection& bus = noBus()) : desktop(window, bus) {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Three rows of 200 s, 60 s in on the device; nothing recorded yet.
    void prepare(Start start) {
        addTracks(3);
        mci.script("status mp3 length", {"200000"});
        mci.script("status mp3 position", {"60000"});
        if (start == Start::kPlayingRow2)
            window.lstFiles().selectRow(2);
        if (start != Start::kStopped)
            Click(button::kPlay);
        if (start == Start::kPaused)
            Click(button::kPause);
        mci.Take();
    }

    DesktopControl desktop;
};

} // namespace tunavo::testing
