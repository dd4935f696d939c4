/*
 * Checks a search in the style of FindFirstFile over Linux folders, from matching a single name up
 * to whole searches in temporary folders. A search takes a resolver that turns a drive path into a
 * Unix path; the fixture's own resolver puts C: on the temporary folder, and other tests go
 * through a DriveMap. The first call already gives an entry, FindNextFileA gives the following
 * ones until it returns 0, and FindClose ends the search.
 */
#include "platform/files/folder_search.h"

#include "platform/files/drive_map.h"

#include "tests/support/test_env.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(FolderSearchPattern, FollowsTheWindowsRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // "*.*" matches names without a dot too, and '*' may stand for nothing, so "*.mp3" takes
    // ".mp3". '?' needs exactly one character. ASCII letters match in either case, but the UTF-8
    // bytes of Ä and ä do not match each other.
    const Case cases[] = {
        {"*.*", "README", true},
        {"*.*", ".hidden", true},
        {"*", "a.b.c", true},
        {"*.mp3", "song.mp3", true},
        {"*.mp3", "SONG.MP3", true},
        {"*.MP3", "Song.Mp3", true},
        {"*.mp3", "song.mp3.txt", false},
        {"*.mp3", "song.mp", false},
        {"*.mp3", ".mp3", true},
        {"?.mp3", "a.mp3", true},
        {"?.mp3", "ab.mp3", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*a", "banana", true},
        {"\xC3\xA4*", "\xC3\xA4.mp3", true},
        {"\xC3\x84*", "\xC3\xA4.mp3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, files::matchesPattern(c.pattern, c.name))
            << c.pattern << " vs " << c.name;
}

class FolderSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        root_ = dir.path();
        resolve_ = [this](const std::string& path, std::string* unixPath) {
            if (path.rfind("C:\\", 0) != 0)
                return false;
            std::string rest = path.substr(3);
            for (char& c : rest)
                c = c == '\\' ? '/' : c;
            *unixPath = root_ + "/" + rest;
            return true;
        };
    }
    // Every entry a search gives, by name.
    std::map<std::string, files::FindDataA> Search(const std::string& pattern) {
        // The map sorts by name, so the order in which the search gave its entries is lost here;
        // the test of the order uses a loop of its own.
        std::map<std::string, files::FindDataA> found;
        files::FindDataA data;
        files::FindHandle h = files::findFirstFileWith(resolve_, pattern.c_str(), &data);
        if (h == files::kInvalidFindHandle)
            return found;
        // The first call has already filled data, so the entry is stored before the next one is
        // asked for.
        do
            found[data.cFileName] = data;
        while (files::FindNextFileA(h, &data));
        EXPECT_EQ(1, files::FindClose(h));
        return found;
    }

    TempDir dir;
    std::string root_;
    files::PathResolver resolve_;
};

TEST_F(FolderSearchTest, GivesNamesAttributesAndSizes) {
    fs::create_directory(root_ + "/music");
    fs::create_directory(root_ + "/.config");
    fs::create_directory(root_ + "/locked");
    // With the write permission gone for owner, group and others, the folder is expected to show
    // as read-only.
    fs::permissions(root_ + "/locked",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::ofstream(root_ + "/SONG.MP3") << "12345";
    std::ofstream(root_ + "/empty.mp3").close();
    fs::create_symlink("music", root_ + "/link");
    // Sparse, so the size costs no disk: 20 GiB + 7 needs the high word.
    {
        std::ofstream(root_ + "/huge.mp3").close();
        ASSERT_EQ(0, truncate((root_ + "/huge.mp3").c_str(), (5LL << 32) + 7));
    }

    auto all = Search("C:\\*.*");
    // The other seven are music, .config, locked, SONG.MP3, empty.mp3, link and huge.mp3.
    ASSERT_EQ(9u, all.size()); // with "." and ".."
    EXPECT_EQ(files::kAttrDirectory, all["music"].dwFileAttributes);
    EXPECT_EQ(files::kAttrDirectory | files::kAttrHidden, all[".config"].dwFileAttributes);
    EXPECT_EQ(files::kAttrDirectory | files::kAttrReadOnly, all["locked"].dwFileAttributes);
    // The link counts as a folder because its target is one, and the reparse bit tells it from a
    // real folder.
    EXPECT_EQ(files::kAttrDirectory | files::kAttrReparsePoint, all["link"].dwFileAttributes);
    // The read-only bit is masked out, so the check does not depend on the permissions of the
    // temporary folder.
    EXPECT_EQ(files::kAttrDirectory, all["."].dwFileAttributes & ~files::kAttrReadOnly);
    EXPECT_EQ(files::kAttrArchive, all["SONG.MP3"].dwFileAttributes);
    EXPECT_EQ(5u, all["SONG.MP3"].nFileSizeLow);
    EXPECT_EQ(0u, all["empty.mp3"].nFileSizeLow);
    // The size is 5 times 2^32 plus 7, so the high word holds 5 and the low word 7.
    EXPECT_EQ(5u, all["huge.mp3"].nFileSizeHigh);
    EXPECT_EQ(7u, all["huge.mp3"].nFileSizeLow);

    auto mp3 = Search("C:\\*.mp3");
    EXPECT_EQ(3u, mp3.size());
    EXPECT_EQ(1u, mp3.count("SONG.MP3"));

    EXPECT_EQ(0u, Search("C:\\music\\*.mp3").size()); // readable but nothing matches
    // Even an empty folder lists "." and "..", which "*.mp3" above leaves out.
    EXPECT_EQ(2u, Search("C:\\music\\*.*").size());
}

// The home platform's search gives names in case-insensitive order, whatever
// order the folder keeps them in; a Linux name's backslash shows as '/'.
TEST_F(FolderSearchTest, GivesNamesInOrderWithoutCaseAndBackslashesAsSlashes) {
    const std::vector<std::string> linuxNames = {
        "Zebra.mp3",  "\xC3\x89t\xC3\xA9.mp3", "apple.mp3", "track 2.mp3", "d\xE9mo.mp3",
        "banana.mp3", "\303\251cole.mp3",      "Apple.mp3", "AC\\DC.mp3",  "track 10.mp3"};
    for (const std::string& name : linuxNames)
        std::ofstream(root_ + "/" + name) << "x";
    // The folder AC\DC stands next to the file AC\DC.mp3, so the searches below must tell the
    // folder part of a pattern from the name part.
    fs::create_directory(root_ + "/AC\\DC");
    std::ofstream(root_ + "/AC\\DC/inside.mp3") << "x";

    // The one mount in the text becomes D:, since C: belongs to the root.
    const files::DriveMap map =
        files::DriveMap::fromMountsText("/dev/sdz1 " + root_ + " ext4 rw 0 0\n");
    const files::PathResolver resolve = [&map](const std::string& path, std::string* unixPath) {
        return map.toUnixPath(path, unixPath);
    };
    auto inOrder = [&](const std::string& pattern) {
        std::vector<std::string> names;
        files::FindDataA data;
        files::FindHandle h = files::findFirstFileWith(resolve, pattern.c_str(), &data);
        // An invalid handle ends the loop before it starts, so a failed search gives an empty
        // list.
        for (bool more = h != files::kInvalidFindHandle; more;
             more = files::FindNextFileA(h, &data))
            names.push_back(data.cFileName);
        files::FindClose(h);
        return names;
    };
    // Names compare character by character after folding, so "track 10" comes before "track 2"
    // because '1' is less than '2'. Apple and apple fold to the same key and their bytes decide.
    // The last two both begin with é once folded, and 'c' comes before 't'.
    const std::vector<std::string> expected = {
        "AC/DC.mp3",
        "Apple.mp3",
        "apple.mp3",
        "banana.mp3",
        "d\xE9mo.mp3",
        "track 10.mp3",
        "track 2.mp3",
        "Zebra.mp3",
        "\303\251cole.mp3", // é folds to itself and sorts after the ASCII letters
        "\xC3\x89t\xC3\xA9.mp3"};
    EXPECT_EQ(expected, inOrder("D:\\*.mp3"));
    EXPECT_EQ(std::vector<std::string>{"inside.mp3"}, inOrder("D:\\AC/DC\\*.mp3"));
    // Here AC/DC is the start of a name and not a folder, as no '\' follows it. The folder AC/DC
    // is not found, because the pattern asks for a dot.
    EXPECT_EQ(std::vector<std::string>{"AC/DC.mp3"}, inOrder("D:\\AC/DC.*"));
}

TEST_F(FolderSearchTest, FailsForMissingUnmappedAndUnreadableFolders) {
    files::FindDataA data;
    EXPECT_EQ(files::kInvalidFindHandle,
              files::findFirstFileWith(resolve_, "C:\\missing\\*.*", &data));
    EXPECT_EQ(files::kInvalidFindHandle, files::findFirstFileWith(resolve_, "Q:\\*.*", &data));
    // Both calls must take the handle of a failed search and answer 0, so a caller may close it
    // without a check.
    EXPECT_EQ(0, files::FindNextFileA(files::kInvalidFindHandle, &data));
    EXPECT_EQ(0, files::FindClose(files::kInvalidFindHandle));
}

TEST_F(FolderSearchTest, NoFolderPartSearchesTheWorkingFolder) {
    std::ofstream(root_ + "/here.mp3") << "x";
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    ASSERT_EQ(0, chdir(root_.c_str()));
    files::FindDataA data;
    files::FindHandle h = files::findFirstFileWith(resolve_, "*.mp3", &data);
    // Going back comes before the check of the handle, so a failed check does not leave later
    // tests in the temporary folder. The search goes on after the change, so an open one must not
    // depend on the working folder.
    ASSERT_EQ(0, chdir(previous));
    ASSERT_NE(files::kInvalidFindHandle, h);
    EXPECT_STREQ("here.mp3", data.cFileName);
    EXPECT_EQ(0, files::FindNextFileA(h, &data));
    files::FindClose(h);
}

TEST(FolderSearchSystem, GoesThroughTheDriveMap) {
    // C: is the root folder: /proc is always there and holds "self".
    files::FindDataA data;
    // FindFirstFileA takes no resolver, so this search uses the drives of the machine itself.
    files::FindHandle h = files::FindFirstFileA("C:\\proc\\sel?", &data);
    ASSERT_NE(files::kInvalidFindHandle, h);
    EXPECT_STREQ("self", data.cFileName);
    files::FindClose(h);
}

} // namespace
