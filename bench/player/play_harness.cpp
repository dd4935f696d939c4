// Plays one file in the player's window for a given time, for the CPU
// benchmark: bench_player_play FILE SECONDS [--banner] [--covered]. The file
// goes in through the playlist's append, as the browser would put it there.
// With --banner the strip holds the banner control playing the local banner,
// as it does in tunavo when no downloaded banner is there; without it the
// strip stays a quiet placeholder, so the window's own cost is measured alone.
// With --covered another window covers the player's from the first second on,
// and the banner rests, as it does in tunavo.
// At the end it prints the window thread's CPU from 5 s on, apart from the
// playback threads, and per second.
#include "bench/cpu_seconds.h"
#include "platform/files/short_path.h"
#include "platform/flash/flash_control.h"
#include "platform/mci/mci.h"
#include "player/desktop/window_cover.h"
#include "player/main/logic/transport.h"
#include "player/main/window/frm_main.h"
#include "player/main/window/playlist_view.h"
#include "player/main/window/qt_setup.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    tunavo::prepareQt();
    QApplication app(argc, argv);
    bool banner = false, covered = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--banner") == 0)
            banner = true;
        else if (std::strcmp(argv[i], "--covered") == 0)
            covered = true;
        else
            return 2;
    }
    if (argc < 3)
        return 2;
    tunavo::PlayerSeams seams;
    seams.Send = [](const char* command, char* reply, uint32_t length) {
        return mci::mciSendStringA(command, reply, length, nullptr);
    };
    seams.shortPath = files::GetShortPathNameA;
    tunavo::frmMain window(std::move(seams));
    if (banner) {
        auto* swfCtrl = new flash::FlashControl;
        window.setBannerControl(swfCtrl);
        swfCtrl->setMovie(QCoreApplication::applicationDirPath() + "/locflash.swf");
    }
    window.show();
    std::unique_ptr<tunavo::WindowCover> cover;
    if (auto* swfCtrl = window.findChild<flash::FlashControl*>())
        cover = std::make_unique<tunavo::WindowCover>(
            window, [swfCtrl](bool covered) { swfCtrl->setCovered(covered); });
    // Another window over all of it, shown once the player's is up; with no
    // window manager, the one mapped last lies on top.
    QWidget over(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    over.setAttribute(Qt::WA_QuitOnClose, false);
    if (covered)
        QTimer::singleShot(1000, &over, [&over, &window] {
            over.setGeometry(window.frameGeometry().adjusted(-10, -10, 10, 10));
            over.show();
        });

    const std::string path = argv[1];
    const auto slash = path.find_last_of('/');
    window.lstFiles().append(path.substr(0, slash + 1), path.substr(slash + 1));
    window.logic().Commands().imgControl_Click(tunavo::button::kPlay);
    const int seconds = std::stoi(argv[2]);
    double cpuAt5 = 0;
    QTimer::singleShot(5000, &window, [&cpuAt5] { cpuAt5 = bench::cpuSeconds(RUSAGE_THREAD); });
    QTimer::singleShot(seconds * 1000, &window, [&window] { window.close(); });
    const int status = app.exec();
    if (seconds > 5) {
        const double cpu = bench::cpuSeconds(RUSAGE_THREAD) - cpuAt5;
        std::printf("window thread from 5 s to %d s: %.3f s CPU, %.2f ms a second\n", seconds, cpu,
                    cpu * 1000 / (seconds - 5));
    }
    return status;
}
