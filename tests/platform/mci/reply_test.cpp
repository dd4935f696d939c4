/*
 * Checks how writeReply puts reply text into a caller's buffer of a given length: what lands
 * there, which code comes back, and that the byte just past the length stays as it was. One test
 * walks a table of lengths around the size of the text; the other writes twice into one buffer.
 */
#include "platform/mci/reply.h"

#include "platform/mci/mci_errors.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(ReplyTest, WritesNulTerminatedAndNeverPastTheLength) {
    struct Case {
        const char* reply;
        uint32_t length;
        uint32_t error;
        const char* written; // nullptr: nothing written
    };
    const Case cases[] = {
        {"1000", 30, mci::kOk, "1000"},
        {"1000", 5, mci::kOk, "1000"},
        {"1000", 4, mci::kErrParamOverflow, "100"},
        {"1000", 1, mci::kErrParamOverflow, ""},
        {"1000", 0, mci::kErrParamOverflow, nullptr},
        {"", 0, mci::kOk, nullptr},
        {"", 1, mci::kOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + " into " + std::to_string(c.length));
        char buffer[32];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(c.error, mci::writeReply(c.reply, buffer, c.length));
        if (c.written)
            EXPECT_STREQ(c.written, buffer);
        else
            EXPECT_EQ('#', buffer[0]);
        EXPECT_EQ('#', buffer[c.length]) << "written past the length";
    }
}

TEST(ReplyTest, OlderReplyBehindTheNulDoesNotCount) {
    char buffer[30];
    std::memset(buffer, ' ', sizeof buffer);
    ASSERT_EQ(0u, mci::writeReply("234567", buffer, sizeof buffer));
    ASSERT_EQ(0u, mci::writeReply("1000", buffer, sizeof buffer));
    EXPECT_STREQ("1000", buffer);
    // "234567" put its 7 at index 5; "1000" and its NUL cover only 0 to 4, so the 7 survives.
    EXPECT_EQ('7', buffer[5]);
}

} // namespace
