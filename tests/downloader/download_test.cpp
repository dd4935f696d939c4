// The whole run as the player makes it: the component created by its ProgID
// from the registered library, its properties put, Run called; the query asks
// a real HTTP ad service on 127.0.0.1, the fetch gets the banner from a real
// FTP server there, and the file appears at LocalFile.
#include "downloader/kwfile_idl.h"
#include "platform/com/creation.h"
#include "platform/com/progid.h"
#include "platform/com/server_library.h"

#include "tests/platform/com/test_env.h"
#include "tests/platform/net/ftp_test_server.h"
#include "tests/platform/net/http_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

template <class F> bool eventually(F condition) {
    for (int i = 0; i < 1500 && !condition(); ++i)
        std::this_thread::sleep_for(10ms);
    return condition();
}

com::VARIANT text(const std::string& s) {
    com::VARIANT v;
    v.vt = com::VT_BSTR;
    v.bstrVal = com::bstrFromUtf8(s);
    return v;
}
com::VARIANT i2(int16_t n) {
    com::VARIANT v;
    v.vt = com::VT_I2;
    v.iVal = n;
    return v;
}
com::VARIANT boolean(bool b) {
    com::VARIANT v;
    v.vt = com::VT_BOOL;
    v.boolVal = b ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    return v;
}

com::HRESULT put(com::IDispatch* object, com::DISPID id, com::VARIANT value) {
    com::DISPID named = com::DISPID_PROPERTYPUT;
    com::DISPPARAMS args{&value, &named, 1, 1};
    const com::HRESULT hr = object->Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYPUT, &args,
                                           nullptr, nullptr, nullptr);
    com::VariantClear(&value);
    return hr;
}

TEST(Download, RunFetchesTheBannerAndTellsNoPassword) {
    const std::string banner = readFile(TUNAVO_CORPUS "/swf/gnash_loadMovieTest_red.swf");
    ASSERT_GT(banner.size(), 100u);
    TempDir dir;
    EnvVar registry("TUNAVO_REGISTRY", (dir / "registry.reg").c_str());
    EnvVar trace("TUNAVO_TRACE", "1");
    const std::string served = dir / "served";
    std::filesystem::create_directories(served + "/banners");
    std::ofstream(served + "/banners/ad.swf", std::ios::binary) << banner;
    const std::string localFile = dir / "advflash.swf";
    std::ofstream(localFile, std::ios::binary) << "the banner of an earlier start";

    FtpTestServer ftp(served, "ads", "ftp-pw-42");
    ASSERT_TRUE(ftp.running());
    HttpTestServer service;
    service.answer(200, "<ResponseFromService><FeedbackMsg>Server:" + ftp.host() +
                            " FILE=banners/ad.swf USER=ads PWD=ftp-pw-42</FeedbackMsg>"
                            "</ResponseFromService>");

    com::HRESULT hr;
    std::string error;
    {
        auto lib = com::ServerLibrary::open(BRELIX_LIBRARY, 0xF, &hr, &error);
        ASSERT_NE(lib, nullptr) << error;
        ASSERT_EQ(lib->registerServer()(), com::S_OK);
    }
    testing::internal::CaptureStderr();
    com::CLSID clsid;
    ASSERT_EQ(com::CLSIDFromProgID(u"Brelix.KwFile", &clsid), com::S_OK);
    com::IDispatch* object = nullptr;
    ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, brelix::IID_IKwFile,
                                    reinterpret_cast<void**>(&object)),
              com::S_OK);
    EXPECT_EQ(put(object, brelix::DISPID_HttpServer, text(service.url())), com::S_OK);
    EXPECT_EQ(put(object, brelix::DISPID_UserName, text("tunavo")), com::S_OK);
    EXPECT_EQ(put(object, brelix::DISPID_Password, text("http-pw-17")), com::S_OK);
    EXPECT_EQ(put(object, brelix::DISPID_ProgramID, text("TNV")), com::S_OK);
    EXPECT_EQ(put(object, brelix::DISPID_LocalFile, text(localFile)), com::S_OK);
    EXPECT_EQ(put(object, brelix::DISPID_Passive, i2(1)), com::S_OK);
    EXPECT_EQ(put(object, brelix::DISPID_TransferType, i2(0)), com::S_OK);
    EXPECT_EQ(put(object, brelix::DISPID_FailIfExists, boolean(false)), com::S_OK);
    com::DISPPARAMS none{};
    EXPECT_EQ(object->Invoke(brelix::DISPID_Run, com::IID_NULL, 0, com::DISPATCH_METHOD, &none,
                             nullptr, nullptr, nullptr),
              com::S_OK);
    object->Release(); // the workers run on without the object

    EXPECT_TRUE(eventually([&] { return readFile(localFile) == banner; }));
    // The library stays until the workers have ended, then it can go.
    EXPECT_TRUE(eventually([] {
        com::CoFreeUnusedLibraries();
        return com::loadedLibraries().size() == 0;
    }));
    const std::string traced = testing::internal::GetCapturedStderr();

    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].body, "<KwApplication ProgramID='TNV' />");
    EXPECT_NE(traced.find("trace:"), std::string::npos); // tracing was on
    EXPECT_EQ(traced.find("http-pw-17"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("ftp-pw-42"), std::string::npos) << traced;
}

// A player that closes while its download waits on a silent service must exit
// cleanly: the worker is then inside libcurl, whose exit handlers must not run
// under it. Several rounds, since a fault here depends on timing.
TEST(Download, ProcessExitsCleanlyWhileTheQueryWaitsOnASilentService) {
    TempDir dir;
    EnvVar registry("TUNAVO_REGISTRY", (dir / "registry.reg").c_str());
    HttpTestServer service;
    service.keepSilent();
    const std::string kwrun = std::string("'") + KWRUN_TOOL + "' ";
    {
        com::HRESULT hr;
        std::string error;
        auto lib = com::ServerLibrary::open(BRELIX_LIBRARY, 0xF, &hr, &error);
        ASSERT_NE(lib, nullptr) << error;
        ASSERT_EQ(lib->registerServer()(), com::S_OK);
    }
    for (int round = 0; round < 5; ++round) {
        const std::string command = kwrun + "--wait 0." + std::to_string(round) +
                                    " HttpServer=" + service.url() +
                                    " LocalFile=" + (dir / "advflash.swf") + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "round " << round << ": status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
    }
    EXPECT_GE(service.heldConnections(), 1u); // the query really was under way
}

} // namespace
