// The FTP session against a real pyftpdlib server on 127.0.0.1.
#include "platform/net/ftp_session.h"

#include "platform/net/limits.h"
#include "platform/storage/replacing_file.h"
#include "tests/platform/net/ftp_test_server.h"
#include "tests/platform/net/http_test_server.h"
#include "tests/support/file_text.h"
#include "tests/support/stopwatch.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

class Ftp : public testing::Test {
  protected:
    // The server gets root, so the folder and its files are made before it starts. Fetches write
    // into local, apart from root and the server's command log, so a leftover there comes from a
    // get.
    void SetUp() override {
        std::filesystem::create_directory(root);
        std::filesystem::create_directory(local);
        writeFile(root + "/banner.swf", banner);
        writeFile(root + "/text.txt", "a\r\nb\n");
        writeFile(root + "/broken.swf", std::string(100000, 'x'));
        server = std::make_unique<FtpTestServer>(root, "ads", "ftp-pw");
        ASSERT_TRUE(server->running());
    }

    // Opens, connects and gets in one go, each call with a session of its own, so each logs in
    // anew. The && chain stops at the first step that fails, and false does not tell which one it
    // was.
    bool fetch(const std::string& remote, bool failIfExists = false, bool binary = true,
               bool passive = true, const std::string& password = "ftp-pw") {
        net::FtpSession ftp;
        return ftp.open("") && ftp.connect(server->host(), "ads", password, passive) &&
               ftp.getFile(remote, target, failIfExists, binary);
    }

    // Order matters: root and local are built from dir, target from local, and server comes last
    // so that it ends first, while dir still stands.
    TempDir dir;
    std::string root = dir / "served";
    std::string local = dir / "local";
    std::string target = local + "/advflash.swf";
    // The NUL bytes, the CR LF and the \x1a show up a get that stops early or converts the data as
    // text. 4 + 70000 + 7 makes 70011 bytes.
    std::string banner = std::string("FWS\x06", 4) + std::string(70000, '\0') + "\r\n\x1a end";
    std::unique_ptr<FtpTestServer> server;
};

TEST_F(Ftp, GetsTheFileWholeAndReplacesTheOldOne) {
    writeFile(target, "old banner");
    ASSERT_TRUE(fetch("banner.swf"));
    EXPECT_EQ(readFile(target), banner);
    ASSERT_TRUE(fetch("/banner.swf")); // a path from the root works as well
    EXPECT_EQ(namesIn(local), std::vector<std::string>{"advflash.swf"}); // no temporary left
    const auto commands = server->commands();
    EXPECT_TRUE(contains(commands, "USER") && contains(commands, "PASS"));
    EXPECT_TRUE(contains(commands, "RETR"));
}

// Each way, the get goes over the connection that logged in.
TEST_F(Ftp, PassiveOrActiveAsAskedWithOneLogin) {
    const auto logins = [](const std::vector<std::string>& commands) {
        return std::count(commands.begin(), commands.end(), "PASS");
    };
    ASSERT_TRUE(fetch("banner.swf", false, true, true));
    auto commands = server->commands();
    EXPECT_TRUE(contains(commands, "EPSV") || contains(commands, "PASV"));
    EXPECT_FALSE(contains(commands, "EPRT") || contains(commands, "PORT"));
    EXPECT_EQ(logins(commands), 1);

    // Must come before make_unique: both servers use the same log name, and a plain assignment
    // would build the new one first and then let the old one's destructor remove that log.
    server.reset(); // a fresh command log
    server = std::make_unique<FtpTestServer>(root, "ads", "ftp-pw");
    ASSERT_TRUE(fetch("banner.swf", false, true, false));
    commands = server->commands();
    EXPECT_TRUE(contains(commands, "EPRT") || contains(commands, "PORT"));
    EXPECT_FALSE(contains(commands, "EPSV") || contains(commands, "PASV"));
    EXPECT_EQ(logins(commands), 1);
    EXPECT_EQ(readFile(target), banner);
}

// The binary get shows that the CR LF is served as stored; in ASCII mode the first line loses its
// CR and the second, which has none, stays as it is.
TEST_F(Ftp, AsciiTurnsLineEndsToTheLocalFormBinaryKeepsThem) {
    ASSERT_TRUE(fetch("text.txt", false, true));
    EXPECT_EQ(readFile(target), "a\r\nb\n");
    ASSERT_TRUE(fetch("text.txt", false, false));
    EXPECT_EQ(readFile(target), "a\nb\n");
}

TEST_F(Ftp, FailIfExistsKeepsTheExistingFile) {
    writeFile(target, "old banner");
    EXPECT_FALSE(fetch("banner.swf", true));
    EXPECT_EQ(readFile(target), "old banner");
    std::filesystem::remove(target);
    EXPECT_TRUE(fetch("banner.swf", true));
    EXPECT_EQ(readFile(target), banner);
    EXPECT_EQ(namesIn(local), std::vector<std::string>{"advflash.swf"});
}

TEST_F(Ftp, AFailedGetLeavesThePreviousFileAndNoTemporary) {
    // The last name carries a line break: sent as it stands it would become a second command,
    // which is why the log is searched for DELE after the loop.
    for (const char* remote : {"broken.swf", "missing.swf", "", "folder/", "a\r\nDELE x"}) {
        writeFile(target, "old banner");
        EXPECT_FALSE(fetch(remote)) << remote;
        EXPECT_EQ(readFile(target), "old banner") << remote;
        EXPECT_EQ(namesIn(local), std::vector<std::string>{"advflash.swf"}) << remote;
    }
    EXPECT_FALSE(contains(server->commands(), "DELE"));
}

TEST_F(Ftp, AFileOverTheLimitIsDropped) {
    net::Limits l;
    // One byte less than the banner, 70010 against 70011, so the get crosses the limit at its last
    // byte at the latest and must clean up what it wrote.
    l.maxFileBytes = banner.size() - 1;
    const net::ScopedLimits shortened(l);
    EXPECT_FALSE(fetch("banner.swf"));
    EXPECT_TRUE(namesIn(local).empty());
}

TEST_F(Ftp, ConnectFailsOnARefusedLoginOrABadHost) {
    EXPECT_FALSE(fetch("banner.swf", false, true, true, "wrong"));
    EXPECT_FALSE(fetch("banner.swf", false, true, true, "ftp-pw\r\nDELE banner.swf"));
    EXPECT_FALSE(contains(server->commands(), "DELE"));
    // One session taken through the order the calls need: open, connect, getFile. Getting before
    // connect fails, and a failed connect does not spoil the session for a later good one.
    net::FtpSession ftp;
    ASSERT_TRUE(ftp.open(""));
    EXPECT_FALSE(ftp.getFile("banner.swf", target, false, true)); // not connected
    EXPECT_FALSE(ftp.connect("", "ads", "ftp-pw", true));
    ASSERT_TRUE(ftp.connect(server->host(), "ads", "ftp-pw", true));
    EXPECT_FALSE(ftp.getFile("banner.swf", "advflash.swf", false, true)); // not a full path
    EXPECT_FALSE(storage::pathExists("advflash.swf"));
    ftp.close();
    ASSERT_TRUE(ftp.open(""));
    EXPECT_FALSE(ftp.connect("127.0.0.1:1", "ads", "ftp-pw", true)); // nobody listens
    EXPECT_TRUE(namesIn(local).empty());
}

// An empty result means refusal. Ports run from 1 to 65535, so 0 and 70000 fall out. Nothing is
// trimmed off: one bad part empties the whole, so "host/path" gives "" and not "host".
TEST(FtpAuthority, OnlyAHostWithAnOptionalPort) {
    struct Case {
        const char* server;
        const char* authority;
    } cases[] = {
        {"ftp.example.com", "ftp.example.com"},
        {"127.0.0.1:2121", "127.0.0.1:2121"},
        {"[::1]:21", "[::1]:21"},
        {"[::1]", "[::1]"},
        {"", ""},
        {"host:", ""},
        {"host:0", ""},
        {"host:70000", ""},
        {"host:21:22", ""},
        {"user@host", ""},
        {"host/path", ""},
        {"host?x", ""},
        {"host#x", ""},
        {"ho st", ""},
        {"host\r\n", ""},
        {"[::1]x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::ftpAuthority(c.server), c.authority) << c.server;
}

// The client waits for an FTP greeting that does not come, so the 300 ms limit has to end the
// connect. The 5000 leaves room for a slow machine.
TEST_F(Ftp, ASilentServerMeetsTheTimeLimit) {
    net::Limits l;
    l.totalMs = 300;
    const net::ScopedLimits shortened(l);
    HttpTestServer silent; // accepts, never greets
    silent.keepSilent();
    net::FtpSession ftp;
    ASSERT_TRUE(ftp.open(""));
    const Stopwatch watch;
    EXPECT_FALSE(ftp.connect("127.0.0.1:" + std::to_string(silent.port()), "ads", "ftp-pw", true));
    EXPECT_LT(watch.elapsedMs(), 5000);
}

TEST_F(Ftp, AProxyCarriesTheRequest) {
    HttpTestServer proxy;
    proxy.answer(200, "through the proxy");
    net::FtpSession ftp;
    ASSERT_TRUE(ftp.open("127.0.0.1:" + std::to_string(proxy.port())));
    // Succeeds without contact to the FTP server, as the empty command log at the end shows; the
    // proxy learns the FTP host from the target of the GET.
    ASSERT_TRUE(ftp.connect(server->host(), "ads", "ftp-pw", true));
    ASSERT_TRUE(ftp.getFile("banner.swf", target, false, true));
    EXPECT_EQ(readFile(target), "through the proxy");
    const auto seen = proxy.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().method, "GET");
    EXPECT_NE(seen.back().target.find(server->host() + "/banner.swf"), std::string::npos);
    EXPECT_TRUE(server->commands().empty()); // the FTP server was never reached directly
}

TEST_F(Ftp, TwoFetchesToOneFileNeverMix) {
    writeFile(root + "/other.swf", std::string(90000, 'o'));
    // Either thread may finish last, so both contents are right but no mixture: 70011 or 90000
    // bytes. The fetch results are left unread; five rounds give the two more chances to overlap.
    for (int round = 0; round < 5; ++round) {
        std::thread a([&] { fetch("banner.swf"); });
        std::thread b([&] { fetch("other.swf"); });
        a.join();
        b.join();
        const std::string got = readFile(target);
        EXPECT_TRUE(got == banner || got == std::string(90000, 'o')) << got.size();
    }
    EXPECT_EQ(namesIn(local), std::vector<std::string>{"advflash.swf"});
}

} // namespace
