// Parsing plus drawing one frame of a banner at the strip's size (5055 x 660
// twips = 253 x 33 pixels), from bytes already in memory.
#include "platform/flash/parser.h"
#include "platform/flash/player.h"
#include "platform/flash/renderer.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is read once, before timing. Each pass then builds the movie, player and renderer anew,
// so nothing these objects keep from one pass can speed up the next.
void parseAndRender(benchmark::State& state, const QString& path) {
    const QByteArray bytes = readAll(path);
    if (bytes.isEmpty()) {
        state.SkipWithError("movie missing");
        return;
    }
    for (auto _ : state) {
        auto movie = swf::parseMovie(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                     static_cast<size_t>(bytes.size()));
        swf::Player player(movie);
        swf::Renderer renderer(movie);
        QImage img = renderer.renderImage(player, QSize(253, 33), true);
        // Using the pixel pointer keeps the drawing from being optimized away, and constBits does
        // not make the copy that bits might.
        benchmark::DoNotOptimize(img.constBits());
    }
}

// The reader alone, to tell its share from the renderer's.
void parseOnly(benchmark::State& state, const QString& path) {
    const QByteArray bytes = readAll(path);
    for (auto _ : state) {
        auto movie = swf::parseMovie(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                     static_cast<size_t>(bytes.size()));
        // The movie is also destroyed within the pass, so freeing it counts towards the time.
        benchmark::DoNotOptimize(movie.get());
    }
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is constructed, so this must be set
    // first; no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString corpus = TUNAVO_CORPUS "/swf/";
    const QString bin = QCoreApplication::applicationDirPath();
    // The name serves as both label and file name: revive_swf-link reads swf/revive_swf-link.swf
    // under the corpus folder.
    for (const char* name : {"revive_swf-link", "revive_swf-nolink-uncompressed",
                             "shumway_acid-color-0", "ruffle_heavy_tesselation"})
        benchmark::RegisterBenchmark(name, parseAndRender, corpus + name + ".swf")
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5);
    // The prefix keeps these apart from the full runs of the same two movies, and lets a name
    // filter select them.
    for (const char* name : {"shumway_acid-color-0", "ruffle_heavy_tesselation"})
        benchmark::RegisterBenchmark((std::string("parse_only/") + name).c_str(), parseOnly,
                                     corpus + name + ".swf")
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5);
    benchmark::RegisterBenchmark("locflash", parseAndRender, bin + "/locflash.swf")
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    // Comes after Qt has taken its own options out of argv. The benchmarks must be registered
    // before the run below, which goes through those the filter admits.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
