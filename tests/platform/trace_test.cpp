// Traced lines as they reach standard error: secrets redacted, control
// characters escaped.
#include "platform/trace.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Trace, RedactsTheThreadsSecretsAndPiecesAfterTheirKey) {
    const trace::Secret service("http-pw");
    const trace::Secret ftp("pw\nFAKE FILE=/f USER=u", "PWD=");
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"user http-pw, again http-pw", "user ***, again ***"},
        {"host PWD=pw\nFAKE", "host PWD=***"},              // the start of the password
        {"x PWD=pw\nFAKE FILE=/f USER=u y", "x PWD=*** y"}, // all of it
        {"PWD=other PWD=p", "PWD=other PWD=***"},           // only what matches
        {"a pw without its key", "a pw without its key"},   // too short to tell alone
        {"tab\tcr\rnul-free \x1b[2J\x7f", "tab\\tcr\\rnul-free \\x1b[2J\\x7f"},
        {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"}, // bytes of names stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(trace::clean(c.text), c.shown) << c.text;
    std::string elsewhere;
    std::thread([&] { elsewhere = trace::clean("http-pw"); }).join();
    EXPECT_EQ(elsewhere, "http-pw"); // another thread holds no secret of this one
}

TEST(Trace, OneLinePerCallWhateverTheText) {
    EnvVar on("TUNAVO_TRACE", "1");
    const trace::Secret secret("s3cret");
    testing::internal::CaptureStderr();
    TRACE("test", "value \"%s\" and %d", "a\r\ntrace:forged s3cret", 7);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "trace:test:TestBody: value \"a\\r\\ntrace:forged ***\" and 7\n");
    EnvVar off("TUNAVO_TRACE", "0");
    testing::internal::CaptureStderr();
    TRACE("test", "%s", "nothing");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
