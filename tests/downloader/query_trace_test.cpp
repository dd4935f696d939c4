// The query and its real fetch with tracing on, against hostile answers.
#include "downloader/ad_service.h"
#include "downloader/module.h"
#include "tests/platform/net/ftp_test_server.h"
#include "tests/platform/net/http_test_server.h"
#include "tests/support/eventually.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string response(const std::string& text) {
    return "<ResponseFromService><FeedbackMsg>" + text + "</FeedbackMsg></ResponseFromService>";
}

// Hostile answers with tracing on: the real fetch runs (and fails), tracing
// the pieces it was given; no piece of the FTP password shows, and no text
// from the network starts a line of its own.
TEST(QueryTrace, ShowsNoPasswordAndNoForgedLine) {
    EnvVar on("TUNAVO_TRACE", "1");
    HttpTestServer server;
    TempDir dir;
    std::filesystem::create_directory(dir / "served");
    FtpTestServer ftp(dir / "served", "u", "ftp-pw-42"); // the logins below get through
    ASSERT_TRUE(ftp.running());
    brelix::KwFileProperties query;
    query.HttpServer = server.url();
    query.UserName = "tunavo";
    query.Password = "http-pw-17";
    query.Passive = 1;
    query.LocalFile = dir / "advflash.swf";
    const std::string lead = "1234567" + ftp.host();
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"password before the file", "1234567host PWD=ftp-pw-42 FILE=/f USER=u"},
        {"password before the user", lead + " FILE=/f PWD=ftp-pw-42\nFORGED USER=u"},
        {"CR and LF in the file", lead + " FILE=/f\r\nFORGED USER=u PWD=ftp-pw-42"},
        {"LF in the server", "1234567host\nFORGED FILE=/f USER=u PWD=ftp-pw-42"},
    };
    for (const Case& c : cases) {
        server.answer(200, response(c.text));
        testing::internal::CaptureStderr();
        EXPECT_EQ(brelix::queryAdService(query), 0u) << c.what;
        EXPECT_TRUE(eventually([] { return brelix::moduleCount() == 0; })); // the fetch ended
        const std::string traced = testing::internal::GetCapturedStderr();
        EXPECT_NE(traced.find("trace:brelix:exchange"), std::string::npos) << c.what << traced;
        EXPECT_EQ(traced.find("ftp-pw"), std::string::npos) << c.what << "\n" << traced;
        EXPECT_EQ(traced.find("http-pw"), std::string::npos) << c.what << "\n" << traced;
        EXPECT_EQ(traced.find("\nFORGED"), std::string::npos) << c.what << "\n" << traced;
    }
}

} // namespace
