// How long the browser's window is busy with a big folder: listing the MP3s
// of a folder of thousands of files, and adding thousands of folder nodes.
#include "platform/files/folder_search.h"
#include "player/browser/explorer_tree.h"
#include "player/browser/explorer_view.h"
#include "player/browser/file_list.h"
#include "player/browser/file_list_view.h"
#include "player/browser/image_list.h"
#include "player/browser/sorted_list.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder with `count` MP3 files, or `count` sub-folders, made once per size.
std::string Folder(const char* kind, int count) {
    const std::string path = std::filesystem::temp_directory_path().string() +
                             "/tunavo-browser-bench-" + kind + "-" + std::to_string(count);
    if (std::filesystem::exists(path + "/.done"))
        return path;
    std::filesystem::create_directories(path);
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/Track %05d.mp3", i);
        if (std::string(kind) == "files")
            std::ofstream(path + name) << std::string(static_cast<size_t>(i % 97), 'x');
        else
            std::filesystem::create_directory(path + name);
    }
    std::ofstream(path + "/.done");
    return path;
}

files::PathResolver RootAt(const std::string& folder) {
    return [folder](const std::string& path, std::string* unixPath) {
        *unixPath = folder + "/" + path.substr(3);
        return true;
    };
}

void BM_FolderSearch(benchmark::State& state) {
    const std::string folder = Folder("files", static_cast<int>(state.range(0)));
    const auto resolve = RootAt(folder);
    for (auto _ : state) {
        files::FindDataA data;
        int n = 0;
        files::FindHandle h = files::FindFirstFileWith(resolve, "C:\\*.mp3", &data);
        for (; h != files::kInvalidFindHandle && ++n && files::FindNextFileA(h, &data);)
            ;
        files::FindClose(h);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FolderSearch)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ListMp3Files(benchmark::State& state) {
    const std::string folder = Folder("files", static_cast<int>(state.range(0)));
    const auto resolve = RootAt(folder);
    QWidget window;
    window.resize(640, 480);
    tunavo::FileListView list(&window);
    list.resize(640, 480);
    window.show();
    for (auto _ : state) {
        tunavo::ListMp3Files(list, window, "C:\\", resolve);
        QApplication::processEvents(); // the one repaint
        benchmark::DoNotOptimize(list.RowCount());
    }
}
BENCHMARK(BM_ListMp3Files)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_AddSubFolders(benchmark::State& state) {
    const std::string folder = Folder("folders", static_cast<int>(state.range(0)));
    const auto resolve = RootAt(folder);
    tunavo::ImageList images;
    for (auto _ : state) {
        state.PauseTiming();
        {
            tunavo::ExplorerView tree(images, nullptr);
            tree.resize(290, 400);
            tree.show();
            tunavo::SortedList list(nullptr);
            const int root = tree.AddNode(0, "PC", "PC", "mycomputer", "mycomputer");
            const int drive = tree.AddNode(root, "Parent1", " (C:)", "drvfixed", "");
            tree.SetExpanded(root, true);
            tree.SetExpanded(drive, true);
            QApplication::processEvents();
            state.ResumeTiming();
            // Into an open node of a showing tree, drawn once after.
            tunavo::AddSubFolders(list, tree, "C:\\", drive, resolve);
            QApplication::processEvents();
            benchmark::DoNotOptimize(tree.NodeCount());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddSubFolders)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
