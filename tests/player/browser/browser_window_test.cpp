// The real browser window, offscreen, over a folder tree behind drive C:.
#include "player/browser/frm_explore.h"

#include "player/browser/explorer_view.h"
#include "player/browser/file_list_view.h"
#include "player/browser/sorted_list.h"
#include "player/main/logic/variables.h"
#include "tests/player/browser/browser_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace tunavo::testing {
namespace {

// Opens the browser over a temporary folder tree mapped to drive C, beside a CD drive D that is
// not ready, and works it by clicks, keys and menu actions. A test builds its window with Open(),
// finds a tree node by its key or by its name under a parent, and clicks it to fill the file list.
// Open Files then appends the selected rows to the playlist. The window writes to the fixture's
// vars and playlist, which outlive it because each test holds the window in a local variable.
class BrowserWindowTest : public ::testing::Test {
  protected:
    BrowserWindowTest() {
        tree.Folder("music/sub");
        tree.File("music/a.mp3", 100);
        tree.File("music/b.mp3", 200);
        tree.File("music/c.mp3", 300);
        tree.Folder("Program Files/x");
        tree.Folder("Docs");
        tree.File("Docs/readme.txt", 5);
        tree.Folder("Music (old)");
        tree.File("Music (old)/old.mp3", 1);
        // Mapping C to the temporary root makes "C:\music\" reach the music folder created above.
        // D gets no mapping, so a search there has no folder to read.
        letters.folders['C'] = tree.root();
        drives = {Drive('C', files::kDriveFixed, true, "SYSTEM"),
                  Drive('D', files::kDriveCdRom, false)};
    }

    // Waiting for exposure makes sure the window is really up before a test clicks in it.
    // activateWindow() merely asks for activation, so a test that relies on menu shortcuts must
    // wait for the active state itself.
    std::unique_ptr<frmExplore> Open() {
        auto window = std::make_unique<frmExplore>(vars, playlist, fakeSeams(drives, letters));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        return window;
    }
    // Adds the row to the selection and leaves other selected rows alone, so two calls select two
    // files. Rows count from 1, which leaves 0 free for a name that is not listed; the failure is
    // not fatal and the caller runs on.
    int selectRowNamed(FileListView& list, const std::string& name) {
        for (int i = 1; i <= list.rowCount(); ++i)
            if (list.rowText(i) == name) {
                list.setRowSelected(i, true);
                return i;
            }
        ADD_FAILURE() << name << " is not listed";
        return 0;
    }

    TempTree tree;
    LetterMap letters;
    std::vector<files::DriveProperties> drives;
    mVariables vars;
    PlainRows playlist;
};

TEST_F(BrowserWindowTest, LoadShowsTheDrivesWithTheirFirstFoldersAndNothingListed) {
    auto w = Open();
    ExplorerView& t = w->Explorer();
    // The name comes from fakeSeams, and loading the window stores it in the shared vars.
    EXPECT_EQ("MYPC", vars.ComputerName());
    EXPECT_EQ("Explorer.", w->windowTitle().toStdString());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->List1().isVisible());

    EXPECT_TRUE(t.Node(1)->isExpanded());
    // The keys follow the drives' places in the table, counted from 1: C is first and D second.
    const int c = t.indexOfKey("Parent1"), d = t.indexOfKey("Parent2");
    EXPECT_EQ("SYSTEM (C:)", t.Text(c));
    EXPECT_EQ(" (D:)", t.Text(d));
    // These are Docs, Music (old), music and Program Files.
    EXPECT_EQ(4, t.children(c));
    EXPECT_EQ(0, t.children(d));
    EXPECT_EQ(0, t.children(child(t, c, "music"))); // one level ahead only

    EXPECT_EQ(0, w->FileList().rowCount());
    EXPECT_FALSE(w->mnuFileCOpenFiles().isEnabled());
    EXPECT_FALSE(w->mnuMp3CSelectAll().isEnabled());
    EXPECT_TRUE(w->mnuFileExit().isEnabled());

    // The menus, separators included, with their shortcuts.
    auto* bar = w->findChild<QMenuBar*>();
    ASSERT_NE(nullptr, bar);
    std::vector<std::string> items;
    // The whole menu bar is flattened into one list, with menu titles in brackets to tell them
    // from their items. A single comparison then covers the order, the separators, the texts with
    // their "&" and the shortcuts.
    for (QAction* menu : bar->actions()) {
        items.push_back("[" + menu->text().toStdString() + "]");
        for (QAction* a : menu->menu()->actions())
            items.push_back(a->isSeparator() ? "-"
                                             : a->text().toStdString() + " " +
                                                   a->shortcut().toString().toStdString());
    }
    const std::vector<std::string> want = {"[&File]", "-", "Open Files Ctrl+O", "-", "E&xit Ctrl+X",
                                           "[Mp3]",   "-", "Select All Ctrl+T"};
    EXPECT_EQ(want, items);
}

TEST_F(BrowserWindowTest, ExpandingADriveLoadsTheNextLevelWithOneSearchPerChild) {
    auto w = Open();
    ExplorerView& t = w->Explorer();
    const int c = t.indexOfKey("Parent1");
    // Opening the window has already searched some folders, so what counts is the difference from
    // this number.
    const int before = *letters.searches;
    std::vector<Qt::CursorShape> whileSearching; // the pointer at each search
    *letters.onSearch = [&] { whileSearching.push_back(w->cursor().shape()); };
    // The hook refers to locals of this test, so it is set for this one expansion and cleared
    // straight after.
    t.setExpanded(c, true);
    *letters.onSearch = nullptr;
    // Drive C has four child folders and each is searched once, which is how their own children
    // become known.
    EXPECT_EQ(4, *letters.searches - before);
    EXPECT_EQ(std::vector<Qt::CursorShape>(4, Qt::WaitCursor), whileSearching);
    EXPECT_NE(Qt::WaitCursor, w->cursor().shape());
    EXPECT_EQ(std::vector<std::string>{"sub"},
              std::vector<std::string>{t.Text(t.firstChild(child(t, c, "music")))});
    EXPECT_EQ(1, t.children(child(t, c, "Program Files")));
    EXPECT_EQ(0, w->FileList().rowCount()); // expanding lists nothing

    // Children that already have children are not searched again.
    t.setExpanded(c, false);
    // By now music holds sub and Program Files holds x, so two of the four children drop out of
    // the next round.
    const int again = *letters.searches;
    t.setExpanded(c, true);
    EXPECT_EQ(2, *letters.searches - again); // Docs and Music (old) have no children yet
}

TEST_F(BrowserWindowTest, ClickingAFolderListsItsFilesAndOpenFilesAppendsTheSelection) {
    auto w = Open();
    ExplorerView& t = w->Explorer();
    FileListView& list = w->FileList();
    const int music = child(t, t.indexOfKey("Parent1"), "music");
    Click(t, music);
    // A click selects the node as well as listing its files.
    ASSERT_EQ(music, t.selectedIndex());
    EXPECT_EQ("opnfolder", t.selectedImage(music));
    ASSERT_EQ(3, list.rowCount());
    EXPECT_TRUE(w->mnuFileCOpenFiles().isEnabled());
    EXPECT_TRUE(w->mnuMp3CSelectAll().isEnabled());

    w->mnuFileCOpenFiles().trigger(); // nothing selected: nothing appended
    EXPECT_EQ(0, playlist.rowCount());

    const int a = selectRowNamed(list, "a.mp3");
    const int cc = selectRowNamed(list, "c.mp3");
    // Rows are appended in list order, whatever order they were selected in. The test assumes no
    // particular listing order and works it out from the indexes: with c.mp3 in row 1 and a.mp3 in
    // row 3, c.mp3 comes first.
    const std::string first = a < cc ? "a.mp3" : "c.mp3", second = a < cc ? "c.mp3" : "a.mp3";
    w->mnuFileCOpenFiles().trigger();
    w->mnuFileCOpenFiles().trigger(); // twice: appended twice, numbered on
    ASSERT_EQ(4, playlist.rowCount());
    const std::vector<std::string> names = {first, second, first, second};
    for (int i = 1; i <= 4; ++i) {
        // A playlist row's main text is the folder with its closing backslash; the file name is
        // kept in a sub item.
        EXPECT_EQ("C:\\music\\", playlist.rowText(i));
        EXPECT_EQ("0" + std::to_string(i) + ".", playlist.subItemText(i, sub_item::kOrdinal));
        EXPECT_EQ(names[static_cast<size_t>(i - 1)], playlist.subItemText(i, sub_item::kFileName));
        EXPECT_EQ("U", playlist.subItemText(i, sub_item::kPlayedMark));
    }
    // The second append has not moved the current row away from the first.
    EXPECT_EQ(1, playlist.currentIndex());
    EXPECT_TRUE(list.rowSelected(a)); // the selection stays, and so does the window
    EXPECT_TRUE(w->isVisible());
}

TEST_F(BrowserWindowTest, ShortcutsSelectAllAndOpenOnlyWhileFilesAreListed) {
    // Nine rows beforehand make the next ordinals 10 to 12, where the leading zero must be gone.
    for (int i = 0; i < 9; ++i)
        appendFile(playlist, "C:\\x\\", "earlier.mp3");
    auto w = Open();
    ExplorerView& t = w->Explorer();
    const int c = t.indexOfKey("Parent1");
    Click(t, child(t, c, "music"));
    // Qt runs a window's shortcuts only while that window is active, so without this wait the keys
    // below could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(12, playlist.rowCount());
    for (int i = 1; i <= 3; ++i) {
        // With i = 1 this is row 10, numbered "10." and not "010.".
        EXPECT_EQ(std::to_string(9 + i) + ".", playlist.subItemText(9 + i, sub_item::kOrdinal));
        EXPECT_EQ(w->FileList().rowText(i), playlist.subItemText(9 + i, sub_item::kFileName));
    }

    // A folder with no MP3s: both commands off, so the shortcuts do nothing.
    Click(t, child(t, c, "Docs"));
    EXPECT_EQ(0, w->FileList().rowCount());
    EXPECT_FALSE(w->mnuFileCOpenFiles().isEnabled());
    EXPECT_FALSE(w->mnuMp3CSelectAll().isEnabled());
    QTest::keyClick(w.get(), Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(12, playlist.rowCount());

    // Only the first "(" and ")" count, and those are the drive's.
    Click(t, child(t, c, "Music (old)"));
    QTest::keyClick(w.get(), Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
    // One file joins the twelve rows already there.
    ASSERT_EQ(13, playlist.rowCount());
    EXPECT_EQ("C:\\Music (old)\\", playlist.rowText(13));
    EXPECT_EQ("old.mp3", playlist.subItemText(13, sub_item::kFileName));

    // Exit hides the window but does not destroy it, since w still owns it and can be asked below.
    QTest::keyClick(w.get(), Qt::Key_X, Qt::ControlModifier); // Exit
    EXPECT_FALSE(w->isVisible());
}

TEST_F(BrowserWindowTest, KeysAndRepeatedClicksListButFocusAloneDoesNot) {
    auto w = Open();
    ExplorerView& t = w->Explorer();
    t.setFocus();
    // Lets the events that follow the focus change arrive, so that a listing started by them would
    // show up in the next check.
    QApplication::processEvents();
    EXPECT_EQ(0, w->FileList().rowCount());
    EXPECT_FALSE(w->mnuFileCOpenFiles().isEnabled());

    const int c = t.indexOfKey("Parent1");
    Click(t, child(t, c, "music"));
    ASSERT_EQ(3, w->FileList().rowCount());
    // Created after the first listing, so a fourth row can come only from a new reading of the
    // folder.
    tree.File("music/d.mp3", 4);
    Click(t, child(t, c, "music")); // the same node again reads the folder again
    EXPECT_EQ(4, w->FileList().rowCount());

    // Moving the selection by key must list the folder just as a click does, without a further
    // Enter.
    QTest::keyClick(&t, Qt::Key_Up); // to "Music (old)", which sorts before "music"
    EXPECT_EQ(child(t, c, "Music (old)"), t.selectedIndex());
    ASSERT_EQ(1, w->FileList().rowCount());
    EXPECT_EQ("old.mp3", w->FileList().rowText(1));
}

TEST_F(BrowserWindowTest, ScreenReadersHearTheTreeAndTheListByNameAndTabGoesBetween) {
    auto w = Open();
    EXPECT_EQ("Folders", w->Explorer().accessibleName().toStdString());
    EXPECT_EQ("MP3 files", w->FileList().accessibleName().toStdString());
    w->Explorer().setFocus();
    QTest::keyClick(&w->Explorer(), Qt::Key_Tab);
    EXPECT_EQ(&w->FileList(), QApplication::focusWidget());
    // Qt reports Shift+Tab as the separate key Backtab, so sending Key_Tab with Shift would not be
    // the same event.
    QTest::keyClick(&w->FileList(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(&w->Explorer(), QApplication::focusWidget());
}

TEST_F(BrowserWindowTest, ADriveWithoutMediumListsNothingAndGrowsNothing) {
    auto w = Open();
    ExplorerView& t = w->Explorer();
    const int d = t.indexOfKey("Parent2");
    Click(t, d);
    // The drive can still be selected although it has nothing to show.
    EXPECT_EQ(d, t.selectedIndex());
    EXPECT_EQ(0, t.children(d));
    EXPECT_EQ(0, w->FileList().rowCount());
    EXPECT_FALSE(w->mnuFileCOpenFiles().isEnabled());
}

} // namespace
} // namespace tunavo::testing
