// Brelix.dll on its home platform, under Wine: registered by regsvr32 and
// read back with reg, driven from a VBScript by cscript and from a small
// Windows client, against the same HTTP and FTP test servers and the same
// banner scenarios as the Linux build. The tests run in order on one prefix
// (WINEPREFIX, made by the ctest fixture): registration first, removal last.
#include "platform/ascii_case.h"
#include "tests/downloader/banner_scenarios.h"
#include "tests/platform/net/ftp_test_server.h"
#include "tests/platform/net/http_test_server.h"
#include "tests/support/eventually.h"
#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;

const std::string kClsidKey = "HKEY_CLASSES_ROOT\\CLSID\\{AD342C5F-8280-11D5-998C-00A04B095160}";
const std::string kProgIdKey = "HKEY_CLASSES_ROOT\\Brelix.KwFile";

struct Ran {
    int exitCode = -1;
    std::string out; // standard output, line ends as on Unix
    std::string err; // Wine's messages (as WINEDEBUG asks)
};

std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// One Wine program, with a time limit and no proxy. Its output goes through
// files: processes Wine starts on the side (services, the desktop) live on
// and would hold a pipe open.
Ran wine(const std::vector<std::string>& args, int seconds = 60) {
    TempDir outDir;
    const std::string outFile = outDir / "out";
    const std::string errFile = outDir / "err";
    // Wine's heap checking is always on: it reports a bad free instead of
    // going on with a damaged heap.
    const char* debug = std::getenv("WINEDEBUG");
    std::string command = "env -u http_proxy -u HTTP_PROXY -u https_proxy -u HTTPS_PROXY "
                          "no_proxy=127.0.0.1,localhost WINEDEBUG=" +
                          quoted(std::string(debug ? debug : "-all") + ",warn+heap") + " timeout " +
                          std::to_string(seconds) + " wine";
    for (const std::string& a : args)
        command += " " + quoted(a);
    command += " </dev/null >" + quoted(outFile) + " 2>" + quoted(errFile);
    Ran ran;
    const int status = std::system(command.c_str());
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = readFile(outFile);
    ran.out.erase(std::remove(ran.out.begin(), ran.out.end(), '\r'), ran.out.end());
    ran.err = readFile(errFile);
    // TUNAVO_WINE_LOG names a file that collects Wine's messages (with WINEDEBUG).
    if (const char* log = std::getenv("TUNAVO_WINE_LOG"))
        std::ofstream(log, std::ios::binary | std::ios::app) << ran.err;
    return ran;
}

// The lines in which Wine's heap checking found fault with a run.
std::string heapComplaints(const Ran& ran) {
    std::istringstream lines(ran.err);
    std::string line, found;
    while (std::getline(lines, line))
        if (line.find("warn:heap") != std::string::npos ||
            line.find("err:heap") != std::string::npos)
            found += line + "\n";
    return found;
}

std::string windowsPath(const std::string& unixPath) {
    std::string path = "Z:" + std::filesystem::absolute(unixPath).lexically_normal().string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Every key under root with its values, as "key" -> "name=type value" lines;
// empty when the key does not exist.
std::map<std::string, std::vector<std::string>> registryTree(const std::string& root) {
    const Ran ran = wine({"reg", "query", root, "/s"});
    std::map<std::string, std::vector<std::string>> tree;
    if (ran.exitCode != 0)
        return tree;
    std::istringstream lines(ran.out);
    std::string line, key;
    while (std::getline(lines, line)) {
        if (line.rfind("HKEY_", 0) == 0) {
            key = line;
            tree[key];
        } else if (!line.empty() && !key.empty()) {
            std::istringstream fields(line);
            std::string name, type, value;
            fields >> name >> type;
            std::getline(fields >> std::ws, value);
            tree[key].push_back(name.append("=").append(type).append(" ").append(value));
        }
    }
    return tree;
}

// The path as an 8.3 short form: no component longer than eight letters and
// a three-letter extension, no blanks.
bool isShortPath(const std::string& path) {
    std::istringstream parts(path.substr(3)); // after "Z:\"
    std::string part;
    while (std::getline(parts, part, '\\')) {
        const auto dot = part.find('.');
        const std::string base = part.substr(0, dot);
        const std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1);
        if (base.empty() || base.size() > 8 || ext.size() > 3 || part.find(' ') != part.npos)
            return false;
    }
    return true;
}

// The user's internet cache in the prefix: where WinINet keeps what it
// fetched (empty when it kept nothing).
std::filesystem::path internetCache() {
    std::filesystem::path users =
        std::filesystem::path(std::getenv("WINEPREFIX")) / "drive_c/users";
    std::error_code e;
    for (const auto& user : std::filesystem::directory_iterator(users, e))
        for (const char* under : {"AppData/Local/Microsoft/Windows/INetCache",
                                  "Local Settings/Temporary Internet Files"})
            if (std::filesystem::exists(user.path() / under))
                return user.path() / under;
    return users / "none";
}

class Wine : public testing::Test {
  protected:
    static std::string dll() { return windowsPath(BRELIX_DLL); }

    // The served banner, the FTP server holding it, and the ad service.
    void SetUp() override {
        ASSERT_NE(std::getenv("WINEPREFIX"), nullptr) << "run through ctest: it makes the prefix";
        banner = readFile(TUNAVO_CORPUS "/swf/gnash_loadMovieTest_red.swf");
        ASSERT_GT(banner.size(), 100u);
        writeServedFiles(dir / "served", banner);
    }

    TempDir dir;
    std::string banner;
};

TEST_F(Wine, Regsvr32WritesExactlyTheFiveEntries) {
    // Twice: the second registration changes nothing.
    for (int round = 0; round < 2; ++round)
        ASSERT_EQ(wine({"regsvr32", "/s", dll()}).exitCode, 0);
    auto clsidTree = registryTree(kClsidKey);
    const auto progIdTree = registryTree(kProgIdKey);
    const std::string server = kClsidKey + "\\InProcServer32";
    ASSERT_EQ(clsidTree.count(server), 1u);
    ASSERT_EQ(clsidTree[server].size(), 1u);
    const std::string serverValue = clsidTree[server][0];
    const std::string path = serverValue.substr(serverValue.find(' ') + 1);
    EXPECT_EQ(serverValue.substr(0, serverValue.find(' ')), "(Default)=REG_SZ");
    EXPECT_TRUE(isShortPath(path)) << path;
    EXPECT_EQ(ascii::lowered(path.substr(path.rfind('\\'))), "\\brelix.dll");
    clsidTree.erase(server);
    using Tree = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(clsidTree, (Tree{{kClsidKey, {"(Default)=REG_SZ Brelix.KwFile"}},
                               {kClsidKey + "\\ProgID", {"(Default)=REG_SZ Brelix.KwFile"}}}));
    EXPECT_EQ(progIdTree, (Tree{{kProgIdKey, {"(Default)=REG_SZ Brelix.KwFile"}},
                                {kProgIdKey + "\\CLSID",
                                 {"(Default)=REG_SZ {AD342C5F-8280-11D5-998C-00A04B095160}"}}}));
}

TEST_F(Wine, AScriptRunsTheComponentAndTheBannerArrives) {
    FtpTestServer ftp(dir / "served", kScenarioFtpUser, kScenarioFtpPassword);
    ASSERT_TRUE(ftp.running());
    HttpTestServer service;
    service.answer(200, scenarioAnswer(kBannerScenarios[0], ftp.host()));
    const std::string localFile = dir / "advflash.swf";
    writeFile(localFile, "the banner of an earlier start");
    const std::string hold = dir / "hold";
    writeFile(hold, "");

    auto script = std::async(std::launch::async, [&] {
        return wine({"cscript", "//nologo", windowsPath(KWFILE_SCRIPT), service.url(),
                     windowsPath(localFile), windowsPath(hold)},
                    120);
    });
    EXPECT_TRUE(eventually([&] { return readFile(localFile) == banner; }, 60s));
    std::filesystem::remove(hold);
    const Ran ran = script.get();
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.out, "OK\n");
    EXPECT_EQ(heapComplaints(ran), "");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "<KwApplication ProgramID='TNV' />");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(Wine, TheSharedScenariosEndAsOnLinux) {
    FtpTestServer ftp(dir / "served", kScenarioFtpUser, kScenarioFtpPassword);
    ASSERT_TRUE(ftp.running());
    HttpTestServer service;
    const std::string localFile = dir / "advflash.swf";
    // A temporary that a killed fetch left beside the banner: the first fetch
    // sweeps it away (else it is found left behind below).
    writeFile(dir / ".advflash.swf.0123456789abcdef.part", "from a fetch that was killed");
    for (const BannerScenario& s : kBannerScenarios) {
        SCOPED_TRACE(s.what);
        const std::string earlier = "the banner of an earlier start";
        writeFile(localFile, earlier);
        serveScenario(service, s, ftp.host());
        const std::size_t requestsBefore = service.requests().size();
        const std::size_t commandsBefore = ftp.commands().size();
        const Ran ran = wine({KWCLIENT, service.url(), windowsPath(localFile)});
        EXPECT_EQ(ran.exitCode, 0) << ran.out;
        EXPECT_EQ(heapComplaints(ran), "");
        // Alive, the object holds the component; released, the component
        // goes once its workers have ended, and only then is the outcome read.
        EXPECT_NE(ran.out.find("create 0x00000000\ncan unload with an object 0x00000001\n"),
                  std::string::npos)
            << ran.out;
        EXPECT_NE(ran.out.find("run 10 0x00000000\nunloaded after"), std::string::npos) << ran.out;
        EXPECT_EQ(service.requests().size(), requestsBefore + s.requests);
        EXPECT_EQ(ftp.commands().size() > commandsBefore, s.ftpAsked);
        EXPECT_LT(service.sentBytes(), kMostBytesSentToADroppedClient);
        const std::string after = readFile(localFile);
        EXPECT_EQ(after, s.bannerComes ? banner : earlier) << after.size() << " bytes";
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "advflash.swf" ||
                        entry.path().filename() == "served.commands") // the FTP server's log
                << "left behind: " << entry.path();
    }
    // Nothing of the exchanges went to the user's internet cache.
    std::error_code none; // no cache at all is fine too
    for (const auto& entry : std::filesystem::recursive_directory_iterator(internetCache(), none))
        EXPECT_TRUE(!entry.is_regular_file() || entry.path().filename() == "index.dat" ||
                    entry.path().filename() == "container.dat")
            << "in the internet cache: " << entry.path();
}

// The query speaks plain HTTP on sockets of its own; a challenge is answered
// with the user's credentials through the system's client, and never before
// the service asked.
TEST_F(Wine, AChallengedQueryAnswersWithTheUsersCredentials) {
    FtpTestServer ftp(dir / "served", kScenarioFtpUser, kScenarioFtpPassword);
    ASSERT_TRUE(ftp.running());
    HttpTestServer service;
    service.challenge("WWW-Authenticate: Basic realm=\"ads\"\r\n");
    service.answer(200, scenarioAnswer(kBannerScenarios[0], ftp.host()));
    const std::string localFile = dir / "advflash.swf";
    const Ran ran = wine({KWCLIENT, service.url(), windowsPath(localFile)});
    EXPECT_EQ(ran.exitCode, 0) << ran.out;
    EXPECT_EQ(heapComplaints(ran), "");
    EXPECT_EQ(readFile(localFile), banner);
    const auto requests = service.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].headers.count("authorization"), 0u);
    EXPECT_EQ(requests.back().headers.count("authorization"), 1u);
    if (requests.back().headers.count("authorization")) {
        // "tunavo:http-pw", as the client gives them
        EXPECT_EQ(requests.back().headers.at("authorization"), "Basic dHVuYXZvOmh0dHAtcHc=");
    }
}

TEST_F(Wine, TheComponentStaysLoadedWhileItsWorkerRuns) {
    HttpTestServer service;
    service.keepSilent();
    const Ran ran = wine({KWCLIENT, service.url(), windowsPath(dir / "advflash.swf"), "1500"});
    // The process then exits cleanly with the worker still inside the component.
    EXPECT_EQ(ran.exitCode, 0) << ran.out;
    EXPECT_EQ(heapComplaints(ran), "");
    EXPECT_NE(ran.out.find("still loaded after"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("can unload 0x00000001"), std::string::npos) << ran.out;
    EXPECT_EQ(service.heldConnections(), 1u);
}

TEST_F(Wine, Regsvr32UnregisterRemovesTheEntries) {
    ASSERT_EQ(wine({"regsvr32", "/u", "/s", dll()}).exitCode, 0);
    EXPECT_TRUE(registryTree(kClsidKey).empty());
    EXPECT_TRUE(registryTree(kProgIdKey).empty());
    // Not registered: the script cannot create the object, and says so.
    const Ran ran = wine({"cscript", "//nologo", windowsPath(KWFILE_SCRIPT), "http://127.0.0.1:1/",
                          windowsPath(dir / "advflash.swf")});
    EXPECT_EQ(ran.out.rfind("FAILED CreateObject", 0), 0u) << ran.out;
}

} // namespace
