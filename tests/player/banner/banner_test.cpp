// The banner procedures against a recording banner control and the real
// libbrelix.so, registered in a fresh registry file per test.
#include "player/banner/ad_banner.h"
#include "player/banner/ad_download.h"

#include "platform/ascii_case.h"
#include "platform/com/interfaces.h"
#include "platform/com/server_library.h"
#include "tests/platform/net/http_test_server.h"
#include "tests/player/banner/config_file.h"
#include "tests/player/banner/recording_control.h"
#include "tests/support/eventually.h"
#include "tests/support/server_registration.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Log = std::vector<std::string>;

// A put or call as it reached the object.
struct Call {
    // The flags tell a property put from a method call. A call without exactly one argument keeps
    // VT_EMPTY and an empty value.
    com::DISPID dispid;
    uint16_t flags;
    com::VARTYPE vt;
    std::string value;
    // The type counts as well as the text: 1 sent as VT_I2 is not equal to 1 sent as VT_I4.
    bool operator==(const Call& o) const {
        return dispid == o.dispid && flags == o.flags && vt == o.vt && value == o.value;
    }
};

// Lets a failed comparison print the calls in readable form.
std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << "{" << c.dispid << ", " << c.flags << ", vt " << c.vt << ", " << c.value << "}";
}

// Types not listed give "", the same as an empty string, so the tests compare vt beside the text.
std::string Text(const com::VARIANT& v) {
    switch (v.vt) {
    case com::VT_BSTR:
        return com::utf8FromBstr(v.bstrVal);
    case com::VT_I2:
        return std::to_string(v.iVal);
    case com::VT_I4:
        return std::to_string(v.lVal);
    case com::VT_BOOL:
        return v.boolVal ? "true" : "false";
    default:
        return "";
    }
}

// Passes everything on to the real object and keeps what each Invoke carried.
class RecordingDispatch final : public com::IDispatch {
  public:
    // Takes over the caller's reference to inner and gives it back when its own count reaches 0.
    // The list is held by reference and must outlive this object.
    RecordingDispatch(com::IDispatch* inner, std::vector<Call>& calls)
        : inner_(inner), calls_(calls) {}

    // Hands out no other interface, so a caller cannot get past the recorder to the real object.
    com::HRESULT QueryInterface(com::REFIID, void**) override { return com::E_NOINTERFACE; }
    com::ULONG AddRef() override { return ++refs_; }
    com::ULONG Release() override {
        // The count is copied first, since refs_ no longer exists after the delete.
        const com::ULONG left = --refs_;
        if (left == 0) {
            inner_->Release();
            delete this;
        }
        return left;
    }
    com::HRESULT GetTypeInfoCount(com::UINT* count) override {
        return inner_->GetTypeInfoCount(count);
    }
    com::HRESULT GetTypeInfo(com::UINT i, com::LCID lcid, com::ITypeInfo** info) override {
        return inner_->GetTypeInfo(i, lcid, info);
    }
    com::HRESULT GetIDsOfNames(com::REFIID riid, com::LPOLESTR* names, com::UINT count,
                               com::LCID lcid, com::DISPID* ids) override {
        return inner_->GetIDsOfNames(riid, names, count, lcid, ids);
    }
    com::HRESULT Invoke(com::DISPID id, com::REFIID riid, com::LCID lcid, com::WORD flags,
                        com::DISPPARAMS* params, com::VARIANT* result, com::EXCEPINFO* info,
                        com::UINT* argErr) override {
        Call call{id, flags, com::VT_EMPTY, ""};
        // The argument is kept as text, so the record stays valid after the caller frees its
        // string.
        if (params && params->cArgs == 1)
            call.vt = params->rgvarg[0].vt, call.value = Text(params->rgvarg[0]);
        // Recorded before it is passed on, so a call the real object refuses is in the list too.
        calls_.push_back(call);
        return inner_->Invoke(id, riid, lcid, flags, params, result, info, argErr);
    }

  private:
    com::IDispatch* inner_;
    std::vector<Call>& calls_;
    com::ULONG refs_ = 1;
};

// The caller owns the result and must clear it with VariantClear, since it may hold a string.
com::VARIANT Get(com::IDispatch& object, com::DISPID id) {
    com::DISPPARAMS none{};
    com::VARIANT out;
    EXPECT_EQ(object.Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, &none, &out, nullptr,
                            nullptr),
              com::S_OK)
        << "get " << id;
    return out;
}

// A loopback port nobody listens on.
int closedPort() {
    // Binding to port 0 lets the system choose a free port, and getsockname reads back which one.
    // The socket never listens and is closed again, so a connection to that port is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    const bool bound = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
                       ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    if (s >= 0)
        ::close(s);
    // Port 0 would be no refused address at all: the test must not pass through it.
    EXPECT_TRUE(bound) << "no loopback port to close";
    return bound ? ntohs(a.sin_port) : 0;
}

// The control and the DoEvents hook write into one log, which makes the order between the two
// visible. The component is not registered until a test asks for it.
class Banner : public testing::Test {
  protected:
    // ASSERT_TRUE leaves only this helper, not the test that called it.
    void registerComponent() { ASSERT_TRUE(registerServerLibrary(BRELIX_LIBRARY)); }

    // Capitals are used on purpose: the tests expect the values to arrive in lower case, "Pw" as
    // "pw".
    void writeConfig(const std::string& url, const std::string& programId = "Tunavo") {
        writeConfigFile(dir / "flashcfg.ini", {url, "Tunavo", "Pw", programId});
    }

    // failing is the log entry at which the control is to fail, for example "Play"; empty means
    // that nothing fails.
    std::unique_ptr<tunavo::AdBanner> make(tunavo::AdBannerSeams seams = {},
                                           std::string failing = {}) {
        seams.DoEvents = [this] { log.push_back("events"); };
        return std::make_unique<tunavo::AdBanner>(
            std::make_unique<RecordingControl>(log, std::move(failing)), dir.path(),
            std::move(seams));
    }

    // What LoadBanner asks of the control for one path.
    Log loaded(const std::string& path) {
        // The movie is first set to an empty name and only then to the path, with events handled
        // before each of the two.
        return {"Stop", "events", "Movie ", "events", "Movie " + path, "Play"};
    }
    // Takes the first log by value, so it can be extended without changing the caller's.
    static Log Then(Log a, const Log& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // Declared first, because the registry setting and both paths below are built from it.
    TempDir dir;
    EnvVar registry{"TUNAVO_REGISTRY", (dir / "registry.reg").c_str()};
    const std::string local = dir / "locflash.swf";
    const std::string downloaded = dir / "advflash.swf";
    // Ends in a capitalised "/Ads" so that a test can see the path being lowered. Nothing answers
    // there, so no banner file arrives.
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(closedPort()) + "/Ads";
    Log log;
};

TEST_F(Banner, LoadBannerCallsInOrderAndEndsAtTheFirstFailure) {
    const Log all = loaded("/x/b.swf");
    struct Row {
        std::string failing;
        std::size_t calls;
    } rows[] = {{"", 6}, {"Stop", 1}, {"Movie ", 3}, {"Movie /x/b.swf", 5}, {"Play", 6}};
    // calls counts the entries up to and including the failing one. With "Movie " failing these
    // are "Stop", "events" and "Movie ", so 3.
    for (const Row& row : rows) {
        log.clear();
        // The banner is a temporary that is gone before the comparison, so anything it logged
        // while being destroyed would show up as a difference.
        make({}, row.failing)->LoadBanner("/x/b.swf");
        EXPECT_EQ(log, Log(all.begin(), all.begin() + row.calls)) << "failing " << row.failing;
    }
}

TEST_F(Banner, RegisteredComponentIsCreatedDrivenAndItsBannerShownThoughMissing) {
    registerComponent();
    writeConfig(refusedUrl);
    auto banner = make();
    banner->startup();

    // The local banner comes first, then the download's path, although no file is there.
    EXPECT_EQ(log, Then(loaded(local), loaded(downloaded)));
    EXPECT_FALSE(std::filesystem::exists(downloaded));
    com::IDispatch* object = banner->AdDownloader();
    ASSERT_NE(object, nullptr);
    struct Row {
        com::DISPID dispid;
        com::VARTYPE vt;
        std::string value;
    } stored[] = {
        {8, com::VT_BSTR, refusedUrl.substr(0, refusedUrl.size() - 4) + "/ads"},
        {5, com::VT_BSTR, "tunavo"},
        {6, com::VT_BSTR, ""}, // write-only
        {9, com::VT_BSTR, "tunavo"},
        {3, com::VT_BOOL, "false"},
        {1, com::VT_BSTR, downloaded},
        {7, com::VT_I4, "1"},
        {4, com::VT_I4, "0"},
        {2, com::VT_BSTR, ""}, // Proxy, never written
    };
    // These are read back from the real object, so they show what it stored: dispids 7 and 4 are
    // put as VT_I2 and come back as VT_I4.
    for (const Row& row : stored) {
        com::VARIANT v = Get(*object, row.dispid);
        EXPECT_EQ(v.vt, row.vt) << "dispid " << row.dispid;
        EXPECT_EQ(Text(v), row.value) << "dispid " << row.dispid;
        com::VariantClear(&v);
    }
    // The object does not give the password back, so its lowered form is checked in the settings
    // instead.
    EXPECT_EQ(banner->settings().AdPassword, "pw");
}

TEST_F(Banner, PutsReachTheObjectInOrderWithTheirTypes) {
    registerComponent();
    writeConfig(refusedUrl);
    // Declared before the banner and so destroyed after it; the recorder writes here for as long
    // as the banner holds it.
    std::vector<Call> calls;
    tunavo::AdBannerSeams seams;
    // Wraps the real component so that its answers still count. The reference from
    // createAdDownloader passes to the recorder, and the recorder's first reference to the banner.
    // A failed creation gives null and its own error code.
    seams.CreateObject = [&calls](com::IDispatch** out) {
        com::IDispatch* real = nullptr;
        const com::HRESULT hr = tunavo::createAdDownloader(&real);
        *out = com::SUCCEEDED(hr) ? new RecordingDispatch(real, calls) : nullptr;
        return hr;
    };
    auto banner = make(std::move(seams));
    // The two steps are called directly instead of through startup(), so the log holds the
    // downloaded banner's load alone.
    banner->ReadAdConfig();
    banner->StartAdDownload();

    const uint16_t put = com::DISPATCH_PROPERTYPUT, method = com::DISPATCH_METHOD;
    // The order is part of the check: eight puts, then method 10 without arguments, when the
    // object has all its values.
    const std::vector<Call> expected = {
        {8, put, com::VT_BSTR, banner->settings().AdHttpServer},
        {5, put, com::VT_BSTR, "tunavo"},
        {6, put, com::VT_BSTR, "pw"},
        {9, put, com::VT_BSTR, "tunavo"},
        {3, put, com::VT_BOOL, "false"},
        {1, put, com::VT_BSTR, downloaded},
        {7, put, com::VT_I2, "1"},
        {4, put, com::VT_I2, "0"},
        {10, method, com::VT_EMPTY, ""},
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(log, loaded(downloaded));
}

TEST_F(Banner, UnregisteredComponentFallsBackToTheLocalBanner) {
    writeConfig(refusedUrl);
    auto banner = make();
    banner->startup();
    // With no component to create, the second load shows the local file again instead of the
    // download's path.
    EXPECT_EQ(log, Then(loaded(local), loaded(local)));
    EXPECT_EQ(banner->AdDownloader(), nullptr);
}

TEST_F(Banner, RefusedValueFallsBackButKeepsTheObject) {
    registerComponent();
    // The object is created here and refuses one of its puts, unlike in the test before, where
    // there is no object at all.
    writeConfig(refusedUrl, std::string(40, 'P')); // longer than the component takes
    auto banner = make();
    banner->startup();
    EXPECT_EQ(log, Then(loaded(local), loaded(local)));
    // The fallback changes only what is shown; the object stays until it is unloaded or the banner
    // goes.
    EXPECT_NE(banner->AdDownloader(), nullptr);
}

// The player's own side of the start, traced: the password it reads and hands
// on shows nowhere, neither when the component takes it nor when it refuses a
// value.
TEST_F(Banner, TracedStartShowsNoPassword) {
    registerComponent();
    EnvVar on("TUNAVO_TRACE", "1");
    // The first id is accepted and the second is too long, so both the normal path and the refusal
    // are traced.
    for (const std::string& programId : {std::string("Tunavo"), std::string(40, 'P')}) {
        SCOPED_TRACE(programId);
        writeConfigFile(dir / "flashcfg.ini", {refusedUrl, "Tunavo", "Pw-Secret-63", programId});
        ::testing::internal::CaptureStderr();
        {
            auto banner = make();
            banner->startup();
            EXPECT_EQ(banner->settings().AdPassword, "pw-secret-63");
        }
        const std::string traced = ::testing::internal::GetCapturedStderr();
        // Without this an empty trace would pass the password check below.
        EXPECT_NE(traced.find("trace:banner"), std::string::npos) << traced;
        // The trace is lowered because the password exists in two spellings, as written in the
        // file and as read. Searching for its tail alone also finds a partly hidden password.
        EXPECT_EQ(ascii::lowered(traced).find("secret-63"), std::string::npos) << traced;
    }
}

TEST_F(Banner, UnloadReleasesWithoutWaitingForTheWorker) {
    registerComponent();
    HttpTestServer server;
    // The server leaves the request unanswered, which keeps the component's worker busy for the
    // rest of the test.
    server.keepSilent();
    writeConfig(server.url());
    auto banner = make();
    banner->startup();
    ASSERT_NE(banner->AdDownloader(), nullptr);
    // The request must be under way before the unload; otherwise there would be no busy worker to
    // wait for and the test would show nothing.
    ASSERT_TRUE(eventually([&] { return server.heldConnections() == 1; }))
        << "the component never asked the service";

    banner->Unload();
    EXPECT_EQ(banner->AdDownloader(), nullptr);
    // Had the release waited for the worker, its request would be over.
    EXPECT_EQ(server.heldStillOpen(), 1u);
}

} // namespace
