// The whole run as the player makes it: the component created by its ProgID
// from the registered library, its properties put, Run called; the query asks
// a real HTTP ad service on 127.0.0.1, the fetch gets the banner from a real
// FTP server there, and the file appears at LocalFile.
#include "downloader/kwfile_idl.h"
#include "platform/com/creation.h"
#include "platform/com/progid.h"
#include "platform/com/server_library.h"

#include "tests/platform/net/ftp_test_server.h"
#include "tests/platform/net/http_test_server.h"
#include "tests/support/c_string_array.h"
#include "tests/support/dispatch_args.h"
#include "tests/support/eventually.h"
#include "tests/support/file_text.h"
#include "tests/support/server_registration.h"
#include "tests/support/stopwatch.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(Download, RunFetchesTheBannerAndTellsNoPassword) {
    const std::string banner = readFile(TUNAVO_CORPUS "/swf/gnash_loadMovieTest_red.swf");
    ASSERT_GT(banner.size(), 100u);
    TempDir dir;
    EnvVar registry("TUNAVO_REGISTRY", (dir / "registry.reg").c_str());
    EnvVar trace("TUNAVO_TRACE", "1");
    const std::string served = dir / "served";
    std::filesystem::create_directories(served + "/banners");
    writeFile(served + "/banners/ad.swf", banner);
    const std::string localFile = dir / "advflash.swf";
    writeFile(localFile, "the banner of an earlier start");

    FtpTestServer ftp(served, "ads", "ftp-pw-42");
    ASSERT_TRUE(ftp.running());
    HttpTestServer service;
    service.answer(200, "<ResponseFromService><FeedbackMsg>Server:" + ftp.host() +
                            " FILE=banners/ad.swf USER=ads PWD=ftp-pw-42</FeedbackMsg>"
                            "</ResponseFromService>");

    ASSERT_TRUE(registerServerLibrary(BRELIX_LIBRARY, 0xF));
    testing::internal::CaptureStderr();
    com::CLSID clsid;
    ASSERT_EQ(com::CLSIDFromProgID(u"Brelix.KwFile", &clsid), com::S_OK);
    com::IDispatch* object = nullptr;
    ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, brelix::IID_IKwFile,
                                    reinterpret_cast<void**>(&object)),
              com::S_OK);
    EXPECT_EQ(putProperty(object, brelix::DISPID_HttpServer, bstr(service.url())), com::S_OK);
    EXPECT_EQ(putProperty(object, brelix::DISPID_UserName, bstr("tunavo")), com::S_OK);
    EXPECT_EQ(putProperty(object, brelix::DISPID_Password, bstr("http-pw-17")), com::S_OK);
    EXPECT_EQ(putProperty(object, brelix::DISPID_ProgramID, bstr("TNV")), com::S_OK);
    EXPECT_EQ(putProperty(object, brelix::DISPID_LocalFile, bstr(localFile)), com::S_OK);
    EXPECT_EQ(putProperty(object, brelix::DISPID_Passive, i2(1)), com::S_OK);
    EXPECT_EQ(putProperty(object, brelix::DISPID_TransferType, i2(0)), com::S_OK);
    EXPECT_EQ(putProperty(object, brelix::DISPID_FailIfExists, boolean(false)), com::S_OK);
    com::DISPPARAMS none{};
    EXPECT_EQ(object->Invoke(brelix::DISPID_Run, com::IID_NULL, 0, com::DISPATCH_METHOD, &none,
                             nullptr, nullptr, nullptr),
              com::S_OK);
    object->Release(); // the workers run on without the object

    EXPECT_TRUE(eventually([&] { return readFile(localFile) == banner; }, 15s));
    // The library stays until the workers have ended, then it can go.
    EXPECT_TRUE(eventually(
        [] {
            com::CoFreeUnusedLibraries();
            return com::loadedLibraries().size() == 0;
        },
        15s));
    const std::string traced = testing::internal::GetCapturedStderr();

    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].body, "<KwApplication ProgramID='TNV' />");
    EXPECT_NE(traced.find("trace:"), std::string::npos); // tracing was on
    EXPECT_EQ(traced.find("http-pw-17"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("ftp-pw-42"), std::string::npos) << traced;
}

// A player that closes while its download waits on a silent service must exit
// cleanly and promptly: the exit ends the exchange rather than wait out its
// time limit, and the worker is then inside libcurl, whose exit handlers must
// not run under it. Several rounds, since a fault here depends on timing.
TEST(Download, ProcessExitsCleanlyWhileTheQueryWaitsOnASilentService) {
    TempDir dir;
    EnvVar registry("TUNAVO_REGISTRY", (dir / "registry.reg").c_str());
    HttpTestServer service;
    service.keepSilent();
    const std::string kwrun = std::string("'") + KWRUN_TOOL + "' ";
    ASSERT_TRUE(registerServerLibrary(BRELIX_LIBRARY, 0xF));
    const Stopwatch watch;
    for (int round = 0; round < 5; ++round) {
        const std::string command = kwrun + "--wait 0." + std::to_string(round) +
                                    " HttpServer=" + service.url() +
                                    " LocalFile=" + (dir / "advflash.swf") + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "round " << round << ": status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
    }
    // Each exit that waits for its worker instead of ending it costs seconds.
    EXPECT_LT(watch.elapsedMs(), 20000);
    EXPECT_GE(service.heldConnections(), 1u); // the query really was under way
}

// kwrun as a script uses it: a LocalFile whose bytes are not UTF-8 is the path
// the banner lands at, and --wait returns once the workers are done, long
// before its bound (the watchdog here is far below it).
TEST(Download, KwrunKeepsThePathBytesAndWaitsOnlyForTheWorkers) {
    TempDir dir;
    EnvVar registry("TUNAVO_REGISTRY", (dir / "registry.reg").c_str());
    const std::string served = dir / "served";
    std::filesystem::create_directories(served);
    writeFile(served + "/ad.swf", "the banner");
    FtpTestServer ftp(served, "ads", "ftp-pw");
    ASSERT_TRUE(ftp.running());
    HttpTestServer service;
    service.answer(200, "<ResponseFromService><FeedbackMsg>Server:" + ftp.host() +
                            " FILE=ad.swf USER=ads PWD=ftp-pw</FeedbackMsg></ResponseFromService>");
    ASSERT_TRUE(registerServerLibrary(BRELIX_LIBRARY, 0xF));

    const std::string localFile = dir / "caf\xe9 \"%41\"\n\xff.swf";
    const std::vector<std::string> args = {KWRUN_TOOL,  "--wait",
                                           "3600",      "HttpServer=" + service.url(),
                                           "Passive=1", "LocalFile=" + localFile};
    std::vector<char*> argv = cStringArray(args);
    const pid_t child = ::fork();
    if (child == 0) {
        ::freopen("/dev/null", "w", stdout);
        ::execv(KWRUN_TOOL, argv.data());
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    bool reaped = false;
    const bool ended = eventually(
        [&] { return reaped || (reaped = ::waitpid(child, &status, WNOHANG) == child); }, 60s);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "kwrun --wait did not return when the workers were done";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(localFile), "the banner"); // in place before kwrun returned
}

} // namespace
