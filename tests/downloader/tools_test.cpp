// regsvr and kwrun as a user runs them, against the built library.
#include "platform/com/registry.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <link.h>
#include <sys/wait.h>

namespace {

// The status is the exit code, or -1 when the pipe could not be opened or the shell did not exit
// normally, so -1 never matches a code the tests expect.
struct Result {
    int status;
    std::string output;
};

// Runs a shell command line with its standard error joined to its output.
Result shell(const std::string& command) {
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    Result r{-1, {}};
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    // Reads to end of file before pclose, so a command with more output than the pipe holds is not
    // left blocked while this side waits for it.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Where the loader finds a library by its name.
std::string loadedFile(const char* name) {
    // A name without a slash goes through the loader's search path. On failure the path stays
    // empty.
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    link_map* map = nullptr;
    std::string path;
    // The link map belongs to the handle, so its name is copied before dlclose.
    if (handle && ::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
        path = map->l_name;
    if (handle)
        ::dlclose(handle);
    return path;
}

class Tools : public testing::Test {
  protected:
    // Declaration order matters: the file path is built from the folder, and the variable from the
    // path. Each test gets a new fixture, so it starts with nothing registered.
    TempDir dir;
    std::string file = dir / "registry.reg";
    EnvVar registryFile{"TUNAVO_REGISTRY", file.c_str()};
    // The quotes keep a path with spaces as one shell word, and the trailing space lets arguments
    // be appended directly.
    const std::string regsvr = std::string("'") + REGSVR_TOOL + "' ";
    const std::string kwrun = std::string("'") + KWRUN_TOOL + "' ";
    const std::string library = std::string("'") + BRELIX_LIBRARY + "'";
};

TEST_F(Tools, RegsvrRegistersListsAndUnregisters) {
    Result r = shell(regsvr + library);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("DllRegisterServer"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("0x00000000 S_OK"), std::string::npos) << r.output;
    // Opened only after the tool has exited, on the same file the variable names.
    com::reg::Registry registry(file);
    std::string path;
    EXPECT_EQ(
        registry.queryValue(
            com::reg::classesRoot("CLSID\\{AD342C5F-8280-11D5-998C-00A04B095160}\\InProcServer32"),
            &path),
        com::S_OK);
    EXPECT_EQ(path.front(), '/');

    r = shell(regsvr + "-r " + library);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("TYPELIB 1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("version 1.0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("VERSION 1"), std::string::npos) << r.output;

    // The first call removes the registration, so the same command again finds no class and exits
    // with 5.
    EXPECT_EQ(shell(regsvr + "-u " + library).status, 0);
    r = shell(regsvr + "-u " + library);
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.output.find("REGDB_E_CLASSNOTREG"), std::string::npos) << r.output;
}

TEST_F(Tools, RegsvrRefusesWhatIsNotAComponent) {
    Result r = shell(regsvr + "libm.so.6");
    EXPECT_EQ(r.status, 3) << r.output; // a bare name is a file in the current folder
    r = shell(regsvr + "/nonexistent/libx.so");
    EXPECT_EQ(r.status, 3) << r.output;
    // A real library given by its full path gets past the status 3 cases and fails with 4, for
    // lack of the export.
    r = shell(regsvr + "'" + loadedFile("libm.so.6") + "'");
    EXPECT_EQ(r.status, 4) << r.output;
    EXPECT_NE(r.output.find("missing export DllRegisterServer"), std::string::npos) << r.output;
    EXPECT_EQ(shell(regsvr).status, 1);
    // None of the refused calls above may leave a registry file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Tools, KwrunDrivesTheObjectAsThePlayerDoes) {
    ASSERT_EQ(shell(regsvr + library).status, 0);
    const std::string password = "Sw0rdfish-4711";
    // The password arrives on standard input, with a dash in its place among the arguments. The
    // pipeline's status is that of kwrun, its last command, and so is the joined standard error,
    // which brings the trace into the searched output.
    const Result r = shell("printf '" + password + "\\n' | TUNAVO_TRACE=1 " + kwrun +
                           "--wait 0.1 LocalFile=" + dir.path() +
                           "/advflash.swf FailIfExists=0 "
                           "TransferType=0 UserName=tunavo Password=- Passive=1 "
                           "HttpServer=http://127.0.0.1:9/ads ProgramID=TNV-1");
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* name :
         {"CLSIDFromProgID", "CoCreateInstance", "LocalFile", "FailIfExists", "TransferType",
          "UserName", "Password", "Passive", "HttpServer", "ProgramID", "Run"})
        EXPECT_NE(r.output.find(std::string(name) + ": 0x00000000 S_OK"), std::string::npos)
            << name << "\n"
            << r.output;
    EXPECT_NE(r.output.find("trace:brelix"), std::string::npos); // traced, yet no secret
    EXPECT_EQ(r.output.find(password), std::string::npos);
}

TEST_F(Tools, KwrunReportsRefusals) {
    Result r = shell(kwrun + "ProgramID=x");
    EXPECT_EQ(r.status, 1); // not registered
    EXPECT_NE(r.output.find("CLSIDFromProgID: 0x800401F3 CO_E_CLASSSTRING"), std::string::npos)
        << r.output;

    ASSERT_EQ(shell(regsvr + library).status, 0);
    // 32 bytes is one past the limit of 31, and the refusal is reported by Run.
    r = shell(kwrun + "ProgramID=" + std::string(32, 'p'));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Run: 0x80020009 DISP_E_EXCEPTION"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ProgramID is longer than 31 bytes"), std::string::npos) << r.output;

    // Status 2 marks a refused command line, while failed COM calls above gave 1. The rejected
    // password must not be echoed either.
    r = shell(kwrun + "Password=hunter2");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output.find("hunter2"), std::string::npos) << r.output;
    // 40000 is a number but exceeds 32767, the top of a signed 16-bit value; the last case lacks
    // the number after the option.
    for (const char* bad : {"Passive=many", "Passive=40000", "Colour=red", "--wait"})
        EXPECT_EQ(shell(kwrun + bad).status, 2) << bad;
}

} // namespace
