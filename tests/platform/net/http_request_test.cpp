// The HTTP request against a real server on 127.0.0.1.
#include "platform/net/http_request.h"

#include "platform/net/curl_handle.h"

#include "platform/net/limits.h"
#include "tests/platform/net/ftp_test_server.h"
#include "tests/platform/net/http_test_server.h"
#include "tests/support/stopwatch.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace {

// Each test gets a fresh server and request. exchange() may run more than once in a test, since
// open() starts the same request over.
class Http : public testing::Test {
  protected:
    // open, header, send; true when the answer came.
    bool exchange(const std::string& body, const std::string& user = "",
                  const std::string& password = "") {
        return request.open("POST", server.url(), false, user, password) &&
               request.setRequestHeader("Content-Type", "application/x-www-form-urlencoded") &&
               request.send(body);
    }

    HttpTestServer server;
    net::HttpRequest request;
};

TEST_F(Http, SendsTheBodyWithTheHeaderAndNoUnaskedCredentials) {
    server.answer(200, "<ok/>");
    EXPECT_EQ(request.readyState(), net::HttpRequest::kUninitialized);
    // The credentials go to open(), yet nothing in the one request sent may show them: they are
    // kept until a server asks.
    ASSERT_TRUE(exchange("<KwApplication ProgramID='TNV' />", "tunavo", "s3cret:pw"));
    EXPECT_EQ(request.readyState(), net::HttpRequest::kCompleted);
    std::string text;
    ASSERT_TRUE(request.responseText(&text));
    EXPECT_EQ(text, "<ok/>");

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/ads"); // no credentials in the URL
    EXPECT_EQ(seen[0].body, "<KwApplication ProgramID='TNV' />");
    EXPECT_EQ(seen[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].headers.count("authorization"), 0u); // the service never asked
    EXPECT_EQ(seen[0].headers.count("expect"), 0u);
}

TEST_F(Http, AnswersAChallengeWithTheStrongestSchemeOffered) {
    const std::string basic = "WWW-Authenticate: Basic realm=\"ads\"\r\n";
    const std::string digest =
        "WWW-Authenticate: Digest realm=\"ads\", nonce=\"dcd98b7102dd2f0e\", qop=\"auth\"\r\n";
    const std::string ntlm = "WWW-Authenticate: NTLM\r\n";
    struct Case {
        std::string offered;
        const char* scheme;
    } cases[] = {
        {basic, "Basic dHVuYXZvOnMzY3JldDpwdw=="},
        {digest, "Digest username=\"tunavo\""},
        {basic + digest, "Digest "},
        {ntlm + basic, "NTLM "},
    };
    for (const Case& c : cases) {
        HttpTestServer ads;
        ads.challenge(c.offered);
        ads.answer(200, "<ok/>");
        ASSERT_TRUE(request.open("POST", ads.url(), false, "tunavo", "s3cret:pw") &&
                    request.send("x"));
        const auto seen = ads.requests();
        // The first request goes out bare and is challenged, the second carries the answer. NTLM
        // needs a further round trip, hence at least two and not exactly two.
        ASSERT_GE(seen.size(), 2u) << c.offered;
        EXPECT_EQ(seen[0].headers.count("authorization"), 0u) << c.offered;
        const std::string answer = seen[1].headers.count("authorization")
                                       ? seen[1].headers.at("authorization")
                                       : std::string();
        EXPECT_EQ(answer.rfind(c.scheme, 0), 0u) << c.offered << " answered " << answer;
        // Digest and NTLM prove that the password is known without sending it, so it must not be
        // readable in the header.
        if (answer.rfind("Basic", 0) != 0) {
            EXPECT_EQ(answer.find("s3cret"), std::string::npos) << answer;
        }
        request.abort();
    }
}

TEST_F(Http, NoCredentialsNoAuthorization) {
    server.answer(200, "<ok/>");
    ASSERT_TRUE(exchange("x"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].headers.count("authorization"), 0u);
}

TEST_F(Http, AnErrorStatusStillGivesItsBody) {
    server.answer(500, "<ResponseFromService/>");
    ASSERT_TRUE(exchange("x"));
    // An HTTP error is still an answer, so send() is true and the status has to be read
    // separately.
    EXPECT_EQ(request.status(), 500);
    std::string text;
    ASSERT_TRUE(request.responseText(&text));
    EXPECT_EQ(text, "<ResponseFromService/>");
}

TEST_F(Http, RefusesWhatIsNotASynchronousHttpRequest) {
    struct Case {
        const char* method;
        std::string url;
        bool async;
    } cases[] = {
        {"POST", "ftp://127.0.0.1:21/x", false},
        {"POST", "file:///etc/passwd", false},
        {"POST", "not a url", false},
        {"POST", "", false},
        {"POST", server.url(), true},
        {"DELETE", server.url(), false},
    };
    // A refused open leaves the request as if untouched, so the send after it has nothing to go on
    // and fails too.
    for (const Case& c : cases) {
        EXPECT_FALSE(request.open(c.method, c.url, c.async, "", "")) << c.method << " " << c.url;
        EXPECT_FALSE(request.send("x"));
        EXPECT_EQ(request.readyState(), net::HttpRequest::kUninitialized);
    }
    // Opened properly first, so that the two refusals below are due to the header text: a CR LF
    // would start a header of its own, and a name may not hold a space.
    EXPECT_TRUE(request.open("POST", server.url(), false, "", ""));
    EXPECT_FALSE(request.setRequestHeader("X-Split", "a\r\nInjected: yes"));
    EXPECT_FALSE(request.setRequestHeader("Bad Name", "v"));
}

TEST_F(Http, FollowsRedirectsOnlyToHttp) {
    HttpTestServer target;
    target.answer(200, "<moved/>");
    server.answer(302, "", "Location: " + target.url("/there") + "\r\n");
    ASSERT_TRUE(exchange("x", "user", "pw"));
    std::string text;
    ASSERT_TRUE(request.responseText(&text));
    EXPECT_EQ(text, "<moved/>");
    ASSERT_EQ(target.requests().size(), 1u);
    EXPECT_EQ(target.requests()[0].target, "/there");
    // another host (a port counts): the credentials stay behind, even asked for
    EXPECT_EQ(target.requests()[0].headers.count("authorization"), 0u);
    // The first server still redirects, but the target now asks for credentials. The exchange
    // succeeds with the 401 as its final answer.
    target.challenge("WWW-Authenticate: Basic realm=\"elsewhere\"\r\n");
    ASSERT_TRUE(exchange("x", "user", "pw"));
    EXPECT_EQ(request.status(), 401);
    for (const RecordedRequest& r : target.requests())
        EXPECT_EQ(r.headers.count("authorization"), 0u);

    // A real FTP server that would give the file if the redirect were taken.
    TempDir dir;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // server starts.
    std::ofstream(dir.path() + "/x.txt") << "<from-ftp/>";
    FtpTestServer ftp(dir.path(), "ads", "pw");
    ASSERT_TRUE(ftp.running());
    // The address holds the right login, so a failure cannot be put down to a refused one.
    const std::string ftpUrl = "ftp://ads:pw@" + ftp.host() + "/x.txt";
    for (const std::string& elsewhere : {ftpUrl, std::string("file:///etc/hostname")}) {
        server.answer(302, "", "Location: " + elsewhere + "\r\n");
        EXPECT_FALSE(exchange("x")) << elsewhere;
        EXPECT_FALSE(request.responseText(&text));
    }
}

TEST_F(Http, AnswerOverTheLimitIsDropped) {
    const std::size_t limit = net::limits().maxAnswerBytes;
    EXPECT_EQ(limit, 1u << 20);
    // Exactly the limit, 1048576 bytes, still passes; one more fails. The failed exchange also
    // discards the good answer before it, and text is not written to.
    server.answer(200, std::string(limit, 'a'));
    ASSERT_TRUE(exchange("x"));
    server.answer(200, std::string(limit + 1, 'a'));
    EXPECT_FALSE(exchange("x"));
    std::string text = "untouched";
    EXPECT_FALSE(request.responseText(&text));
    EXPECT_EQ(text, "untouched");
}

TEST_F(Http, AHeadPastItsLimitIsRefused) {
    net::Limits l;
    l.maxHeadBytes = 4096;
    const net::ScopedLimits shortened(l);
    const std::string line = "X-Pad: " + std::string(90, 'x') + "\r\n"; // 99 bytes
    auto lines = [&line](int n) {
        std::string all;
        for (int i = 0; i < n; ++i)
            all += line;
        return all;
    };
    // Each answer's head counts alone: the redirect's and the final one's.
    HttpTestServer target;
    // 30 lines are 2970 bytes: well under 4096 for each head, though the two together pass it with
    // 5940. 42 lines make 4158, too much for one head alone.
    target.answer(200, "<ok/>", lines(30));
    server.answer(302, "", "Location: " + target.url() + "\r\n" + lines(30));
    ASSERT_TRUE(exchange("x"));
    target.answer(200, "<ok/>", lines(42));
    EXPECT_FALSE(exchange("x"));
    std::string text = "untouched";
    EXPECT_FALSE(request.responseText(&text));
}

TEST_F(Http, ASilentServerMeetsTheTimeLimit) {
    net::Limits l;
    l.totalMs = 300;
    const net::ScopedLimits shortened(l);
    // With no answer coming, the 300 ms limit is what ends the send, and the request must not then
    // pass for completed.
    server.keepSilent();
    const Stopwatch watch;
    EXPECT_FALSE(exchange("x"));
    EXPECT_LT(watch.elapsedMs(), 5000);
    EXPECT_NE(request.readyState(), net::HttpRequest::kCompleted);
}

TEST_F(Http, AbortingEndsAnExchangeUnderWayAndRefusesNewOnes) {
    net::Limits l;
    l.connectMs = l.totalMs = 600000; // only the abort can end it
    const net::ScopedLimits shortened(l);
    server.keepSilent();
    auto pending = std::async(std::launch::async, [this] { return exchange("x"); });
    // Waits until the server holds the connection, so the abort hits an exchange in progress. The
    // second condition keeps the loop from running forever if the exchange ends early.
    while (server.heldConnections() == 0 &&
           pending.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    }
    net::abortAllTransfers();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(pending.get());
    net::HttpRequest next;
    // Either call may be the one to refuse.
    EXPECT_FALSE(next.open("POST", server.url(), false, "", "") && next.send("y"));
    // The abort lasts beyond the exchange it ended and would make later requests fail until this
    // call.
    net::resumeTransfers();
}

TEST_F(Http, NobodyListeningFails) {
    // open() does not need a server to be there; the connection is tried in send(), and its
    // failure leaves the state at kOpen.
    ASSERT_TRUE(request.open("POST", "http://127.0.0.1:1/ads", false, "", "")); // a closed port
    EXPECT_FALSE(request.send("x"));
    EXPECT_EQ(request.readyState(), net::HttpRequest::kOpen);
}

} // namespace
