// Folder nodes from the real folder search, and the folder path of a node.
#include "player/browser/explorer_tree.h"

#include "player/browser/explorer_view.h"
#include "player/browser/image_list.h"
#include "player/browser/sorted_list.h"
#include "tests/player/browser/browser_fixture.h"

namespace tunavo::testing {
namespace {

// Fills a real tree view with folder nodes through AddSubFolders and turns nodes back into folder
// paths with folderPathOf. The fixture puts the computer and drive C in the tree by hand, so each
// test begins with two nodes and a letter that leads to a temporary folder. AddSubFolders sorts
// through the list handed to it, and the path of a node it has added serves as the input for the
// level below. The order of the sorted list is also tested by itself.
class FolderTreeTest : public ::testing::Test {
  protected:
    FolderTreeTest() {
        letters.folders['C'] = tree.root();
        computer = view.addNode(0, "MYPC", "MYPC", "mycomputer", "mycomputer");
        // The text matters as well as the key: the "(C:)" at its end gives folderPathOf the drive
        // letter.
        drive = view.addNode(computer, "Parent1", "SYSTEM (C:)", "drvfixed", "");
    }
    std::vector<std::string> childTexts(int index) const {
        std::vector<std::string> texts;
        // Walks indexes, so it holds while a node's children were added in one run and are
        // numbered consecutively. A first child of 0 means there are none.
        for (int i = view.firstChild(index); i && i <= view.lastChild(index); ++i)
            texts.push_back(view.Text(i));
        return texts;
    }
    bool grey(int index) const {
        // A node without a brush of its own has the normal colour. One with a brush must have
        // exactly this grey, or the check fails here.
        const QBrush brush = view.Node(index)->foreground(0);
        EXPECT_TRUE(brush.style() == Qt::NoBrush || brush.color() == QColor(120, 120, 120));
        return brush.style() != Qt::NoBrush;
    }

    TempTree tree;
    LetterMap letters;
    ImageList images;
    ExplorerView view{images, nullptr};
    SortedList list{nullptr};
    int computer = 0, drive = 0;
};

TEST_F(FolderTreeTest, SortsMarkedNamesWithoutCaseAndGreysMarkedFolders) {
    tree.Folder("music");
    tree.Folder("Program Files");
    tree.Folder("zeta");
    // The leading dot makes it a hidden folder.
    tree.Folder(".config");
    tree.Folder("Music (old)");
    tree.Folder("d\xE9mo/inner"); // Latin-1, not UTF-8
    tree.File("song.mp3", 3);     // files never become nodes
    // Taking away the write permission of owner, group and others makes the folder read-only, the
    // second reason for grey.
    std::filesystem::permissions(tree.root() + "/Program Files",
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);

    AddSubFolders(list, view, "C:\\", drive, letters.resolver());

    // Without case, "music~~~" and "Music (old)~~~" differ at "~" and " ",
    // and the blank sorts first.
    const std::vector<std::string> want = {".config", "d\xE9mo",       "Music (old)",
                                           "music",   "Program Files", "zeta"};
    EXPECT_EQ(want, childTexts(drive));
    // The offsets below follow the wanted order: +0 is .config, +2 is Music (old) and +4 is
    // Program Files.
    const int first = view.firstChild(drive);
    EXPECT_TRUE(grey(first));      // hidden
    EXPECT_FALSE(grey(first + 2)); // Music (old)
    EXPECT_FALSE(grey(first + 3)); // music
    EXPECT_TRUE(grey(first + 4));  // read-only
    EXPECT_FALSE(grey(first + 5));
    // The folder keeps its bytes, so what lies below it is in reach.
    AddSubFolders(list, view, folderPathOf(view, first + 1), first + 1, letters.resolver());
    // The path used was "C:\d\xE9mo\" with its single byte E9. Turned into UTF-8 it would name a
    // different folder and inner would not be found.
    EXPECT_EQ(std::vector<std::string>{"inner"}, childTexts(first + 1));
    for (int i = first; i <= view.lastChild(drive); ++i) {
        EXPECT_EQ("cldfolder", view.Image(i));
        EXPECT_EQ("opnfolder", view.selectedImage(i));
        // Folder nodes carry no key, unlike drives, so they have to be looked up by text under
        // their parent.
        EXPECT_EQ("", view.Key(i));
    }
    // The list is used for sorting alone and comes back empty, ready for the next folder.
    EXPECT_EQ(0, list.listCount());
}

TEST_F(FolderTreeTest, AFolderThatCannotBeSearchedAddsNothing) {
    // Three ways to find nothing: a folder that does not exist, a letter with no mapping, and a
    // folder without subfolders.
    AddSubFolders(list, view, "C:\\missing\\", drive, letters.resolver());
    AddSubFolders(list, view, "Q:\\", drive, letters.resolver());
    tree.Folder("empty");
    AddSubFolders(list, view, "C:\\empty\\", drive, letters.resolver()); // only "." and ".."
    EXPECT_EQ(0, view.children(drive));
    // Just the computer and the drive from the fixture.
    EXPECT_EQ(2, view.nodeCount());
}

TEST_F(FolderTreeTest, FolderPathOfANode) {
    const int music = view.addNode(drive, "", "Music (old)", "cldfolder", "opnfolder");
    const int rock = view.addNode(music, "", "Rock", "cldfolder", "opnfolder");
    const int odd = view.addNode(computer, "Parent2", "Backup (2019) (D:)", "drvfixed", "");
    const int oddFolder = view.addNode(odd, "", "a)b", "cldfolder", "opnfolder");
    const int bare = view.addNode(computer, "Parent3", " (E:)", "drvcd", "");
    const int latin = view.addNode(rock, "", "d\xe9mo", "cldfolder", "opnfolder");

    struct Case {
        int node;
        const char* path;
    };
    // The computer lies above the drives and so has an empty path. From a drive down, the path is
    // the letter, then each folder's name with a backslash after it.
    const Case cases[] = {
        {computer, ""},
        {drive, "C:\\"},
        {music, "C:\\Music (old)\\"},
        {rock, "C:\\Music (old)\\Rock\\"},
        // A parenthesis in the label or a folder name does not move the drive letter.
        {odd, "D:\\"},
        {oddFolder, "D:\\a)b\\"},
        {bare, "E:\\"},
        {latin, "C:\\Music (old)\\Rock\\d\xe9mo\\"}, // bytes kept, not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.path, folderPathOf(view, c.node)) << view.fullPath(c.node);
    // The view's own path keeps the computer and the drive's label, where folderPathOf has "C:" in
    // their place.
    EXPECT_EQ("MYPC\\SYSTEM (C:)\\Music (old)\\Rock", view.fullPath(rock));
}

TEST(SortedList, KeepsItemsInCaseBlindOrder) {
    SortedList list(nullptr);
    for (const char* item :
         {"b~~~", "B~A~", "a~~~", "Program Files~A~", "music~~~", "ab~~~", "d\xE9mo~~~"})
        list.addItem(item);
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(list.listCount()));
    // This list counts from 0, unlike the tree nodes and the file rows.
    for (int i = 0; i < list.listCount(); ++i)
        items.push_back(list.List(i));
    // "ab" before "a~": the marker is part of the text, and "~" sorts after letters.
    const std::vector<std::string> want = {
        "ab~~~", "a~~~", "B~A~", "b~~~", "d\xE9mo~~~", "music~~~", "Program Files~A~"};
    // "B~A~" and "b~~~" agree without case for two characters; at the third, "A" comes before "~".
    EXPECT_EQ(want, items);
}

} // namespace
} // namespace tunavo::testing
