// The player on Wayland, through Qt's Wayland plugin, on a headless weston
// the test starts: the window's corners outside its rounded outline are
// transparent (a mask there only limits input), and the real player, started
// on that compositor, is heard playing from a private sound server.
#include "player/main/window/frm_main.h"
#include "tests/player/main/recording_mci.h"
#include "tests/support/make_mp3.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_env.h"
#include "tests/support/weston_server.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace tunavo::testing {
namespace {

// Set by main: the compositor's runtime folder and socket name.
std::string gRuntime, gSocket;

TEST(Wayland, TheCornersOutsideTheOutlineAreTransparent) {
    RecordingMci mci;
    PlayerSeams seams;
    seams.Send = mci.fn();
    seams.shortPath = fakeShortPath;
    frmMain window(std::move(seams));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(QStringLiteral("wayland"), QGuiApplication::platformName());
    EXPECT_TRUE(window.windowHandle()->requestedFormat().hasAlpha());

    const QImage picture = window.grab().toImage();
    ASSERT_EQ(QSize(378, 460), picture.size());
    for (QPoint corner : {QPoint(0, 0), QPoint(377, 0), QPoint(0, 459), QPoint(377, 459),
                          QPoint(3, 3), QPoint(374, 3), QPoint(3, 456), QPoint(374, 456)})
        EXPECT_EQ(0, qAlpha(picture.pixel(corner))) << corner.x() << "," << corner.y();
    for (QPoint inside : {QPoint(189, 1), QPoint(1, 230), QPoint(376, 230), QPoint(189, 458),
                          QPoint(15, 15), QPoint(100, 200)})
        EXPECT_EQ(255, qAlpha(picture.pixel(inside))) << inside.x() << "," << inside.y();
}

TEST(Wayland, ThePlayerStartsThereAndIsHeard) {
    pulsetest::PulseServer server;
    ASSERT_TRUE(server.ok()) << server.failure();
    TempDir dir;
    ASSERT_TRUE(makeMp3(dir / "tone.mp3", 20, "-b 128"));
    pulsetest::MonitorRecorder recorder(server);
    ASSERT_TRUE(recorder.ok());

    QProcessEnvironment env;
    const auto set = [&env](const char* name, const std::string& value) {
        env.insert(QString::fromLatin1(name), QString::fromStdString(value));
    };
    set("QT_QPA_PLATFORM", "wayland");
    set("WAYLAND_DISPLAY", gSocket);
    set("XDG_RUNTIME_DIR", gRuntime);
    set("PULSE_SERVER", server.address());
    set("TUNAVO_REGISTRY", dir / "registry.reg");
    set("XDG_CACHE_HOME", dir / "cache");
    set("XDG_DATA_HOME", dir / "data");
    set("HOME", dir.path());
    set("PATH", "/usr/bin:/bin");
    QProcess player;
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(QStringLiteral(TUNAVO_BIN), {QString::fromStdString(dir / "tone.mp3")});
    ASSERT_TRUE(player.waitForStarted(10000));
    // Without a Wayland display the player would end at once; it plays instead.
    EXPECT_TRUE(recorder.waitForSound(0, 30000)) << "nothing heard";
    EXPECT_EQ(QProcess::Running, player.state());
    player.terminate();
    if (!player.waitForFinished(10000))
        player.kill();
    player.waitForFinished(5000);
}

} // namespace
} // namespace tunavo::testing

int main(int argc, char** argv) {
    const WestonServer weston;
    if (!weston.ok()) {
        std::fprintf(stderr, "weston did not start\n");
        return 1;
    }
    tunavo::testing::gRuntime = weston.runtimeDir();
    tunavo::testing::gSocket = WestonServer::socket();
    // NOLINTBEGIN(concurrency-mt-unsafe): before the application starts a thread
    setenv("XDG_RUNTIME_DIR", weston.runtimeDir().c_str(), 1);
    setenv("WAYLAND_DISPLAY", WestonServer::socket(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    // NOLINTEND(concurrency-mt-unsafe)
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
