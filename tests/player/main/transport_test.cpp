// The transport commands on the real window, against the recording device.
#include "tests/player/main/window_fixture.h"

#include <QCursor>

namespace tunavo::testing {
namespace {

using Commands = std::vector<std::string>;

// Operates the buttons and the playlist of a shown window and compares the exact commands that
// reach the recording device, along with captions, row marks, lights and flags. Most clicks go
// straight to the command handler through Click(); real mouse events are used where their delivery
// or the pointer matters. State carries over from step to step inside a test, so the order of
// clicks is part of each case. Take() hands over the commands recorded so far and empties the
// record, and a bare call to it drops what the setup sent.
class Transport : public WindowTest {};

// The full exchange of a Play on a row, in sending order; the length is asked after "play" and the
// volume is set last. The open command has to stay first, because a test below replaces element 0
// with another file. The default volume is the start level, 498.
Commands playSequence(int track, const std::string& volume = "498") {
    return {openOf(track), "set mp3 time format tmsf", "play mp3", "status mp3 length",
            "setaudio mp3 volume to " + volume};
}

// The first list is taken by value and extended, so calls can be nested to chain several sequences
// without changing the shared constants.
Commands Then(Commands a, const Commands& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Commands kStopCmds = {"stop mp3", "close all"};

TEST_F(Transport, PlayOpensTheCurrentRowAndFillsTheLabels) {
    addTracks(3);
    mci.script("status mp3 length", {"183.5"});
    QTest::mouseClick(&window.imgControl(button::kPlay), Qt::LeftButton);
    EXPECT_EQ(mci.Take(), playSequence(1));
    EXPECT_EQ(Caption(Label::LengthA), "183.5");
    // The caption keeps the device's text, while the stored length is a whole number: 183.5
    // becomes 184.
    EXPECT_EQ(vars().TrackLength(), 184);
    EXPECT_EQ(Caption(Label::ArtistA), "(01) track1.mp3");
    EXPECT_EQ(mark(1), "P");
    EXPECT_EQ(mark(2), "U");
    EXPECT_TRUE(vars().IsPlaying());
    EXPECT_TRUE(window.Timer1().isActive());
    EXPECT_NE(window.cursor().shape(), Qt::WaitCursor);
}

TEST_F(Transport, WithoutRowsOnlyStopActs) {
    // With nothing played these captions would already show their start values, so they are filled
    // first to make the reset by Stop visible.
    window.setCaption(Label::LengthA, "5000");
    window.setCaption(Label::ELTimeD, "7");
    window.setCaption(Label::ArtistA, "(01) x.mp3");
    for (int b : {button::kPlay, button::kPause, button::kPrevious, button::kNext})
        Click(b);
    EXPECT_TRUE(mci.Take().empty());
    // Stop sends its commands even though no track was opened.
    Click(button::kStop);
    EXPECT_EQ(mci.Take(), kStopCmds);
    for (Label l : {Label::LengthA, Label::PositionA, Label::ELTimeA, Label::ELTimeB,
                    Label::ELTimeC, Label::ELTimeD})
        EXPECT_EQ(Caption(l), "0");
    EXPECT_EQ(Caption(Label::ArtistA), "No Track loaded.");
}

TEST_F(Transport, PauseThenPlayResumesTheOpenTrack) {
    addTracks(2);
    mci.script("status mp3 length", {"90000"});
    // All three positions stay below 90000, so the ticks count seconds without ending the track.
    mci.script("status mp3 position", {"1000", "2000", "3000"});
    Click(button::kPlay);
    Tick(), Tick(), Tick();
    mci.Take();
    Click(button::kPause);
    EXPECT_EQ(mci.Take(), Commands{"pause mp3"});
    EXPECT_FALSE(window.Timer1().isActive());
    EXPECT_FALSE(vars().IsPlaying());

    Click(button::kPlay); // the open fails on the open alias and "play" continues
    EXPECT_EQ(mci.Take(), playSequence(1));
    // Resuming keeps the three seconds counted before the pause, although the command sequence is
    // the same as for a fresh start.
    EXPECT_EQ(Elapsed(), "00:03");
    EXPECT_TRUE(window.Timer1().isActive());
    EXPECT_EQ(vars().TrackLength(), 90000);
}

TEST_F(Transport, PreviousAndNextMoveOneRowWithoutWrapping) {
    const struct {
        int rows, playing, button, expected; // expected 0: nothing happens
    } cases[] = {
        {3, 2, button::kNext, 3}, {3, 2, button::kPrevious, 1}, {3, 1, button::kPrevious, 0},
        {3, 3, button::kNext, 0}, {1, 1, button::kNext, 0},     {1, 1, button::kPrevious, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.rows << " rows, row " << c.playing << ", button " << c.button);
        // Clearing does not stop playback, so Stop is needed as well to close the track of the
        // previous case. The list must be empty before addTracks(), which numbers its files from
        // the current row count.
        Click(button::kClearPlaylist);
        Click(button::kStop);
        addTracks(c.rows);
        window.lstFiles().selectRow(c.playing);
        Click(button::kPlay);
        mci.Take();
        Click(c.button);
        if (c.expected == 0) {
            EXPECT_TRUE(mci.Take().empty());
            EXPECT_EQ(Current(), c.playing);
            // At either end of the list the button is ignored and the current track plays on.
            EXPECT_TRUE(vars().IsPlaying());
        } else {
            EXPECT_EQ(mci.Take(), Then(kStopCmds, playSequence(c.expected)));
            EXPECT_EQ(Current(), c.expected);
            EXPECT_EQ(Caption(Label::ArtistA), "(0" + std::to_string(c.expected) + ") track" +
                                                   std::to_string(c.expected) + ".mp3");
        }
    }
}

TEST_F(Transport, ADoubleClickOnAPictureButtonRunsItsCommandOnce) {
    // Through the window system, which makes the second press a double-click.
    auto doubleClick = [this](int button) {
        ImageButton& b = window.imgControl(button);
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {},
                           b.mapTo(&window, b.rect().center()));
    };
    addTracks(3);
    Click(button::kPlay);
    doubleClick(button::kNext);
    // Play started row 1, so a command run for both presses would have ended on row 3. In the same
    // way a second Mute would have switched the sound back on.
    EXPECT_EQ(2, Current());
    doubleClick(button::kMute);
    EXPECT_TRUE(vars().IsMuted());
    QTest::qWait(600); // the next click starts afresh
    QTest::mouseClick(&window.imgControl(button::kNext), Qt::LeftButton);
    EXPECT_EQ(3, Current());
}

TEST_F(Transport, PlayOnAnotherRowStartsThatRow) {
    addTracks(3);
    Click(button::kPlay);
    window.lstFiles().selectRow(3);
    mci.Take();
    Click(button::kPlay);
    // An open track on another row is stopped and closed first; resuming the same row sends no
    // stop.
    EXPECT_EQ(mci.Take(), Then(kStopCmds, playSequence(3)));
    EXPECT_EQ(Caption(Label::ArtistA), "(03) track3.mp3");
    EXPECT_EQ(mark(3), "P");

    // The same after a pause: the paused track is closed, the chosen one starts.
    Click(button::kPause);
    window.lstFiles().selectRow(2);
    mci.Take();
    Click(button::kPlay);
    EXPECT_EQ(mci.Take(), Then(Commands{"stop mp3", "close all"}, playSequence(2)));
}

TEST_F(Transport, MuteActsOnlyWhilePlayingAndCarriesOverToTheNextTrack) {
    addTracks(2);
    Click(button::kMute);
    EXPECT_TRUE(mci.Take().empty());
    // An ignored Mute leaves the flag alone too, otherwise the next Play would start silent.
    EXPECT_FALSE(vars().IsMuted());

    Click(button::kPlay);
    mci.Take();
    Click(button::kMute);
    EXPECT_EQ(mci.Take(), Commands{"set mp3 audio all off"});
    EXPECT_TRUE(vars().IsMuted());
    EXPECT_EQ(window.commandLight(6), kRed);

    // The new device starts with sound; the player silences it again.
    Click(button::kNext);
    EXPECT_EQ(mci.Take(), Then(Then(kStopCmds, playSequence(2)), {"set mp3 audio all off"}));

    Click(button::kMute);
    EXPECT_EQ(mci.Take(), Commands{"set mp3 audio all on"});
    EXPECT_FALSE(vars().IsMuted());
    EXPECT_EQ(window.commandLight(6), kRed); // switching the sound on leaves the light

    // A paused track does not count as playing, so Mute is refused here just as it was before the
    // first Play.
    Click(button::kPause);
    mci.Take();
    Click(button::kMute);
    EXPECT_TRUE(mci.Take().empty());
}

TEST_F(Transport, SpeedButtonsSendAndCaptionAlwaysAndPlayKeepsTheSpeed) {
    // Normal speed comes last on purpose: the Play after the loop then has no speed to restore and
    // sends the plain sequence.
    const struct {
        int button;
        const char *command, *caption;
    } cases[] = {
        {button::kSlowPlay, "set mp3 speed 500", "Slow play"},
        {button::kFastPlay, "set mp3 speed 1500", "Fast play"},
        {button::kNormalPlay, "set mp3 speed 1000", "Normal play"},
    };
    addTracks(3);
    for (const auto& c : cases) {
        Click(c.button); // with no track open as well
        EXPECT_EQ(mci.Take(), Commands{c.command});
        EXPECT_EQ(Caption(Label::PlayMode1), c.caption);
    }
    Click(button::kPlay);
    EXPECT_EQ(mci.Take(), playSequence(1)); // normal speed needs no command
    Click(button::kSlowPlay);
    Click(button::kNext);
    // The first command is the button's own; the last one repeats the speed for the newly opened
    // track, after its volume.
    EXPECT_EQ(mci.Take(), Then(Then({"set mp3 speed 500"}, Then(kStopCmds, playSequence(2))),
                               {"set mp3 speed 500"}));
    EXPECT_EQ(Caption(Label::PlayMode1), "Slow play");
}

TEST_F(Transport, RandomSelectTogglesItsFlagAndLight) {
    Click(button::kRandomSelect);
    EXPECT_TRUE(vars().IsRandom());
    EXPECT_EQ(window.commandLight(7), kRed);
    Click(button::kRandomSelect);
    EXPECT_FALSE(vars().IsRandom());
    // Switching off turns the light yellow; it does not go back to the black it has at start-up.
    EXPECT_EQ(window.commandLight(7), kYellow);
    EXPECT_TRUE(mci.Take().empty());
}

TEST_F(Transport, VolumeStepsBetweenOneAndSixShapes) {
    auto lit = [this] {
        int n = 0;
        for (int i = 0; i < 6; ++i)
            n += window.VolumeInd(i) == kVolumeLit;
        // Every shape from the count upwards must be unlit, which rules out gaps: with shapes 0
        // and 2 lit the count is 2, and shape 2 then fails.
        for (int i = n; i < 6; ++i)
            EXPECT_EQ(window.VolumeInd(i), kVolumeUnlit) << "the column fills from the bottom";
        return n;
    };
    EXPECT_EQ(vars().VolumeLevel(), 498);
    EXPECT_EQ(lit(), 3);
    // One step is 166, so the level divided by 166 is the number of lit shapes: 498 gives 3. At
    // 996 and at 166 a further click changes nothing and sends nothing.
    const struct {
        int button, level, shapes;
        bool sent;
    } steps[] = {
        {button::kIncreaseVolume, 664, 4, true}, {button::kIncreaseVolume, 830, 5, true},
        {button::kIncreaseVolume, 996, 6, true}, {button::kIncreaseVolume, 996, 6, false},
        {button::kDecreaseVolume, 830, 5, true}, {button::kDecreaseVolume, 664, 4, true},
        {button::kDecreaseVolume, 498, 3, true}, {button::kDecreaseVolume, 332, 2, true},
        {button::kDecreaseVolume, 166, 1, true}, {button::kDecreaseVolume, 166, 1, false},
        {button::kIncreaseVolume, 332, 2, true},
    };
    for (const auto& s : steps) {
        Click(s.button);
        EXPECT_EQ(vars().VolumeLevel(), s.level);
        EXPECT_EQ(lit(), s.shapes) << s.level;
        const Commands expected =
            s.sent ? Commands{"setaudio mp3 volume to " + std::to_string(s.level)} : Commands{};
        EXPECT_EQ(mci.Take(), expected) << s.level;
    }
    // The next Play applies the level chosen while nothing was open.
    addTracks(1);
    Click(button::kPlay);
    EXPECT_EQ(mci.Take(), playSequence(1, "332"));
    Click(button::kMute);
    // Muting leaves the volume display as it was.
    EXPECT_EQ(lit(), 2);
}

TEST_F(Transport, ClearPlaylistLeavesPlaybackAlone) {
    addTracks(2);
    mci.script("status mp3 length", {"5000"});
    mci.script("status mp3 position", {"5000"});
    Click(button::kPlay);
    mci.Take();
    Click(button::kClearPlaylist);
    EXPECT_EQ(window.lstFiles().rowCount(), 0);
    EXPECT_TRUE(mci.Take().empty());
    EXPECT_TRUE(window.Timer1().isActive());
    EXPECT_TRUE(vars().IsPlaying());
    // The position equals the length, so this tick ends the track, and the empty list offers no
    // next row.
    Tick(); // the track ends: nothing is left to play
    EXPECT_EQ(mci.Take(), Then({"status mp3 position"}, kStopCmds));
    EXPECT_FALSE(window.Timer1().isActive());

    addTracks(2);
    EXPECT_EQ(window.lstFiles().subItemText(1, sub_item::kOrdinal), "01.");
}

// The track left open by a clear is no row of the new list: Play starts the
// new first row instead of resuming what the labels would not name.
TEST_F(Transport, PlayAfterClearingAnOpenTrackStartsTheNewFiles) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        // The round before leaves its track open, and clearing does not close it; Stop gives both
        // rounds the same start.
        Click(button::kStop);
        addTracks(2);
        Click(button::kPlay);
        if (paused)
            Click(button::kPause);
        Click(button::kClearPlaylist);
        // The new file gets row number 1, the same as the track still open, so a comparison of row
        // numbers alone would wrongly resume the old one.
        window.lstFiles().append("C:\\Music\\", "new.mp3");
        mci.Take();
        Click(button::kPlay);
        Commands fresh = playSequence(1);
        fresh[0] = "open file:///C/Music/new.mp3 type MPEGVideo alias mp3";
        EXPECT_EQ(mci.Take(), Then(kStopCmds, fresh));
        EXPECT_EQ(Caption(Label::ArtistA), "(01) new.mp3");
        Click(button::kClearPlaylist);
    }
}

TEST_F(Transport, DoubleClickRestartsTheRowUnderThePointer) {
    addTracks(3);
    mci.script("status mp3 length", {"1000"});
    mci.script("status mp3 position", {"10"});
    Click(button::kPlay);
    // Two ticks move the clock off zero, so that the reset after the double-click can be seen.
    Tick(), Tick();
    mci.Take();
    PlaylistView& list = window.lstFiles();
    // Tree items count from 0 and playlist rows from 1, so item 1 is row 2. The view receives
    // mouse events on its viewport, in the same coordinates as visualItemRect().
    const QPoint row2 = list.visualItemRect(list.topLevelItem(1)).center();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row2);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(mci.Take(), Then(kStopCmds, playSequence(2)));
    EXPECT_EQ(Elapsed(), "00:00");

    // The current row again: it starts over.
    Tick();
    mci.Take();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row2);
    // Unlike the Play button, a double-click on the row already playing closes the track and opens
    // it again.
    EXPECT_EQ(mci.Take(), Then(kStopCmds, playSequence(2)));
    EXPECT_EQ(Elapsed(), "00:00");
}

TEST_F(Transport, ClosingStopsOnlyWhilePlaying) {
    addTracks(1);
    Click(button::kPlay);
    Click(button::kPause);
    mci.Take();
    window.close();
    EXPECT_TRUE(mci.Take().empty());

    // Closing merely hid the window, so the same object can be shown again and play on from the
    // pause.
    window.show();
    Click(button::kPlay);
    mci.Take();
    window.close();
    EXPECT_EQ(mci.Take(), kStopCmds);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Transport, OpenShowsTheBrowserUnderTheHourglass) {
    int shown = 0;
    // The callback takes the browser's place and runs while the click is being handled, which is
    // the moment when the wait cursor must be set.
    window.setBrowserSeam([&] {
        ++shown;
        EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
        window.lstFiles().append("C:\\Music\\", "new.mp3");
    });
    QTest::mouseClick(&window.imgControl(button::kOpen), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_NE(window.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(window.lstFiles().rowCount(), 1);
    // Adding files through the browser does not start playback.
    EXPECT_TRUE(mci.Take().empty());
}

} // namespace
} // namespace tunavo::testing
