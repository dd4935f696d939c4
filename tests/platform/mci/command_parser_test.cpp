/*
 * Checks the command parser with tables that map a command text either to a compact rendering of
 * the parsed result or to an error number. A seeded random test then feeds it thousands of texts
 * without expected results and checks only what must hold for every input.
 */
#include "platform/mci/command_parser.h"

#include "platform/mci/mci_errors.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// The command as "verb|device|keyword=value,..." for compact expectations.
std::string summary(const mci::Command& c) {
    // Indexed by the numeric value of the verb, so the order here must follow mci::Verb; a verb
    // added or moved there needs the same change here.
    static const char* const kVerbs[] = {"open", "close",  "play", "pause",   "resume",
                                         "stop", "status", "set",  "setaudio"};
    std::string s = std::string(kVerbs[static_cast<int>(c.verb)]) + "|" + c.device + "|";
    for (size_t i = 0; i < c.params.size(); ++i) {
        const mci::Param& p = c.params[i];
        s += (i ? "," : "") + p.keyword;
        // A word wins over a number, and a number of 0 prints as the bare keyword. So "from 0" is
        // rendered "from"; a "from" with no number cannot be mistaken for it, because the parser
        // refuses that.
        if (!p.word.empty())
            s += "=" + p.word;
        else if (p.number)
            s += "=" + std::to_string(p.number);
    }
    return s;
}

TEST(CommandParserTest, ParsesEveryCommandThePlayerSends) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A keyword may span several words: "time format" takes the value tmsf, while "audio all off"
    // is a keyword as a whole and has no value. A doubled quote inside a quoted name stands for
    // one quote. Verbs and keywords are lowered and so is the device name ALL, but other device
    // names keep their case, as Mp3 shows.
    const Case cases[] = {
        {"open file:///m/a%20b.mp3 type MPEGVideo alias mp3",
         "open|file:///m/a%20b.mp3|type=MPEGVideo,alias=mp3"},
        {"open \"/m/a b.mp3\" type MPEGVideo alias mp3",
         "open|/m/a b.mp3|type=MPEGVideo,alias=mp3"},
        {"open \"/m/say \"\"hi\"\".mp3\" alias x", "open|/m/say \"hi\".mp3|alias=x"},
        {"set mp3 time format tmsf", "set|mp3|time format=tmsf"},
        {"play mp3", "play|mp3|"},
        {"status mp3 length", "status|mp3|length"},
        {"status mp3 position", "status|mp3|position"},
        {"status mp3 mode", "status|mp3|mode"},
        {"setaudio mp3 volume to 498", "setaudio|mp3|volume to=498"},
        {"pause mp3", "pause|mp3|"},
        {"stop mp3", "stop|mp3|"},
        {"close all", "close|all|"},
        {"set mp3 speed 1500", "set|mp3|speed=1500"},
        {"set mp3 audio all off", "set|mp3|audio all off"},
        {"set mp3 audio all on", "set|mp3|audio all on"},
        {"play mp3 from 61234", "play|mp3|from=61234"},
        // Case and blanks as the platform takes them.
        {"  PLAY   Mp3\tFROM 0 ", "play|Mp3|from"},
        {"Close ALL", "close|all|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mci::Command command;
        ASSERT_EQ(0u, mci::parseCommand(c.text, &command));
        EXPECT_EQ(c.expected, summary(command));
    }
}

TEST(CommandParserTest, RefusesMalformedCommandsWithTheirErrorNumber) {
    struct Case {
        const char* text;
        uint32_t error;
    };
    // 4294967296 is 2^32, one more than 32 unsigned bits can hold. "audio all" lacks its on or off
    // and is an unknown keyword, not a missing parameter, because the switch is part of the
    // keyword. "all" is refused for play and status, though close accepts it.
    const Case cases[] = {
        {"", mci::kErrMissingCommandString},
        {"   ", mci::kErrMissingCommandString},
        {"dance mp3", mci::kErrUnrecognizedCommand},
        {"play", mci::kErrMissingDeviceName},
        {"open", mci::kErrFilenameRequired},
        {"play mp3 backwards", mci::kErrUnrecognizedKeyword},
        {"play mp3 from", mci::kErrMissingParameter},
        {"play mp3 from -5", mci::kErrBadInteger},
        {"play mp3 from 12x", mci::kErrBadInteger},
        {"play mp3 from 4294967296", mci::kErrBadInteger},
        {"setaudio mp3 volume to", mci::kErrMissingParameter},
        {"set mp3 audio all", mci::kErrUnrecognizedKeyword},
        {"open \"/m/a b.mp3 alias mp3", mci::kErrNoClosingQuote},
        {"play all", mci::kErrCannotUseAll},
        {"status all length", mci::kErrCannotUseAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mci::Command command;
        EXPECT_EQ(c.error, mci::parseCommand(c.text, &command));
    }
}

TEST(CommandParserTest, SurvivesSeededGarbage) {
    // The standard fixes the output of mt19937 for a given seed, so a failing round comes back on
    // every run.
    std::mt19937 random(20261214);
    // Even rounds draw from these characters, which often form near-commands and can split the
    // two-byte letter at the end; odd rounds use any byte, zero included.
    const std::string alphabet = "openplaystatusetaudiovolumefromall \"\t0123456789\xC3\xA4";
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i)
            text += round % 2 ? static_cast<char>(random() % 256)
                              : alphabet[random() % alphabet.size()];
        mci::Command command;
        const uint32_t err = mci::parseCommand(text, &command);
        if (err == 0) {
            // Only open may parse without a device name.
            EXPECT_FALSE(command.device.empty() && command.verb != mci::Verb::kOpen) << text;
        }
        // Every result, 0 included, must have a text.
        EXPECT_STRNE("", mci::errorText(err));
    }
}

} // namespace
