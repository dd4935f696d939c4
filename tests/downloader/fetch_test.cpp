// The fetch worker against a real pyftpdlib server on 127.0.0.1: how the
// block's settings reach the transfer.
#include "downloader/fetch_file.h"
#include "downloader/fixed_field.h"

#include "tests/platform/net/ftp_test_server.h"
#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace {

class Fetch : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(root);
        writeFile(root + "/text.txt", "a\r\nb\n");
        writeFile(root + "/broken.swf", std::string(100000, 'x'));
        server = std::make_unique<FtpTestServer>(root, "ads", "ftp-pw");
        ASSERT_TRUE(server->running());
    }

    // Runs the thread procedure on this thread with a block as the query makes it.
    void fetch(const std::string& remote, int32_t passive, int32_t transferType,
               int32_t failIfExists, const std::string& password = "ftp-pw") {
        auto block = std::make_unique<brelix::FetchParams>();
        ASSERT_TRUE(brelix::copyToField(block->Proxy, "") &&
                    brelix::copyToField(block->FtpServer, server->host()) &&
                    brelix::copyToField(block->FtpUserName, "ads") &&
                    brelix::copyToField(block->FtpPassword, password) &&
                    brelix::copyToField(block->LocalFile, target) &&
                    brelix::copyToField(block->RemoteFile, remote));
        block->Passive = passive;
        block->TransferType = transferType;
        block->FailIfExists = failIfExists;
        EXPECT_EQ(brelix::FetchFileThread(block.release()), 0u); // the thread frees it
    }
    bool sawCommand(const char* a, const char* b) {
        const auto c = server->commands();
        return std::find(c.begin(), c.end(), a) != c.end() ||
               std::find(c.begin(), c.end(), b) != c.end();
    }

    TempDir dir;
    std::string root = dir / "served";
    std::string target = dir / "advflash.swf";
    std::unique_ptr<FtpTestServer> server;
};

TEST_F(Fetch, PassiveAndTransferTypeFromTheirValues) {
    struct Case {
        int32_t passive, transferType;
        bool passiveMode;
        const char* content;
    } cases[] = {
        {1, 0, true, "a\r\nb\n"}, {0, 1, false, "a\nb\n"},           {-1, -1, true, "a\nb\n"},
        {2, 7, false, "a\nb\n"},  {0x08000000, 0, true, "a\r\nb\n"},
    };
    for (const Case& c : cases) {
        server.reset(); // a fresh command log
        server = std::make_unique<FtpTestServer>(root, "ads", "ftp-pw");
        fetch("text.txt", c.passive, c.transferType, 0);
        EXPECT_EQ(readFile(target), c.content) << c.passive << "/" << c.transferType;
        EXPECT_EQ(sawCommand("EPSV", "PASV"), c.passiveMode) << c.passive;
        EXPECT_EQ(sawCommand("EPRT", "PORT"), !c.passiveMode) << c.passive;
    }
}

TEST_F(Fetch, FailIfExistsAndFailuresKeepThePreviousFile) {
    writeFile(target, "old banner");
    fetch("text.txt", 1, 0, 1); // fail if it exists
    EXPECT_EQ(readFile(target), "old banner");
    fetch("broken.swf", 1, 0, 0);
    EXPECT_EQ(readFile(target), "old banner");
    fetch("missing.swf", 1, 0, 0);
    EXPECT_EQ(readFile(target), "old banner");
    fetch("text.txt", 1, 0, 0, "wrong password");
    EXPECT_EQ(readFile(target), "old banner");
    fetch("text.txt", 1, 0, 0); // replaces it
    EXPECT_EQ(readFile(target), "a\r\nb\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"advflash.swf", "served", "served.commands"}));
}

TEST_F(Fetch, AReadOnlyLocalFileIsNotReplaced) {
    writeFile(target, "old banner");
    ::chmod(target.c_str(), 0444);
    fetch("text.txt", 1, 0, 0);
    EXPECT_EQ(readFile(target), "old banner");
    ::chmod(target.c_str(), 0644);
    fetch("text.txt", 1, 0, 0);
    EXPECT_EQ(readFile(target), "a\r\nb\n");
}

} // namespace
