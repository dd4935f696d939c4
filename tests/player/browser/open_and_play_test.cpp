// The main window's Open button shows the browser; what it adds plays.
#include "platform/files/drive_map.h"
#include "platform/files/short_path.h"
#include "platform/mci/mci.h"
#include "player/browser/explorer_view.h"
#include "player/browser/file_list_view.h"
#include "player/main/window/frm_main.h"
#include "player/main/window/image_button.h"
#include "player/main/window/playlist_view.h"
#include "tests/player/browser/browser_fixture.h"
#include "tests/support/awkward_paths.h"
#include "tests/support/drive_holding.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <utility>

namespace tunavo::testing {
namespace {

// While the browser is up (modally, so from the event loop), do this with it.
// Its load lets events run before it shows, so wait for it to show.
void withBrowser(std::function<void(frmExplore&)> use) {
    // Returns at once, so it must be called before the click on Open: that click stays inside
    // exec() until the browser closes. The timer fires within that inner event loop and so gets to
    // the window while the caller is still waiting.
    auto* poll = new QTimer(QApplication::instance());
    poll->setInterval(10);
    // 500 tries at 10 ms each allow the browser about five seconds to appear.
    QObject::connect(
        poll, &QTimer::timeout, [poll, use = std::move(use), triesLeft = 500]() mutable {
            // Null when no modal window is up and also when the modal window is of another type;
            // both count as not there yet.
            auto* browser = dynamic_cast<frmExplore*>(QApplication::activeModalWidget());
            if (!browser && --triesLeft > 0)
                return;
            // Stopped before use runs, because use may let events through and a further tick would
            // then start it a second time.
            poll->stop();
            // Deletion is put off until control is back in the event loop, since the code running
            // now belongs to this timer's connection.
            poll->deleteLater();
            if (!browser) {
                ADD_FAILURE() << "no browser is showing";
                return;
            }
            use(*browser);
            // Ends exec(), which lets the click on Open return. A failed ASSERT inside use leaves
            // use alone, so this line is still reached and the test does not hang.
            browser->mnuFileExit().trigger();
        });
    poll->start();
}

// Playback commands succeed and say nothing.
PlayerSeams QuietSeams() {
    PlayerSeams seams;
    // The reply buffer is optional. Where there is one it is set to an empty string, so that the
    // caller never reads stale text.
    seams.Send = [](const char*, char* reply, uint32_t length) {
        if (reply && length)
            reply[0] = '\0';
        return 0u;
    };
    // A result of 0 says that no short path could be made.
    seams.shortPath = [](const char*, char*, uint32_t) { return 0u; };
    return seams;
}

// The device says the open track plays, and its position moves on.
void expectPlayingAndMoving() {
    char mode[30] = {};
    // A failed ASSERT leaves this function but not the test that called it.
    ASSERT_EQ(0u, mci::mciSendStringA("status mp3 mode", mode, sizeof mode, nullptr));
    EXPECT_STREQ("playing", mode);
    // Events keep running during the wait, which ends as soon as the position is above zero and
    // after three seconds at most.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            char position[30] = {};
            mci::mciSendStringA("status mp3 position", position, sizeof position, nullptr);
            return std::atoi(position) > 0;
        },
        3000))
        << "the position never moved";
}

// The player as it runs: real playback, real short paths, the real browser; shown.
std::unique_ptr<frmMain> playerOnRealDevices() {
    PlayerSeams seams;
    // The player's seam has no window to notify, so the fourth argument is filled in as null here.
    seams.Send = [](const char* command, char* reply, uint32_t length) {
        return mci::mciSendStringA(command, reply, length, nullptr);
    };
    seams.shortPath = files::GetShortPathNameA;
    auto window = std::make_unique<frmMain>(std::move(seams));
    // The seam below keeps this plain pointer. It stays valid when the unique_ptr is handed to the
    // caller, because the window itself does not move.
    frmMain* w = window.get();
    w->setBrowserSeam([w] {
        // Built anew for each click on Open and destroyed when exec() returns, so nothing listed
        // in one showing is carried to the next.
        frmExplore browser(w->logic().State().vars, w->lstFiles(), systemBrowserSeams(), w);
        browser.exec();
    });
    w->show();
    return window;
}

TEST(OpenButton, ShowsAFreshBrowserEachTimeThatFillsThePlaylist) {
    TempTree tree;
    tree.Folder("Music");
    tree.File("Music/one.mp3", 10);
    tree.File("Music/two.mp3", 20);
    LetterMap letters;
    letters.folders['C'] = tree.root();
    // Declared before the window, like the letter map, because the window's seam refers to both.
    const std::vector<files::DriveProperties> drives = {
        Drive('C', files::kDriveFixed, true, "SYS")};

    frmMain window(QuietSeams());
    int showings = 0;
    window.setBrowserSeam([&] {
        ++showings;
        frmExplore browser(window.logic().State().vars, window.lstFiles(),
                           fakeSeams(drives, letters, "DESK"), &window);
        browser.exec();
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Sets up what will happen in the browser; it does not run until the click below has opened
    // it.
    withBrowser([](frmExplore& b) {
        ExplorerView& t = b.Explorer();
        Click(t, child(t, t.indexOfKey("Parent1"), "Music"));
        b.mnuMp3CSelectAll().trigger();
        b.mnuFileCOpenFiles().trigger();
        // The rows are in the playlist behind the browser at once.
        auto* main = dynamic_cast<frmMain*>(b.parentWidget());
        ASSERT_NE(nullptr, main);
        EXPECT_EQ(2, main->lstFiles().rowCount());
    });
    // Comes back only after the browser has closed, so the checks that follow see the finished
    // playlist.
    QTest::mouseClick(&window.imgControl(button::kOpen), Qt::LeftButton);
    EXPECT_EQ(1, showings);
    // The name given to the browser's seams has reached the main window's own variables.
    EXPECT_EQ("DESK", window.logic().State().vars.ComputerName());
    ASSERT_EQ(2, window.lstFiles().rowCount());
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ("C:\\Music\\", window.lstFiles().rowText(i));
        EXPECT_EQ("0" + std::to_string(i) + ".",
                  window.lstFiles().subItemText(i, sub_item::kOrdinal));
        EXPECT_EQ("U", window.lstFiles().subItemText(i, sub_item::kPlayedMark));
    }
    EXPECT_EQ(1, window.lstFiles().currentIndex());
    EXPECT_EQ(Qt::ArrowCursor, window.cursor().shape());

    // The second showing starts afresh: no listing, commands off.
    withBrowser([](frmExplore& b) {
        EXPECT_EQ(0, b.FileList().rowCount());
        EXPECT_FALSE(b.mnuFileCOpenFiles().isEnabled());
        EXPECT_FALSE(b.mnuMp3CSelectAll().isEnabled());
    });
    QTest::mouseClick(&window.imgControl(button::kOpen), Qt::LeftButton);
    EXPECT_EQ(2, showings);
    // The second browser added nothing, and the rows from the first are still there.
    EXPECT_EQ(2, window.lstFiles().rowCount());
}

// The drive letter and the folder names below its mount point, by the
// system's drive map: the nodes the real browser shows on the way there.
std::pair<char, std::vector<std::string>> wayTo(const std::string& unixFolder) {
    const files::DriveMap map = files::DriveMap::fromSystem();
    const files::Drive* best = driveHolding(map, unixFolder);
    // With no drive holding the folder the result has the letter '\0', which the caller checks
    // for.
    if (!best)
        return {};
    std::vector<std::string> names;
    // What is left may begin with a slash or not. Mounted at "/", the folder "/tmp/x" leaves
    // "tmp/x"; mounted at "/mnt", "/mnt/x" leaves "/x", whose empty first name is skipped.
    std::istringstream rest(unixFolder.substr(best->mountPoint.size()));
    for (std::string name; std::getline(rest, name, '/');)
        if (!name.empty())
            names.push_back(name);
    return {best->letter, names};
}

TEST(OpenButton, AFileAddedThroughTheRealBrowserPlays) {
    TempTree tree;
    const std::string folder = tree.Folder("Music (old) & more");
    // Real playback needs a real MP3, not a file of a given size as in the test above.
    std::filesystem::copy_file(std::string(TUNAVO_CORPUS) + "/mp3/mutagen_silence-44-s.mp3",
                               folder + "/silence 44.mp3");
    const auto [letter, names] = wayTo(folder);
    ASSERT_NE('\0', letter);

    const std::unique_ptr<frmMain> shown = playerOnRealDevices();
    frmMain& window = *shown;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The two names come from a structured binding, which a C++17 lambda cannot capture directly,
    // so they are copied into captures of their own.
    withBrowser([letter = letter, names = names](frmExplore& b) {
        ExplorerView& t = b.Explorer();
        int node = 0;
        // Finds the drive by the last four characters of its text, such as "(C:)", whatever label
        // stands before them. The length is checked first because size() - 4 would wrap round on a
        // shorter text.
        for (int i = t.firstChild(1); i && i <= t.lastChild(1) && !node; ++i)
            if (t.Text(i).size() >= 4 &&
                t.Text(i).substr(t.Text(i).size() - 4) == std::string("(") + letter + ":)")
                node = i;
        ASSERT_NE(0, node) << "no node for drive " << letter;
        for (const std::string& name : names) {
            // The click loads the level below, so it must come before the search for the next
            // name.
            Click(t, node);
            node = child(t, node, name);
            ASSERT_NE(0, node) << name;
        }
        // The loop stops with the last folder found but not yet clicked; this click lists its
        // file.
        Click(t, node);
        ASSERT_EQ(1, b.FileList().rowCount());
        b.mnuMp3CSelectAll().trigger();
        b.mnuFileCOpenFiles().trigger();
    });
    QTest::mouseClick(&window.imgControl(button::kOpen), Qt::LeftButton);
    ASSERT_EQ(1, window.lstFiles().rowCount());
    EXPECT_EQ("silence 44.mp3", window.lstFiles().subItemText(1, sub_item::kFileName));
    const std::string rowFolder = window.lstFiles().rowText(1);
    // The folders in between depend on where the temporary tree lies on this machine, so only the
    // drive and the test's own folder are checked.
    EXPECT_EQ(std::string(1, letter) + ":\\", rowFolder.substr(0, 3));
    EXPECT_NE(std::string::npos, rowFolder.find("\\Music (old) & more\\"));

    QTest::mouseClick(&window.imgControl(button::kPlay), Qt::LeftButton);
    EXPECT_TRUE(window.logic().State().vars.IsPlaying());
    // A length from 3676 to 3796 passes, which leaves room for how the device measures the track.
    EXPECT_NEAR(3736, window.logic().State().vars.TrackLength(), 60);
    expectPlayingAndMoving();
    // Playing has changed the mark from the "U" that an appended row starts with.
    EXPECT_EQ("P", window.lstFiles().subItemText(1, sub_item::kPlayedMark));
    QTest::mouseClick(&window.imgControl(button::kStop), Qt::LeftButton);
    EXPECT_FALSE(window.logic().State().vars.IsPlaying());
}

// The names of the nodes from the computer down to a Unix folder, by the
// system's drive map: the drive node's ending "(X:)", then the folders' names
// as the browser shows them.
std::vector<std::string> nodesTo(const std::string& unixFolder) {
    std::string drivePath;
    // An empty result tells the caller that no drive leads to this folder.
    if (!files::DriveMap::fromSystem().toDrivePath(unixFolder, &drivePath))
        return {};
    // For "C:\a\b" this gives "(C:)". The rest begins at character 3, after "C:\", and splits into
    // "a" and "b".
    std::vector<std::string> names = {"(" + drivePath.substr(0, 2) + ")"};
    std::istringstream rest(drivePath.substr(3));
    for (std::string name; std::getline(rest, name, '\\');)
        names.push_back(name);
    return names;
}

// Every file a user can see is listed, appended and heard: long, non-ASCII and
// non-UTF-8 names, backslashes, quotes and newlines.
TEST(OpenButton, EveryAwkwardFileIsListedAppendedAndPlays) {
    TempTree tree;
    const std::vector<AwkwardPath> paths = awkwardPaths();
    for (const AwkwardPath& a : paths) {
        // Makes all missing levels and accepts those that exist, so two paths may share a parent
        // folder.
        std::filesystem::create_directories(tree.root() + "/" + a.folder);
        std::filesystem::copy_file(std::string(TUNAVO_CORPUS) + "/mp3/mutagen_silence-44-s.mp3",
                                   tree.root() + "/" + a.folder + "/" + a.name);
    }

    const std::unique_ptr<frmMain> shown = playerOnRealDevices();
    frmMain& window = *shown;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    withBrowser([&](frmExplore& b) {
        ExplorerView& t = b.Explorer();
        // One showing of the browser serves all the paths. Each pass appends one row, so the
        // playlist ends up in the order of paths.
        for (const AwkwardPath& a : paths) {
            SCOPED_TRACE(a.what);
            const std::vector<std::string> nodes = nodesTo(tree.root() + "/" + a.folder);
            // Leaves the whole lambda, so the paths after this one are not tried and the row count
            // below fails as well.
            ASSERT_FALSE(nodes.empty());
            // nodes[0] is the ending of the drive's text and is matched here; the folder names
            // start at nodes[1].
            int node = 0;
            for (int i = t.firstChild(1); i && i <= t.lastChild(1) && !node; ++i)
                if (t.Text(i).size() >= 4 && t.Text(i).substr(t.Text(i).size() - 4) == nodes[0])
                    node = i;
            // Each folder as a click makes it: selected, then its handler.
            for (size_t k = 1; node && k < nodes.size(); ++k) {
                t.Select(node);
                b.Explorer_NodeClick(node);
                node = child(t, node, nodes[k]);
                ASSERT_NE(0, node) << "no node " << nodes[k];
            }
            t.Select(node);
            b.Explorer_NodeClick(node);
            // Each path must have a folder with no other MP3 in it for this to hold.
            ASSERT_EQ(1, b.FileList().rowCount());
            b.mnuMp3CSelectAll().trigger();
            b.mnuFileCOpenFiles().trigger();
        }
    });
    QTest::mouseClick(&window.imgControl(button::kOpen), Qt::LeftButton);
    ASSERT_EQ(static_cast<int>(paths.size()), window.lstFiles().rowCount());

    for (int i = 1; i <= window.lstFiles().rowCount(); ++i) {
        // Row i was appended for paths[i - 1], so a failure is reported with the right
        // description.
        SCOPED_TRACE(paths[static_cast<size_t>(i - 1)].what);
        // Play starts from the selected row.
        window.lstFiles().selectRow(i);
        QTest::mouseClick(&window.imgControl(button::kPlay), Qt::LeftButton);
        expectPlayingAndMoving();
        // Without stopping, this track could still be playing with its position above zero and
        // satisfy the checks meant for the next one.
        QTest::mouseClick(&window.imgControl(button::kStop), Qt::LeftButton);
    }
}

} // namespace
} // namespace tunavo::testing
