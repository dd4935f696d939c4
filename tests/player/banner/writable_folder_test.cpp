// Where the downloaded banner goes: beside the player when its folder is
// writable, in the user's cache folder when it is not. The read-only case runs
// as an unprivileged user when the tests run as root, since root may write
// into any folder whatever its mode.
#include "player/banner/writable_folder.h"

#include "downloader/kwfile_idl.h"
#include "platform/com/bstr.h"
#include "platform/com/interfaces.h"
#include "player/banner/ad_banner.h"
#include "tests/player/banner/recording_control.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the check with no right to write where the mode bits say no: in this
// process, or, under root, in a child that has become "nobody".
bool unprivileged(const std::function<bool()>& check) {
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Keeps what LocalFile was given and accepts every other put and Run.
class LocalFileKeeper final : public com::IDispatch {
  public:
    explicit LocalFileKeeper(std::string& localFile) : localFile_(localFile) {}
    com::HRESULT QueryInterface(com::REFIID, void**) override { return com::E_NOINTERFACE; }
    com::ULONG AddRef() override { return ++refs_; }
    com::ULONG Release() override {
        const com::ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    com::HRESULT GetTypeInfoCount(com::UINT*) override { return com::E_NOTIMPL; }
    com::HRESULT GetTypeInfo(com::UINT, com::LCID, com::ITypeInfo**) override {
        return com::E_NOTIMPL;
    }
    com::HRESULT GetIDsOfNames(com::REFIID, com::LPOLESTR*, com::UINT, com::LCID,
                               com::DISPID*) override {
        return com::E_NOTIMPL;
    }
    com::HRESULT Invoke(com::DISPID dispid, com::REFIID, com::LCID, com::WORD,
                        com::DISPPARAMS* args, com::VARIANT*, com::EXCEPINFO*,
                        com::UINT*) override {
        if (dispid == brelix::DISPID_LocalFile && args && args->cArgs == 1)
            localFile_ = com::utf8FromBstr(args->rgvarg[0].bstrVal);
        return com::S_OK;
    }

  private:
    std::string& localFile_;
    com::ULONG refs_ = 1;
};

class WritableFolder : public testing::Test {
  protected:
    void SetUp() override {
        // "nobody" must reach both folders; the program folder is the player's.
        fs::permissions(root.path(), fs::perms::all);
        fs::create_directory(program);
        fs::create_directory(cache);
        fs::permissions(cache, fs::perms::all);
    }
    void makeProgramReadOnly() {
        fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }

    TempDir root;
    const std::string program = root / "program";
    const std::string cache = root / "cache";
    EnvVar cacheHome{"XDG_CACHE_HOME", cache.c_str()};
};

TEST_F(WritableFolder, WritableProgramFolderKeepsTheBannerBesideThePlayer) {
    fs::permissions(program, fs::perms::all);
    EXPECT_TRUE(unprivileged([this] { return tunavo::WritableFolder(program) == program; }));
    EXPECT_FALSE(fs::exists(cache + "/tunavo"));
}

TEST_F(WritableFolder, ReadOnlyProgramFolderSendsTheBannerToTheUserCache) {
    makeProgramReadOnly();
    const std::string expected = cache + "/tunavo";
    EXPECT_TRUE(unprivileged([&] {
        if (tunavo::folderWritable(program))
            return false;
        const std::string folder = tunavo::WritableFolder(program);
        std::cerr << "writable folder: " << folder << "\n";
        return folder == expected && tunavo::folderWritable(folder);
    }));
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(WritableFolder, WithoutXdgCacheHomeTheCacheIsUnderHome) {
    makeProgramReadOnly();
    const std::string home = root / "home";
    fs::create_directory(home);
    fs::permissions(home, fs::perms::all);
    EnvVar unset("XDG_CACHE_HOME", nullptr);
    EnvVar homeVar("HOME", home.c_str());
    EXPECT_TRUE(
        unprivileged([&] { return tunavo::WritableFolder(program) == home + "/.cache/tunavo"; }));
}

TEST_F(WritableFolder, NoCacheToBeHadLeavesTheProgramFolder) {
    makeProgramReadOnly();
    EnvVar relative("XDG_CACHE_HOME", "relative/cache"); // counts as unset
    EnvVar unsetHome("HOME", nullptr);
    // From a working folder the user may write to: a relative cache would land there.
    EXPECT_TRUE(unprivileged([&] {
        return ::chdir(root.path().c_str()) == 0 && tunavo::WritableFolder(program) == program;
    }));
    EXPECT_FALSE(fs::exists(root / "relative"));
}

TEST_F(WritableFolder, ThePlayerNamesTheCachedBannerToTheComponentAndTheControl) {
    makeProgramReadOnly();
    const std::string expected = cache + "/tunavo/advflash.swf";
    EXPECT_TRUE(unprivileged([&] {
        std::vector<std::string> log;
        std::string localFile;
        tunavo::AdBannerSeams seams;
        seams.DoEvents = [] {};
        seams.CreateObject = [&localFile](com::IDispatch** out) {
            *out = new LocalFileKeeper(localFile);
            return com::S_OK;
        };
        tunavo::AdBanner banner(std::make_unique<RecordingControl>(log), program, seams);
        banner.StartAdDownload();
        std::cerr << "LocalFile: " << localFile << ", last: " << log.at(log.size() - 2) << "\n";
        return banner.localBanner() == program + "/locflash.swf" && localFile == expected &&
               log.at(log.size() - 2) == "Movie " + expected;
    }));
}

} // namespace
