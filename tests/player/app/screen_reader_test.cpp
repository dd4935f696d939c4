// The player as a screen reader meets it: the real player on an X server of
// the test's own, with the accessibility bus (at-spi-bus-launcher) on a
// private session bus, read through pyatspi as Orca reads it.
#include "tests/support/make_mp3.h"
#include "tests/support/private_bus.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb_server.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// One object as atspi_view.py prints it.
struct Node {
    // tree() fills these from the tab-separated columns around the name: role, name, actions,
    // value, states. The name is the map's key and so is not kept here.
    std::string role, actions, value, states;
};

// Each test gets its own display, bus, accessibility launcher and playing player. The destructor
// body ends both processes before the members go, so display and bus outlast the programs that use
// them.
class ScreenReaderTest : public ::testing::Test {
  protected:
    ScreenReaderTest() {
        EXPECT_FALSE(xvfb.display().empty());
        EXPECT_FALSE(bus.address().isEmpty());
        // Built up from nothing rather than from the test's own environment, so the desktop's bus
        // address and home folder do not reach the processes.
        QProcessEnvironment a11y;
        a11y.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        a11y.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        a11y.insert(QStringLiteral("HOME"), QString::fromStdString(dir.path()));
        a11y.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir.path()));
        launcher.setProcessEnvironment(a11y);
        launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {});
        QDBusConnection client = QDBusConnection::connectToBus(bus.address(), kClient);
        // The player starts only after this name is owned; started earlier, it could look for the
        // accessibility bus before there is one.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return client.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")); },
            20000))
            << "no accessibility bus";
        // The script gets the launcher's environment, and with it the same session bus, through
        // which it finds the accessibility bus.
        reader = a11y;

        EXPECT_TRUE(makeMp3(dir / "song.mp3", 20, "-b 128"));
        QProcessEnvironment env = a11y;
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(xvfb.display()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Makes Qt publish its accessible objects even though no assistive technology has
        // announced itself on this fresh bus.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("TUNAVO_AUDIO_SINK"), QStringLiteral("silent"));
        env.insert(QStringLiteral("TUNAVO_REGISTRY"), QString::fromStdString(dir / "registry.reg"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(dir / "cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dir / "data"));
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(QStringLiteral(TUNAVO_BIN), {QString::fromStdString(dir / "song.mp3")});
        EXPECT_TRUE(player.waitForStarted(10000));
    }
    ~ScreenReaderTest() override {
        // The player goes first, while its accessibility bus still runs. The last wait collects a
        // process that had to be killed and returns at once for one that has ended.
        for (QProcess* p : {&player, &launcher}) {
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
            p->waitForFinished(5000);
        }
        QDBusConnection::disconnectFromBus(kClient);
    }

    // Runs atspi_view.py; its exit code (-1 when it did not end) and output.
    int view(const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.setProcessEnvironment(reader);
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(ATSPI_VIEW)} + args);
        // A script that hangs gives -1 and leaves out as it was, so a polling caller just tries
        // again.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    }
    // The tree by name, once the player's window is on the accessibility bus.
    std::map<std::string, Node> tree() {
        std::map<std::string, Node> nodes;
        QString out;
        // Each try overwrites out, so the lines parsed below are those of the last finished run. A
        // timeout is reported but does not stop the parsing.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Exit code 0 is not enough: the text must also mention the playlist, so output
                // without it is asked for again.
                return view({QStringLiteral("tree"), kApp}, &out) == 0 && out.contains("Playlist");
            },
            30000))
            << "the player did not come onto the accessibility bus";
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('\t');
            // Empty columns still count, so an object without actions or value passes with five
            // fields. Objects without a name are dropped, and of two with the same name the later
            // line wins.
            if (f.size() == 5 && !f[1].isEmpty())
                nodes[f[1].toStdString()] = {f[0].toStdString(), f[2].toStdString(),
                                             f[3].toStdString(), f[4].toStdString()};
        }
        return nodes;
    }
    // The current value of a named object ("cur/min/max/step").
    static double current(const Node& node) { return std::stod(node.value); }

    static constexpr char kClient[] = "tunavo-a11y-client";
    const QString kApp = QStringLiteral("Tunavo");
    // Members are destroyed from the bottom up: the process objects first, then the bus and the
    // display, and last the folder that holds their files.
    TempDir dir;
    XvfbServer xvfb;
    PrivateBus bus;
    QProcess launcher, player;
    QProcessEnvironment reader;
};

TEST_F(ScreenReaderTest, EveryControlIsNamedWithItsRoleActionAndValue) {
    std::map<std::string, Node> nodes = tree();
    for (const char* name :
         {"Minimize", "Close", "Previous", "Play", "Pause", "Stop", "Next", "Open", "Slow Play",
          "Fast Play", "Mute", "Random Select", "Increase Volume", "Decrease Volume",
          "Clear Playlist", "Normal Play"}) {
        SCOPED_TRACE(name);
        // Checked before the lookups below, because operator[] would quietly insert an empty Node
        // for a missing name.
        ASSERT_EQ(1u, nodes.count(name));
        EXPECT_EQ("push button", nodes[name].role);
        // A substring search, as the column may list further actions beside this one.
        EXPECT_NE(std::string::npos, nodes[name].actions.find("Press"));
        EXPECT_NE(std::string::npos, nodes[name].states.find("focusable"));
    }
    for (const char* name : {"Position bar start", "Position bar end"}) {
        ASSERT_EQ(1u, nodes.count(name)) << name;
        EXPECT_EQ("image", nodes[name].role) << name;
    }
    ASSERT_EQ(1u, nodes.count("Position"));
    EXPECT_EQ("slider", nodes["Position"].role);
    // The song plays: the slider's value moves on, up to its 20 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return current(tree()["Position"]) > 0.5; }, 20000))
        << nodes["Position"].value;
    // Read again because the wait above looked at trees of its own; nodes still held the values
    // from before the song moved on.
    nodes = tree();
    // The value is "cur/min/max/step", so parts 1 to 3 must read 0, 20 and 5. The maximum has a
    // tolerance because an MP3 consists of whole frames and need not last exactly 20 s.
    const QStringList position = QString::fromStdString(nodes["Position"].value).split('/');
    ASSERT_EQ(4, position.size());
    EXPECT_EQ(0.0, position[1].toDouble());
    EXPECT_NEAR(20.0, position[2].toDouble(), 0.1);
    EXPECT_EQ(5.0, position[3].toDouble());

    // Pressing a button through the bus works the player: the volume level rises.
    ASSERT_EQ(1u, nodes.count("Volume"));
    EXPECT_EQ("progress bar", nodes["Volume"].role);
    // Level 3 in a range of 0 to 6 with step 1; one press must turn this into "4/0/6/1".
    EXPECT_EQ("3/0/6/1", nodes["Volume"].value);
    // Exit code 0 tells only that the script did its part. The new level is therefore polled for,
    // in a fresh tree each time.
    EXPECT_EQ(0, view({QStringLiteral("press"), kApp, QStringLiteral("Increase Volume")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree()["Volume"].value == "4/0/6/1"; }, 10000));
}

} // namespace
