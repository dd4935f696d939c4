// The worker that Run starts, watched through the component's test seam.
#include "downloader/exports.h"
#include "downloader/kwfile.h"
#include "downloader/kwfile_idl.h"
#include "downloader/module.h"
#include "downloader/service_query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Seen {
    brelix::QueryParams block;
    int nice;
};

std::mutex seenLock;
std::condition_variable seenChanged;
std::vector<Seen> seen;
int holdFd = -1; // when set, each worker waits on it until the test lets go

void observe(const brelix::QueryParams& block) {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    {
        std::lock_guard<std::mutex> lock(seenLock);
        seen.push_back({block, nice});
    }
    seenChanged.notify_all();
    if (holdFd >= 0) {
        char c;
        while (::read(holdFd, &c, 1) < 0 && errno == EINTR) {
        }
    }
}

// Waits (generously) for a condition that other threads make true.
template <class F> bool eventually(F condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

class Worker : public testing::Test {
  protected:
    void SetUp() override {
        seen.clear();
        brelix::setQueryObserver(observe);
        com::IUnknown* unknown = brelix::CKwFile::create();
        ASSERT_NE(unknown, nullptr);
        ASSERT_EQ(unknown->QueryInterface(brelix::IID_IKwFile, reinterpret_cast<void**>(&object)),
                  com::S_OK);
        unknown->Release();
    }
    void TearDown() override {
        if (object)
            object->Release();
        EXPECT_TRUE(eventually([] { return brelix::moduleCount() == 0; })); // every worker ended
        brelix::setQueryObserver(nullptr);
        holdFd = -1;
    }

    com::HRESULT put(com::DISPID id, com::VARIANT value) {
        com::DISPID named = com::DISPID_PROPERTYPUT;
        com::DISPPARAMS args{&value, &named, 1, 1};
        const com::HRESULT hr = object->Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYPUT,
                                               &args, nullptr, nullptr, nullptr);
        com::VariantClear(&value);
        return hr;
    }
    com::HRESULT putText(com::DISPID id, const std::string& text) {
        com::VARIANT v;
        v.vt = com::VT_BSTR;
        v.bstrVal = com::bstrFromUtf8(text);
        return put(id, v);
    }
    com::HRESULT putI2(com::DISPID id, int16_t n) {
        com::VARIANT v;
        v.vt = com::VT_I2;
        v.iVal = n;
        return put(id, v);
    }
    com::HRESULT run() {
        com::DISPPARAMS none{};
        return object->Invoke(brelix::DISPID_Run, com::IID_NULL, 0, com::DISPATCH_METHOD, &none,
                              nullptr, nullptr, nullptr);
    }
    std::vector<Seen> waitForBlocks(std::size_t n) {
        std::unique_lock<std::mutex> lock(seenLock);
        seenChanged.wait_for(lock, 10s, [&] { return seen.size() >= n; });
        return seen;
    }

    com::IDispatch* object = nullptr;
};

TEST_F(Worker, EachRunHandsItsOwnSnapshot) {
    ASSERT_EQ(putText(brelix::DISPID_HttpServer, "http://127.0.0.1:8080/ads"), com::S_OK);
    ASSERT_EQ(putText(brelix::DISPID_UserName, "tunavo"), com::S_OK);
    ASSERT_EQ(putText(brelix::DISPID_Password, "pw"), com::S_OK);
    ASSERT_EQ(putText(brelix::DISPID_ProgramID, "TNV"), com::S_OK);
    ASSERT_EQ(putI2(brelix::DISPID_Passive, 1), com::S_OK);
    ASSERT_EQ(putI2(brelix::DISPID_TransferType, 2), com::S_OK);
    ASSERT_EQ(putI2(brelix::DISPID_FailIfExists, 1), com::S_OK);
    ASSERT_EQ(putText(brelix::DISPID_LocalFile, "/tmp/first.swf"), com::S_OK);
    ASSERT_EQ(run(), com::S_OK);
    ASSERT_EQ(putText(brelix::DISPID_LocalFile, "/tmp/second.swf"), com::S_OK);
    ASSERT_EQ(run(), com::S_OK);
    object->Release(); // the workers do not need the object
    object = nullptr;

    auto blocks = waitForBlocks(2);
    ASSERT_EQ(blocks.size(), 2u);
    std::vector<std::string> localFiles;
    for (const Seen& s : blocks) {
        const brelix::QueryParams& b = s.block;
        localFiles.push_back(b.LocalFile);
        EXPECT_STREQ(b.HttpServer, "http://127.0.0.1:8080/ads");
        EXPECT_STREQ(b.UserName, "tunavo");
        EXPECT_STREQ(b.Password, "pw");
        EXPECT_STREQ(b.ProgramID, "TNV");
        EXPECT_STREQ(b.Proxy, "");
        EXPECT_EQ(b.Passive, 1);
        EXPECT_EQ(b.FailIfExists, 1);
        EXPECT_EQ(b.TransferType, 2);
    }
    std::sort(localFiles.begin(), localFiles.end());
    EXPECT_EQ(localFiles, (std::vector<std::string>{"/tmp/first.swf", "/tmp/second.swf"}));
}

TEST_F(Worker, UnwrittenPropertiesGiveEmptyStringsAndZeros) {
    ASSERT_EQ(run(), com::S_OK);
    auto blocks = waitForBlocks(1);
    ASSERT_EQ(blocks.size(), 1u);
    const brelix::QueryParams& b = blocks[0].block;
    for (const char* field :
         {b.HttpServer, b.UserName, b.Password, b.ProgramID, b.Proxy, b.LocalFile})
        EXPECT_STREQ(field, "");
    EXPECT_EQ(b.Passive, 0);
    EXPECT_EQ(b.FailIfExists, 0);
    EXPECT_EQ(b.TransferType, 0);
}

TEST_F(Worker, FieldsAreFilledExactlyAndNeverOverrun) {
    ASSERT_EQ(putText(brelix::DISPID_LocalFile, std::string(1024, 'l')), com::S_OK);
    EXPECT_EQ(run(), com::DISP_E_EXCEPTION); // one byte too long: no worker
    ASSERT_EQ(putText(brelix::DISPID_LocalFile, std::string(1023, 'l')), com::S_OK);
    ASSERT_EQ(putText(brelix::DISPID_ProgramID, std::string(31, 'p')), com::S_OK);
    ASSERT_EQ(run(), com::S_OK);
    EXPECT_TRUE(eventually([] { return brelix::moduleCount() == 1; })); // the object only
    auto blocks = waitForBlocks(1);
    ASSERT_EQ(blocks.size(), 1u);
    const brelix::QueryParams& b = blocks[0].block;
    EXPECT_EQ(b.ProgramID[30], 'p');
    EXPECT_EQ(b.ProgramID[31], '\0');
    EXPECT_EQ(std::strlen(b.LocalFile), 1023u);
}

TEST_F(Worker, HoldsTheModuleWhileItRunsBelowNormalPriority) {
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    holdFd = hold[0];
    ASSERT_EQ(run(), com::S_OK);
    object->Release();
    object = nullptr;
    ASSERT_EQ(waitForBlocks(1).size(), 1u);
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE); // no object, but a worker runs
    errno = 0;
    const int ownNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    EXPECT_GT(seen[0].nice, ownNice);
    ASSERT_EQ(::write(hold[1], "x", 1), 1);
    EXPECT_TRUE(eventually([] { return DllCanUnloadNow() == com::S_OK; }));
    ::close(hold[0]);
    ::close(hold[1]);
}

TEST_F(Worker, ProcessExitsCleanlyWhileAWorkerRuns) {
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        holdFd = hold[0]; // never written: the worker is still inside at exit
        if (run() != com::S_OK || waitForBlocks(1).size() != 1)
            ::_exit(2);
        object->Release();
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(hold[0]);
    ::close(hold[1]);
}

} // namespace
