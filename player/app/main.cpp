// Tunavo [FILE...]: the playlist starts empty every time, or with the MP3s
// named, the first of them playing; while a player runs, it takes them instead.
#include "platform/com/registry.h"
#include "platform/files/drive_letters.h"
#include "platform/files/short_path.h"
#include "platform/flash/flash_control.h"
#include "platform/mci/mci.h"
#include "player/app/desktop_control.h"
#include "player/banner/ad_banner.h"
#include "player/banner/component_registration.h"
#include "player/banner/flash_banner_control.h"
#include "player/browser/frm_explore.h"
#include "player/desktop/window_cover.h"
#include "player/main/window/frm_main.h"
#include "player/main/window/playlist_view.h"
#include "player/main/window/qt_setup.h"
#include "player/mpris/handover.h"

#include <QApplication>

#include <cstdlib>

namespace {

// For the start-up benchmark: quit as soon as the window has painted once,
// before the work that waits for the first paint.
class ExitAfterFirstPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QCoreApplication::exit(0);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv) {
    tunavo::prepareQt();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunavo"));
    // Docks and task bars find the icon through the desktop entry of this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(TUNAVO_APP_ID));
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();

    const std::vector<std::string> files = tunavo::commandLinePaths(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!files.empty() && tunavo::handOver(bus, files))
        return 0;

    // A drive letter, once given, stays with its mount from run to run.
    files::rememberDriveLettersIn(com::reg::defaultRegistryPath());
    tunavo::PlayerSeams seams;
    seams.Send = [](const char* command, char* reply, uint32_t length) {
        return mci::mciSendStringA(command, reply, length, nullptr);
    };
    seams.shortPath = files::GetShortPathNameA;
    tunavo::frmMain window(std::move(seams));
    window.setBrowserSeam([&window] {
        tunavo::frmExplore browser(window.logic().State().vars, window.lstFiles(),
                                   tunavo::systemBrowserSeams(), &window);
        browser.exec();
    });
    QApplication::setWindowIcon(window.windowIcon());
    auto* swfCtrl = new flash::FlashControl;
    window.setBannerControl(swfCtrl);
    tunavo::registerComponentIfMissing(programFolder + "/libbrelix.so");
    window.setAdBanner(std::make_unique<tunavo::AdBanner>(
        std::make_unique<tunavo::FlashBannerControl>(swfCtrl), programFolder));

    ExitAfterFirstPaint exitFilter;
    if (const char* v = std::getenv("TUNAVO_EXIT_AFTER_PAINT"); v && *v == '1')
        window.installEventFilter(&exitFilter);
    tunavo::DesktopControl desktop(window, bus);
    window.show();
    // A banner nobody can see need not move.
    tunavo::WindowCover cover(window, [swfCtrl](bool covered) { swfCtrl->setCovered(covered); });
    if (!files.empty())
        desktop.addFiles(files, true);
    return app.exec();
}
