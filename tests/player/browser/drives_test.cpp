// cDrives over a table of drives, on the real tree control.
#include "player/browser/drives.h"

#include "player/browser/explorer_view.h"
#include "player/browser/image_list.h"
#include "player/main/logic/variables.h"
#include "tests/player/browser/browser_fixture.h"

#include <QImage>
#include <set>
#include <utility>

namespace tunavo::testing {
namespace {

// Runs cDrives over small tables of drives and checks the nodes it leaves in a real tree view; the
// pictures those nodes name are checked on their own. Load() sets the computer's name, then hands
// cDrives a factory for the drive table and fills the tree in one call. The computer becomes node
// 1 and the drives its children. The view is built on the image list, so images stands before tree
// here and is destroyed after it.
struct Built {
    ImageList images;
    ExplorerView tree{images, nullptr};
    mVariables vars;
};

void Load(Built& b, std::vector<files::DriveProperties> drives, int* creations = nullptr) {
    b.vars.setComputerName("MYPC");
    // The factory is called more than once in a load, so it keeps the table and builds a new
    // TableDrives from it each time instead of moving the table out.
    cDrives(b.tree, b.vars, [drives = std::move(drives), creations] {
        // A test that does not care how often the table is created passes no counter.
        if (creations)
            ++*creations;
        return std::make_unique<TableDrives>(drives);
    }).subLoadTreeView();
}

TEST(Drives, OneNodePerDriveOfAKnownKindKeyedByItsPlace) {
    Built b;
    int creations = 0;
    Load(b,
         {Drive('A', files::kDriveRemovable, false), Drive('C', files::kDriveFixed, true, "SYSTEM"),
          Drive('D', files::kDriveCdRom, false, "STALE"), Drive('E', 7, true, "ODD"),
          Drive('F', files::kDriveNetwork, true, ""), Drive('G', files::kDriveRamDisk, true, "RAM"),
          Drive('H', files::kDriveUnknown, true, "X")},
         &creations);
    EXPECT_EQ(2, creations); // once in each of the two procedures

    // Seven drives less the one of unknown kind number 7 leave six, and the computer makes seven
    // nodes.
    ASSERT_EQ(7, b.tree.nodeCount());
    EXPECT_EQ("MYPC", b.tree.Text(1));
    EXPECT_EQ("MYPC", b.tree.Key(1));
    EXPECT_EQ("mycomputer", b.tree.Image(1));
    EXPECT_EQ("mycomputer", b.tree.selectedImage(1));

    struct Want {
        const char* key;
        const char* text;
        const char* image;
    };
    // E (kind 7) gets no node, and its number 4 is skipped; D's label is not
    // read since the drive is not ready; F's empty label reads like not ready.
    const Want want[] = {
        {"Parent1", " (A:)", "drvremove"},    {"Parent2", "SYSTEM (C:)", "drvfixed"},
        {"Parent3", " (D:)", "drvcd"},        {"Parent5", " (F:)", "drvremote"},
        {"Parent6", "RAM (G:)", "drvmemory"}, {"Parent7", "X (H:)", "drvunknown"}};
    for (const Want& w : want) {
        const int i = b.tree.indexOfKey(w.key);
        // Nodes count from 1, so index 0 means that no node has this key.
        ASSERT_NE(0, i) << w.key;
        EXPECT_EQ(w.text, b.tree.Text(i)) << w.key;
        EXPECT_EQ(w.image, b.tree.Image(i)) << w.key;
        // Unlike the computer, a drive node is given no separate picture for its selected state.
        EXPECT_EQ("", b.tree.selectedImage(i)) << w.key;
        EXPECT_EQ(1, b.tree.depth(i)) << w.key;
    }
    EXPECT_EQ(0, b.tree.indexOfKey("Parent4"));
    EXPECT_EQ(6, b.tree.children(1));
}

TEST(Drives, NoDrivesLeavesTheComputerAlone) {
    Built b;
    Load(b, {});
    EXPECT_EQ(1, b.tree.nodeCount());
    EXPECT_EQ(0, b.tree.children(1));
}

TEST(Drives, AnEmptyComputerNameStillHoldsTheDrives) {
    Built b;
    // The computer's name is not set here, so node 1 has an empty text and nothing to be told by
    // except its place.
    cDrives(b.tree, b.vars, [] {
        return std::make_unique<TableDrives>(
            std::vector<files::DriveProperties>{Drive('C', files::kDriveFixed, true)});
    }).subLoadTreeView();
    ASSERT_EQ(2, b.tree.nodeCount());
    // Depth 1 puts the drive below the computer and not beside it.
    EXPECT_EQ(1, b.tree.depth(2));
}

TEST(Drives, ImageListHoldsNineDistinctSixteenPixelPictures) {
    ImageList images;
    const std::vector<std::string> keys = {"cldfolder",  "opnfolder",  "drvcd",
                                           "drvremove",  "drvfixed",   "drvremote",
                                           "mycomputer", "drvunknown", "drvmemory"};
    EXPECT_EQ(keys, images.keys());
    std::set<QByteArray> seen;
    for (const auto& key : keys) {
        const QImage picture = images.icon(key).pixmap(16, 16).toImage();
        ASSERT_EQ(QSize(16, 16), picture.size()) << key;
        // The pixels are copied into the set, where equal pictures fall together. Two keys sharing
        // a picture would leave fewer than nine entries.
        seen.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()),
                               static_cast<int>(picture.sizeInBytes())));
    }
    EXPECT_EQ(keys.size(), seen.size());
    EXPECT_TRUE(images.icon("nosuch").isNull());
}

} // namespace
} // namespace tunavo::testing
