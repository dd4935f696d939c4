// shortpath prints, per Linux path, the browser's drive path and Play's short path.
#include "platform/files/drive_map.h"
#include "platform/files/short_alias.h"
#include "platform/files/short_path.h"
#include "tests/support/awkward_paths.h"
#include "tests/support/c_string_array.h"
#include "tests/support/test_env.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Creates files with awkward names, works out each expected output line with the same library
// calls in this process, and compares the lot with what the spawned tool prints. The environment
// is handed on to the tool, so the registry file set for the test serves both sides.
extern char** environ;

namespace {

// Runs the tool with these arguments, as they are; its standard output.
std::string RunTool(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> command = {SHORTPATH};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv = cStringArray(command);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, SHORTPATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the loop, or read would never see the end of the
    // output and would block for good.
    close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // The output is drained before this wait, since a tool blocked on a full pipe would never
    // exit. After a failed spawn there is no child to reap and the result is empty.
    if (spawned == 0)
        waitpid(pid, &status, 0);
    return out;
}

TEST(ShortpathTool, PrintsTheDrivePathAndTheShortPathOfEachFile) {
    TempDir dir;
    // Declared after dir, so the variable is restored before the folder holding the registry file
    // is removed.
    EnvVar registry("TUNAVO_REGISTRY", (dir / "registry.reg").c_str());
    std::vector<std::string> args, expected;
    const files::DriveMap map = files::DriveMap::fromSystem();
    for (const AwkwardPath& a : awkwardPaths()) {
        if (a.name.find('\n') != std::string::npos)
            continue; // one line per file
        std::filesystem::create_directories(dir / a.folder);
        const std::string path = dir / a.folder + "/" + a.name;
        // The file has to exist before its short form is asked for: a missing one gets none, as
        // the last case shows.
        std::ofstream(path) << "x";
        std::string drivePath;
        ASSERT_TRUE(map.toDrivePath(path, &drivePath));
        EXPECT_EQ(std::string::npos, drivePath.find("AC\\DC")); // a name holds no separator
        args.push_back(path);
        expected.push_back(drivePath + "\t" + files::shortFormOf(drivePath.c_str(), map));
        // Without this, an empty short path on both sides would pass the comparison at the end.
        EXPECT_FALSE(files::shortFormOf(drivePath.c_str(), map).empty()) << a.what;
    }
    std::string missing;
    ASSERT_TRUE(map.toDrivePath(dir / "missing.mp3", &missing));
    args.push_back(dir / "missing.mp3");
    expected.push_back(missing + "\t"); // no short path for a file that is not there

    std::string want;
    for (const std::string& line : expected)
        want += line + "\n";
    // Comparing one string also catches lines that are extra, missing or out of order.
    EXPECT_EQ(want, RunTool(args));
}

} // namespace
