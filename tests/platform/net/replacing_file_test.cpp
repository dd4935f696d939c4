// The file that takes its target's place only when complete.
#include "platform/net/replacing_file.h"

#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Counts hidden files too, so a leftover temporary shows whatever its name.
std::size_t entries(const std::string& folder) {
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder); it != decltype(it)(); ++it)
        ++n;
    return n;
}

TEST(ReplacingFile, TargetChangesOnlyAtCommit) {
    TempDir dir;
    const std::string target = dir / "advflash.swf";
    std::ofstream(target) << "old";
    {
        // Two writers of one target must not share a temporary, or their data would mix.
        net::ReplacingFile a(target), b(target);
        ASSERT_TRUE(a.create());
        ASSERT_TRUE(b.create());
        EXPECT_NE(a.temporaryPath(), b.temporaryPath());
        EXPECT_EQ(a.temporaryPath().rfind(dir.path() + "/", 0), 0u); // beside the target
        ASSERT_TRUE(a.write("new", 3));
        ASSERT_TRUE(b.write("abandoned", 9));
        EXPECT_EQ(readFile(target), "old");
        ASSERT_TRUE(a.commit(false));
        EXPECT_EQ(readFile(target), "new");
    } // b never commits: its data goes
    EXPECT_EQ(readFile(target), "new");
    // Only the target is left: neither a's temporary nor b's has stayed behind.
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplacingFile, KeepExistingNeverReplacesAFileThatAppeared) {
    TempDir dir;
    const std::string target = dir / "advflash.swf";
    net::ReplacingFile f(target);
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.write("fetched", 7));
    // The rival file arrives after create(), so only a check made at commit can notice it.
    std::ofstream(target) << "appeared meanwhile";
    EXPECT_FALSE(f.commit(true));
    EXPECT_EQ(readFile(target), "appeared meanwhile");
    // f is still in scope, so the refused commit itself removed the temporary.
    EXPECT_EQ(entries(dir.path()), 1u);

    std::filesystem::remove(target);
    net::ReplacingFile g(target);
    ASSERT_TRUE(g.create());
    ASSERT_TRUE(g.write("fetched", 7));
    EXPECT_TRUE(g.commit(true));
    EXPECT_EQ(readFile(target), "fetched");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplacingFile, NewFileHasTheUsualPermissions) {
    TempDir dir;
    const std::string target = dir / "advflash.swf";
    // A fixed mask makes the result certain: 0666 without 022 is 0644. A temporary left at
    // mkstemp's 0600 would fail here.
    const mode_t mask = ::umask(022);
    net::ReplacingFile f(target);
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.commit(false));
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(ReplacingFile, RefusesATargetWithoutAName) {
    TempDir dir;
    // An empty name, the folder itself, and a folder that does not exist.
    for (const std::string& target : {dir.path() + "/", dir.path() + "/.", dir / "missing/x"}) {
        net::ReplacingFile f(target);
        EXPECT_FALSE(f.create()) << target;
    }
}

} // namespace
