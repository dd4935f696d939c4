// Timer1's tick, the position bar, the seek and the track advance on the real window.
#include "player/main/logic/position_timer.h"
#include "player/main/window/progress_bar.h"
#include "tests/player/main/window_fixture.h"

#include <QMouseEvent>

namespace tunavo::testing {
namespace {

using Commands = std::vector<std::string>;

// Plays scripted tracks, calls the timer handler by hand through Tick() and checks the commands,
// captions and bar pixels that follow. The device's answer decides the path: a position below the
// length moves the bar, and one that reaches it stops the track and may start another row. The bar
// and the seek are also driven without a playing track, by a direct draw call and a mouse press.
// Take() empties the command record, so calling it after the setup leaves just the step under
// test.
class Timer : public WindowTest {
  protected:
    // Columns of the bar's picture that show the stroke, checked over its whole height.
    int strokeColumns() {
        const QImage& pic = window.progressBar().picture();
        int columns = 0;
        for (int x = 0; x < pic.width(); ++x) {
            // Both ends of a column must agree before its top pixel can stand for it. A colour
            // that is neither stroke nor background fails, so a blended edge cannot slip into the
            // count.
            const QRgb top = pic.pixel(x, 0), bottom = pic.pixel(x, pic.height() - 1);
            EXPECT_EQ(top, bottom) << "the stroke covers the bar's height, column " << x;
            if (top == qRgb(255, 0, 110))
                ++columns;
            else
                EXPECT_EQ(top, qRgb(0, 255, 255)) << "column " << x;
        }
        return columns;
    }
    void seekAt(double xPixels) {
        QWidget& bar = window.progressBar();
        const QPointF local(xPixels, 2);
        // QPointF keeps the fraction of a pixel, which the seek needs to hit half the length
        // exactly. No release follows, so the seek has to happen on the press.
        QMouseEvent press(QEvent::MouseButtonPress, local, bar.mapToGlobal(local), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &press);
    }
};

TEST_F(Timer, TickShowsThePositionAndPaintsTheBarNotXor) {
    addTracks(1);
    mci.script("status mp3 length", {"200000"});
    mci.script("status mp3 position", {"100000"});
    Click(button::kPlay);
    mci.Take();
    Tick();
    EXPECT_EQ(mci.Take(), Commands{"status mp3 position"});
    EXPECT_EQ(Caption(Label::PositionA), "100000");
    // 3615 * 100000 / 200000 = 1807 twips: the stroke ends inside pixel 120.
    EXPECT_EQ(strokeColumns(), 120);
    EXPECT_EQ(window.progressBar().picture().pixel(10, 2), qRgb(255, 0, 110));
    EXPECT_TRUE(vars().IsPlaying());
    // One tick adds one second, whatever the position says: it already reads 100000 here.
    EXPECT_EQ(Elapsed(), "00:01");
}

TEST_F(Timer, PositionBarEnds) {
    // Length 4 and position 1 give 3615 / 4, about 903 twips, or 60 whole pixels. The zero length
    // comes right after a full bar, so its 0 columns also show that the old stroke was wiped.
    const struct {
        int32_t length;
        float position;
        int columns;
    } cases[] = {
        {200000, 0, 0}, {200000, 200000, 241}, {0, 5000, 0}, {200000, 400000, 241}, {4, 1, 60},
    };
    for (const auto& c : cases) {
        window.logic().Timer().DrawPositionBar(c.length, c.position);
        EXPECT_EQ(strokeColumns(), c.columns) << c.length << " " << c.position;
    }
    EXPECT_EQ(positionBarEnd(200000, 200000), 3615);
    EXPECT_EQ(positionBarEnd(0, 1), std::nullopt);
    // 3615 * 3e38 is beyond the range of a float, so there is no end to draw.
    EXPECT_EQ(positionBarEnd(1, 3e38f), std::nullopt);
}

TEST_F(Timer, SeekPlaysFromTheMatchingPointAndFocusesThePlaylist) {
    window.activateWindow();
    // No track has been played, so this caption is where the seek gets the length: 1807.5 of 3615
    // twips is half, hence 100000.
    window.setCaption(Label::LengthA, "200000");
    seekAt(1807.5 / 15); // X = 1807.5 twips
    EXPECT_EQ(mci.Take(), Commands{"play mp3 from 100000"});
    EXPECT_TRUE(window.lstFiles().hasFocus());

    window.setCaption(Label::LengthA, "0");
    seekAt(100);
    EXPECT_EQ(mci.Take(), Commands{"play mp3 from 0"});
    EXPECT_FALSE(window.Timer1().isActive()); // the seek looks at no state
}

struct AdvanceCase {
    const char* name;
    int rows, playing;
    bool random;
    std::vector<int> playedBefore; // rows already marked "P"
    std::deque<double> draws;
    int started; // row that starts at the end of the track; 0 when the player stops
    Commands commands;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AdvanceCase.
void PrintTo(const AdvanceCase& c, std::ostream* os) {
    *os << c.name;
}

class Advance : public Timer, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(Advance, AtTheEndOfTheTrack) {
    const AdvanceCase& c = GetParam();
    addTracks(c.rows);
    for (int row : c.playedBefore)
        window.lstFiles().setSubItemText(row, sub_item::kPlayedMark, "P");
    window.lstFiles().selectRow(c.playing);
    vars().setIsRandom(c.random);
    random->draws = c.draws;
    mci.script("status mp3 length", {"5000"});
    // The first tick reads 4000, the second 5000, which equals the length and already counts as
    // the end.
    mci.script("status mp3 position", {"4000", "5000"});
    Click(button::kPlay);
    Tick();
    EXPECT_TRUE(vars().IsPlaying()); // 4000 is below 5000
    mci.Take();

    Tick();
    EXPECT_EQ(mci.Take(), c.commands);
    EXPECT_EQ(mark(c.playing), "P");
    if (c.started) {
        EXPECT_EQ(Current(), c.started);
        EXPECT_EQ(mark(c.started), "P");
        EXPECT_TRUE(vars().IsPlaying());
        EXPECT_TRUE(window.Timer1().isActive());
        EXPECT_EQ(Caption(Label::LengthA), "5000");
        EXPECT_EQ(Caption(Label::ArtistA).substr(0, 4), "(0" + std::to_string(c.started) + ")");
    } else {
        EXPECT_FALSE(vars().IsPlaying());
        EXPECT_FALSE(window.Timer1().isActive());
        EXPECT_EQ(Caption(Label::LengthA), "0");
        EXPECT_EQ(Caption(Label::PositionA), "0");
        EXPECT_EQ(Caption(Label::ArtistA), "No Track loaded.");
    }
    // The clock returns to zero on both paths, whether a new row starts or the player stops.
    EXPECT_EQ(Elapsed(), "00:00");
}

const Commands kTick{"status mp3 position"};
const Commands kStopCmds{"stop mp3", "close all"};
Commands cat(std::initializer_list<Commands> parts) {
    Commands all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
Commands Start(int row) {
    return {openOf(row), "set mp3 time format tmsf", "play mp3", "status mp3 length",
            "setaudio mp3 volume to 498"};
}

// In the random case 0.0 falls on row 1 of 3, which Play has already marked, and 0.99 on row 3, so
// the second draw decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, Advance,
    ::testing::Values(
        AdvanceCase{"NextRow", 3, 2, false, {}, {}, 3, cat({kTick, kStopCmds, Start(3)})},
        AdvanceCase{"LastRowStops", 3, 3, false, {}, {}, 0, cat({kTick, kStopCmds})},
        AdvanceCase{"SingleRowStops", 1, 1, false, {}, {}, 0, cat({kTick, kStopCmds})},
        // Random: a Stop at every end, then Stop and Play of the picked row.
        AdvanceCase{"RandomPicksAnUnplayedRow",
                    3,
                    1,
                    true,
                    {},
                    {0.0, 0.99},
                    3,
                    cat({kTick, kStopCmds, kStopCmds, Start(3)})},
        AdvanceCase{
            "RandomWithAllPlayedStops", 2, 1, true, {2}, {0.5}, 0, cat({kTick, kStopCmds})}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tunavo::testing
