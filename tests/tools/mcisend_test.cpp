// mcisend plays a real MP3: one line per argument, positions that advance,
// hold while paused and reach the length at the end.
#include "tests/support/make_mp3.h"
#include "tests/support/test_env.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs the tool once through the shell with a whole script of commands, one per argument, and
// splits each printed line at its tabs into command, error and reply. The test then checks the
// replies by their place in the script, so a command added or removed there shifts the indices
// below it.
struct Line {
    std::string command;
    unsigned error = 0;
    std::string reply;
};

std::vector<Line> run(const std::vector<std::string>& args) {
    std::string command = MCISEND;
    // Single quotes keep the spaces of a command within one argument; a command must hold no
    // single quote itself.
    for (const std::string& a : args)
        command += " '" + a + "'";
    std::vector<Line> lines;
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, out)) {
        std::string text = buffer;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const size_t tab1 = text.find('\t');
        // A missing first tab is passed on as npos, so the one check below drops lines with fewer
        // than two tabs. "wait 1000", tab, "0", tab gives error 0 and an empty reply.
        const size_t tab2 = tab1 == std::string::npos ? tab1 : text.find('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            continue;
        Line line;
        line.command = text.substr(0, tab1);
        line.error = static_cast<unsigned>(std::stoul(text.substr(tab1 + 1, tab2 - tab1 - 1)));
        line.reply = text.substr(tab2 + 1);
        lines.push_back(line);
    }
    pclose(out);
    return lines;
}

TEST(McisendTest, PlaysARealMp3) {
    TempDir dir;
    const std::string mp3 = dir / "tone.mp3";
    ASSERT_TRUE(makeMp3(mp3, 2.02, "-b 128")); // two seconds of a tone

    const std::vector<Line> lines = run({
        "open " + mp3 + " type MPEGVideo alias mp3",
        "play mp3",
        "status mp3 length",
        "wait 1000",
        "status mp3 position",
        "pause mp3",
        "status mp3 position",
        "wait 400",
        "status mp3 position",
        "status mp3 mode",
        "play mp3",
        "wait 1800",
        "status mp3 position",
        "status mp3 mode",
        "bogus mp3",
    });
    ASSERT_EQ(15u, lines.size());
    // The bound leaves out the last line, the bogus command, which has to fail.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(0u, lines[i].error) << lines[i].command;
    EXPECT_EQ("wait 1000", lines[3].command);
    const long length = std::stol(lines[2].reply);
    EXPECT_NEAR(2050, length, 100);
    EXPECT_NEAR(1000, std::stol(lines[4].reply), 250);
    EXPECT_NEAR(std::stol(lines[6].reply), std::stol(lines[8].reply), 30) << "held while paused";
    EXPECT_EQ("paused", lines[9].reply);
    // About 1000 of some 2050 ms were played before the pause, so the 1800 ms wait outlasts the
    // rest.
    EXPECT_EQ(length, std::stol(lines[12].reply)) << "the end reads as the length";
    EXPECT_EQ("stopped", lines[13].reply);
    EXPECT_EQ(261u, lines[14].error);
}

} // namespace
