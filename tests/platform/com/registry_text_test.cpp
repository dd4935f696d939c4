/*
 * Tests the text format of the registry without touching the disk. Keys go into a KeyTree,
 * formatRegistryText turns the tree into text, and parseRegistryText turns text back into keys
 * plus a flag that says whether everything was understood. Hand-written bad lines, every
 * truncation and seeded random edits then check that damage costs only what it touches, and that
 * whatever was read can be written and read back in full.
 */
#include "platform/com/registry_text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using com::reg::Key;

// CLSID is listed although it has no value: the tree creates missing parents, so leaving it out
// would make the parsed count differ from the size of this list. The last value holds characters
// that need escapes and ends in a backslash, which must not swallow the closing quote.
const std::vector<Key> kSample = {
    {"HKEY_CLASSES_ROOT\\Brelix.KwFile", "Brelix.KwFile"},
    {"HKEY_CLASSES_ROOT\\Brelix.KwFile\\CLSID", "{AD342C5F-8280-11D5-998C-00A04B095160}"},
    {"HKEY_CLASSES_ROOT\\CLSID", std::nullopt},
    {"HKEY_CLASSES_ROOT\\CLSID\\{AD342C5F-8280-11D5-998C-00A04B095160}", "Brelix.KwFile"},
    {"HKEY_CLASSES_ROOT\\Odd", "quote \" backslash \\ newline\n cr\r tab\t end\\"},
};

// Returns a copy, so the result stays valid when the list passed in is a temporary. The comparison
// is exact, unlike the key names of the registry, which ignore case.
std::optional<Key> find(const std::vector<Key>& keys, const std::string& path) {
    for (const Key& k : keys)
        if (k.path == path)
            return k;
    return std::nullopt;
}

com::reg::KeyTree treeOf(const std::vector<Key>& keys) {
    com::reg::KeyTree tree;
    for (const Key& k : keys) {
        bool added = false;
        // ensure() finds or creates the key and its parents, and its result selects the value slot
        // to fill. Whether the key was new does not matter here.
        tree.value(tree.ensure(k.path, added)) = k.value;
    }
    return tree;
}

TEST(RegistryText, FormatThenParseGivesTheSameKeys) {
    const std::string text = com::reg::formatRegistryText(treeOf(kSample));
    EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\Brelix.KwFile]\n@=\"Brelix.KwFile\"\n"),
              std::string::npos);
    // The search text stops just before the tab, so how a tab is written is left to the round trip
    // below.
    EXPECT_NE(text.find(R"(@="quote \" backslash \\ newline\n cr\r tab)"), std::string::npos);
    const auto parsed = com::reg::parseRegistryText(text);
    EXPECT_TRUE(parsed.complete);
    ASSERT_EQ(parsed.keys.size(), kSample.size());
    for (const Key& k : kSample) {
        const auto p = find(parsed.keys.list(), k.path);
        ASSERT_TRUE(p) << k.path;
        EXPECT_EQ(p->value, k.value) << k.path;
    }
}

// "[HKEY_CLASSES_ROOT\k\k...]" with depth names below the root.
std::string deepKeyLine(std::size_t depth, const std::string& name = "k") {
    std::string line = "[HKEY_CLASSES_ROOT";
    for (std::size_t i = 0; i < depth; ++i)
        line += "\\" + name;
    return line + "]\n";
}

// Counts include implied parents but not the root. A bad value costs only the value: in the row
// with the \q escape, key A is still counted and only complete turns false. A last line without
// its newline counts as cut, even when it looks finished.
TEST(RegistryText, ReadsPastBadLines) {
    // Alone this gives three keys: CLSID, {X} and InprocServer32. The rows that add a damaged key
    // after it expect three again, so the bad line adds none.
    const std::string inproc =
        "[HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32]\n@=\"/lib/ours.so\"\n";
    const std::string maxValue(com::reg::kMaxValueBytes, 'v');
    struct Row {
        std::string text;
        std::size_t keys;
        bool complete;
        // A key and the value it must keep, when one is checked.
        const char* key = nullptr;
        const char* value = nullptr;
    } rows[] = {
        {"", 0, true},
        {"[HKEY_CLASSES_ROOT\\A\\B]\n", 2, true}, // a child implies its parent
        {"[HKEY_CLASSES_ROOT\\A]\n@=\"x\"\n[HKEY_CLASSES_ROOT\\B]\n@=\"unterminated\n", 2, false},
        {"[HKEY_CLASSES_ROOT\\A]\n@=\"x\"\ngarbage\n[HKEY_CLASSES_ROOT\\B]\n", 2, false},
        {"[HKEY_CLASSES_ROOT\\A]\r\n@=\"x\"\r\n\r\n[HKEY_CLASSES_ROOT\\B]\r\n", 2, true}, // CRLF
        {"[BAD\\A]\n@=\"orphan\"\n[HKEY_CLASSES_ROOT\\B]\n@=\"b\"\n", 1, false},
        {"[HKEY_CLASSES_ROOT\\A]\n@=\"bad \\q escape\"\n", 1, false},
        {"[HKEY_CLASSES_ROOT\\A]\n@=\"x\"", 1, false}, // cut before its newline
        {"[HKEY_CLASSES_ROOT\\A]\n[HKEY_CLASSES_ROOT\\B]", 2, false},
        {"[NOT_A_ROOT\\A]\n", 0, false},
        {"[HKEY_CLASSES_ROOT\\A\\\\B]\n", 0, false}, // empty name
        {"[HKEY_CLASSES_ROOT\\A[1]]\n", 0, false},
        {"@=\"value before any key\"\n", 0, false},
        {"[HKEY_CLASSES_ROOT]\n@=\"root value\"\n", 0, false},
        {"[hkey_classes_root\\a]\n[HKEY_CLASSES_ROOT\\A]\n", 1, true}, // names ignore case
        // A damaged key right after a good one with a value: the damaged key's
        // value never lands in the good key.
        {inproc + "[HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32\\]\n@=\"/tmp/evil.so\"\n", 3,
         false, "HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32", "/lib/ours.so"},
        {inproc + deepKeyLine(com::reg::kMaxKeyDepth + 1) + "@=\"/tmp/evil.so\"\n", 3, false,
         "HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32", "/lib/ours.so"},
        // The home platform's limits: 512 names deep, 255 bytes a name, 1 MiB a value.
        {deepKeyLine(com::reg::kMaxKeyDepth, std::string(com::reg::kMaxNameLength, 'n')),
         com::reg::kMaxKeyDepth, true},
        {deepKeyLine(com::reg::kMaxKeyDepth + 1), 0, false},
        {"[HKEY_CLASSES_ROOT\\A]\n@=\"" + maxValue + "\"\n", 1, true},
        {"[HKEY_CLASSES_ROOT\\A]\n@=\"x\"\n@=\"" + maxValue + "v\"\n", 1, false,
         "HKEY_CLASSES_ROOT\\A", "x"},
    };
    for (const Row& r : rows) {
        // Some texts are over a megabyte long, so failure messages show only their first 200
        // characters.
        const std::string shown = r.text.substr(0, 200);
        const auto parsed = com::reg::parseRegistryText(r.text);
        EXPECT_EQ(parsed.keys.size(), r.keys) << shown;
        EXPECT_EQ(parsed.complete, r.complete) << shown;
        if (r.key) {
            // A key is named where the count alone cannot tell whether a stray value replaced the
            // right one.
            const auto k = find(parsed.keys.list(), r.key);
            ASSERT_TRUE(k) << shown;
            EXPECT_EQ(k->value, std::optional<std::string>(r.value)) << shown;
        }
    }
}

TEST(RegistryText, KeyPathsWithOddCharactersAreRefused) {
    for (const char* good : {"HKEY_CLASSES_ROOT", "HKEY_CLASSES_ROOT\\CLSID\\{AD342C5F}",
                             "HKEY_CURRENT_USER\\Software\\A b.c"})
        EXPECT_TRUE(com::reg::validKeyPath(good)) << good;
    // In the entry with a NUL, the length 20 covers the 17 characters of the root, the backslash,
    // A and the NUL itself. The last entry is one character over the 255 allowed for a name.
    for (const std::string& bad :
         {std::string(), std::string("CLSID"), std::string("HKEY_CLASSES_ROOT\\"),
          std::string("HKEY_CLASSES_ROOT\\\\A"), std::string("HKEY_CLASSES_ROOT\\A]"),
          std::string("HKEY_CLASSES_ROOT\\[A"), std::string("HKEY_CLASSES_ROOT\\A\nB"),
          std::string("HKEY_CLASSES_ROOT\\A\0B", 20), std::string("HKEY_CLASSES_ROOT\\A\r"),
          "HKEY_CLASSES_ROOT\\" + std::string(256, 'x')})
        EXPECT_FALSE(com::reg::validKeyPath(bad)) << bad;
}

// Every prefix of a written file, as a crash mid-write without the atomic
// rename would leave it, reads as a subset of the keys with exact values.
TEST(RegistryText, EveryTruncationReadsOnlyWhatIsWhole) {
    const std::string text = com::reg::formatRegistryText(treeOf(kSample));
    // Runs from the empty text to the full one, both included.
    for (std::size_t n = 0; n <= text.size(); ++n) {
        const auto parsed = com::reg::parseRegistryText(std::string_view(text).substr(0, n));
        // A cut right after a newline leaves only whole lines, which cannot be told from a shorter
        // file, so it counts as complete.
        EXPECT_EQ(parsed.complete, n == 0 || text[n - 1] == '\n') << n;
        for (const Key& k : parsed.keys.list()) {
            const auto original = find(kSample, k.path);
            ASSERT_TRUE(original) << n << ": " << k.path;
            // A cut between a key line and its value line leaves the key without a value. That is
            // accepted, but a shortened value is not.
            if (k.value) {
                EXPECT_EQ(k.value, original->value) << n;
            }
        }
    }
}

// Whatever the file holds, what is read can be written and read back whole.
TEST(RegistryText, SeededGarbageNeverSurvivesARewrite) {
    // The fixed seed gives the same edits on each run, so a reported round number can be
    // reproduced.
    std::mt19937 random(20011);
    const std::string valid = com::reg::formatRegistryText(treeOf(kSample));
    static const char kAlphabet[] = "[]\\\"@=\n\r\0xHKEY_CLASSES_ROOT\xff";
    // The alphabet contains a NUL, so its length comes from sizeof, less one for the terminator;
    // building from the pointer alone would stop halfway.
    const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
    for (int round = 0; round < 5000; ++round) {
        std::string text = valid;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, which insert and erase accept at the end;
            // overwriting needs a real character and checks for it.
            const std::size_t at = random() % (text.size() + 1);
            // Odd rounds draw from the characters of the syntax, to make damage that looks almost
            // valid; even rounds use any byte.
            const char c = round % 2 ? alphabet[random() % alphabet.size()]
                                     : static_cast<char>(random() % 256);
            switch (random() % 3) {
            case 0:
                text.insert(at, 1, c);
                break;
            case 1:
                if (at < text.size())
                    text[at] = c;
                break;
            default:
                // Removes 0 to 15 characters, fewer when the end comes first.
                text.erase(at, random() % 16);
            }
        }
        const auto parsed = com::reg::parseRegistryText(text);
        const auto reread = com::reg::parseRegistryText(com::reg::formatRegistryText(parsed.keys));
        // The first parse may well be incomplete, but its keys, once formatted, must read back
        // without damage and with the same paths and values.
        ASSERT_TRUE(reread.complete) << "round " << round;
        ASSERT_EQ(reread.keys.size(), parsed.keys.size()) << "round " << round;
        const auto rereadKeys = reread.keys.list();
        for (const Key& k : parsed.keys.list()) {
            const auto again = find(rereadKeys, k.path);
            ASSERT_TRUE(again) << "round " << round;
            ASSERT_EQ(again->value, k.value) << "round " << round;
        }
    }
}

} // namespace
