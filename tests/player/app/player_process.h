// The real player as a process of the test's: on a private session bus, in
// a fresh folder with MP3s of awkward names, seen and driven over MPRIS.
#pragma once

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

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace player_process {

inline constexpr char kService[] = "org.mpris.MediaPlayer2.tunavo";

// Seconds of silence as an MP3, made under a plain name and then renamed,
// since a name that is not UTF-8 does not pass through QProcess.
inline bool makeMp3(const std::string& path, int seconds) {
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

class PlayerProcessTest : public ::testing::Test {
  protected:
    PlayerProcessTest() {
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
    ~PlayerProcessTest() override {
        for (pid_t pid : started) {
            kill(pid, SIGTERM);
            for (int i = 0; i < 500 && !gone(pid); ++i)
                usleep(10000);
            if (!gone(pid)) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("tunavo-cl-client"));
    }

    // A child that ended is reaped; one started by another (a launcher) is
    // gone when only its entry is left.
    static bool gone(pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return true;
        if (r == 0)
            return false;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        return !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
    }

    // Runs command (its program a path) with arguments as bytes, in dir, its
    // standard error into errFile.
    pid_t Spawn(const std::vector<std::string>& command,
                const std::vector<std::string>& environment,
                const std::string& errFile = "/dev/null") {
        std::vector<char*> argv = cStringArray(command);
        std::vector<char*> envp = cStringArray(environment);
        const pid_t pid = fork();
        if (pid == 0) {
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0)
                dup2(err, 2);
            if (chdir(dir.path().c_str()) == 0)
                execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }
    // Starts the player with arguments as bytes.
    pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const std::string& errFile = "/dev/null") {
        std::vector<std::string> command = {TUNAVO_BIN};
        command.insert(command.end(), args.begin(), args.end());
        return Spawn(command, environment, errFile);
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

    // The names players hold on the bus: the well-known one and those of their own.
    QStringList playerNames() {
        QStringList names;
        for (const QString& name : client.interface()->registeredServiceNames().value())
            if (name == QLatin1String(kService) ||
                name.startsWith(QLatin1String(kService) + QLatin1Char('.')))
                names << name;
        return names;
    }
    // The process that holds the well-known name, to be ended with the test.
    pid_t playerPid() {
        const pid_t pid =
            static_cast<pid_t>(client.interface()->servicePid(QLatin1String(kService)).value());
        if (pid > 0 && std::find(started.begin(), started.end(), pid) == started.end())
            started.push_back(pid);
        return pid;
    }
    // Calls a method of the MPRIS player without arguments.
    void Player(const char* method) {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kService), QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.mpris.MediaPlayer2.Player"), QLatin1String(method));
        EXPECT_EQ(QDBusMessage::ReplyMessage, client.call(call, QDBus::Block, 10000).type())
            << method;
    }
    // Steps through the playlist with Next or Previous: each row after the
    // one playing must play in turn, and the last step's row be the last.
    void expectRows(const char* step, const std::vector<std::string>& paths) {
        for (size_t i = 0; i < paths.size(); ++i) {
            if (i > 0)
                Player(step);
            waitPlaying(paths[i]);
        }
        EXPECT_EQ(QVariant(false),
                  Get(std::string(step) == "Next" ? "CanGoNext" : "CanGoPrevious"));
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

} // namespace player_process
