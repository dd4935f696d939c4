// The main window's keys reach the same commands as the buttons, wherever the
// focus is in the window, and the buttons' tool tips name them.
#include "player/desktop/keys.h"

#include "tests/player/desktop/desktop_fixture.h"

#include <QKeySequence>

namespace tunavo::testing {
namespace {

// Presses keys in the real window and compares the device commands they cause with the expected
// ones. The table's cases share one window, so each is reset, brought to its start state and only
// then given its key. Random Select and Open are checked by their effect on the window instead,
// and the last tests look at the tool tips and at the bindings themselves.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Start start;
    Commands expected;
};

class KeysTest : public DesktopTest {};

// Expected commands are those after the start state is reached; an empty list means the key sends
// nothing to the device. Seeks count from the scripted position: 60000 ms plus or minus 5000 gives
// 65000 or 55000. A volume step is 166, so from 498 one step up is 664 and one down 332.
const KeyCase kKeyCases[] = {
    {"X plays", Qt::Key_X, Qt::NoModifier, Start::kStopped, playOf(1)},
    {"C pauses", Qt::Key_C, Qt::NoModifier, Start::kPlayingRow1, {"pause mp3"}},
    {"V stops", Qt::Key_V, Qt::NoModifier, Start::kPlayingRow1, {"stop mp3", "close all"}},
    {"B goes to the next row", Qt::Key_B, Qt::NoModifier, Start::kPlayingRow1, playOf(2, true)},
    {"Z goes to the previous row", Qt::Key_Z, Qt::NoModifier, Start::kPlayingRow2, playOf(1, true)},
    {"Space pauses a playing track",
     Qt::Key_Space,
     Qt::NoModifier,
     Start::kPlayingRow1,
     {"pause mp3"}},
    {"Space resumes a paused one", Qt::Key_Space, Qt::NoModifier, Start::kPaused, playOf(1)},
    {"Return starts the current row afresh", Qt::Key_Return, Qt::NoModifier, Start::kPlayingRow1,
     playOf(1, true)},
    {"Right seeks 5 s on",
     Qt::Key_Right,
     Qt::NoModifier,
     Start::kPlayingRow1,
     {"status mp3 position", "play mp3 from 65000"}},
    {"Left seeks 5 s back",
     Qt::Key_Left,
     Qt::NoModifier,
     Start::kPlayingRow1,
     {"status mp3 position", "play mp3 from 55000"}},
    {"Right does not seek a paused track", Qt::Key_Right, Qt::NoModifier, Start::kPaused, {}},
    {"+ raises the volume",
     Qt::Key_Plus,
     Qt::NoModifier,
     Start::kStopped,
     {"setaudio mp3 volume to 664"}},
    {"Ctrl+Up raises the volume",
     Qt::Key_Up,
     Qt::ControlModifier,
     Start::kStopped,
     {"setaudio mp3 volume to 664"}},
    {"- lowers the volume",
     Qt::Key_Minus,
     Qt::NoModifier,
     Start::kStopped,
     {"setaudio mp3 volume to 332"}},
    {"Ctrl+Down lowers the volume",
     Qt::Key_Down,
     Qt::ControlModifier,
     Start::kStopped,
     {"setaudio mp3 volume to 332"}},
    {"M mutes", Qt::Key_M, Qt::NoModifier, Start::kPlayingRow1, {"set mp3 audio all off"}},
    {"[ plays slow", Qt::Key_BracketLeft, Qt::NoModifier, Start::kStopped, {"set mp3 speed 500"}},
    {"] plays fast", Qt::Key_BracketRight, Qt::NoModifier, Start::kStopped, {"set mp3 speed 1500"}},
    {"= plays at normal speed",
     Qt::Key_Equal,
     Qt::NoModifier,
     Start::kStopped,
     {"set mp3 speed 1000"}},
    {"Up alone stays the playlist's", Qt::Key_Up, Qt::NoModifier, Start::kPlayingRow2, {}},
};

TEST_F(KeysTest, EachKeyRunsItsCommandWithThePlaylistFocused) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        // Undoes the case before: without the clearing, the three rows added per case would pile
        // up, and a slow or fast speed would carry over.
        Click(button::kStop);
        Click(button::kClearPlaylist);
        Click(button::kNormalPlay);
        // The button toggles, so an unconditional click would switch random order on and make the
        // next row unpredictable.
        if (vars().IsRandom())
            Click(button::kRandomSelect);
        // After the "+" case the level is one too high, and a single Decrease Volume click ends
        // the loop. The play sequences expect the start volume.
        while (vars().VolumeLevel() != kStartVolume)
            Click(vars().VolumeLevel() < kStartVolume ? button::kIncreaseVolume
                                                      : button::kDecreaseVolume);
        // Must follow the reset clicks, because it ends by emptying the command record, theirs
        // included.
        prepare(c.start);
        window.lstFiles().setFocus();
        // The key goes to the list, not the window, so keys a list handles itself, such as Space
        // and Return, are shown to get through.
        QTest::keyClick(&window.lstFiles(), c.key, c.modifiers);
        EXPECT_EQ(c.expected, mci.Take());
    }
}

TEST_F(KeysTest, SAndLReachRandomSelectAndOpen) {
    int browsers = 0;
    // Counts the requests to open the file browser. The callback refers to a local variable, so it
    // may run only while this test does.
    window.setBrowserSeam([&browsers] { ++browsers; });
    QTest::keyClick(&window, Qt::Key_S);
    EXPECT_TRUE(vars().IsRandom());
    QTest::keyClick(&window, Qt::Key_S);
    EXPECT_FALSE(vars().IsRandom());
    QTest::keyClick(&window, Qt::Key_L);
    EXPECT_EQ(1, browsers);
}

TEST_F(KeysTest, ToolTipsNameTheKeys) {
    // Space appears on both Play and Pause since its effect depends on whether a track is playing.
    // A button without a key shows its bare name.
    const std::pair<int, const char*> expected[] = {
        {button::kPrevious, "Previous (Z)"},
        {button::kPlay, "Play (X, Space)"},
        {button::kPause, "Pause (C, Space)"},
        {button::kIncreaseVolume, "Increase Volume (+, Ctrl+Up)"},
        {button::kOpen, "Open (L)"},
        {button::kClearPlaylist, "Clear Playlist"},
    };
    for (const auto& [button, tip] : expected)
        EXPECT_EQ(tip, window.imgControl(button).toolTip().toStdString());
    // The bar's end picture is not a button to press, so it gets no tip.
    EXPECT_TRUE(window.imgControl(button::kBarLeft).toolTip().isEmpty());
}

TEST_F(KeysTest, EveryKeyIsOneOfItsOwn) {
    std::vector<QKeySequence> seen;
    for (const KeyBinding& binding : keyBindings()) {
        // Comparing parsed sequences and not their text means two spellings of one key, such as
        // "Ctrl+Up" and "ctrl+up", count as a duplicate.
        const QKeySequence key(QString::fromLatin1(binding.key));
        EXPECT_FALSE(key.isEmpty()) << binding.key;
        // The search comes before the key is stored, or every key would find itself.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), key), seen.end()) << binding.key;
        seen.push_back(key);
    }
}

} // namespace
} // namespace tunavo::testing
