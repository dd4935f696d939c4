// flashcfg.ini: the digit-pair scheme, the reader's item syntax and failure
// rules, the shipped file, and the cfgencode tool that writes it.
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
#include <optional>
#include <random>
#include <sys/wait.h>

namespace {

using tunavo::AdSettings;
using tunavo::mdlCrypt::DecodeDigitPairs;
using tunavo::mdlCrypt::encodeDigitPairs;
using Values = std::array<std::string, 4>;

Values valuesOf(const AdSettings& s) {
    return {s.AdHttpServer, s.AdUserName, s.AdPassword, s.AdProgramID};
}

std::string Encoded(const std::string& value) {
    return encodeDigitPairs(value).value();
}

TEST(DigitPairs, DecodeTable) {
    std::string maxPairs;
    for (std::size_t i = 0; i < tunavo::mdlCrypt::kMaxPairs; ++i)
        maxPairs += "54"; // 'V'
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
        EXPECT_TRUE(got == row.decoded)
            << '"' << row.text.substr(0, 16) << "\" (" << row.text.size() << " digits) offset "
            << row.offset << " gave \"" << got.substr(0, 16) << "\" (" << got.size() << ")";
    }
    EXPECT_EQ(DecodeDigitPairs("72848480"), "http");
}

TEST(DigitPairs, EverythingPrintableRoundTripsAndTheRestIsRefused) {
    std::string printable;
    for (char c = ' '; c <= '~'; ++c)
        printable += c;
    EXPECT_EQ(DecodeDigitPairs(Encoded(printable)), printable);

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
        if (content)
            std::ofstream(dir / "flashcfg.ini", std::ios::binary) << *content;
        AdSettings settings{"old1", "old2", "old3", "old4"};
        tunavo::ReadAdConfig(dir.path(), settings);
        return valuesOf(settings);
    }

    TempDir dir;
    const std::string url = Encoded("HTTP://127.0.0.1:8080/Ads?id=7");
    const std::string user = Encoded("Tunavo");
    const std::string pass = Encoded("S3cret!");
    const std::string prog = Encoded("TNV-01");
    const Values decoded = {"http://127.0.0.1:8080/ads?id=7", "tunavo", "s3cret!", "tnv-01"};
    const Values unchanged = {"old1", "old2", "old3", "old4"};
};

TEST_F(ReadConfig, ItemSyntaxTable) {
    const std::string longItem(tunavo::kMaxItemChars + 2, '6');
    struct Row {
        const char* what;
        std::string content;
        Values expected;
    } rows[] = {
        {"four lines", url + "\n" + user + "\n" + pass + "\n" + prog + "\n", decoded},
        {"no final break, CRLF", url + "\r\n" + user + "\r\n" + pass + "\r\n" + prog, decoded},
        {"CR alone", url + "\r" + user + "\r" + pass + "\r" + prog + "\r", decoded},
        {"commas", url + "," + user + "," + pass + "," + prog + "\n", decoded},
        {"fifth line ignored", url + "\n" + user + "\n" + pass + "\n" + prog + "\nnot,read\n",
         decoded},
        {"spaces around", "  " + url + "  \n " + user + "\n" + pass + "   \n" + prog + "\n",
         decoded},
        {"quoted", "\"" + url + "\"\n  \" " + user + " \"\n" + pass + "\n\"" + prog + "\"junk\n",
         decoded},
        {"tab is not trimmed",
         url + "\n\t" + user + "\n" + pass + "\n" + prog + "\n",
         {decoded[0], "", decoded[2], decoded[3]}},
        {"odd item",
         url + "\n" + user + "7\n" + pass + "\n" + prog + "\n",
         {decoded[0], "", decoded[2], decoded[3]}},
        {"blank line is an empty item",
         url + "\n\n" + pass + "\n" + prog + "\n",
         {decoded[0], "", decoded[2], decoded[3]}},
        {"overlong item",
         url + "\n" + user + "\n" + longItem + "\n" + prog + "\n",
         {decoded[0], decoded[1], "", decoded[3]}},
        {"three items", url + "\n" + user + "\n" + pass + "\n", unchanged},
        {"trailing comma", url + "," + user + "," + pass + ",", unchanged},
        {"empty file", "", {"", "", "", ""}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Read(row.content), row.expected) << row.what;
}

TEST_F(ReadConfig, MissingOrUnreadableFileChangesNothing) {
    EXPECT_EQ(Read(std::nullopt), unchanged);
    std::filesystem::create_directory(dir / "flashcfg.ini");
    EXPECT_EQ(Read(std::nullopt), unchanged);
}

TEST_F(ReadConfig, GarbageFilesStoreAllOrNothingAndOnlyLowerCase) {
    std::mt19937 random(20261214);
    const std::string alphabet = "0123456789 ,\"\r\nAZaz\t\x80\xff";
    for (int round = 0; round < 500; ++round) {
        std::string content(random() % 120, '\0');
        for (char& c : content)
            c = random() % 8 ? alphabet[random() % alphabet.size()] : char(random());
        const Values got = Read(content);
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

TEST(ShippedConfig, DecodesToTheLocalDemoService) {
    AdSettings settings;
    tunavo::ReadAdConfig(TUNAVO_ASSETS_DIR, settings);
    EXPECT_EQ(valuesOf(settings),
              (Values{"http://127.0.0.1:8080/adservice", "tunavo", "", "tunavo"}));
}

// Runs a shell command line; returns its exit status.
int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CfgEncode, WritesWhatThePlayerReadsWithThePasswordFromStandardInput) {
    TempDir dir;
    ASSERT_EQ(shell("printf 'Pa55 word\\n' | " CFGENCODE_TOOL
                    " 'http://127.0.0.1:8080/x?a=1&b=~' 'Some.User' - 'Prog_ID' > " +
                    dir / "flashcfg.ini" + " 2> " + dir / "err"),
              0);
    AdSettings settings;
    tunavo::ReadAdConfig(dir.path(), settings);
    EXPECT_EQ(valuesOf(settings),
              (Values{"http://127.0.0.1:8080/x?a=1&b=~", "some.user", "pa55 word", "prog_id"}));
    EXPECT_NE(readFile(dir / "err").find("lower-cased"), std::string::npos);
}

TEST(CfgEncode, RefusesWhatItCannotEncodeWithoutEchoingIt) {
    TempDir dir;
    EXPECT_EQ(shell("printf 'p\\303\\251ss\\n' | " CFGENCODE_TOOL " http://h u - p > " +
                    dir / "out" + " 2> " + dir / "err"),
              1);
    EXPECT_EQ(readFile(dir / "out"), "");
    const std::string err = readFile(dir / "err");
    EXPECT_NE(err.find("PASSWORD: character 2"), std::string::npos) << err;
    EXPECT_EQ(err.find("ss"), std::string::npos) << err;
    EXPECT_EQ(shell(CFGENCODE_TOOL " only three values > /dev/null 2>&1"), 2);
}

} // namespace
