// The service query over HTTPS against a real TLS server on 127.0.0.1 whose
// certificates the test makes: only a peer that proves itself gets the
// exchange, and the credentials.
#include "downloader/ad_service.h"
#include "downloader/fetch_file.h"
#include "downloader/module.h"
#include "platform/net/trust.h"
#include "tests/downloader/caught_blocks.h"
#include "tests/platform/net/https_test_server.h"
#include "tests/support/eventually.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

using Fetches = CaughtBlocks<brelix::FetchParams>;

bool catchFetch(const brelix::FetchParams& block) {
    Fetches::catchOne(block);
    return false;
}

class QueryTls : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(makeTestCertificates(dir.path(), &certs));
        Fetches::clear();
        query.UserName = "tunavo";
        query.Password = "http-pw-17";
        query.ProgramID = "TNV";
        query.LocalFile = "/tmp/advflash.swf";
        query.Passive = 1;
    }

    unsigned run() {
        const unsigned exitCode = brelix::queryAdService(query);
        EXPECT_TRUE(eventually([] { return brelix::moduleCount() == 0; }));
        return exitCode;
    }

    const std::string answer = "<ResponseFromService><FeedbackMsg>Server:127.0.0.1:2121 "
                               "FILE=/b.swf USER=anon PWD=pw</FeedbackMsg></ResponseFromService>";
    TempDir dir;
    TestCertificates certs;
    const brelix::ScopedFetchObserver observer{catchFetch};
    brelix::KwFileProperties query;
};

TEST_F(QueryTls, ATrustedPeerGetsTheExchangeAndTheCredentialsWhenItAsks) {
    const net::ScopedExtraAuthorities trusted(certs.authority);
    HttpsTestServer server(certs.cert, certs.key, dir.path(), answer, true);
    ASSERT_TRUE(server.running());
    query.HttpServer = server.url();
    EXPECT_EQ(run(), 0u);
    EXPECT_EQ(Fetches::all().size(), 1u);
    EXPECT_EQ(server.authorizations(),
              (std::vector<std::string>{"", "Basic dHVuYXZvOmh0dHAtcHctMTc="}))
        << "first unasked, then in answer to the 401";
}

TEST_F(QueryTls, AnUntrustedOrWrongHostPeerFailsQuietlyAndHearsNothing) {
    struct Case {
        const char* what;
        std::string cert, key;
        bool authorityAdded;
    } cases[] = {
        {"signed by a stranger", certs.strangerCert, certs.strangerKey, true},
        {"for another host", certs.wrongHostCert, certs.wrongHostKey, true},
        {"our authority not added: the system's alone", certs.cert, certs.key, false},
    };
    for (const Case& c : cases) {
        TempDir folder;
        const net::ScopedExtraAuthorities trusted(c.authorityAdded ? certs.authority : "");
        HttpsTestServer server(c.cert, c.key, folder.path(), answer, true);
        ASSERT_TRUE(server.running()) << c.what;
        query.HttpServer = server.url();
        EXPECT_EQ(run(), 1u) << c.what;
        EXPECT_TRUE(server.authorizations().empty()) << c.what; // no request got through
    }
    EXPECT_TRUE(Fetches::all().empty());
}

} // namespace
