// The real player as a process on a private session bus: files on its command
// line, a second start that hands its files over, playerctl driving it, and
// a start without any bus.
#include "platform/files/file_uri.h"
#include "tests/support/c_string_array.h"
#include "tests/support/private_bus.h"
#include "tests/support/test_env.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kService[] = "org.mpris.MediaPlayer2.tunavo";

// Seconds of silence as an MP3, made under a plain name and then renamed,
// since a name that is not UTF-8 does not pass through QProcess.
bool makeMp3(const std::string& path, int seconds) {
    const std::string plain = path.substr(0, path.rfind('/') + 1) + "encoding";
    std::ofstream(plain + ".raw", std::ios::binary)
        << std::string(static_cast<size_t>(seconds) * 44100 * 2, '\0');
    const bool made = QProcess::execute(QStringLiteral("lame"),
                                        {"--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "-m",
                                         "m", QString::fromStdString(plain + ".raw"),
                                         QString::fromStdString(plain + ".mp3")}) == 0;
    std::remove((plain + ".raw").c_str());
    return made && std::rename((plain + ".mp3").c_str(), path.c_str()) == 0;
}

class CommandLineTest : public ::testing::Test {
  protected:
    CommandLineTest() {
        EXPECT_FALSE(bus.address().isEmpty());
        mkdir((dir / "album").c_str(), 0755);
        // The names a player meets: blanks, percent signs, quotes, a line
        // break, bytes that are not UTF-8.
        for (const char* name :
             {"album/2 two.mp3", "album/1 one 100%.mp3", "caf\xe9 \"q\"\n.mp3", "b 'x'.mp3"})
            EXPECT_TRUE(makeMp3(dir / name, 30)) << name;
        env = {"QT_QPA_PLATFORM=offscreen",
               "TUNAVO_AUDIO_SINK=silent",
               "TUNAVO_REGISTRY=" + (dir / "registry.reg"),
               "XDG_CACHE_HOME=" + (dir / "cache"),
               "XDG_DATA_HOME=" + (dir / "data"),
               "XDG_RUNTIME_DIR=" + dir.path(),
               "HOME=" + dir.path(),
               "PATH=/usr/bin:/bin",
               "DBUS_SESSION_BUS_ADDRESS=" + bus.address().toStdString()};
        client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("tunavo-cl-client"));
    }
    ~CommandLineTest() override {
        for (pid_t pid : started) {
            kill(pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
                usleep(10000);
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("tunavo-cl-client"));
    }

    // Starts the player with arguments as bytes, in dir, its standard error
    // into errFile.
    pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const std::string& errFile = "/dev/null") {
        std::vector<std::string> command = {TUNAVO_BIN};
        command.insert(command.end(), args.begin(), args.end());
        std::vector<char*> argv = cStringArray(command);
        std::vector<char*> envp = cStringArray(environment);
        const pid_t pid = fork();
        if (pid == 0) {
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0)
                dup2(err, 2);
            if (chdir(dir.path().c_str()) == 0)
                execve(TUNAVO_BIN, argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }
    pid_t startPlayer(const std::vector<std::string>& args) {
        const pid_t pid = Start(args, env);
        started.push_back(pid);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return client.interface()->isServiceRegistered(QLatin1String(kService)).value();
            },
            30000))
            << "the player did not come onto the bus";
        return pid;
    }
    // The exit code, or -1 when it did not end in time.
    static int waitExit(pid_t pid, int seconds = 60) {
        int status = 0;
        for (int i = 0; i < seconds * 100; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    QVariant Get(const char* name) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kService), QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.mpris.MediaPlayer2.Player") << QLatin1String(name);
        const QDBusMessage reply = client.call(call, QDBus::Block, 10000);
        if (reply.arguments().isEmpty())
            return {};
        QVariant v = reply.arguments()[0].value<QDBusVariant>().variant();
        if (v.metaType() == QMetaType::fromType<QDBusArgument>())
            return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
        return v;
    }
    // Waits until the player plays the file; then its metadata.
    QVariantMap waitPlaying(const std::string& path) {
        const QString url = QString::fromStdString(files::fileUriFromPath(path));
        QVariantMap metadata;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                metadata = Get("Metadata").toMap();
                return metadata.value(QStringLiteral("xesam:url")).toString() == url &&
                       Get("PlaybackStatus").toString() == QLatin1String("Playing");
            },
            30000))
            << "not playing " << path << "; the url is "
            << metadata.value(QStringLiteral("xesam:url")).toString().toStdString();
        return metadata;
    }

    std::string real(const std::string& path) {
        std::error_code ec; // a path that does not resolve gives ""
        return std::filesystem::canonical(path, ec).string();
    }

    std::string playerctl(const QStringList& args) {
        QProcess p;
        QProcessEnvironment e;
        e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        e.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        p.setProcessEnvironment(e);
        p.start(QStringLiteral("playerctl"),
                QStringList{QStringLiteral("-p"), QStringLiteral("tunavo")} + args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
    }

    TempDir dir;
    PrivateBus bus;
    std::vector<std::string> env;
    QDBusConnection client{QStringLiteral("unconnected")};
    std::vector<pid_t> started;
};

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
