// Files from the desktop into playlist rows: which files, in which order, in
// which row format; names as bytes.
#include "player/desktop/file_intake.h"

#include "platform/files/drive_map.h"
#include "player/desktop/uri_list.h"
#include "tests/player/main/plain_rows.h"
#include "tests/support/test_env.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunavo::testing {
namespace {

// Checks the steps that turn desktop files into playlist rows, each on its own: a URI list into
// paths, paths into the MP3s they stand for, and MP3 paths into rows. The path tests work on real
// files in a temporary folder, while the row and URI tests use made-up paths, with the drives and
// host name passed in, so the machine's own do not matter. Names with a lone 0xE9 byte, a quote, a
// percent sign or a line break run through them, so a step that re-encodes or splits names fails.
void touch(const std::string& path) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test looks for it.
    std::ofstream(path) << "x";
}

// A folder as a file manager shows one: MP3s with awkward names, other files,
// a sub-folder with an MP3 in it, and a folder whose name looks like an MP3.
class IntakeTest : public ::testing::Test {
  protected:
    IntakeTest() {
        for (const char* name :
             {"b.mp3", "A.MP3", "c d.mp3", "caf\xe9 \"%\n.mp3", "a.mp3", "notes.txt", "x.mp3.bak"})
            touch(dir / name);
        // The folder has to come before its file: a stream creates no folders and would fail
        // without a word.
        mkdir((dir / "sub").c_str(), 0755);
        touch(dir / "sub/inner.mp3");
        // Catches a check that goes by the name's ending and not by the kind of entry.
        mkdir((dir / "folder.mp3").c_str(), 0755);
    }
    TempDir dir;
};

TEST_F(IntakeTest, AFolderGivesTheMp3sDirectlyInItInNameOrder) {
    // Capitals come before small letters, and "c d" before "caf" because a space sorts below "a".
    // The MP3 inside sub is absent, as sub-folders are not entered.
    const std::vector<std::string> expected = {dir / "A.MP3", dir / "a.mp3", dir / "b.mp3",
                                               dir / "c d.mp3", dir / "caf\xe9 \"%\n.mp3"};
    EXPECT_EQ(expected, mp3Files({dir.path()}));
}

TEST_F(IntakeTest, FilesStandForThemselvesInTheOrderGivenWhenTheyAreMp3s) {
    // The order is kept unsorted. Dropped are a wrong ending, a file that does not exist and a
    // path that is not absolute; sub/inner.mp3 counts here because it is named itself.
    const std::vector<std::string> given = {dir / "c d.mp3",     dir / "notes.txt",
                                            dir / "missing.mp3", dir / "sub/inner.mp3",
                                            "relative.mp3",      dir / "a.mp3"};
    const std::vector<std::string> expected = {dir / "c d.mp3", dir / "sub/inner.mp3",
                                               dir / "a.mp3"};
    EXPECT_EQ(expected, mp3Files(given));
}

TEST_F(IntakeTest, AbsolutePathResolvesTheFolderAndKeepsTheName) {
    ASSERT_EQ(0, symlink((dir / "sub").c_str(), (dir / "link").c_str()));
    // The temporary folder's own path may run through a link, so the expected values start from
    // its resolved form. realpath allocates the result, which is freed once copied.
    char* realDir = realpath(dir.path().c_str(), nullptr);
    const std::string real = realDir;
    free(realDir);
    struct Case {
        std::string path, cwd, expected;
    };
    // Only the folder must exist: a missing file in a real folder still gets a path, a missing
    // folder gives "".
    const Case cases[] = {
        {"a.mp3", dir.path(), real + "/a.mp3"},
        {"./sub/../c d.mp3", dir.path(), real + "/c d.mp3"},
        {dir / "link/inner.mp3", "/", real + "/sub/inner.mp3"},
        {"sub/", dir.path(), real + "/sub"},
        {".", dir / "sub", real + "/sub"},
        {"missing.mp3", dir.path(), real + "/missing.mp3"}, // mp3Files drops it later
        {"nowhere/a.mp3", dir.path(), ""},
        {"", dir.path(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.expected, absolutePath(c.path, c.cwd));
    }
}

TEST(FileIntake, AppendsRowsInTheOpenFilesFormatOnTheirDrive) {
    const files::DriveMap drives =
        files::DriveMap::fromMountsText("/dev/sda1 / ext4 rw 0 0\n"
                                        "/dev/sdb1 /media/usb vfat rw 0 0\n");
    PlainRows rows;
    rows.appendRow("C:\\Old\\", "01.", "old.mp3", "P");
    // /media/usb also lies under /, yet its files go to D:, so the deeper mount decides. Row
    // numbers start at 1, so the first new row after the old one is 2.
    const int first = appendFiles(rows,
                                  {"/home/ann/Music/a b.mp3", "/media/usb/caf\xe9\n.mp3",
                                   "/media/usb/Rock/x.mp3", "relative.mp3"},
                                  drives);
    EXPECT_EQ(2, first);
    ASSERT_EQ(4, rows.rowCount());
    const PlainRows::Row expected[] = {{"C:\\home\\ann\\Music\\", "02.", "a b.mp3", "U"},
                                       {"D:\\", "03.", "caf\xe9\n.mp3", "U"},
                                       {"D:\\Rock\\", "04.", "x.mp3", "U"}};
    for (int i = 0; i < 3; ++i) {
        // Rows counts from 0 and its first entry is the old row, hence the 1 added.
        const PlainRows::Row& row = rows.Rows[static_cast<size_t>(i) + 1];
        EXPECT_EQ(expected[i].text, row.text);
        EXPECT_EQ(expected[i].ordinal, row.ordinal);
        EXPECT_EQ(expected[i].name, row.name);
        EXPECT_EQ(expected[i].mark, row.mark);
    }
    // 0 is no row number, so it can stand for nothing appended.
    EXPECT_EQ(0, appendFiles(rows, {}, drives));
}

TEST(UriList, GivesTheLocalPathsAsBytes) {
    // Escapes become single bytes, so %E9 gives 0xE9. An empty host, localhost and the given host
    // name count as local; another host, another scheme or a cut-off escape such as "%2." drops
    // just that line.
    const std::string list = "# dropped from a file manager\r\n"
                             "file:///music/a%20b.mp3\r\n"
                             "file:///music/caf%E9%0A%22%25.mp3\r\n"
                             "  file://localhost/music/c.mp3  \r\n"
                             "file://myhost/music/d.mp3\r\n"
                             "file://otherhost/music/e.mp3\r\n"
                             "http://example.com/f.mp3\r\n"
                             "file:///music/broken%2.mp3\r\n"
                             "\r\n"
                             "file:///music/last.mp3"; // no line end after the last
    const std::vector<std::string> expected = {"/music/a b.mp3", "/music/caf\xe9\n\"%.mp3",
                                               "/music/c.mp3", "/music/d.mp3", "/music/last.mp3"};
    EXPECT_EQ(expected, pathsFromUriList(list, "myhost"));
}

} // namespace
} // namespace tunavo::testing
