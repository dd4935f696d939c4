// frmMain shown offscreen with a recording MCI device and a scripted random
// source, or with the seams a test gives in their place.
#pragma once

#include "player/main/window/frm_main.h"
#include "player/main/window/image_button.h"
#include "player/main/window/playlist_view.h"
#include "player/main/window/progress_bar.h"
#include "tests/player/main/plain_surface.h"
#include "tests/player/main/recording_mci.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace tunavo::testing {

// The open command for the fixture's row "C:\Music\track<n>.mp3".
inline std::string openOf(int track) {
    return "open file:///C/Music/track" + std::to_string(track) + ".mp3 type MPEGVideo alias mp3";
}

class WindowTest : public ::testing::Test {
  protected:
    enum class Show { kNow, kLater };

    // The seams a test sets before the window exists: a field left empty is
    // the fixture's. A given Send is still recorded in mci, which then passes
    // every command on to it. With Show::kLater the test sets what must be in
    // place before the first paint and calls showWindow() itself.
    explicit WindowTest(PlayerSeams given = {}, Show when = Show::kNow)
        : window(seams(std::move(given))) {
        if (when == Show::kNow)
            showWindow();
    }

    void showWindow() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The pointer outlives the test that moved it, and Qt drops a move to
        // where it already is: from outside the window, every first hover counts.
        // Both the cursor and the last position Qt delivered are moved.
        QCursor::setPos(window.frameGeometry().bottomRight() + QPoint(1, 1));
        QTest::mouseMove(window.windowHandle(), QPoint(-1, -1));
    }

    PlayerSeams seams(PlayerSeams given = {}) {
        PlayerSeams s = std::move(given);
        s.Send = mci.fn(std::move(s.Send));
        if (!s.shortPath)
            s.shortPath = fakeShortPath;
        if (!s.Random)
            s.Random = random;
        return s;
    }

    // Appends rows "C:\Music\track1.mp3" ... like the browser does.
    void addTracks(int count) {
        const int first = window.lstFiles().rowCount() + 1;
        for (int i = first; i < first + count; ++i)
            window.lstFiles().append("C:\\Music\\", "track" + std::to_string(i) + ".mp3");
    }
    void Click(int button) { window.logic().Commands().imgControl_Click(button); }
    void Tick() { window.logic().Timer().Timer1_Timer(); }
    std::string Caption(Label l) const { return window.Caption(l); }
    std::string Elapsed() const {
        return Caption(Label::ELTimeA) + Caption(Label::ELTimeB) + ":" + Caption(Label::ELTimeC) +
               Caption(Label::ELTimeD);
    }
    mVariables& vars() { return window.logic().State().vars; }
    int Current() { return window.lstFiles().currentIndex(); }
    std::string mark(int row) { return window.lstFiles().subItemText(row, sub_item::kPlayedMark); }

    RecordingMci mci;
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    frmMain window;
};

} // namespace tunavo::testing
