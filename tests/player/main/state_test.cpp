// The player's state and procedures, on plain objects: no window involved.
#include "player/main/logic/mci_reply.h"
#include "player/main/logic/player.h"
#include "player/main/logic/playlist.h"
#include "player/main/logic/text.h"
#include "tests/player/main/plain_surface.h"
#include "tests/player/main/recording_mci.h"

#include <gtest/gtest.h>

#include <limits>

namespace tunavo {
namespace {

using testing::PlainRows;
using testing::PlainView;
using testing::RecordingMci;
using testing::ScriptedRandom;

// The playback logic is checked from its smallest parts upwards: number reading and rounding,
// reply buffer, playlist rows, random choice, and finally a whole player. PlainView and PlainRows
// stand in for the window and its list, RecordingMci for the device, and ScriptedRandom for
// chance, so the results are fixed by scripts. In the player tests a click on Play starts the
// track, and each direct call of Timer1_Timer is one tick, so no real time passes.
TEST(readNumber, ReadsTheLeadingDecimalNumber) {
    const struct {
        std::string text;
        double number;
    } cases[] = {
        {"0", 0},
        {"1000", 1000},
        {"  42", 42},
        {"42 kbit", 42},
        {"Normal play", 0},
        {"", 0},
        {"2.5", 2.5},
        {std::string("1000\0"
                     "67",
                     7),
         1000}, // a reply reads up to its NUL
        {"-3", -3},
        {"1.2.3", 1.2},
        {"\t7", 7},
        {".", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(readNumber(c.text), c.number) << '"' << c.text << '"';
}

// A value halfway between two integers goes to the even one, so 2.5 gives 2 but 3.5 gives 4.
// Values beyond int32_t stop at its limits instead of wrapping.
TEST(roundToInt32, HalvesGoToTheEvenNeighbourAndTheRangeHolds) {
    const struct {
        double value;
        int32_t rounded;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {2.4999, 2},
        {2.5001, 3},
        {0, 0},
        {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundToInt32(c.value), c.rounded) << c.value;
}

// A text without any NUL gives an empty result, not the whole text. The s suffix matters in the
// other cases: a plain literal would end at its first NUL.
TEST(TrimAtNull, KeepsWhatComesBeforeTheFirstNul) {
    using namespace std::string_literals;
    EXPECT_EQ(TrimAtNull("C:\\MUSIC\\A.MP3"), "");
    EXPECT_EQ(TrimAtNull("\0abc"s), "");
    EXPECT_EQ(TrimAtNull("file:///a.mp3\0    "s), "file:///a.mp3");
    EXPECT_EQ(TrimAtNull("ab\0c\0"s), "ab");
}

// MciReply keeps one buffer across queries, so old characters can remain behind a newer, shorter
// reply.
TEST(MciReply, AShorterReplyLeavesTheOldTailBehindItsNul) {
    RecordingMci mci;
    mci.script("status mp3 length", {"234567", "1000"});
    MciReply reply;
    reply.Query(mci.fn(), "status mp3 length");
    EXPECT_EQ(reply.Text(), "234567");
    reply.Query(mci.fn(), "status mp3 length");
    EXPECT_EQ(reply.Text(), "1000");
    // "1000" and its NUL overwrite the first five characters of "234567", leaving the 7 and the
    // old NUL. The literal is split because "\07" would be read as one octal escape.
    EXPECT_EQ(reply.raw().substr(0, 7), std::string("1000\0"
                                                    "7\0",
                                                    7));
    // Reading stops at the NUL, so the leftover 7 does not turn 1000 into 10007.
    EXPECT_EQ(readNumber(reply.raw()), 1000);

    // A query nobody answers leaves the buffer as it was.
    reply.Query(mci.fn(), "status mp3 position");
    EXPECT_EQ(reply.Text(), "1000");
}

TEST(MciReply, HandsTheDeviceRoomForThirtyCharacters) {
    RecordingMci mci;
    mci.script("status mp3 length", {std::string(40, '9')});
    MciReply reply;
    reply.Query(mci.fn(), "status mp3 length");
    // The double copies at most length - 1 characters and then a NUL, so 29 nines show that a
    // length of 30 was passed.
    EXPECT_EQ(reply.Text(), std::string(29, '9'));
}

TEST(Playlist, OrdinalsAndSplitPath) {
    EXPECT_EQ(ordinalText(1), "01.");
    EXPECT_EQ(ordinalText(7), "07.");
    EXPECT_EQ(ordinalText(10), "10.");
    EXPECT_EQ(ordinalText(100), "100.");

    const struct {
        std::string node, folder;
    } cases[] = {
        {"PC\\Data (D:)", "D:\\"},
        {"PC\\Data (D:)\\Music\\Rock", "D:\\Music\\Rock\\"},
        {"PC\\System (C:)\\a (b)\\c", "C:\\a (b)\\c\\"},
        {"PC\\Music", ""},
        {"PC\\odd) (E:)", "E: (E:)\\"}, // only the first "(" and ")" count
    };
    // The expected folder is the drive after the first "(", then everything behind the first ")",
    // then a backslash: "PC\Data (D:)\Music\Rock" gives "D:" and "\Music\Rock" and "\". A node
    // without parentheses gives an empty folder.
    for (const auto& c : cases)
        EXPECT_EQ(SplitPath(c.node), c.folder) << c.node;
}

TEST(Playlist, AppendedRowsCountFromOneAgainAfterClearing) {
    PlainRows rows;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        appendFile(rows, "C:\\Music\\", name);
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.currentIndex(), 1);
    EXPECT_EQ(rows.subItemText(3, sub_item::kOrdinal), "03.");
    EXPECT_EQ(rows.subItemText(3, sub_item::kPlayedMark), "U");
    EXPECT_EQ(fullPath(rows, 2), "C:\\Music\\b.mp3");
    rows.removeAllRows();
    appendFile(rows, "C:\\", "d.mp3");
    EXPECT_EQ(rows.subItemText(1, sub_item::kOrdinal), "01.");
}

// Four unplayed rows for each test. GoogleTest builds the fixture anew every time, so the pick
// count starts at 0.
class RandomPick : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i)
            appendFile(rows, "C:\\", "t" + std::to_string(i) + ".mp3");
    }
    PlainRows rows;
    ScriptedRandom random;
    mProcFunc proc;
};

TEST_F(RandomPick, MapsTheDrawOntoARowAndCounts) {
    // With four rows the draws scale to 0, 1.04 and 3.996; cut to whole numbers and counted from
    // 1, they are rows 1, 2 and 4.
    random.draws = {0.0, 0.26, 0.999};
    EXPECT_EQ(proc.PickRandomRow(rows, random), 1);
    EXPECT_EQ(proc.PickRandomRow(rows, random), 2);
    EXPECT_EQ(proc.PickRandomRow(rows, random), 4);
    EXPECT_EQ(proc.RandomPickCount(), 3);
    EXPECT_EQ(random.Seeds, 3);
}

TEST_F(RandomPick, APlayedRowGivesWayToAnUnplayedOne) {
    for (int i : {1, 2, 4})
        rows.setSubItemText(i, sub_item::kPlayedMark, "P");
    // Both draws land on played rows, 0.4 on row 1 and 3.6 on row 4, and the script then repeats
    // 0.9. Row 3 can't be drawn, so the pick has to reach it in another way, and it still counts
    // as one pick.
    random.draws = {0.1, 0.9};
    EXPECT_EQ(proc.PickRandomRow(rows, random), 3);
    EXPECT_EQ(proc.RandomPickCount(), 1);
}

// With nothing left to play the pick must return 0 rather than go on drawing, and must not raise
// the count. An empty list gives 0 too.
TEST_F(RandomPick, EndsWithNoRowWhenAllArePlayedWhateverTheCount) {
    for (int i = 1; i <= 4; ++i)
        rows.setSubItemText(i, sub_item::kPlayedMark, "P");
    random.draws = {0.5};
    EXPECT_EQ(proc.PickRandomRow(rows, random), 0); // the count (0) is still below the rows
    EXPECT_EQ(proc.RandomPickCount(), 0);
    PlainRows empty;
    EXPECT_EQ(proc.PickRandomRow(empty, random), 0);
}

TEST_F(RandomPick, TheCounterStopsAtItsTop) {
    // More picks than an int16_t can count: the value must stay at 32767 and not wrap to a
    // negative one. The script is empty, so each draw is 0.0.
    for (int i = 0; i < 40000; ++i)
        proc.PickRandomRow(rows, random);
    EXPECT_EQ(proc.RandomPickCount(), std::numeric_limits<int16_t>::max());
}

// The name is compared with its case: the lower-case "l" in the first call leaves the lights as
// they were.
TEST(LightsOff, OnlyTheExactNameClearsLightsZeroToFive) {
    PlainView view;
    view.Lights.fill(kYellow);
    mProcFunc::LightsOff(view, "specommandlight");
    EXPECT_EQ(view.Lights[0], kYellow);
    mProcFunc::LightsOff(view, "speCommandLight");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(view.Lights[i], i <= 5 ? kBlack : kYellow) << i;
}

// The logic runs on any surface: a whole Play, ticks and end of track with plain objects.
class PlainPlayer : public ::testing::Test {
  protected:
    // seams() runs while the members are being built, so mci and random must be declared above
    // player; members are initialised in the order of their declaration.
    PlainPlayer() : player(view, rows, seams()) { player.Load(); }
    PlayerSeams seams() {
        PlayerSeams s;
        s.Send = mci.fn();
        s.shortPath = testing::fakeShortPath;
        s.Random = random;
        return s;
    }
    // The first caption may hold more than one digit: 110 minutes reads "11" and "0" before the
    // colon.
    std::string Elapsed() const {
        const auto& c = view.Captions;
        return c.at(Label::ELTimeA) + c.at(Label::ELTimeB) + ":" + c.at(Label::ELTimeC) +
               c.at(Label::ELTimeD);
    }
    RecordingMci mci;
    PlainView view;
    PlainRows rows;
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    Player player;
};

TEST_F(PlainPlayer, ElapsedTimeCountsSecondsMinutesAndTensOfMinutes) {
    appendFile(rows, "C:\\", "long.mp3");
    // The position stays at 1, far below this length, so none of the 6600 ticks ends the track.
    mci.script("status mp3 length", {"99999999"});
    mci.script("status mp3 position", {"1"});
    player.Commands().imgControl_Click(button::kPlay);
    for (int tick = 1; tick <= 600; ++tick) {
        player.Timer().Timer1_Timer();
        if (tick == 59) {
            EXPECT_EQ(Elapsed(), "00:59");
        } else if (tick == 60) {
            EXPECT_EQ(Elapsed(), "01:00");
        }
    }
    EXPECT_EQ(Elapsed(), "10:00");
    // 600 ticks have passed already; 6000 more make 6600 seconds, which is 110 minutes.
    for (int tick = 0; tick < 6000; ++tick)
        player.Timer().Timer1_Timer();
    EXPECT_EQ(Elapsed(), "110:00"); // tens of minutes have no limit
    EXPECT_TRUE(view.Timer);
}

TEST_F(PlainPlayer, PlayTickAndEndOfTheLastTrack) {
    appendFile(rows, "C:\\My Music\\", "one.mp3");
    mci.script("status mp3 length", {"5000"});
    // One reply per tick: the first is halfway through the track, the second equals its length and
    // so ends it.
    mci.script("status mp3 position", {"2500", "5000"});
    player.Commands().imgControl_Click(button::kPlay);
    EXPECT_EQ(view.Captions[Label::ArtistA], "(01) one.mp3");
    EXPECT_EQ(player.State().vars.TrackLength(), 5000);

    // Drops the commands Play sent, so the list checked below holds only what the two ticks sent.
    mci.Take();
    player.Timer().Timer1_Timer();
    EXPECT_EQ(view.Captions[Label::PositionA], "2500");
    EXPECT_EQ(view.Strokes, std::vector<int>{1807}); // 3615 * 2500 / 5000, truncated
    EXPECT_TRUE(player.State().vars.IsPlaying());

    player.Timer().Timer1_Timer();
    EXPECT_EQ(mci.Take(), (std::vector<std::string>{"status mp3 position", "status mp3 position",
                                                    "stop mp3", "close all"}));
    EXPECT_FALSE(player.State().vars.IsPlaying());
    EXPECT_FALSE(view.Timer);
    EXPECT_EQ(view.Captions[Label::ArtistA], "No Track loaded.");
    EXPECT_EQ(Elapsed(), "00:00");
    EXPECT_EQ(rows.subItemText(1, sub_item::kPlayedMark), "P");
}

} // namespace
} // namespace tunavo
