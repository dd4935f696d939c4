/*
 * Checks the short form of a path, which is either a file URI or an alias and must lead back to
 * the same file. The fixture makes one file with spaces and a letter outside ASCII in its name,
 * and the tests reach it by its Unix path and by drive paths. The form has to fit a buffer of
 * limited size, so the return values for too little room are checked as well.
 */
#include "platform/files/short_path.h"

#include "platform/files/drive_map.h"
#include "platform/files/file_uri.h"
#include "platform/files/short_alias.h"
#include "tests/support/awkward_paths.h"
#include "tests/support/test_env.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

class ShortPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        dir_ = dir.path();
        file_ = dir_ + "/a b \xC3\xA4.mp3";
        std::ofstream(file_) << "x";
    }
    TempDir dir;
    std::string dir_;
    std::string file_;
};

TEST_F(ShortPathTest, WindowsPathThroughADriveMapGivesTheFileUri) {
    const files::DriveMap map =
        files::DriveMap::fromMountsText("/dev/sdb1 " + dir_ + " ext4 rw 0 0\n");
    EXPECT_EQ("file://" + dir_ + "/a%20b%20%C3%A4.mp3",
              files::shortFormOf("D:\\a b \xC3\xA4.mp3", map));
    // A missing file and a letter without a drive both give an empty string: turning the path into
    // a URI is not enough, the file must exist.
    EXPECT_EQ("", files::shortFormOf("D:\\missing.mp3", map));
    EXPECT_EQ("", files::shortFormOf("Q:\\a b \xC3\xA4.mp3", map));
}

TEST_F(ShortPathTest, FillsTheBufferOrSaysHowMuchItNeeds) {
    const std::string uri = "file://" + dir_ + "/a%20b%20%C3%A4.mp3";
    const uint32_t n = static_cast<uint32_t>(uri.size());
    char buffer[260];

    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(n, files::GetShortPathNameA(file_.c_str(), buffer, sizeof buffer));
    EXPECT_EQ(uri, buffer);

    std::memset(buffer, '#', sizeof buffer);
    // n bytes are one too few, as the NUL needs a place too. The call then returns n + 1, the size
    // to ask with next, and with that size it returns n. A result below the size passed in
    // therefore means the buffer was filled.
    EXPECT_EQ(n + 1, files::GetShortPathNameA(file_.c_str(), buffer, n));
    EXPECT_EQ('#', buffer[0]) << "nothing is written into a buffer that is too small";
    EXPECT_EQ(n, files::GetShortPathNameA(file_.c_str(), buffer, n + 1));

    const std::string missing = dir_ + "/gone.mp3";
    std::memset(buffer, '#', sizeof buffer);
    // 0 stands for failure, be it a missing file, an empty path or a null pointer.
    EXPECT_EQ(0u, files::GetShortPathNameA(missing.c_str(), buffer, sizeof buffer));
    EXPECT_EQ(0u, files::GetShortPathNameA("", buffer, sizeof buffer));
    EXPECT_EQ(0u, files::GetShortPathNameA(nullptr, buffer, sizeof buffer));
}

TEST_F(ShortPathTest, EveryFileHasAShortFormThatFitsMaxPathAndLeadsBackToIt) {
    for (const AwkwardPath& a : awkwardPaths()) {
        SCOPED_TRACE(a.what);
        std::filesystem::create_directories(dir_ + "/" + a.folder);
        const std::string path = dir_ + "/" + a.folder + "/" + a.name;
        std::ofstream(path) << "x";
        char buffer[260];
        const uint32_t n = files::GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
        ASSERT_GT(n, 0u);
        ASSERT_LE(n, files::kMaxShortPath);
        const std::string form(buffer);
        EXPECT_EQ(n, form.size());
        // Without blanks, line breaks and quotes the form stays one word inside a command.
        EXPECT_EQ(std::string::npos, form.find_first_of(" \t\n\"'"));
        std::string back;
        // The form may be of either kind, so the alias is tried when the URI decoder refuses it.
        // Whichever one accepts it must give the exact path.
        EXPECT_TRUE(files::pathFromFileUri(form, &back) || files::pathFromShortAlias(form, &back));
        EXPECT_EQ(path, back);
        EXPECT_EQ(n, files::GetShortPathNameA(path.c_str(), buffer, sizeof buffer));
        EXPECT_EQ(form, buffer) << "the same file keeps its short form";
    }
    std::string none;
    // An alias that was given to no file must be refused and not answered with some path.
    EXPECT_FALSE(files::pathFromShortAlias("short:0000000000000000.mp3", &none));
}

TEST_F(ShortPathTest, RootDriveCMapsToTheUnixRoot) {
    // C: is "/" on every machine, so the temporary file has a C: form.
    std::string windows = "C:" + file_;
    // A path such as /tmp/x with C: in front becomes C:\tmp\x once its slashes are turned.
    for (char& c : windows)
        c = c == '/' ? '\\' : c;
    char buffer[260];
    ASSERT_GT(files::GetShortPathNameA(windows.c_str(), buffer, sizeof buffer), 0u);
    EXPECT_EQ("file://" + dir_ + "/a%20b%20%C3%A4.mp3", std::string(buffer));
}

} // namespace
