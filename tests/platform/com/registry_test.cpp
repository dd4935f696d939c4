/*
 * Exercises the registry file on disk: key operations, recovery from damage, refusal of bad input,
 * the default path and concurrent writers. The fixture gives each test a Registry over a file in a
 * fresh temporary folder; tests change it through the object or by writing raw text, then look at
 * the results, the file bytes and the copies beside it. A recurring rule is that a write first
 * reads what is there: damaged text is copied to a ".bad" file before it is replaced, and a file
 * that cannot be read stops the write.
 */
#include "platform/com/registry.h"

#include "tests/support/file_text.h"
#include "tests/support/peak_memory.h"
#include "tests/support/stopwatch.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class Registry : public testing::Test {
  protected:
    TempDir dir;
    // The folders data/tunavo do not exist yet, so a test that writes raw text must create them
    // first, while setValue makes them itself. Built after dir and before registry, which takes
    // this path.
    std::string file = dir / "data/tunavo/registry.reg";
    com::reg::Registry registry{file};
    std::string key(const std::string& sub) { return com::reg::classesRoot(sub); }
};

// "HKEY_CLASSES_ROOT\d\d..." with depth names below the root.
std::string deepKeyPath(std::size_t depth) {
    std::string path = com::reg::kClassesRoot;
    // Each level adds two characters, a backslash and a d, so the 100,000 levels used below need
    // one allocation of about 200 KB.
    path.reserve(path.size() + 2 * depth);
    for (std::size_t i = 0; i < depth; ++i)
        path += "\\d";
    return path;
}

std::string deepKeyLine(std::size_t depth) {
    return "[" + deepKeyPath(depth) + "]\n";
}

TEST_F(Registry, KeysValuesAndDeletionOnlyWhenEmpty) {
    ASSERT_EQ(registry.setValue(key("A\\B\\C"), "c"), com::S_OK); // creates the folder too
    ASSERT_EQ(registry.setValue(key("A"), "a"), com::S_OK);
    ASSERT_EQ(registry.createKey(key("A\\D")), com::S_OK);
    std::string v;
    EXPECT_EQ(registry.queryValue(key("a\\b\\c"), &v), com::S_OK); // names ignore case
    EXPECT_EQ(v, "c");
    EXPECT_EQ(registry.queryValue(key("A\\B"), &v), com::S_OK);
    EXPECT_EQ(v, ""); // a key without a default value
    EXPECT_EQ(registry.queryValue(key("A\\X"), &v), com::REGDB_E_KEYMISSING);
    std::vector<std::string> names;
    // Only direct children are listed: C lies under B and does not appear.
    ASSERT_EQ(registry.enumKeys(key("A"), &names), com::S_OK);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "D"}));

    // A\B still holds C. Deletion works from the leaves up, so C has to go before B can.
    EXPECT_EQ(registry.deleteKey(key("A\\B")), com::E_ACCESSDENIED);
    EXPECT_EQ(registry.deleteKey(key("A\\Nope")), com::REGDB_E_KEYMISSING);
    EXPECT_EQ(registry.deleteKey(com::reg::kClassesRoot), com::E_ACCESSDENIED);
    EXPECT_EQ(registry.deleteKey(key("A\\B\\C")), com::S_OK);
    EXPECT_EQ(registry.deleteKey(key("A\\B")), com::S_OK);
    EXPECT_FALSE(registry.keyExists(key("A\\B")));
    EXPECT_TRUE(registry.keyExists(key("A")));

    // The replacement is atomic: nothing but the file and its lock stays behind.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir / "data/tunavo"))
        left.push_back(e.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST_F(Registry, MissingOrEmptyFileReadsAsNoKeys) {
    EXPECT_EQ(registry.queryValue(key("A"), nullptr), com::REGDB_E_KEYMISSING);
    EXPECT_FALSE(std::filesystem::exists(file)); // reading creates nothing
    std::filesystem::create_directories(dir / "data/tunavo");
    // An empty file still has its root: listing it succeeds with no names, and an empty file is
    // not treated as damage.
    writeFile(file, "");
    std::vector<std::string> names;
    EXPECT_EQ(registry.enumKeys(com::reg::kClassesRoot, &names), com::S_OK);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(registry.setValue(key("A"), "x"), com::S_OK);
    EXPECT_TRUE(com::reg::parseRegistryText(readFile(file)).complete);
}

TEST_F(Registry, DamagedFileKeepsEveryValidKeyAndEveryOriginal) {
    std::filesystem::create_directories(dir / "data/tunavo");
    // Two kinds of damage: a junk line after the first value, and a last value cut off before its
    // closing quote. The cut loses that value but not the key After, whose own line is whole.
    const std::string garbled = "[HKEY_CLASSES_ROOT\\Good]\r\n@=\"kept\"\r\n\x01\x02junk\n"
                                "[HKEY_CLASSES_ROOT\\Other.Program]\n@=\"theirs\"\n"
                                "[HKEY_CLASSES_ROOT\\After]\n@=\"tru";
    writeFile(file, garbled);
    std::string v;
    EXPECT_EQ(registry.queryValue(key("Good"), &v), com::S_OK);
    EXPECT_EQ(v, "kept");
    EXPECT_EQ(registry.queryValue(key("Other.Program"), &v), com::S_OK); // past the bad line
    EXPECT_EQ(v, "theirs");
    EXPECT_EQ(registry.queryValue(key("After"), &v), com::S_OK); // its value was cut
    EXPECT_EQ(v, "");
    EXPECT_EQ(readFile(file), garbled); // reading changes nothing

    // The write saves the damaged bytes as ".bad" and then writes the keys that could be read plus
    // the new one: Good, Other.Program, After and New make four.
    ASSERT_EQ(registry.setValue(key("New"), "n"), com::S_OK);
    auto parsed = com::reg::parseRegistryText(readFile(file));
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.keys.size(), 4u);
    EXPECT_EQ(readFile(file + ".bad"), garbled);

    // A second damage gets a copy of its own; the first stays.
    const std::string second = readFile(file) + "[HKEY_CLASSES_ROOT\\Cut";
    writeFile(file, second);
    ASSERT_EQ(registry.setValue(key("Newer"), "n"), com::S_OK);
    EXPECT_EQ(readFile(file + ".bad"), garbled);
    EXPECT_EQ(readFile(file + ".bad.1"), second);
    parsed = com::reg::parseRegistryText(readFile(file));
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.keys.size(), 5u);

    // A file with CRLF line ends is whole: nothing to keep.
    std::filesystem::remove(file + ".bad.1");
    writeFile(file, "[HKEY_CLASSES_ROOT\\Crlf]\r\n@=\"x\"\r\n");
    ASSERT_EQ(registry.setValue(key("More"), "m"), com::S_OK);
    EXPECT_FALSE(std::filesystem::exists(file + ".bad.1"));
    EXPECT_TRUE(registry.keyExists(key("Crlf")));
}

TEST_F(Registry, RefusedInputChangesNothing) {
    ASSERT_EQ(registry.setValue(key("A"), "a"), com::S_OK);
    const std::string before = readFile(file);
    // These paths would break out of the bracketed line, leave a name empty, lack a root or go one
    // level past the depth limit. Refusing them before writing keeps the file parseable.
    for (const std::string& path :
         {key("A]\n[HKEY_CLASSES_ROOT\\Evil"), key("A\\\\B"), key(""), std::string("CLSID\\A"),
          key("A\nB"), deepKeyPath(com::reg::kMaxKeyDepth + 1)})
        EXPECT_EQ(registry.setValue(path, "v"), com::E_INVALIDARG) << path;
    // The explicit length keeps the NUL inside the string; without it the value would be just "x"
    // and valid.
    EXPECT_EQ(registry.setValue(key("A"), std::string("x\0y", 3)), com::E_INVALIDARG);
    EXPECT_EQ(registry.setValue(key("A"), std::string(com::reg::kMaxValueBytes + 1, 'v')),
              com::E_INVALIDARG);
    // The line break in the value is written as an escape, so the text after it never starts a
    // line of its own in the file.
    EXPECT_EQ(registry.setValue(key("B"), "line\n[HKEY_CLASSES_ROOT\\Evil]"), com::S_OK);
    EXPECT_FALSE(registry.keyExists(key("Evil"))); // a value cannot make a key
    ASSERT_EQ(registry.deleteKey(key("B")), com::S_OK);
    // Adding B and deleting it again must give the same bytes, so this comparison covers the
    // refused calls and also shows that equal keys are written alike.
    EXPECT_EQ(readFile(file), before);
}

TEST_F(Registry, UnreadableFileIsNeverReplaced) {
    std::filesystem::create_directories(file); // a folder where the file should be
    EXPECT_EQ(registry.queryValue(key("A"), nullptr), com::REGDB_E_READREGDB);
    // A write replaces the whole file, so going on after a failed read would lose the keys that
    // could not be read.
    EXPECT_EQ(registry.setValue(key("A"), "a"), com::REGDB_E_READREGDB);
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

// A hostile line between two good keys is damage: the keys around it are
// read, it is kept in the ".bad" copy at the next write and gone from the
// file, and reading it costs in proportion to its length.
TEST_F(Registry, HostileLinesAreDamageAndTheRestIsRead) {
    struct Row {
        const char* name;
        std::string line;
    } rows[] = {
        {"a key 30,000 levels deep", deepKeyLine(30000) + "@=\"deep\"\n"},
        {"a key 100,000 levels deep", deepKeyLine(100000) + "@=\"deep\"\n"},
        {"a key one level too deep", deepKeyLine(com::reg::kMaxKeyDepth + 1)},
        {"a name over 255 bytes", "[HKEY_CLASSES_ROOT\\" + std::string(256, 'd') + "]\n"},
        {"a value over 1 MiB", "@=\"" + std::string(com::reg::kMaxValueBytes + 1, 'v') + "\"\n"},
    };
    std::filesystem::create_directories(dir / "data/tunavo");
    for (const Row& r : rows) {
        // With the copy of the previous row gone, this row's copy gets the plain name ".bad"
        // again.
        std::filesystem::remove(file + ".bad");
        // The bad line follows A and its value. In the row with the oversized value it is thus a
        // second value for A, which must keep "a".
        const std::string text =
            "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n" + r.line + "[HKEY_CLASSES_ROOT\\B]\n@=\"b\"\n";
        writeFile(file, text);
        // Both measurements begin after the text is built and written, so that work stays out of
        // the budgets.
        const PeakMemory memory;
        const Stopwatch time;
        std::string v;
        EXPECT_EQ(registry.queryValue(key("A"), &v), com::S_OK) << r.name;
        EXPECT_EQ(v, "a") << r.name;
        EXPECT_EQ(registry.queryValue(key("B"), &v), com::S_OK) << r.name;
        EXPECT_EQ(v, "b") << r.name;
        // The deep paths begin with a key d, so finding it would mean that a refused line had left
        // part of its path behind.
        EXPECT_FALSE(registry.keyExists(key("d"))) << r.name;
        ASSERT_EQ(registry.setValue(key("New"), "n"), com::S_OK) << r.name;
        // Budgets: the text a few times over, and no more than a moment.
        EXPECT_LT(memory.growthMiB(), 128) << r.name;
        EXPECT_LT(time.elapsedMs(), 5000) << r.name;
        EXPECT_EQ(readFile(file + ".bad"), text) << r.name;
        const auto parsed = com::reg::parseRegistryText(readFile(file));
        EXPECT_TRUE(parsed.complete) << r.name;
        EXPECT_EQ(parsed.keys.size(), 3u) << r.name; // A, B and New
    }
}

// What is in the file's place must be a regular file, and is never waited on;
// the lock is never reached through a link.
TEST_F(Registry, NonRegularFileOrLinkedLockIsRefused) {
    std::filesystem::create_directories(dir / "data/tunavo");
    // Opening a FIFO for reading normally blocks until a writer opens it, so a plain open would
    // hang here.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    {
        // Releases a reader blocked opening the FIFO, so that a fault fails
        // the test rather than hangs it.
        std::atomic<bool> done{false};
        std::thread rescue([&] {
            // The first try comes at tick 30, after 31 sleeps or about 3.1 seconds. A non-blocking
            // open for writing fails while nobody reads, and frees a reader that is waiting in
            // open.
            for (int tick = 0; !done; ++tick) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (tick >= 30)
                    if (const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                        ::close(fd);
            }
        });
        const Stopwatch time;
        EXPECT_EQ(registry.queryValue(key("A"), nullptr), com::REGDB_E_READREGDB);
        EXPECT_EQ(registry.setValue(key("A"), "a"), com::REGDB_E_READREGDB);
        EXPECT_LT(time.elapsedMs(), 2000); // well before the rescue
        // Must be set before join(), since the thread loops until it sees the flag.
        done = true;
        rescue.join();
    }
    struct stat st {};
    // lstat looks at the entry itself and would not follow a link put in its place.
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)); // never replaced
    std::filesystem::remove(file);

    ASSERT_EQ(registry.setValue(key("A"), "a"), com::S_OK);
    const std::string before = readFile(file);
    const std::string lock = file + ".lock";
    const std::string existing = dir / "existing";
    writeFile(existing, "theirs");
    for (const std::string& target : {dir / "missing", existing}) {
        // Clears the real lock file in the first pass and the previous link in the second, as
        // create_symlink fails when the name is taken.
        std::filesystem::remove(lock);
        std::filesystem::create_symlink(target, lock);
        // One target is missing and one exists. Following the link would create the first or open
        // someone else's file in the second case, so both must fail and leave the registry as it
        // was.
        EXPECT_EQ(registry.setValue(key("B"), "b"), com::REGDB_E_WRITEREGDB) << target;
        EXPECT_EQ(readFile(file), before) << target;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing")); // never created through the link
    EXPECT_EQ(readFile(existing), "theirs");
}

// Walks down the order of precedence: TUNAVO_REGISTRY, then an absolute XDG_DATA_HOME, then HOME,
// then the home folder of the user's password entry. The blocks end one override before the next
// begins.
TEST_F(Registry, DefaultPathFollowsTheEnvironment) {
    {
        EnvVar reg("TUNAVO_REGISTRY", "/somewhere/r.reg");
        EXPECT_EQ(com::reg::defaultRegistryPath(), "/somewhere/r.reg");
    }
    EnvVar reg("TUNAVO_REGISTRY", nullptr);
    EnvVar home("HOME", "/home/u");
    {
        EnvVar xdg("XDG_DATA_HOME", "/data");
        EXPECT_EQ(com::reg::defaultRegistryPath(), "/data/tunavo/registry.reg");
    }
    {
        // A relative path would depend on the working directory, so it is passed over and HOME
        // decides.
        EnvVar xdg("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(com::reg::defaultRegistryPath(), "/home/u/.local/share/tunavo/registry.reg");
    }
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(com::reg::defaultRegistryPath(), "/home/u/.local/share/tunavo/registry.reg");
    EnvVar noHome("HOME", nullptr);
    const passwd* user = ::getpwuid(::getuid()); // NOLINT(concurrency-mt-unsafe): one thread here
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(com::reg::defaultRegistryPath(),
              std::string(user->pw_dir) + "/.local/share/tunavo/registry.reg");
}

// Two processes writing at once lose none of each other's keys.
TEST_F(Registry, ConcurrentWritersLoseNothing) {
    // Each setValue reads, changes and replaces the whole file. Without a lock held across those
    // steps, one process could overwrite a key the other had just added.
    constexpr int kKeys = 100;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // The child leaves through _exit, which skips destructors. A normal return would carry on
        // with the test in the child and remove the temporary folder while the others still use
        // it.
        if (children[c] == 0) {
            com::reg::Registry mine(file);
            for (int i = 0; i < kKeys; ++i)
                if (mine.setValue(key("P" + std::to_string(c) + "\\K" + std::to_string(i)), "v") !=
                    com::S_OK)
                    ::_exit(1);
            ::_exit(0);
        }
    }
    // The file is read only after both children have ended; an exit status of 1 means that a
    // setValue failed.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto parsed = com::reg::parseRegistryText(readFile(file));
    EXPECT_TRUE(parsed.complete);
    // 202 keys: the implied parents P0 and P1, and 100 below each.
    EXPECT_EQ(parsed.keys.size(), 2u + 2 * kKeys);
}

} // namespace
