// flashcfg.ini: the digit-pair scheme, the reader's item syntax and failure
// rules, the shipped file, and the cfgencode tool that writes it. The items
// come from kAdConfigItems, so that the tests follow an item added there.
#include "player/banner/ad_config.h"
#include "player/banner/config_items.h"
#include "player/banner/mdl_crypt.h"

#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <vector>

namespace {

using tunavo::AdSettings;
using tunavo::kAdConfigItems;
using tunavo::mdlCrypt::DecodeDigitPairs;
using tunavo::mdlCrypt::encodeDigitPairs;
// One text per item, in file order.
using Values = std::vector<std::string>;

constexpr std::size_t kItems = std::size(kAdConfigItems);
static_assert(kItems >= 3, "the syntax rows below damage the second and third items");

// Goes through the member pointers of the table, so position i of the result is item i whatever
// order the struct declares its fields in.
Values valuesOf(const AdSettings& s) {
    Values values;
    for (const tunavo::AdConfigItem& item : kAdConfigItems)
        values.push_back(s.*item.setting);
    return values;
}

AdSettings settingsOf(const Values& values) {
    // at() throws when values is shorter than the table, so a caller must give a text for each
    // item.
    AdSettings settings;
    for (std::size_t i = 0; i < kItems; ++i)
        settings.*kAdConfigItems[i].setting = values.at(i);
    return settings;
}

// A value for item i that no other item has, with capitals and characters a
// shell or a URL treats specially.
std::string sample(std::size_t i) {
    return "Item" + std::to_string(i) + "." + kAdConfigItems[i].name + "/x?a=1&b=~ Z!";
}

std::string lowered(std::string text) {
    // ASCII letters only, whatever the locale. This is how the tests work out what the reader
    // should store.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Encoded(const std::string& value) {
    // value() throws on a refused text, so only printable ASCII of at most kMaxPairs characters
    // may come here.
    return encodeDigitPairs(value).value();
}

// The items, each after its separator but the first, then end.
std::string joined(const Values& items, const std::string& separator, const std::string& end) {
    std::string text;
    // The separator goes between items only: "a" and "b" with "," and "\n" give "a,b\n". No items
    // give just the end.
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i ? separator : "") + items[i];
    return text + end;
}

// Takes the list by value, so the caller's list stays intact and one good list can serve many
// rows, each with a single item damaged.
Values with(Values values, std::size_t i, const std::string& value) {
    values.at(i) = value;
    return values;
}

TEST(DigitPairs, DecodeTable) {
    std::string maxPairs;
    for (std::size_t i = 0; i < tunavo::mdlCrypt::kMaxPairs; ++i)
        maxPairs += "54"; // 'V'
    // A code is the pair minus the offset: 72 gives 104, 'h', with the usual offset, and 65 gives
    // 55, '7', with offset 10. There 10 gives code 0, which is kept, and 09 gives -1, which is
    // refused. Refusal shows only as an empty string, the same as for empty input. The string with
    // the NUL needs its length spelled out, or it would end at "7".
    struct Row {
        std::string text;
        int offset;
        std::string decoded;
    } rows[] = {
        {"72848480", tunavo::mdlCrypt::kDigitPairOffset, "http"},
        {"0094", tunavo::mdlCrypt::kDigitPairOffset, " ~"},     // the printable ends
        {"99", tunavo::mdlCrypt::kDigitPairOffset, "\xC2\x83"}, // code 131 as Latin-1
        {maxPairs, tunavo::mdlCrypt::kDigitPairOffset, std::string(maxPairs.size() / 2, 'V')},
        {maxPairs + "54", tunavo::mdlCrypt::kDigitPairOffset, ""}, // one pair too many
        {"", tunavo::mdlCrypt::kDigitPairOffset, ""},
        {"728", tunavo::mdlCrypt::kDigitPairOffset, ""}, // odd length: nothing, not "h"
        {"727a", tunavo::mdlCrypt::kDigitPairOffset, ""},
        {"72 8", tunavo::mdlCrypt::kDigitPairOffset, ""},
        {"72-1", tunavo::mdlCrypt::kDigitPairOffset, ""},
        {"72+1", tunavo::mdlCrypt::kDigitPairOffset, ""},
        // The rule for codes below zero, seen with an offset that reaches them.
        {"6510", 10, std::string("7\0", 2)},
        {"6509", 10, ""},
    };
    for (const Row& row : rows) {
        const std::string got = DecodeDigitPairs(row.text, row.offset);
        // Compared inside EXPECT_TRUE so that a failure prints at most 16 characters of each text
        // and its size, not the whole of the longest row.
        EXPECT_TRUE(got == row.decoded)
            << '"' << row.text.substr(0, 16) << "\" (" << row.text.size() << " digits) offset "
            << row.offset << " gave \"" << got.substr(0, 16) << "\" (" << got.size() << ")";
    }
    // Left out, the offset must act like kDigitPairOffset.
    EXPECT_EQ(DecodeDigitPairs("72848480"), "http");
}

TEST(DigitPairs, EverythingPrintableRoundTripsAndTheRestIsRefused) {
    std::string printable;
    // Stops at 126, so c cannot overflow even where char is signed.
    for (char c = ' '; c <= '~'; ++c)
        printable += c;
    EXPECT_EQ(DecodeDigitPairs(Encoded(printable)), printable);

    // badAt is the zero-based index of the first byte refused: the tab in "ab\tc" is at 2, and the
    // first byte of the two-byte accented letter at 3. A text that is too long is refused at the
    // first character past the limit.
    struct Row {
        std::string value;
        std::size_t badAt;
    } refused[] = {
        {"ab\tc", 2},
        {"pass\x7F", 4},
        {"caf\xC3\xA9", 3},
        {std::string(tunavo::mdlCrypt::kMaxPairs + 1, 'a'), tunavo::mdlCrypt::kMaxPairs},
    };
    for (const Row& row : refused) {
        // No row expects 0, so a refusal that leaves badAt unset fails the comparison below.
        std::size_t badAt = 0;
        EXPECT_FALSE(encodeDigitPairs(row.value, &badAt)) << row.value.substr(0, 8);
        EXPECT_EQ(badAt, row.badAt) << row.value.substr(0, 8);
    }
}

class ReadConfig : public testing::Test {
  protected:
    // Runs the reader on content (no file at all when nullopt) over settings
    // that already hold values, so that "nothing changed" can be seen.
    Values Read(const std::optional<std::string>& content) {
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the reader opens it. Binary mode keeps CR and LF as given. With nullopt, whatever
        // already has that name stays in place.
        if (content)
            std::ofstream(dir / "flashcfg.ini", std::ios::binary) << *content;
        // Built anew for each call, so one row's result cannot leak into the next.
        AdSettings settings = settingsOf(unchanged);
        tunavo::ReadAdConfig(dir.path(), settings);
        return valuesOf(settings);
    }

    // Runs before each test on a fresh fixture. The "old" prefix is what the garbage test looks
    // for to tell a kept value from a stored one.
    void SetUp() override {
        for (std::size_t i = 0; i < kItems; ++i) {
            encoded.push_back(Encoded(sample(i)));
            decoded.push_back(lowered(sample(i)));
            unchanged.push_back("old" + std::to_string(i));
        }
    }

    TempDir dir;
    Values encoded;   // each item's sample in digit pairs
    Values decoded;   // what the reader makes of them
    Values unchanged; // what the settings hold before a read
};

TEST_F(ReadConfig, ItemSyntaxTable) {
    // All digits, so it is the length that spoils this item. The items around it must still be
    // read.
    const std::string longItem(tunavo::kMaxItemChars + 2, '6');
    Values spaced, quoted;
    for (std::size_t i = 0; i < kItems; ++i) {
        // Leading and trailing spaces vary by item: item 0 has 0 and 2, item 1 has 1 and 3, item 2
        // has 2 and 0.
        spaced.push_back(std::string(i % 3, ' ') + encoded[i] + std::string((i + 2) % 4, ' '));
        // In turn: quoted, quoted with spaces inside and outside the quotes, bare, and quoted with
        // text after the closing quote, which is dropped. The last form is reached only when the
        // table has at least four items.
        const std::string forms[] = {"\"" + encoded[i] + "\"", "  \" " + encoded[i] + " \"",
                                     encoded[i], "\"" + encoded[i] + "\"junk"};
        quoted.push_back(forms[i % std::size(forms)]);
    }
    const Values allButLast(encoded.begin(), encoded.end() - 1);
    // Three outcomes to keep apart: a damaged item becomes empty while the others are stored, too
    // few items leave all settings as they were, and an empty file clears them all. A comma at the
    // very end starts no further item, so that row is one short as well.
    struct Row {
        const char* what;
        std::string content;
        Values expected;
    } rows[] = {
        {"one item a line", joined(encoded, "\n", "\n"), decoded},
        {"no final break, CRLF", joined(encoded, "\r\n", ""), decoded},
        {"CR alone", joined(encoded, "\r", "\r"), decoded},
        {"commas", joined(encoded, ",", "\n"), decoded},
        {"line after the last ignored", joined(encoded, "\n", "\nnot,read\n"), decoded},
        {"spaces around", joined(spaced, "\n", "\n"), decoded},
        {"quoted", joined(quoted, "\n", "\n"), decoded},
        {"tab is not trimmed", joined(with(encoded, 1, "\t" + encoded[1]), "\n", "\n"),
         with(decoded, 1, "")},
        {"odd item", joined(with(encoded, 1, encoded[1] + "7"), "\n", "\n"), with(decoded, 1, "")},
        {"blank line is an empty item", joined(with(encoded, 1, ""), "\n", "\n"),
         with(decoded, 1, "")},
        {"overlong item", joined(with(encoded, 2, longItem), "\n", "\n"), with(decoded, 2, "")},
        {"one item short", joined(allButLast, "\n", "\n"), unchanged},
        {"trailing comma", joined(allButLast, ",", ","), unchanged},
        {"empty file", "", Values(kItems)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Read(row.content), row.expected) << row.what;
}

TEST_F(ReadConfig, MissingOrUnreadableFileChangesNothing) {
    EXPECT_EQ(Read(std::nullopt), unchanged);
    // Now the name exists but cannot be read as a file. This must not be taken for an empty file,
    // which would clear the settings. Passing nullopt again keeps Read from trying to write there.
    std::filesystem::create_directory(dir / "flashcfg.ini");
    EXPECT_EQ(Read(std::nullopt), unchanged);
}

TEST_F(ReadConfig, GarbageFilesStoreAllOrNothingAndOnlyLowerCase) {
    // The fixed seed gives the same 500 files on each run, so a round number in a failure can be
    // reproduced.
    std::mt19937 random(20261214);
    const std::string alphabet = "0123456789 ,\"\r\nAZaz\t\x80\xff";
    for (int round = 0; round < 500; ++round) {
        std::string content(random() % 120, '\0');
        // Seven draws in eight come from characters that matter to the syntax, so that some files
        // get past the first checks; the eighth may be any byte.
        for (char& c : content)
            c = random() % 8 ? alphabet[random() % alphabet.size()] : char(random());
        const Values got = Read(content);
        // Either every old value is still there or none is. A result that differs yet holds a
        // value starting with "old" was stored only in part.
        const bool kept = got == unchanged;
        for (const std::string& value : got) {
            EXPECT_TRUE(kept || value.rfind("old", 0) != 0) << "round " << round;
            if (!kept) {
                EXPECT_EQ(std::count_if(value.begin(), value.end(),
                                        [](char c) { return c >= 'A' && c <= 'Z'; }),
                          0)
                    << "round " << round;
            }
        }
    }
}

// The build writes it with cfgencode (assets/config.cmake); its bytes are
// what players have always been given.
TEST(ShippedConfig, DecodesToTheLocalDemoServiceFromTheSameBytes) {
    AdSettings settings;
    tunavo::ReadAdConfig(TUNAVO_PROGRAM_DIR, settings);
    EXPECT_EQ(valuesOf(settings),
              valuesOf({"http://127.0.0.1:8080/adservice", "tunavo", "", "tunavo"}));
    EXPECT_EQ(readFile(TUNAVO_PROGRAM_DIR "/flashcfg.ini"),
              "72848480261515171823141614161417262416241615656883698286736769\n"
              "848578658679\n\n848578658679\n");
}

// Runs a shell command line; returns its exit status.
int shell(const std::string& command) {
    // system() returns a wait status, not an exit code. For a pipeline the code is that of its
    // last command, here cfgencode; -1 stands for a shell that did not exit normally.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A shell command that runs cfgencode on values: each as an argument, but "-"
// for a secret item, whose value then comes on standard input; redirections
// follow.
std::string cfgencodeCommand(const Values& values, const std::string& redirections) {
    std::string arguments, stdinLines;
    for (std::size_t i = 0; i < kItems; ++i) {
        // Secret values are queued in item order, one a line, to match the order of the "-"
        // arguments. They become part of the printf format, where the backslash and n added here
        // turn into a line break.
        if (kAdConfigItems[i].secret) {
            arguments += " -";
            stdinLines += values[i];
            stdinLines += "\\n";
        } else {
            arguments += " '";
            arguments += values[i];
            arguments += "'";
        }
    }
    // For a plain item a and a secret item b this builds: printf 'b\n' | cfgencode 'a' - and then
    // the redirections, which therefore apply to the tool and not to printf.
    std::string command = "printf '";
    command += stdinLines;
    command += "' | " CFGENCODE_TOOL;
    command += arguments;
    command += ' ';
    command += redirections;
    return command;
}

TEST(CfgEncode, WritesWhatThePlayerReadsWithSecretsFromStandardInput) {
    TempDir dir;
    Values values, expected;
    for (std::size_t i = 0; i < kItems; ++i) {
        values.push_back(sample(i));
        expected.push_back(lowered(sample(i)));
    }
    ASSERT_TRUE(std::any_of(std::begin(kAdConfigItems), std::end(kAdConfigItems),
                            [](const tunavo::AdConfigItem& item) { return item.secret; }))
        << "no secret item: the password would travel on the command line";
    // Capitals in a value do not make the tool fail: it exits with 0 and only mentions the
    // lower-casing on standard error, as checked at the end.
    ASSERT_EQ(shell(cfgencodeCommand(values, "> " + dir / "flashcfg.ini" + " 2> " + dir / "err")),
              0);
    AdSettings settings;
    tunavo::ReadAdConfig(dir.path(), settings);
    EXPECT_EQ(valuesOf(settings), expected);
    EXPECT_NE(readFile(dir / "err").find("lower-cased"), std::string::npos);
}

TEST(CfgEncode, RefusesWhatItCannotEncodeWithoutEchoingIt) {
    TempDir dir;
    // Each item takes its turn as the bad one, so both ways in, argument and standard input, are
    // tried.
    for (std::size_t i = 0; i < kItems; ++i) {
        SCOPED_TRACE(kAdConfigItems[i].name);
        // The e with an acute accent is no printable ASCII.
        EXPECT_EQ(shell(cfgencodeCommand(with(Values(kItems, "v"), i, "p\xC3\xA9ss"),
                                         "> " + dir / "out" + " 2> " + dir / "err")),
                  1);
        // Output stays empty even when the items before the bad one were fine, so nothing may be
        // written until all of them are encoded.
        EXPECT_EQ(readFile(dir / "out"), "");
        const std::string err = readFile(dir / "err");
        // The message counts from 1: the accented letter follows the p, at index 1, and is
        // reported as character 2.
        EXPECT_NE(err.find(kAdConfigItems[i].name + std::string(": character 2")),
                  std::string::npos)
            << err;
        // "ss" is the tail of the refused value. The check also means that no other wording of the
        // message may contain it.
        EXPECT_EQ(err.find("ss"), std::string::npos) << err;
    }
    // One argument too few is a different failure from a value that cannot be encoded, and has its
    // own exit status, 2 instead of 1.
    EXPECT_EQ(
        shell(CFGENCODE_TOOL " " + joined(Values(kItems - 1, "v"), " ", "") + " > /dev/null 2>&1"),
        2);
}

} // namespace
