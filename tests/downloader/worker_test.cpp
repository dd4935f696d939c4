// The worker that Run starts, watched through the component's test seam.
#include "downloader/exports.h"
#include "downloader/kwfile.h"
#include "downloader/kwfile_idl.h"
#include "downloader/module.h"
#include "downloader/service_query.h"

#include "tests/downloader/caught_blocks.h"
#include "tests/support/dispatch_args.h"
#include "tests/support/eventually.h"
#include "tests/support/stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

using Queries = CaughtBlocks<brelix::QueryParams>;

class Worker : public testing::Test {
  protected:
    void SetUp() override {
        Queries::clear();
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
        Queries::hold(-1);
    }

    com::HRESULT putText(com::DISPID id, const std::string& text) {
        return putProperty(object, id, bstr(text));
    }
    com::HRESULT putI2(com::DISPID id, int16_t n) { return putProperty(object, id, i2(n)); }
    com::HRESULT run() {
        com::DISPPARAMS none{};
        return object->Invoke(brelix::DISPID_Run, com::IID_NULL, 0, com::DISPATCH_METHOD, &none,
                              nullptr, nullptr, nullptr);
    }
    std::vector<Queries::Caught> waitForBlocks(std::size_t n) { return Queries::waitFor(n, 10s); }

    const brelix::ScopedQueryObserver observer{Queries::catchOne};
    com::IDispatch* object = nullptr;
};

TEST_F(Worker, EachRunHandsItsOwnSnapshot) {
    ASSERT_EQ(putText(brelix::DISPID_HttpServer, "http://127.0.0.1:1/ads"), com::S_OK);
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
    for (const Queries::Caught& s : blocks) {
        const brelix::QueryParams& b = s.block;
        localFiles.push_back(b.LocalFile);
        EXPECT_STREQ(b.HttpServer, "http://127.0.0.1:1/ads");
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

TEST_F(Worker, AStringHoldingNulIsRefusedNotCut) {
    for (com::DISPID id :
         {brelix::DISPID_HttpServer, brelix::DISPID_UserName, brelix::DISPID_Password,
          brelix::DISPID_ProgramID, brelix::DISPID_Proxy, brelix::DISPID_LocalFile}) {
        ASSERT_EQ(putText(id, std::string("/tmp/a\0b", 8)), com::S_OK) << id;
        EXPECT_EQ(run(), com::DISP_E_EXCEPTION) << id;
        ASSERT_EQ(putText(id, ""), com::S_OK);
    }
    EXPECT_EQ(brelix::moduleCount(), 1); // the object only: no worker started
    EXPECT_TRUE(Queries::all().empty());
}

TEST_F(Worker, HoldsTheModuleWhileItRunsBelowNormalPriority) {
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    Queries::hold(hold[0]);
    ASSERT_EQ(run(), com::S_OK);
    object->Release();
    object = nullptr;
    ASSERT_EQ(waitForBlocks(1).size(), 1u);
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE); // no object, but a worker runs
    errno = 0;
    const int ownNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    EXPECT_GT(Queries::all()[0].nice, ownNice);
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
        Queries::hold(hold[0]); // never written: the worker is still inside at exit
        if (run() != com::S_OK || waitForBlocks(1).size() != 1)
            ::_exit(2);
        object->Release();
        std::exit(0); // NOLINT(concurrency-mt-unsafe): exiting beside the worker is the test
    }
    // The exit waits a few seconds for the worker, never for ever.
    int status = 0;
    pid_t ended = 0;
    const Stopwatch watch;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && watch.elapsedMs() < 20000)
        std::this_thread::sleep_for(10ms);
    if (ended != child) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_EQ(ended, child) << "the process still waits for its worker";
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(hold[0]);
    ::close(hold[1]);
}

} // namespace
