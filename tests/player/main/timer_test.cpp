// Timer1's tick, the position bar, the seek and the track advance on the real window.
#include "player/main/logic/position_timer.h"
#include "player/main/window/progress_bar.h"
#include "tests/player/main/window_fixture.h"

#include <QMouseEvent>

namespace tunavo::testing {
namespace {

using Commands = std::vector<std::string>;

class Timer : public WindowTest {
  protected:
    // Columns of the bar's picture that show the stroke, checked over its whole height.
    int StrokeColumns() {
        const QImage& pic = window.progressBar().Picture();
        int columns = 0;
        for (int x = 0; x < pic.width(); ++x) {
            const QRgb top = pic.pixel(x, 0), bottom = pic.pixel(x, pic.height() - 1);
            EXPECT_EQ(top, bottom) << "the stroke covers the bar's height, column " << x;
            if (top == qRgb(255, 0, 110))
                ++columns;
            else
                EXPECT_EQ(top, qRgb(0, 255, 255)) << "column " << x;
        }
        return columns;
    }
    void SeekAt(double xPixels) {
        QWidget& bar = window.progressBar();
        const QPointF local(xPixels, 2);
        QMouseEvent press(QEvent::MouseButtonPress, local, bar.mapToGlobal(local), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &press);
    }
};

TEST_F(Timer, TickShowsThePositionAndPaintsTheBarNotXor) {
    AddTracks(1);
    mci.Script("status mp3 length", {"200000"});
    mci.Script("status mp3 position", {"100000"});
    Click(kPlay);
    mci.Take();
    Tick();
    EXPECT_EQ(mci.Take(), Commands{"status mp3 position"});
    EXPECT_EQ(Caption(Label::PositionA), "100000");
    // 3615 * 100000 / 200000 = 1807 twips: the stroke ends inside pixel 120.
    EXPECT_EQ(StrokeColumns(), 120);
    EXPECT_EQ(window.progressBar().Picture().pixel(10, 2), qRgb(255, 0, 110));
    EXPECT_TRUE(Vars().IsPlaying());
    EXPECT_EQ(Elapsed(), "00:01");
}

TEST_F(Timer, PositionBarEnds) {
    const struct {
        int32_t length;
        float position;
        int columns;
    } cases[] = {
        {200000, 0, 0}, {200000, 200000, 241}, {0, 5000, 0}, {200000, 400000, 241}, {4, 1, 60},
    };
    for (const auto& c : cases) {
        window.Logic().Timer().DrawPositionBar(c.length, c.position);
        EXPECT_EQ(StrokeColumns(), c.columns) << c.length << " " << c.position;
    }
    EXPECT_EQ(PositionBarEnd(200000, 200000), 3615);
    EXPECT_EQ(PositionBarEnd(0, 1), std::nullopt);
    EXPECT_EQ(PositionBarEnd(1, 3e38f), std::nullopt);
}

TEST_F(Timer, SeekPlaysFromTheMatchingPointAndFocusesThePlaylist) {
    window.activateWindow();
    window.SetCaption(Label::LengthA, "200000");
    SeekAt(1807.5 / 15); // X = 1807.5 twips
    EXPECT_EQ(mci.Take(), Commands{"play mp3 from 100000"});
    EXPECT_TRUE(window.lstFiles().hasFocus());

    window.SetCaption(Label::LengthA, "0");
    SeekAt(100);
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

void PrintTo(const AdvanceCase& c, std::ostream* os) {
    *os << c.name;
}

class Advance : public Timer, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(Advance, AtTheEndOfTheTrack) {
    const AdvanceCase& c = GetParam();
    AddTracks(c.rows);
    for (int row : c.playedBefore)
        window.lstFiles().SetSubItemText(row, kPlayedMark, "P");
    window.lstFiles().SelectRow(c.playing);
    Vars().setIsRandom(c.random);
    random->Draws = c.draws;
    mci.Script("status mp3 length", {"5000"});
    mci.Script("status mp3 position", {"4000", "5000"});
    Click(kPlay);
    Tick();
    EXPECT_TRUE(Vars().IsPlaying()); // 4000 is below 5000
    mci.Take();

    Tick();
    EXPECT_EQ(mci.Take(), c.commands);
    EXPECT_EQ(Mark(c.playing), "P");
    if (c.started) {
        EXPECT_EQ(Current(), c.started);
        EXPECT_EQ(Mark(c.started), "P");
        EXPECT_TRUE(Vars().IsPlaying());
        EXPECT_TRUE(window.Timer1().isActive());
        EXPECT_EQ(Caption(Label::LengthA), "5000");
        EXPECT_EQ(Caption(Label::ArtistA).substr(0, 4), "(0" + std::to_string(c.started) + ")");
    } else {
        EXPECT_FALSE(Vars().IsPlaying());
        EXPECT_FALSE(window.Timer1().isActive());
        EXPECT_EQ(Caption(Label::LengthA), "0");
        EXPECT_EQ(Caption(Label::PositionA), "0");
        EXPECT_EQ(Caption(Label::ArtistA), "No Track loaded.");
    }
    EXPECT_EQ(Elapsed(), "00:00");
}

const Commands kTick{"status mp3 position"};
const Commands kStopCmds{"stop mp3", "close all"};
Commands Cat(std::initializer_list<Commands> parts) {
    Commands all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
Commands Start(int row) {
    return {OpenOf(row), "set mp3 time format tmsf", "play mp3", "status mp3 length",
            "setaudio mp3 volume to 498"};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Advance,
    ::testing::Values(
        AdvanceCase{"NextRow", 3, 2, false, {}, {}, 3, Cat({kTick, kStopCmds, Start(3)})},
        AdvanceCase{"LastRowStops", 3, 3, false, {}, {}, 0, Cat({kTick, kStopCmds})},
        AdvanceCase{"SingleRowStops", 1, 1, false, {}, {}, 0, Cat({kTick, kStopCmds})},
        // Random: a Stop at every end, then Stop and Play of the picked row.
        AdvanceCase{"RandomPicksAnUnplayedRow",
                    3,
                    1,
                    true,
                    {},
                    {0.0, 0.99},
                    3,
                    Cat({kTick, kStopCmds, kStopCmds, Start(3)})},
        AdvanceCase{
            "RandomWithAllPlayedStops", 2, 1, true, {2}, {0.5}, 0, Cat({kTick, kStopCmds})}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tunavo::testing
