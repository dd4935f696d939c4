// The lights' answer to hover, press and leave on the real window.
#include "player/main/window/image_button.h"
#include "tests/player/main/window_fixture.h"

namespace tunavo::testing {
namespace {

// Lights are checked after hover, press and leave, partly by calling the feedback handlers
// directly and partly by sending real mouse events to the widgets. Both ways meet in the same
// state: the nine command lights and LastLitLight, which tells the background which light to
// black. Tests therefore set the lights to a known colour first, so that a change and its absence
// can be told apart. In the background test each step builds on the lights the steps before it
// left.
class Feedback : public WindowTest {
  protected:
    void setAllLights(Rgb colour) {
        for (int i = 0; i < 9; ++i)
            window.setCommandLight(i, colour);
    }
    void Hover(int button) {
        QTest::mouseMove(&window.imgControl(button), window.imgControl(button).rect().center());
    }
    // A point of the client area that no control covers: between the buttons' rows.
    void moveToBackground() { QTest::mouseMove(&window.clientArea(), QPoint(10, 150)); }
};

// Each case sets the row count and the three flags, calls the hover handler once and then checks
// all nine lights. LastLitLight can change although no light is set: Mute with nothing playing
// gives light -1 but lastLit 6.
TEST_F(Feedback, HoverLightsByTheButtonsRules) {
    const struct {
        int button, rows;
        bool playing, muted, random;
        int light; // -1: no light is set
        Rgb colour;
        int lastLit; // LastLitLight afterwards; it starts at 3
    } cases[] = {
        {button::kPrevious, 2, false, false, false, 0, kYellow, 0},
        {button::kPrevious, 1, false, false, false, -1, {}, 3},
        {button::kPlay, 1, false, false, false, 1, kYellow, 1},
        {button::kPlay, 0, false, false, false, -1, {}, 3},
        {button::kPause, 0, true, false, false, 2, kYellow, 2},
        {button::kPause, 1, false, false, false, -1, {}, 3},
        {button::kStop, 0, true, false, false, 3, kYellow, 3},
        {button::kNext, 2, false, false, false, 4, kYellow, 4},
        {button::kNext, 1, true, false, false, -1, {}, 3},
        {button::kOpen, 0, false, false, false, 5, kYellow, 5},
        {button::kMute, 0, true, true, false, 6, kRed, 6},
        {button::kMute, 0, true, false, false, 6, kYellow, 6},
        {button::kMute, 0, false, true, false, -1, {}, 6},
        {button::kRandomSelect, 0, false, false, true, 7, kRed, 7},
        {button::kRandomSelect, 0, false, false, false, 7, kYellow, 7},
        {button::kClearPlaylist, 0, false, false, false, 8, kYellow, 8},
        {button::kSlowPlay, 2, true, false, false, -1, {}, 3},
        {button::kFastPlay, 2, true, false, false, -1, {}, 3},
        {button::kIncreaseVolume, 2, true, false, false, -1, {}, 3},
        {button::kDecreaseVolume, 2, true, false, false, -1, {}, 3},
        {button::kBarLeft, 2, true, false, false, -1, {}, 3},
        {button::kBarRight, 2, true, false, false, -1, {}, 3},
        {button::kNormalPlay, 2, true, false, false, -1, {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "button " << c.button << ", " << c.rows << " rows");
        // The list is emptied first because addTracks adds rows; otherwise the counts of earlier
        // cases would pile up and the 0-row cases would fail to test an empty list.
        window.lstFiles().removeAllRows();
        addTracks(c.rows);
        vars().setIsPlaying(c.playing);
        vars().setIsMuted(c.muted);
        vars().setIsRandom(c.random);
        // 3 is the value that must survive when a hover does nothing. The Stop case expects 3 as
        // well, so there only the light's colour shows that the hover worked.
        vars().setLastLitLight(3);
        // Green is a colour no hover sets, so a light still green afterwards was not touched.
        setAllLights(kGreen);
        window.logic().Feedback().imgControl_MouseMove(c.button);
        for (int i = 0; i < 9; ++i) {
            // The button's own light comes first, then the clearing of 0 to 5. With Mute hovered
            // while playing and muted, light 6 is red, 0 to 5 are black, and 7 and 8 keep their
            // green.
            const Rgb expected = i == c.light ? c.colour : i <= 5 ? kBlack : kGreen;
            EXPECT_EQ(window.commandLight(i), expected) << "light " << i;
        }
        EXPECT_EQ(vars().LastLitLight(), c.lastLit);
    }
}

// Unlike hover, a press sets its light whatever the playing state and list, clears no others and
// leaves LastLitLight alone.
TEST_F(Feedback, PressTurnsTheButtonsOwnLightGreen) {
    for (int button = 0; button < button::kCount; ++button) {
        SCOPED_TRACE(button);
        setAllLights(kBlack);
        vars().setLastLitLight(4);
        window.logic().Feedback().imgControl_MouseDown(button);
        // Up to kOpen, button and light share one number. Clear Playlist has light 8. The rest,
        // Mute and Random Select among them, get no green on a press, although hovering can light
        // those two.
        const int light = button <= button::kOpen            ? button
                          : button == button::kClearPlaylist ? 8
                                                             : -1;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(window.commandLight(i), i == light ? kGreen : kBlack) << "light " << i;
        EXPECT_EQ(vars().LastLitLight(), 4);
    }
    // Any mouse button, and no condition: Pause while stopped.
    setAllLights(kBlack);
    QTest::mousePress(&window.imgControl(button::kPause), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(window.commandLight(2), kGreen);
    // The release completes the right click, so the check for commands below covers a whole click
    // and not just a press.
    QTest::mouseRelease(&window.imgControl(button::kPause), Qt::RightButton);
    EXPECT_TRUE(mci.Take().empty()); // a right click runs no command
}

TEST_F(Feedback, TheBackgroundBlacksTheLastLitLightOnly) {
    addTracks(1);
    Hover(button::kMute); // nothing plays: the light stays, yet it becomes the last lit one
    EXPECT_EQ(vars().LastLitLight(), 6);
    // The hover above left light 6 unlit, so it is coloured by hand to make the blacking visible.
    window.setCommandLight(6, kYellow);
    moveToBackground();
    EXPECT_EQ(window.commandLight(6), kBlack);

    // A track has to be playing, or hovering Mute would set no light.
    Click(button::kPlay);
    Hover(button::kMute);
    QTest::mouseClick(&window.imgControl(button::kMute), Qt::LeftButton);
    EXPECT_EQ(window.commandLight(6), kRed);
    moveToBackground();
    EXPECT_EQ(window.commandLight(6), kBlack); // the sound stays off
    Hover(button::kMute);
    EXPECT_EQ(window.commandLight(6), kRed);

    // Straight from Mute onto Play: light 6 stays lit, only 0 to 5 are cleared.
    Hover(button::kPlay);
    EXPECT_EQ(window.commandLight(6), kRed);
    EXPECT_EQ(window.commandLight(1), kYellow);
    // Play was the last button hovered, so LastLitLight is 1 and the background blacks that light
    // alone; light 6 is no longer remembered and stays red.
    moveToBackground();
    EXPECT_EQ(window.commandLight(1), kBlack);
    EXPECT_EQ(window.commandLight(6), kRed);

    // Labels, the bar and the list are not background.
    Hover(button::kOpen);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget* w :
         {static_cast<QWidget*>(&window.label(Label::ArtistA)),
          static_cast<QWidget*>(&window.progressBar()), static_cast<QWidget*>(&window.lstFiles())})
        QTest::mouseMove(w, QPoint(2, 2));
    EXPECT_EQ(window.commandLight(5), kYellow);
}

} // namespace
} // namespace tunavo::testing
