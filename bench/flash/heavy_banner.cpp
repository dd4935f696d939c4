// The window's thread while the banner control, in a window at the strip's
// size, plays movies made to be heavy to draw: how late a 10 ms timer on
// that thread fires, how many frames were drawn or dropped, and the
// process's peak memory. The local banner runs first as the yardstick.
// Usage: flash_heavy_banner [SECONDS [ROW]]  (SECONDS each movie, default 10;
// ROW, 0-based, runs that movie alone, so that the peak memory is its own)
#include "platform/flash/flash_control.h"
#include "tests/platform/flash/heavy_drawing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Row {
    const char* name;
    swfw::Bytes movie; // empty: the local banner
};

double peakMegabytes() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int only = argc > 2 ? atoi(argv[2]) : -1;
    QTemporaryDir dir;
    // Each heavy movie moves an object every frame, so every frame is drawn anew.
    const std::vector<Row> rows = {
        {"locflash.swf", {}},
        {"100,000 edges placed 2,000 times", heavy::manyEdges(100000, 2000, 40)},
        {"stage filled 20,000 times", heavy::overdraw(20000, false, 40)},
        {"gradient stage 5,000 times", heavy::overdraw(5000, true, 40)},
        {"turned bitmap over it 20,000 times", heavy::turnedBitmaps(20000, 40)},
        {"buttons of 40 buttons, 7 deep", heavy::nestedButtons(40, 7)},
        {"mask of 2,000 long edges over 5,000", heavy::bigMask(2000, 5000)},
    };
    std::printf("%-34s %9s %9s %8s %7s %9s\n", "movie", "worst ms", "p99 ms", "drawn", "frame",
                "peak MB");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (only >= 0 && static_cast<size_t>(only) != i)
            continue;
        QString path = QCoreApplication::applicationDirPath() + "/locflash.swf";
        if (!row.movie.empty()) {
            path = dir.filePath("heavy.swf");
            if (!swfw::writeFile(path.toStdString(), row.movie))
                return 1;
        }
        QWidget window;
        auto* control = new flash::FlashControl(&window);
        control->resize(374, 44); // the strip in the main window
        window.resize(374, 44);
        window.show();
        QSignalSpy loaded(control, &flash::FlashControl::movieLoaded);
        control->setMovie(path);
        // The load is waited for apart: it ends once the first frame is drawn or dropped.
        if (!loaded.wait(60000) || !loaded.takeFirst().at(0).toBool()) {
            std::fprintf(stderr, "flash_heavy_banner: cannot load %s\n", row.name);
            return 1;
        }
        std::vector<qint64> lateness;
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            lateness.push_back(std::max<qint64>(0, now - last - 10'000'000));
            last = now;
        });
        clock.start();
        beat.start(10);
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        app.exec();
        beat.stop();
        std::sort(lateness.begin(), lateness.end());
        const double worst = lateness.empty() ? 0 : lateness.back() / 1e6;
        const double p99 = lateness.empty() ? 0 : lateness[lateness.size() * 99 / 100] / 1e6;
        std::printf("%-34s %9.1f %9.1f %8zu %7d %9.1f\n", row.name, worst, p99,
                    control->framesDrawn(), control->currentFrame(), peakMegabytes());
        std::fflush(stdout);
    }
    return 0;
}
