// The desktop entry as a desktop uses it: valid, offered for MP3s, launched
// with files; and the player's window, on an X server of the test's own,
// names the entry it belongs to.
#include "tests/player/app/player_process.h"
#include "tests/support/file_text.h"
#include "tests/support/xvfb_server.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <type_traits>

namespace player_process {
namespace {

QString output(QProcess& process) {
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// The value of key in the entry's main group, or empty.
std::string entryValue(const std::string& entry, const std::string& key) {
    std::ifstream in(entry);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return std::string();
}

using XConnection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;

// The WM_CLASS (instance, then class, each ended by a NUL) of the viewable
// top-level window of process pid, or empty.
std::string windowClassOf(const XConnection& c, pid_t pid) {
    const auto reply = [](auto* r) {
        return std::unique_ptr<std::remove_pointer_t<decltype(r)>, void (*)(void*)>(r, std::free);
    };
    const char name[] = "_NET_WM_PID";
    const auto atom = reply(xcb_intern_atom_reply(
        c.get(), xcb_intern_atom(c.get(), 1, sizeof name - 1, name), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    const auto tree = reply(xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), root), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE || !tree)
        return std::string();
    const xcb_window_t* windows = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes = reply(xcb_get_window_attributes_reply(
            c.get(), xcb_get_window_attributes(c.get(), windows[i]), nullptr));
        const auto owner = reply(xcb_get_property_reply(
            c.get(), xcb_get_property(c.get(), 0, windows[i], atom->atom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !owner ||
            xcb_get_property_value_length(owner.get()) != 4 ||
            *static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) !=
                static_cast<uint32_t>(pid))
            continue;
        const auto wmClass = reply(xcb_get_property_reply(
            c.get(),
            xcb_get_property(c.get(), 0, windows[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
            nullptr));
        if (wmClass)
            return std::string(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                               static_cast<size_t>(xcb_get_property_value_length(wmClass.get())));
    }
    return std::string();
}

class DesktopEntry : public PlayerProcessTest {
  protected:
    DesktopEntry() {
        // A desktop's data folder holding the entry, and the player on PATH
        // through a link, as installed; the link notes each start it makes.
        std::filesystem::create_directories(dir / "share/applications");
        std::filesystem::copy_file(TUNAVO_DESKTOP_ENTRY, entry);
        std::filesystem::create_directories(dir / "bin");
        std::ofstream(dir / "bin/tunavo") << "#!/bin/sh\necho \"$#\" >>'" << (dir / "starts")
                                          << "'\nexec '" << TUNAVO_BIN << "' \"$@\"\n";
        std::filesystem::permissions(dir / "bin/tunavo", std::filesystem::perms::owner_all);
        desktop = env;
        for (std::string& variable : desktop)
            if (variable.rfind("PATH=", 0) == 0)
                variable = "PATH=" + (dir / "bin") + ":/usr/bin:/bin";
        desktop.push_back("XDG_DATA_DIRS=" + (dir / "share") + ":/usr/share");
        desktop.push_back("XDG_CONFIG_HOME=" + (dir / "config"));
    }

    // Runs a desktop tool with the desktop's surroundings; its exit code and output.
    int run(const QString& program, const QStringList& args, QString* out) {
        QProcess p;
        QProcessEnvironment e;
        for (const std::string& variable : desktop) {
            const size_t eq = variable.find('=');
            e.insert(QString::fromStdString(variable.substr(0, eq)),
                     QString::fromStdString(variable.substr(eq + 1)));
        }
        p.setProcessEnvironment(e);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        *out = output(p);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    const std::string entry = dir / "share/applications/" TUNAVO_APP_ID ".desktop";
    std::vector<std::string> desktop;
};

TEST_F(DesktopEntry, IsValidAndOfferedForMp3s) {
    QString out;
    EXPECT_EQ(0,
              run(QStringLiteral("desktop-file-validate"), {QString::fromStdString(entry)}, &out));
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    // As a package's installation does: desktops read the types from its index.
    ASSERT_EQ(0, run(QStringLiteral("update-desktop-database"),
                     {QString::fromStdString(dir / "share/applications")}, &out))
        << out.toStdString();
    for (const char* type : {"audio/mpeg", "audio/x-mp3"}) {
        EXPECT_EQ(0,
                  run(QStringLiteral("gio"), {QStringLiteral("mime"), QLatin1String(type)}, &out));
        EXPECT_TRUE(out.contains(QLatin1String(TUNAVO_APP_ID ".desktop"))) << out.toStdString();
    }
}

TEST_F(DesktopEntry, LaunchedWithTwoFilesItIsOnePlayerWithBothRowsInOrder) {
    // Not in name order, so that the order given shows.
    const std::vector<std::string> files = {real(dir.path()) + "/b 'x'.mp3",
                                            real(dir / "album") + "/1 one 100%.mp3"};
    const pid_t launcher = Spawn({"/usr/bin/gio", "launch", entry, files[0], files[1]}, desktop);
    EXPECT_EQ(0, waitExit(launcher));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return client.interface()->isServiceRegistered(QLatin1String(kService)).value(); },
        30000));
    playerPid();
    expectRows("Next", files);
    EXPECT_EQ(QStringList{QLatin1String(kService)}, playerNames());
    std::ifstream starts(dir / "starts");
    const std::string counts((std::istreambuf_iterator<char>(starts)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ("2\n", counts) << "one start with both files";
}

TEST_F(DesktopEntry, ThePlayersWindowNamesItsEntry) {
    const XvfbServer x;
    ASSERT_FALSE(x.display().empty());
    // One connection all along: when its last client leaves, an X server
    // starts afresh, and refuses whoever comes meanwhile.
    const XConnection c(xcb_connect(x.display().c_str(), nullptr), xcb_disconnect);
    ASSERT_EQ(0, xcb_connection_has_error(c.get()));
    std::vector<std::string> onX = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display()};
    for (const std::string& variable : env)
        if (variable.rfind("QT_QPA_PLATFORM=", 0) != 0)
            onX.push_back(variable);
    const pid_t player = Start({}, onX, dir / "stderr.txt");
    started.push_back(player);
    std::string wmClass;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !(wmClass = windowClassOf(c, player)).empty(); }, 30000))
        << readFile(dir / "stderr.txt");
    // Task bars tie a window to an entry by its class, the second string.
    const size_t end = wmClass.find('\0');
    ASSERT_NE(std::string::npos, end);
    const std::string windowClass = wmClass.substr(end + 1, wmClass.find('\0', end + 1) - end - 1);
    EXPECT_EQ(entryValue(entry, "StartupWMClass"), windowClass);
    EXPECT_FALSE(windowClass.empty());
}

} // namespace
} // namespace player_process
