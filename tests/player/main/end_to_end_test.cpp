// The player on the real playback layer: real MP3s, played through to the end.
#include "platform/files/drive_map.h"
#include "platform/files/short_path.h"
#include "platform/mci/mci.h"
#include "player/main/logic/text.h"
#include "tests/player/main/window_fixture.h"
#include "tests/support/drive_holding.h"
#include "tests/support/make_mp3.h"

#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>

namespace tunavo::testing {
namespace {

// The folder in the Windows form the playlist keeps: drive letter, then the
// rest of the path below the drive's mount point, ending in "\".
std::string windowsFolder(const std::string& unixFolder) {
    const files::DriveMap map = files::DriveMap::fromSystem();
    const files::Drive* best = driveHolding(map, unixFolder);
    if (!best)
        return {};
    std::string rest = unixFolder.substr(best->mountPoint == "/" ? 0 : best->mountPoint.size());
    for (char& c : rest)
        c = c == '/' ? '\\' : c;
    if (rest.empty() || rest[0] != '\\')
        rest = "\\" + rest;
    return std::string(1, best->letter) + ":" + rest + "\\";
}

// The player as it runs: the real playback layer and real short paths.
PlayerSeams realDevices() {
    PlayerSeams seams;
    seams.Send = [](const char* command, char* reply, uint32_t length) {
        return mci::mciSendStringA(command, reply, length, nullptr);
    };
    seams.shortPath = files::GetShortPathNameA;
    return seams;
}

class EndToEnd : public WindowTest {
  protected:
    EndToEnd() : WindowTest(realDevices()) {}

    std::vector<std::string> opened() const {
        std::vector<std::string> opens;
        for (const std::string& command : mci.Commands) {
            if (command.rfind("open ", 0) == 0)
                opens.push_back(command);
        }
        return opens;
    }
};

TEST_F(EndToEnd, PlaysThreeTracksThroughAndStops) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string inFolder = folder + "/";
    // The third name is Latin-1, as names from older discs often are: not UTF-8.
    const std::vector<std::pair<std::string, double>> tracks = {
        {"one.mp3", 1.2}, {"two b.mp3", 1.6}, {"thr\xe9\x65.mp3", 1.0}};
    for (const auto& [name, seconds] : tracks)
        ASSERT_TRUE(makeMp3(inFolder + name, seconds, "-b 128")) << "lame failed for " << name;

    const std::string folderInWindows = windowsFolder(folder);
    ASSERT_FALSE(folderInWindows.empty());
    for (const auto& track : tracks)
        window.lstFiles().append(folderInWindows, track.first);

    QTest::mouseClick(&window.imgControl(button::kPlay), Qt::LeftButton);
    EXPECT_TRUE(window.logic().State().vars.IsPlaying());
    EXPECT_GT(window.logic().State().vars.TrackLength(), 1000);
    EXPECT_LT(window.logic().State().vars.TrackLength(), 1400);

    const bool finished =
        QTest::qWaitFor([&] { return !window.Timer1().isActive() && opened().size() == 3; }, 30000);
    ASSERT_TRUE(finished) << "tracks opened: " << opened().size();
    EXPECT_EQ(window.Caption(Label::ArtistA), "No Track loaded.");
    EXPECT_FALSE(window.logic().State().vars.IsPlaying());
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(window.lstFiles().subItemText(row, sub_item::kPlayedMark), "P") << row;
    const std::vector<std::string> opens = opened();
    ASSERT_EQ(opens.size(), 3u);
    EXPECT_NE(opens[0].find("one.mp3"), std::string::npos);
    EXPECT_NE(opens[1].find("two%20b.mp3"), std::string::npos);
    EXPECT_NE(opens[2].find("thr%E9e.mp3"), std::string::npos);
    EXPECT_EQ(window.lstFiles().currentIndex(), 3);

    // Nothing stays open: a status query has no device to answer.
    char reply[30] = "untouched";
    EXPECT_NE(mci::mciSendStringA("status mp3 position", reply, sizeof reply, nullptr), 0u);
}

// Real-world files nobody here made: a missing file and an empty one are
// passed over at the first tick, the real one plays to its end.
TEST_F(EndToEnd, PassesOverUnplayableRowsAndPlaysARealWorldFile) {
    const std::string corpus =
        std::filesystem::canonical(std::string(TUNAVO_CORPUS) + "/mp3").string();
    const std::string folder = windowsFolder(corpus);
    ASSERT_FALSE(folder.empty());

    for (const char* name : {"no such file.mp3", "mutagen_emptyfile.mp3",
                             "tinytag_non_ascii_filename_\xc3\xa4\xc3\xa4\xc3\xa4.mp3"})
        window.lstFiles().append(folder, name);

    QTest::mouseClick(&window.imgControl(button::kPlay), Qt::LeftButton);
    EXPECT_EQ(window.Caption(Label::ArtistA), "(01) no such file.mp3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.lstFiles().currentIndex() == 3; }, 10000));
    EXPECT_EQ(window.Caption(Label::ArtistA).substr(0, 5), "(03) ");
    // 5.07 s of audio, in milliseconds.
    EXPECT_NEAR(window.logic().State().vars.TrackLength(), 5070, 60);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return readNumber(window.Caption(Label::PositionA)) > 0; }, 3000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Timer1().isActive(); }, 15000));
    EXPECT_EQ(window.Caption(Label::ArtistA), "No Track loaded.");
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(window.lstFiles().subItemText(row, sub_item::kPlayedMark), "P") << row;
}

} // namespace
} // namespace tunavo::testing
