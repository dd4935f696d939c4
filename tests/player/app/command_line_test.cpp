// The real player as a process on a private session bus: files on its command
// line, a second start that hands its files over, playerctl driving it, and
// a start without any bus.
#include "tests/player/app/player_process.h"

namespace player_process {
namespace {

class CommandLineTest : public PlayerProcessTest {};

TEST_F(CommandLineTest, FilesOnTheCommandLineAreAppendedAndTheFirstPlays) {
    // A folder gives its MP3s in name order; names are relative to where it starts.
    startPlayer({"album/", "caf\xe9 \"q\"\n.mp3", "no such.mp3"});
    const QVariantMap metadata = waitPlaying(real(dir / "album") + "/1 one 100%.mp3");
    EXPECT_EQ(QStringLiteral("1 one 100%"),
              metadata.value(QStringLiteral("xesam:title")).toString());
    EXPECT_GT(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 29000000);
    EXPECT_EQ(QVariant(true), Get("CanGoNext"));
}

TEST_F(CommandLineTest, ASecondStartHandsItsFilesToTheRunningPlayerAndEnds) {
    startPlayer({"b 'x'.mp3"});
    waitPlaying(real(dir.path()) + "/b 'x'.mp3");

    const pid_t second = Start({"caf\xe9 \"q\"\n.mp3", "album"}, env);
    EXPECT_EQ(0, waitExit(second));
    const QVariantMap metadata = waitPlaying(real(dir.path()) + "/caf\xe9 \"q\"\n.mp3");
    // The device opened it: a file it could not open has no length.
    EXPECT_GT(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 29000000);
    EXPECT_EQ(QVariant(true), Get("CanGoPrevious")); // after the row that was there
    EXPECT_EQ(QVariant(true), Get("CanGoNext"));     // and before the album's two
}

TEST_F(CommandLineTest, TwoStartsAtTheSameMomentMakeOnePlayerWithTheFilesOfBothInOrder) {
    const std::string album = real(dir / "album");
    const std::string here = real(dir.path());
    const std::vector<std::string> albumFiles = {album + "/1 one 100%.mp3", album + "/2 two.mp3"};
    const std::vector<std::string> looseFiles = {here + "/b 'x'.mp3",
                                                 here + "/caf\xe9 \"q\"\n.mp3"};
    const pid_t a = Start({"album"}, env);
    const pid_t b = Start({"b 'x'.mp3", "caf\xe9 \"q\"\n.mp3"}, env);
    started = {a, b};

    // One hands its files to the other and ends; the other plays on alone.
    pid_t ended = 0;
    int status = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (pid_t pid : {a, b})
                if (waitpid(pid, &status, WNOHANG) == pid)
                    ended = pid;
            return ended != 0;
        },
        60000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const pid_t player = ended == a ? b : a;
    started = {player};
    EXPECT_EQ(player, playerPid());
    const std::vector<std::string>& own = player == a ? albumFiles : looseFiles;
    const std::vector<std::string>& handed = player == a ? looseFiles : albumFiles;

    // Its own rows come first; the handed ones after them, the first playing.
    waitPlaying(handed[0]);
    EXPECT_EQ(QStringList{QLatin1String(kService)}, playerNames());
    expectRows("Next", handed);
    expectRows("Previous", {handed[1], handed[0], own[1], own[0]});
    EXPECT_FALSE(gone(player));
}

TEST_F(CommandLineTest, PlayerctlDrivesThePlayer) {
    startPlayer({"album"});
    const std::string album = real(dir / "album");
    waitPlaying(album + "/1 one 100%.mp3");

    EXPECT_EQ("Playing", playerctl({"status"}));
    playerctl({"pause"});
    EXPECT_EQ("Paused", playerctl({"status"}));
    playerctl({"play"});
    EXPECT_EQ("Playing", playerctl({"status"}));
    playerctl({"next"});
    EXPECT_EQ("2 two", playerctl({"metadata", "xesam:title"}));
    playerctl({"previous"});
    EXPECT_EQ("1 one 100%", playerctl({"metadata", "xesam:title"}));
    playerctl({"position", "20"});
    const double position = std::stod(playerctl({"position"}));
    EXPECT_GE(position, 19.5);
    EXPECT_LT(position, 29.0);
    playerctl({"volume", "0.8"});
    EXPECT_EQ("0.830000", playerctl({"volume"}));
    playerctl({"stop"});
    EXPECT_EQ("Stopped", playerctl({"status"}));
}

TEST_F(CommandLineTest, WithoutASessionBusThePlayerRunsAndSaysNothingOfIt) {
    std::vector<std::string> noBus = env;
    noBus.back() = "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir / "no-bus-here");
    noBus.push_back("TUNAVO_EXIT_AFTER_PAINT=1");
    const pid_t pid = Start({"album"}, noBus, dir / "stderr.txt");
    EXPECT_EQ(0, waitExit(pid));
    std::ifstream in(dir / "stderr.txt");
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* word : {"DBus", "D-Bus", "dbus", "bus"})
        EXPECT_EQ(std::string::npos, err.find(word)) << err;
}

} // namespace
} // namespace player_process
