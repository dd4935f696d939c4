// The lights' answer to hover, press and leave on the real window.
#include "player/main/window/image_button.h"
#include "tests/player/main/window_fixture.h"

namespace tunavo::testing {
namespace {

class Feedback : public WindowTest {
  protected:
    void SetAllLights(Rgb colour) {
        for (int i = 0; i < 9; ++i)
            window.SetCommandLight(i, colour);
    }
    void Hover(int button) {
        QTest::mouseMove(&window.imgControl(button), window.imgControl(button).rect().center());
    }
    // A point of the client area that no control covers: between the buttons' rows.
    void MoveToBackground() { QTest::mouseMove(&window.clientArea(), QPoint(10, 150)); }
};

TEST_F(Feedback, HoverLightsByTheButtonsRules) {
    const struct {
        int button, rows;
        bool playing, muted, random;
        int light; // -1: no light is set
        Rgb colour;
        int lastLit; // LastLitLight afterwards; it starts at 3
    } cases[] = {
        {kPrevious, 2, false, false, false, 0, kYellow, 0},
        {kPrevious, 1, false, false, false, -1, {}, 3},
        {kPlay, 1, false, false, false, 1, kYellow, 1},
        {kPlay, 0, false, false, false, -1, {}, 3},
        {kPause, 0, true, false, false, 2, kYellow, 2},
        {kPause, 1, false, false, false, -1, {}, 3},
        {kStop, 0, true, false, false, 3, kYellow, 3},
        {kNext, 2, false, false, false, 4, kYellow, 4},
        {kNext, 1, true, false, false, -1, {}, 3},
        {kOpen, 0, false, false, false, 5, kYellow, 5},
        {kMute, 0, true, true, false, 6, kRed, 6},
        {kMute, 0, true, false, false, 6, kYellow, 6},
        {kMute, 0, false, true, false, -1, {}, 6},
        {kRandomSelect, 0, false, false, true, 7, kRed, 7},
        {kRandomSelect, 0, false, false, false, 7, kYellow, 7},
        {kClearPlaylist, 0, false, false, false, 8, kYellow, 8},
        {kSlowPlay, 2, true, false, false, -1, {}, 3},
        {kFastPlay, 2, true, false, false, -1, {}, 3},
        {kIncreaseVolume, 2, true, false, false, -1, {}, 3},
        {kDecreaseVolume, 2, true, false, false, -1, {}, 3},
        {kBarLeft, 2, true, false, false, -1, {}, 3},
        {kBarRight, 2, true, false, false, -1, {}, 3},
        {kNormalPlay, 2, true, false, false, -1, {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "button " << c.button << ", " << c.rows << " rows");
        window.lstFiles().RemoveAllRows();
        AddTracks(c.rows);
        Vars().setIsPlaying(c.playing);
        Vars().setIsMuted(c.muted);
        Vars().setIsRandom(c.random);
        Vars().setLastLitLight(3);
        SetAllLights(kGreen);
        window.Logic().Feedback().imgControl_MouseMove(c.button);
        for (int i = 0; i < 9; ++i) {
            const Rgb expected = i == c.light ? c.colour : i <= 5 ? kBlack : kGreen;
            EXPECT_EQ(window.CommandLight(i), expected) << "light " << i;
        }
        EXPECT_EQ(Vars().LastLitLight(), c.lastLit);
    }
}

TEST_F(Feedback, PressTurnsTheButtonsOwnLightGreen) {
    for (int button = 0; button < kButtonCount; ++button) {
        SCOPED_TRACE(button);
        SetAllLights(kBlack);
        Vars().setLastLitLight(4);
        window.Logic().Feedback().imgControl_MouseDown(button);
        const int light = button <= kOpen ? button : button == kClearPlaylist ? 8 : -1;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(window.CommandLight(i), i == light ? kGreen : kBlack) << "light " << i;
        EXPECT_EQ(Vars().LastLitLight(), 4);
    }
    // Any mouse button, and no condition: Pause while stopped.
    SetAllLights(kBlack);
    QTest::mousePress(&window.imgControl(kPause), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(window.CommandLight(2), kGreen);
    QTest::mouseRelease(&window.imgControl(kPause), Qt::RightButton);
    EXPECT_TRUE(mci.Take().empty()); // a right click runs no command
}

TEST_F(Feedback, TheBackgroundBlacksTheLastLitLightOnly) {
    AddTracks(1);
    Hover(kMute); // nothing plays: the light stays, yet it becomes the last lit one
    EXPECT_EQ(Vars().LastLitLight(), 6);
    window.SetCommandLight(6, kYellow);
    MoveToBackground();
    EXPECT_EQ(window.CommandLight(6), kBlack);

    Click(kPlay);
    Hover(kMute);
    QTest::mouseClick(&window.imgControl(kMute), Qt::LeftButton);
    EXPECT_EQ(window.CommandLight(6), kRed);
    MoveToBackground();
    EXPECT_EQ(window.CommandLight(6), kBlack); // the sound stays off
    Hover(kMute);
    EXPECT_EQ(window.CommandLight(6), kRed);

    // Straight from Mute onto Play: light 6 stays lit, only 0 to 5 are cleared.
    Hover(kPlay);
    EXPECT_EQ(window.CommandLight(6), kRed);
    EXPECT_EQ(window.CommandLight(1), kYellow);
    MoveToBackground();
    EXPECT_EQ(window.CommandLight(1), kBlack);
    EXPECT_EQ(window.CommandLight(6), kRed);

    // Labels, the bar and the list are not background.
    Hover(kOpen);
    for (QWidget* w :
         {static_cast<QWidget*>(&window.label(Label::ArtistA)),
          static_cast<QWidget*>(&window.progressBar()), static_cast<QWidget*>(&window.lstFiles())})
        QTest::mouseMove(w, QPoint(2, 2));
    EXPECT_EQ(window.CommandLight(5), kYellow);
}

} // namespace
} // namespace tunavo::testing
