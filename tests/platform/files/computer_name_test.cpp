/*
 * Checks the computer name call against gethostname, once with ample room and once with a buffer
 * that is one byte short.
 */
#include "platform/files/computer_name.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

TEST(ComputerName, IsTheHostNameOrTheRoomItNeeds) {
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(0, gethostname(host, sizeof host - 1));
    const auto length = static_cast<uint32_t>(std::strlen(host));

    char buffer[255];
    std::memset(buffer, 'x', sizeof buffer);
    uint32_t size = sizeof buffer;
    ASSERT_EQ(1, files::GetComputerNameA(buffer, &size));
    EXPECT_EQ(length, size);
    EXPECT_EQ(std::string(host), std::string(buffer)); // NUL-terminated

    // For a host name of 4 characters a size of 4 is refused and becomes 5, the NUL included,
    // while success reports 4 without it.
    uint32_t small = length; // no room for the NUL
    EXPECT_EQ(0, files::GetComputerNameA(buffer, &small));
    EXPECT_EQ(length + 1, small);
}

} // namespace
