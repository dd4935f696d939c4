// The shared banner scenarios on Linux: the registered libbrelix.so created
// by its ProgID, the eight properties put as the player puts them, Run, and
// the outcome read once the workers have ended and the library has gone.
#include "downloader/kwfile_idl.h"
#include "platform/com/creation.h"
#include "platform/com/progid.h"
#include "platform/com/server_library.h"

#include "tests/downloader/banner_scenarios.h"
#include "tests/platform/net/ftp_test_server.h"
#include "tests/platform/net/http_test_server.h"
#include "tests/support/dispatch_args.h"
#include "tests/support/eventually.h"
#include "tests/support/file_text.h"
#include "tests/support/server_registration.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

namespace {

using namespace std::chrono_literals;

TEST(BannerScenarios, EachAnswerGivesTheBannerOrLeavesTheEarlierFile) {
    TempDir dir;
    EnvVar registry("TUNAVO_REGISTRY", (dir / "registry.reg").c_str());
    const std::string banner = readFile(TUNAVO_CORPUS "/swf/gnash_loadMovieTest_red.swf");
    ASSERT_GT(banner.size(), 100u);
    const std::string served = dir / "served";
    writeServedFiles(served, banner);
    FtpTestServer ftp(served, kScenarioFtpUser, kScenarioFtpPassword);
    ASSERT_TRUE(ftp.running());
    HttpTestServer service;
    ASSERT_TRUE(registerServerLibrary(BRELIX_LIBRARY, 0xF));
    com::CLSID clsid;
    ASSERT_EQ(com::CLSIDFromProgID(u"Brelix.KwFile", &clsid), com::S_OK);

    // A temporary that a killed fetch left beside the banner: the first fetch
    // sweeps it away (else it is found left behind below).
    writeFile(dir / ".advflash.swf.0123456789abcdef.part", "from a fetch that was killed");
    for (const BannerScenario& s : kBannerScenarios) {
        SCOPED_TRACE(s.what);
        const std::string localFile = dir / "advflash.swf";
        const std::string earlier = "the banner of an earlier start";
        writeFile(localFile, earlier);
        serveScenario(service, s, ftp.host());
        const std::size_t requestsBefore = service.requests().size();
        const std::size_t commandsBefore = ftp.commands().size();

        com::IDispatch* object = nullptr;
        ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER,
                                        brelix::IID_IKwFile, reinterpret_cast<void**>(&object)),
                  com::S_OK);
        EXPECT_EQ(putProperty(object, brelix::DISPID_HttpServer, bstr(service.url())), com::S_OK);
        EXPECT_EQ(putProperty(object, brelix::DISPID_UserName, bstr("tunavo")), com::S_OK);
        EXPECT_EQ(putProperty(object, brelix::DISPID_Password, bstr("http-pw")), com::S_OK);
        EXPECT_EQ(putProperty(object, brelix::DISPID_ProgramID, bstr("TNV")), com::S_OK);
        EXPECT_EQ(putProperty(object, brelix::DISPID_FailIfExists, boolean(false)), com::S_OK);
        EXPECT_EQ(putProperty(object, brelix::DISPID_LocalFile, bstr(localFile)), com::S_OK);
        EXPECT_EQ(putProperty(object, brelix::DISPID_Passive, i2(1)), com::S_OK);
        EXPECT_EQ(putProperty(object, brelix::DISPID_TransferType, i2(0)), com::S_OK);
        com::DISPPARAMS none{};
        EXPECT_EQ(object->Invoke(brelix::DISPID_Run, com::IID_NULL, 0, com::DISPATCH_METHOD, &none,
                                 nullptr, nullptr, nullptr),
                  com::S_OK);
        object->Release();

        // The library goes only once the workers have ended: the outcome is final then.
        EXPECT_TRUE(eventually(
            [] {
                com::CoFreeUnusedLibraries();
                return com::loadedLibraries().size() == 0;
            },
            30s));
        EXPECT_EQ(service.requests().size(), requestsBefore + s.requests);
        EXPECT_EQ(ftp.commands().size() > commandsBefore, s.ftpAsked);
        EXPECT_LT(service.sentBytes(), kMostBytesSentToADroppedClient);
        const std::string after = readFile(localFile);
        EXPECT_EQ(after, s.bannerComes ? banner : earlier) << after.size() << " bytes at LocalFile";
        const std::set<std::string> expected = {"advflash.swf", "registry.reg", "registry.reg.lock",
                                                "served.commands"};
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_TRUE(entry.is_directory() || expected.count(entry.path().filename()))
                << "left behind: " << entry.path();
    }
}

} // namespace
