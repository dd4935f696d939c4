// The file that takes its target's place only when complete.
#include "platform/storage/replacing_file.h"

#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Hidden files count too, so a temporary left behind is caught whatever it is called.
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
        storage::ReplacingFile a(target), b(target);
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
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplacingFile, KeepExistingNeverReplacesAFileThatAppeared) {
    TempDir dir;
    const std::string target = dir / "advflash.swf";
    storage::ReplacingFile f(target);
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.write("fetched", 7));
    // Made after create(), so only a check at commit can notice it.
    std::ofstream(target) << "appeared meanwhile";
    EXPECT_FALSE(f.commit(true));
    EXPECT_EQ(readFile(target), "appeared meanwhile");
    // The refused commit has already removed the temporary, as f is still in scope.
    EXPECT_EQ(entries(dir.path()), 1u);

    std::filesystem::remove(target);
    storage::ReplacingFile g(target);
    ASSERT_TRUE(g.create());
    ASSERT_TRUE(g.write("fetched", 7));
    EXPECT_TRUE(g.commit(true));
    EXPECT_EQ(readFile(target), "fetched");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplacingFile, NewFileHasTheUsualPermissions) {
    TempDir dir;
    const std::string target = dir / "advflash.swf";
    // Files are usually made with 0666 less the mask, here 0644; fixing the mask keeps the test
    // independent of the one it was started with.
    const mode_t mask = ::umask(022);
    storage::ReplacingFile f(target);
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.commit(false));
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(ReplacingFile, RefusesATargetWithoutAName) {
    TempDir dir;
    // No name after the slash, the folder itself, and a folder that is not there.
    for (const std::string& target : {dir.path() + "/", dir.path() + "/.", dir / "missing/x"}) {
        storage::ReplacingFile f(target);
        EXPECT_FALSE(f.create()) << target;
    }
}

// A writer killed mid-write leaves its temporary; the next writer of the same
// target removes it, never one a live writer holds, nor another target's.
TEST(ReplacingFile, TheNextWriterSweepsWhatAKilledOneLeft) {
    TempDir dir;
    // A plain name; one with a byte that is not UTF-8, quotes, a percent sequence and a line
    // break; and one of 204 bytes, which leaves 51 of Linux's usual 255 for anything a temporary's
    // name adds.
    const std::string names[] = {"advflash.swf", "caf\xe9 \"%41\"\nbanner.swf",
                                 std::string(200, 'n') + ".swf"};
    for (const std::string& name : names) {
        const std::string target = dir / name;
        const std::string other = dir / ("x" + name);
        const pid_t child = ::fork();
        if (child == 0) {
            storage::ReplacingFile left(target), elsewhere(other);
            // SIGKILL runs no destructors, so both temporaries stay as after a crash. Should a
            // step fail, the child exits with 1 instead and the WIFSIGNALED check below stops the
            // test.
            if (left.create() && left.write("part", 4) && elsewhere.create())
                ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << name;
        ASSERT_EQ(entries(dir.path()), 2u) << name; // two temporaries left

        storage::ReplacingFile live(target);
        // create() sweeps the killed writer's temporary for this target and adds its own, so the
        // count stays at 2.
        ASSERT_TRUE(live.create());
        EXPECT_EQ(entries(dir.path()), 2u) << name; // its own, and the other target's
        storage::ReplacingFile next(target);
        ASSERT_TRUE(next.create());
        // The second create() had to leave the temporary of live alone, as it is still in use.
        EXPECT_TRUE(std::filesystem::exists(live.temporaryPath())) << name;
        ASSERT_TRUE(live.write("new", 3));
        ASSERT_TRUE(live.commit(false));
        EXPECT_EQ(readFile(target), "new");
        // Clears the folder, so the counts for the next name start from nothing.
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove(e.path());
    }
}

TEST(ReplacingFile, ReadOnlyTargetsAndForeignOrDanglingLinksAreRefused) {
    TempDir dir;
    const std::string target = dir / "advflash.swf";
    writeFile(target, "old");
    ::chmod(target.c_str(), 0444);
    {
        // A rename onto a read-only file would succeed, so the refusal has to come from a look at
        // the target itself.
        storage::ReplacingFile f(target);
        EXPECT_FALSE(f.create());
    }
    EXPECT_EQ(readFile(target), "old");
    ::chmod(target.c_str(), 0644);

    const std::string dangling = dir / "dangling.swf";
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), dangling.c_str()), 0);
    const std::string folder = dir / "folder.swf";
    std::filesystem::create_directory(folder);
    std::vector<std::string> refusedPaths = {dangling, folder};
    // Another user's link to a file we may write: following it would let them
    // choose which of our files the banner overwrites.
    const std::string foreign = dir / "foreign.swf";
    ASSERT_EQ(::symlink("advflash.swf", foreign.c_str()), 0);
    // lchown changes the link and not the file it names. Root gives it to another user; anyone
    // else tries to give it to root, which normally fails, and the case is then left out.
    if (::lchown(foreign.c_str(), ::geteuid() == 0 ? 65534 : 0, static_cast<gid_t>(-1)) == 0)
        refusedPaths.push_back(foreign);
    for (const std::string& refused : refusedPaths) {
        storage::ReplacingFile f(refused);
        EXPECT_FALSE(f.create()) << refused;
    }
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    EXPECT_EQ(readFile(target), "old");
    // The target, the two links and the folder: no refused create() left a temporary.
    EXPECT_EQ(entries(dir.path()), 4u);
}

// Rename needs only the folder: a file we may not write must still stay.
TEST(ReplacingFile, AnotherUsersFileInAWritableFolderIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const std::string target = dir / "advflash.swf";
    writeFile(target, "root's");
    ::chmod(target.c_str(), 0644);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, it can't be changed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        // The exit code tells the cases apart: 0 for a replaced file, 1 for a refusal, 2 for a
        // failed change of user.
        storage::ReplacingFile f(target);
        ::_exit(f.create() && f.write("nobody's", 8) && f.commit(false) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(target), "root's");
}

TEST(ReplacingFile, OurLinkStaysAndTheFileItNamesIsReplaced) {
    TempDir dir;
    std::filesystem::create_directory(dir / "kept");
    const std::string real = dir / "kept/banner.swf";
    writeFile(real, "old");
    const std::string link = dir / "advflash.swf";
    // A relative link is resolved from the folder it lies in, not from the working directory.
    ASSERT_EQ(::symlink("kept/banner.swf", link.c_str()), 0);
    storage::ReplacingFile f(link);
    ASSERT_TRUE(f.create());
    EXPECT_EQ(f.temporaryPath().rfind(dir / "kept/", 0), 0u); // beside the file it names
    ASSERT_TRUE(f.write("new", 3));
    ASSERT_TRUE(f.commit(false));
    // A rename onto the link's own path would have put a plain file in its place.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(real), "new");
    EXPECT_EQ(entries(dir / "kept"), 1u);
}

} // namespace
