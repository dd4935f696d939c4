// How long the browser's window is busy with a big folder: listing the MP3s
// of a folder of thousands of files, and adding thousands of folder nodes.
#include "platform/files/drive_service.h"
#include "platform/files/folder_search.h"
#include "platform/files/short_path.h"
#include "player/browser/explorer_tree.h"
#include "player/browser/explorer_view.h"
#include "player/browser/file_list.h"
#include "player/browser/file_list_view.h"
#include "player/browser/frm_explore.h"
#include "player/browser/image_list.h"
#include "player/browser/sorted_list.h"
#include "player/main/logic/variables.h"
#include "player/main/window/playlist_view.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// A folder with `count` MP3 files, or `count` sub-folders, made once per size.
std::string Folder(const char* kind, int count) {
    // Kind and count are both in the name, so each pairing has its own folder, and the benchmarks
    // that ask for 20000 files share one.
    std::string path = std::filesystem::temp_directory_path().string() + "/tunavo-browser-bench-" +
                       kind + "-" + std::to_string(count);
    // The marker is written after the last entry, so a folder whose making was interrupted lacks
    // it and is filled again over what is already there.
    if (std::filesystem::exists(path + "/.done"))
        return path;
    std::filesystem::create_directories(path);
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/Track %05d.mp3", i);
        // File i holds i % 97 bytes, so sizes run from 0 to 96: file 100 has 3. Any other kind
        // makes sub-folders, whose names end in .mp3 as well.
        if (std::string(kind) == "files")
            std::ofstream(path + name) << std::string(static_cast<size_t>(i % 97), 'x');
        else
            std::filesystem::create_directory(path + name);
    }
    std::ofstream done(path + "/.done");
    return path;
}

files::PathResolver rootAt(const std::string& folder) {
    // Drops the three characters of the drive root and puts the rest behind the folder: "C:\\Track
    // 00001.mp3" becomes folder + "/Track 00001.mp3", and "C:\\" alone becomes folder + "/". A
    // path shorter than three characters makes substr throw. The folder is captured by value, so
    // the resolver may outlive the argument.
    return [folder](const std::string& path, std::string* unixPath) {
        *unixPath = folder + "/" + path.substr(3);
        return true;
    };
}

void BM_FolderSearch(benchmark::State& state) {
    const std::string folder = Folder("files", static_cast<int>(state.range(0)));
    const auto resolve = rootAt(folder);
    for (auto _ : state) {
        files::FindDataA data;
        int n = 0;
        files::FindHandle h = files::findFirstFileWith(resolve, "C:\\*.mp3", &data);
        // The condition does the counting: ++n counts the match in hand before the next one is
        // asked for. With three matches n reaches 3 and the third FindNextFileA ends the loop;
        // with none the handle is invalid and n stays 0.
        for (; h != files::kInvalidFindHandle && ++n && files::FindNextFileA(h, &data);)
            ;
        files::FindClose(h);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FolderSearch)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ListMp3Files(benchmark::State& state) {
    const std::string folder = Folder("files", static_cast<int>(state.range(0)));
    const auto resolve = rootAt(folder);
    QWidget window;
    window.resize(640, 480);
    // The list lives across the iterations, so each listing starts from the view as the one before
    // left it.
    tunavo::FileListView list(&window);
    list.resize(640, 480);
    window.show();
    for (auto _ : state) {
        tunavo::ListMp3Files(list, window, "C:\\", resolve);
        QApplication::processEvents(); // the one repaint
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(BM_ListMp3Files)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The floor for listing: a bare readdir + stat walk of the same folder.
void BM_BareReaddirStat(benchmark::State& state) {
    const std::string folder = Folder("files", static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DIR* dir = opendir(folder.c_str());
        size_t bytes = 0;
        // This walk also meets ".", ".." and the .done marker, three entries more than the MP3s.
        while (const dirent* entry = readdir(dir)) {
            struct stat st;
            // Looking the name up relative to the open directory saves building a full path for
            // each entry.
            if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                bytes += static_cast<size_t>(st.st_size);
        }
        closedir(dir);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BareReaddirStat)->Arg(20000)->Unit(benchmark::kMillisecond);

// One fixed drive C: at the benchmark's folder.
class OneDrive final : public files::FileSystemObject {
  public:
    std::vector<files::DriveProperties> Drives() const override { return {drive()}; }
    // The properties are filled in for any letter; the return value alone says whether the drive
    // exists, and only an upper-case 'C' does.
    bool GetDrive(char letter, files::DriveProperties* d) const override {
        *d = drive();
        return letter == 'C';
    }

  private:
    static files::DriveProperties drive() {
        files::DriveProperties d;
        d.DriveType = files::kDriveFixed;
        d.IsReady = true;
        return d;
    }
};

// "Select All" then "Open Files" in the real browser, on a listed folder.
void BM_SelectAllThenOpenFiles(benchmark::State& state) {
    const std::string folder = Folder("files", static_cast<int>(state.range(0)));
    tunavo::mVariables vars;
    tunavo::PlaylistView playlist(nullptr);
    playlist.resize(400, 300);
    playlist.show();
    tunavo::BrowserSeams seams;
    seams.createFileSystemObject = [] { return std::make_unique<OneDrive>(); };
    seams.resolve = rootAt(folder);
    // A fixed one-letter name keeps the browser's tree independent of the machine. The comma
    // expression writes "P" and its NUL, then returns 1 for success.
    seams.GetComputerName = [](char* buffer, uint32_t*) {
        return buffer[0] = 'P', buffer[1] = 0, 1;
    };
    tunavo::frmExplore browser(vars, playlist, seams);
    browser.show();
    // The drive is selected and clicked before the loop, so the listing itself is not part of the
    // measured time.
    const int drive = browser.Explorer().indexOfKey("Parent1");
    browser.Explorer().Select(drive);
    browser.Explorer_NodeClick(drive);
    QApplication::processEvents();
    for (auto _ : state) {
        // Each iteration has to start with an empty playlist and no selection. The repaints this
        // causes are worked off before the timer resumes, or they would be charged to the measured
        // clicks.
        state.PauseTiming();
        playlist.removeAllRows();
        browser.FileList().clearSelection();
        QApplication::processEvents();
        state.ResumeTiming();
        browser.mnuMp3CSelectAll_Click();
        browser.mnuFileCOpenFiles_Click();
        QApplication::processEvents(); // the repaint
        benchmark::DoNotOptimize(playlist.rowCount());
    }
    // The playlist is emptied at the start of each iteration, so this count is the last
    // iteration's alone. A short count turns the result into an error instead of a misleadingly
    // quick time.
    if (playlist.rowCount() != state.range(0))
        state.SkipWithError("not every file reached the playlist");
}
BENCHMARK(BM_SelectAllThenOpenFiles)->Arg(20000)->Unit(benchmark::kMillisecond);

// The short path of a file 3,000 bytes deep, through the system's drive map.
void BM_ShortPathOfADeepFile(benchmark::State& state) {
    std::string path =
        std::filesystem::temp_directory_path().string() + "/tunavo-browser-bench-deep";
    // Each level adds 113 bytes, or 114 once i has two digits. From a 30-byte start, ten levels of
    // 113 and sixteen of 114 end the loop at 2984 bytes.
    for (int i = 0; path.size() < 2900; ++i)
        path += "/" + std::to_string(i) + "-" + std::string(110, 'f');
    std::filesystem::create_directories(path);
    path += "/deep.mp3";
    std::ofstream(path) << "x";
    // The absolute path goes behind the drive letter with its slashes turned, so "/tmp/a" becomes
    // "C:\\tmp\\a".
    std::string windows = "C:" + path;
    for (char& c : windows)
        c = c == '/' ? '\\' : c;
    // The long path is more than ten times this size, so only a shortened one can fit.
    char buffer[260];
    for (auto _ : state)
        benchmark::DoNotOptimize(files::GetShortPathNameA(windows.c_str(), buffer, sizeof buffer));
    if (files::GetShortPathNameA(windows.c_str(), buffer, sizeof buffer) == 0)
        state.SkipWithError("no short path");
}
BENCHMARK(BM_ShortPathOfADeepFile)->Unit(benchmark::kMicrosecond);

void BM_AddSubFolders(benchmark::State& state) {
    const std::string folder = Folder("folders", static_cast<int>(state.range(0)));
    const auto resolve = rootAt(folder);
    tunavo::ImageList images;
    for (auto _ : state) {
        // A fresh tree is built for each iteration, untimed, because adding to the same one would
        // make it grow from run to run.
        state.PauseTiming();
        {
            tunavo::ExplorerView tree(images, nullptr);
            tree.resize(290, 400);
            tree.show();
            tunavo::SortedList list(nullptr);
            const int root = tree.addNode(0, "PC", "PC", "mycomputer", "mycomputer");
            const int drive = tree.addNode(root, "Parent1", " (C:)", "drvfixed", "");
            // Both nodes are open before the timer starts, so the added folders are visible rows
            // and their drawing counts.
            tree.setExpanded(root, true);
            tree.setExpanded(drive, true);
            QApplication::processEvents();
            state.ResumeTiming();
            // Into an open node of a showing tree, drawn once after.
            tunavo::AddSubFolders(list, tree, "C:\\", drive, resolve);
            QApplication::processEvents();
            benchmark::DoNotOptimize(tree.nodeCount());
            // Pausing before the brace keeps the destruction of a tree with thousands of nodes out
            // of the time. The timer is resumed after it, so the next PauseTiming finds it
            // running.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddSubFolders)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Without a platform chosen by the caller, no display is needed. This has to come before
    // QApplication is constructed, which reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has already taken its own options out of argv, so the benchmark library parses
    // what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
