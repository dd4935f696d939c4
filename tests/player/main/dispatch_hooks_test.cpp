// What the dispatcher and the seek tell their watchers: once per command, with
// the commands it ran on the way inside it, and the position of each seek.
#include "tests/player/main/window_fixture.h"

namespace tunavo::testing {
namespace {

class DispatchHooksTest : public WindowTest {};

TEST_F(DispatchHooksTest, ACommandIsReportedOnceAfterItsNestedCommands) {
    addTracks(3);
    std::vector<std::string> seen; // the artist caption at each report
    window.logic().Commands().onDispatched = [&] { seen.push_back(Caption(Label::ArtistA)); };
    Click(button::kPlay);
    Click(button::kNext);                          // Stop, then Play, inside
    window.logic().Commands().lstFiles_DblClick(); // two commands: Stop, then Play
    Click(button::kBarLeft);
    const std::vector<std::string> expected = {"(01) track1.mp3", "(02) track2.mp3",
                                               "No Track loaded.", "(02) track2.mp3",
                                               "(02) track2.mp3"};
    EXPECT_EQ(expected, seen);
    EXPECT_TRUE(window.logic().Commands().deviceOpen());
    EXPECT_EQ(2, window.logic().Commands().openRow());
    Click(button::kClearPlaylist);
    EXPECT_EQ(0, window.logic().Commands().openRow());
    Click(button::kStop);
    EXPECT_FALSE(window.logic().Commands().deviceOpen());
}

TEST_F(DispatchHooksTest, EachSeekReportsThePositionSent) {
    std::vector<int64_t> seeks;
    window.logic().Timer().onSeek = [&](int64_t position) { seeks.push_back(position); };
    window.setCaption(Label::LengthA, "200000");
    window.logic().Timer().ProgressBar_MouseDown(1807.5);
    window.logic().Timer().seekTo(1234);
    EXPECT_EQ((std::vector<int64_t>{100000, 1234}), seeks);
    EXPECT_EQ((std::vector<std::string>{"play mp3 from 100000", "play mp3 from 1234"}), mci.Take());
}

} // namespace
} // namespace tunavo::testing
