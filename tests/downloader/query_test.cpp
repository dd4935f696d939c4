// The service query against a real HTTP server on 127.0.0.1; the fetch blocks
// it hands on are caught before any FTP is done.
#include "downloader/ad_service.h"
#include "downloader/exports.h"
#include "downloader/fetch_file.h"
#include "downloader/kwfile.h"
#include "downloader/kwfile_idl.h"
#include "downloader/module.h"
#include "platform/net/factory.h"
#include "platform/net/limits.h"
#include "tests/downloader/caught_blocks.h"
#include "tests/platform/net/http_test_server.h"
#include "tests/support/dispatch_args.h"
#include "tests/support/eventually.h"
#include "tests/support/stopwatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

using Fetches = CaughtBlocks<brelix::FetchParams>;

bool catchFetch(const brelix::FetchParams& block) {
    Fetches::catchOne(block);
    return false; // the fetch itself is tested on its own
}

std::string response(const std::string& text) {
    return "<ResponseFromService><FeedbackMsg>" + text + "</FeedbackMsg></ResponseFromService>";
}

class Query : public testing::Test {
  protected:
    void SetUp() override {
        Fetches::clear();
        query.HttpServer = server.url();
        query.UserName = "tunavo";
        query.Password = "http-pw";
        query.ProgramID = "TNV";
        query.Proxy = "proxy.example:8080";
        query.LocalFile = "/tmp/advflash.swf";
        query.Passive = 1;
        query.FailIfExists = 0;
        query.TransferType = 5;
    }
    void TearDown() override {
        EXPECT_TRUE(eventually([] { return brelix::moduleCount() == 0; })); // every worker ended
        Fetches::hold(-1);
    }

    // Runs the query to its end and waits until any fetch it started is gone.
    unsigned run() {
        const unsigned exitCode = brelix::queryAdService(query);
        EXPECT_TRUE(eventually([] { return brelix::moduleCount() == 0; }));
        return exitCode;
    }
    std::vector<Fetches::Caught> fetches() { return Fetches::all(); }

    const brelix::ScopedFetchObserver observer{catchFetch};
    HttpTestServer server;
    brelix::KwFileProperties query;
};

TEST_F(Query, PostsTheBodyWithItsHeaderAndCredentialsWhenAsked) {
    server.answer(200, "<Other/>");
    server.challenge("WWW-Authenticate: Basic realm=\"ads\"\r\n");
    query.ProgramID = "a'b&c";
    EXPECT_EQ(run(), 0u);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headers.count("authorization"), 0u);
    EXPECT_EQ(requests[1].body, requests[0].body);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/ads");
    EXPECT_EQ(requests[0].body, "<KwApplication ProgramID='a&apos;b&amp;c' />");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[1].headers.at("authorization"), "Basic dHVuYXZvOmh0dHAtcHc=");
}

TEST_F(Query, AnIndentedAnswerCutsLikeAFlatOne) {
    server.answer(200, "<?xml version='1.0'?>\r\n<ResponseFromService>\r\n\t<FeedbackMsg>"
                       "Server:127.0.0.1:2121 FILE=/b.swf USER=anon PWD=pw</FeedbackMsg>\r\n"
                       "</ResponseFromService>\r\n");
    EXPECT_EQ(run(), 0u);
    const auto f = fetches();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_STREQ(f[0].block.FtpServer, "127.0.0.1:2121");
    EXPECT_STREQ(f[0].block.FtpPassword, "pw");
}

TEST_F(Query, AGoodAnswerHandsTheValuesAndSettingsToTheFetch) {
    server.answer(200, response("Server:127.0.0.1:2121 FILE=/ads/b.swf USER=anon PWD=ftp pw "));
    EXPECT_EQ(run(), 0u);
    const auto f = fetches();
    ASSERT_EQ(f.size(), 1u);
    const brelix::FetchParams& b = f[0].block;
    EXPECT_STREQ(b.FtpServer, "127.0.0.1:2121");
    EXPECT_STREQ(b.RemoteFile, "/ads/b.swf");
    EXPECT_STREQ(b.FtpUserName, "anon");
    EXPECT_STREQ(b.FtpPassword, "ftp pw ");
    EXPECT_STREQ(b.Proxy, "proxy.example:8080");
    EXPECT_STREQ(b.LocalFile, "/tmp/advflash.swf");
    EXPECT_EQ(b.Passive, 1);
    EXPECT_EQ(b.FailIfExists, 0);
    EXPECT_EQ(b.TransferType, 5);
}

// Every property put on the object, walked through Run and both hand-offs to
// where it shows: in the request the ad service receives, or in the block the
// query hands to the fetch. A property without a row here fails the test.
TEST_F(Query, EveryPropertyOfTheObjectReachesTheServiceOrTheFetch) {
    server.answer(200, response("Server:127.0.0.1:2121 FILE=/b.swf USER=anon PWD=pw"));
    server.challenge("WWW-Authenticate: Basic realm=\"ads\"\r\n");
    using Seen = std::string (*)(const RecordedRequest& request, const brelix::FetchParams& fetch);
    const Seen credentials = [](const RecordedRequest& r, const brelix::FetchParams&) {
        return r.headers.count("authorization") ? r.headers.at("authorization") : "";
    };
    struct Row {
        const char* property;
        com::VARIANT value;
        std::string expected;
        Seen seen;
    } rows[] = {
        {"HttpServer", bstr(server.url("/ads/q")), "/ads/q",
         [](const RecordedRequest& r, const brelix::FetchParams&) { return r.target; }},
        {"UserName", bstr("tunavo"), "Basic dHVuYXZvOmh0dHAtcHc=", credentials},
        {"Password", bstr("http-pw"), "Basic dHVuYXZvOmh0dHAtcHc=", credentials},
        {"ProgramID", bstr("TNV"), "<KwApplication ProgramID='TNV' />",
         [](const RecordedRequest& r, const brelix::FetchParams&) { return r.body; }},
        {"Proxy", bstr("proxy.example:8080"), "proxy.example:8080",
         [](const RecordedRequest&, const brelix::FetchParams& f) { return std::string(f.Proxy); }},
        {"LocalFile", bstr("/tmp/advflash.swf"), "/tmp/advflash.swf",
         [](const RecordedRequest&, const brelix::FetchParams& f) {
             return std::string(f.LocalFile);
         }},
        {"Passive", i2(1), "1",
         [](const RecordedRequest&, const brelix::FetchParams& f) {
             return std::to_string(f.Passive);
         }},
        {"FailIfExists", boolean(true), "1",
         [](const RecordedRequest&, const brelix::FetchParams& f) {
             return std::to_string(f.FailIfExists);
         }},
        {"TransferType", i2(5), "5",
         [](const RecordedRequest&, const brelix::FetchParams& f) {
             return std::to_string(f.TransferType);
         }},
    };

    com::IUnknown* unknown = brelix::CKwFile::create();
    ASSERT_NE(unknown, nullptr);
    com::IDispatch* object = nullptr;
    ASSERT_EQ(unknown->QueryInterface(brelix::IID_IKwFile, reinterpret_cast<void**>(&object)),
              com::S_OK);
    unknown->Release();
    for (const brelix::MemberInfo& m : brelix::kKwFileMembers) {
        const auto row = std::find_if(std::begin(rows), std::end(rows), [&](const Row& r) {
            return r.property == std::string(m.name);
        });
        if (row != std::end(rows))
            EXPECT_EQ(putProperty(object, m.dispid, row->value), com::S_OK) << m.name;
        else if (!m.isMethod)
            ADD_FAILURE() << "no row says where " << m.name << " arrives";
    }
    com::DISPPARAMS none{};
    EXPECT_EQ(object->Invoke(brelix::DISPID_Run, com::IID_NULL, 0, com::DISPATCH_METHOD, &none,
                             nullptr, nullptr, nullptr),
              com::S_OK);
    object->Release();

    const auto f = Fetches::waitFor(1, 10s);
    ASSERT_EQ(f.size(), 1u);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u); // the second answers the challenge
    for (const Row& row : rows)
        EXPECT_EQ(row.seen(requests.back(), f[0].block), row.expected) << row.property;
}

TEST_F(Query, WhichAnswersStartAFetch) {
    const std::string text26 = "1234567h FILE=f USER=u PWD=";
    struct Case {
        const char* what;
        int status;
        std::string body;
        unsigned exitCode;
        bool fetch;
    } cases[] = {
        {"not XML", 200, "FILE=f USER=u PWD=p and more text", 1, false},
        {"empty", 200, "", 1, false},
        {"wrong root", 200, "<Other>" + response("1234567host FILE=/a USER=u PWD=p") + "</Other>",
         0, false},
        {"no FeedbackMsg", 200,
         "<ResponseFromService>1234567host FILE=/a USER=u PWD=p</ResponseFromService>", 0, false},
        {"25 bytes", 200, response(text26.substr(0, 25)), 0, false},
        {"26 bytes", 200, response(text26.substr(0, 26)), 0, true},
        {"text beside FeedbackMsg counts", 200, // the child alone holds 13 bytes
         "<ResponseFromService>1234567host FILE=/a.swf<FeedbackMsg> USER=u PWD=p</FeedbackMsg>"
         "</ResponseFromService>",
         0, true},
        {"error status, good XML", 500, response("1234567host FILE=/a USER=u PWD=p"), 0, true},
        {"server too long", 200,
         response("1234567" + std::string(256, 'h') + " FILE=/a USER=u PWD=p"), 0, false},
        {"server just fits", 200,
         response("1234567" + std::string(255, 'h') + " FILE=/a USER=u PWD=p"), 0, true},
        {"password too long", 200, response("1234567h FILE=f USER=u PWD=" + std::string(64, 'p')),
         0, false},
        // The parser gives character references as they are: a CR LF pair survives.
        {"CR LF in the file name", 200,
         response("1234567host FILE=/a&#13;&#10;DELE /a USER=u PWD=p"), 0, false},
        {"LF in the user name", 200, response("1234567host FILE=/a USER=u&#10;DELE /a PWD=p"), 0,
         false},
        {"CR in the password", 200, response("1234567host FILE=/a USER=u PWD=p&#13;"), 0, false},
        {"LF in the server", 200, response("1234567host&#10; FILE=/a USER=u PWD=p"), 0, false},
        {"answer over 1 MiB", 200,
         "<ResponseFromService><FeedbackMsg>1234567host FILE=/a USER=u PWD=p</FeedbackMsg>" +
             std::string(1 << 20, ' ') + "</ResponseFromService>",
         1, false},
    };
    for (const Case& c : cases) {
        Fetches::clear();
        server.answer(c.status, c.body);
        EXPECT_EQ(run(), c.exitCode) << c.what;
        EXPECT_EQ(fetches().size(), c.fetch ? 1u : 0u) << c.what;
    }
}

TEST_F(Query, GivesUpWhenAnObjectOrTheServerIsMissing) {
    server.answer(200, response("1234567host FILE=/a USER=u PWD=p"));
    {
        const net::ScopedRefusal refused(net::NetObject::kHttpRequest);
        EXPECT_EQ(run(), 1u);
        EXPECT_TRUE(server.requests().empty());
    }
    {
        const net::ScopedRefusal refused(net::NetObject::kXmlDocument);
        EXPECT_EQ(run(), 1u);
        EXPECT_EQ(server.requests().size(), 1u);
    }

    for (const char* url : {"http://127.0.0.1:1/ads", "ftp://127.0.0.1/ads", ""}) {
        query.HttpServer = url;
        EXPECT_EQ(run(), 1u) << url;
    }
    net::Limits l;
    l.totalMs = 300;
    const net::ScopedLimits shortened(l);
    server.keepSilent();
    query.HttpServer = server.url();
    const Stopwatch watch;
    EXPECT_EQ(run(), 1u);
    EXPECT_LT(watch.elapsedMs(), 5000);
    EXPECT_TRUE(fetches().empty());
}

TEST_F(Query, TheFetchHoldsTheModuleAndRunsBelowNormal) {
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    Fetches::hold(hold[0]);
    server.answer(200, response("1234567host FILE=/a USER=u PWD=p"));
    EXPECT_EQ(brelix::queryAdService(query), 0u); // returns while the fetch runs on
    ASSERT_TRUE(eventually([this] { return fetches().size() == 1; }));
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
    errno = 0;
    EXPECT_GT(fetches()[0].nice, ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
    ASSERT_EQ(::write(hold[1], "x", 1), 1);
    EXPECT_TRUE(eventually([] { return DllCanUnloadNow() == com::S_OK; }));
    ::close(hold[0]);
    ::close(hold[1]);
}

TEST_F(Query, BothWorkersRunOneStepBelowTheProcess) {
    server.answer(200, response("1234567host FILE=/a USER=u PWD=p"));
    errno = 0;
    const int processNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    ASSERT_EQ(errno, 0);
    // Started from a thread nicer than the process, as the fetch is by its query.
    std::thread caller([this, processNice] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), processNice + 3);
        run();
    });
    caller.join();
    const auto f = fetches();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].nice, processNice + 1);
}

} // namespace
