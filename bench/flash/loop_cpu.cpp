// The CPU a looping banner costs: the control shows a movie offscreen for a
// while and the process's user+system time is set against the wall time.
// Usage: flash_loop_cpu [MOVIE] [SECONDS]
#include "bench/cpu_seconds.h"
#include "platform/flash/flash_control.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString movie =
        argc > 1 ? argv[1] : QCoreApplication::applicationDirPath() + "/locflash.swf";
    const int seconds = argc > 2 ? atoi(argv[2]) : 10;
    flash::FlashControl control;
    control.resize(374, 44); // the strip in the main window
    control.show();
    QSignalSpy loaded(&control, &flash::FlashControl::movieLoaded);
    control.setMovie(movie);
    if (!loaded.wait(5000) || !loaded.takeFirst().at(0).toBool()) {
        std::fprintf(stderr, "flash_loop_cpu: cannot load %s\n", qPrintable(movie));
        return 1;
    }
    const double cpu0 = bench::cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = bench::cpuSeconds(RUSAGE_SELF) - cpu0, elapsed = wall.elapsed() / 1000.0;
    std::printf("%s: %.2f s CPU over %.2f s looping = %.2f%% of a core (frame %d)\n",
                qPrintable(movie), cpu, elapsed, 100 * cpu / elapsed, control.currentFrame());
    return 0;
}
