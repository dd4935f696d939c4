// Files and folders dropped on the window from a file manager append their
// MP3s as "Open Files" does, in name order, and start nothing.
#include "platform/files/drive_map.h"
#include "platform/files/file_uri.h"
#include "tests/player/desktop/desktop_fixture.h"
#include "tests/support/drive_holding.h"
#include "tests/support/test_env.h"

#include <QDropEvent>
#include <QMimeData>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace tunavo::testing {
namespace {

// The folder path a row keeps for a real folder: its drive's letter, then
// the rest below the drive's mount point.
std::string rowFolder(const std::string& unixFolder) {
    const files::DriveMap map = files::DriveMap::fromSystem();
    const files::Drive* drive = driveHolding(map, unixFolder);
    if (!drive)
        return {};
    std::string rest = unixFolder.substr(drive->mountPoint == "/" ? 0 : drive->mountPoint.size());
    for (char& c : rest)
        c = c == '/' ? '\\' : c;
    if (rest.empty() || rest[0] != '\\')
        rest = "\\" + rest;
    return std::string(1, drive->letter) + ":" + rest + "\\";
}

std::string real(const std::string& path) {
    std::error_code ec; // a path that does not resolve gives ""
    return std::filesystem::canonical(path, ec).string();
}

class DropTest : public DesktopTest {
  protected:
    DropTest() {
        mkdir((dir / "album").c_str(), 0755);
        mkdir((dir / "other").c_str(), 0755);
        for (const char* name :
             {"album/02 b.mp3", "album/01 caf\xe9 \"100%\".mp3", "album/03\nnew line.mp3",
              "album/cover.jpg", "other/single.MP3", "other/readme.txt"})
            std::ofstream(dir / name) << "x";
    }

    // Drags the list over the window and drops it; whether the window took it.
    bool drop(const QByteArray& uriList) {
        QMimeData mime;
        mime.setData(QStringLiteral("text/uri-list"), uriList);
        const QPoint at(window.width() / 2, window.height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        return drop.isAccepted();
    }

    std::vector<std::string> Row(int i) {
        PlaylistView& rows = window.lstFiles();
        return {rows.rowText(i), rows.subItemText(i, sub_item::kOrdinal),
                rows.subItemText(i, sub_item::kFileName),
                rows.subItemText(i, sub_item::kPlayedMark)};
    }

    TempDir dir;
};

TEST_F(DropTest, AppendsTheDroppedFilesAndTheMp3sOfDroppedFoldersInNameOrder) {
    addTracks(1);
    const std::string album = real(dir / "album"), other = real(dir / "other");
    // In the order a file manager may give them: the single file first.
    const QByteArray list = QByteArray::fromStdString(
        "# from a file manager\r\n" + files::fileUriFromPath(other + "/single.MP3") + "\r\n" +
        files::fileUriFromPath(other + "/readme.txt") + "\r\n" + files::fileUriFromPath(album) +
        "\r\n");
    ASSERT_TRUE(drop(list));

    ASSERT_EQ(5, window.lstFiles().rowCount());
    const std::vector<std::vector<std::string>> expected = {
        {rowFolder(album), "02.", "01 caf\xe9 \"100%\".mp3", "U"},
        {rowFolder(album), "03.", "02 b.mp3", "U"},
        {rowFolder(album), "04.", "03\nnew line.mp3", "U"},
        {rowFolder(other), "05.", "single.MP3", "U"},
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[static_cast<size_t>(i)], Row(i + 2));
    EXPECT_EQ(1, Current());
    EXPECT_TRUE(mci.Take().empty()); // a drop starts nothing, as "Open Files"
}

TEST_F(DropTest, DropsOfOtherKindsAreRefused) {
    QMimeData mime;
    mime.setText(QStringLiteral("/etc/passwd"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_TRUE(drop("http://example.com/a.mp3\r\n"));
    EXPECT_EQ(0, window.lstFiles().rowCount());
}

} // namespace
} // namespace tunavo::testing
