#include "platform/com/registry.h"

#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Registry : public testing::Test {
  protected:
    TempDir dir;
    std::string file = dir / "data/tunavo/registry.reg";
    com::reg::Registry registry{file};
    std::string key(const std::string& sub) { return com::reg::classesRoot(sub); }
};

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
    ASSERT_EQ(registry.enumKeys(key("A"), &names), com::S_OK);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "D"}));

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
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST_F(Registry, MissingOrEmptyFileReadsAsNoKeys) {
    EXPECT_EQ(registry.queryValue(key("A"), nullptr), com::REGDB_E_KEYMISSING);
    EXPECT_FALSE(std::filesystem::exists(file)); // reading creates nothing
    std::filesystem::create_directories(dir / "data/tunavo");
    writeFile(file, "");
    std::vector<std::string> names;
    EXPECT_EQ(registry.enumKeys(com::reg::kClassesRoot, &names), com::S_OK);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(registry.setValue(key("A"), "x"), com::S_OK);
    EXPECT_TRUE(com::reg::parseRegistryText(readFile(file)).complete);
}

TEST_F(Registry, DamagedFileKeepsEveryValidKeyAndEveryOriginal) {
    std::filesystem::create_directories(dir / "data/tunavo");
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
    for (const std::string& path : {key("A]\n[HKEY_CLASSES_ROOT\\Evil"), key("A\\\\B"), key(""),
                                    std::string("CLSID\\A"), key("A\nB")})
        EXPECT_EQ(registry.setValue(path, "v"), com::E_INVALIDARG) << path;
    EXPECT_EQ(registry.setValue(key("A"), std::string("x\0y", 3)), com::E_INVALIDARG);
    EXPECT_EQ(registry.setValue(key("B"), "line\n[HKEY_CLASSES_ROOT\\Evil]"), com::S_OK);
    EXPECT_FALSE(registry.keyExists(key("Evil"))); // a value cannot make a key
    ASSERT_EQ(registry.deleteKey(key("B")), com::S_OK);
    EXPECT_EQ(readFile(file), before);
}

TEST_F(Registry, UnreadableFileIsNeverReplaced) {
    std::filesystem::create_directories(file); // a folder where the file should be
    EXPECT_EQ(registry.queryValue(key("A"), nullptr), com::REGDB_E_READREGDB);
    EXPECT_EQ(registry.setValue(key("A"), "a"), com::REGDB_E_READREGDB);
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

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
    constexpr int kKeys = 100;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            com::reg::Registry mine(file);
            for (int i = 0; i < kKeys; ++i)
                if (mine.setValue(key("P" + std::to_string(c) + "\\K" + std::to_string(i)), "v") !=
                    com::S_OK)
                    ::_exit(1);
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto parsed = com::reg::parseRegistryText(readFile(file));
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.keys.size(), 2u + 2 * kKeys);
}

} // namespace
