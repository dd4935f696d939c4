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
#include "player/mpris/mpris_service.h"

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
    // Docks and task bars tie the window to its desktop entry: on X11 through
    // its class (the application name), on Wayland through its app id.
    QApplication::setApplicationName(QStringLiteral(TUNAVO_WM_CLASS));
    QGuiApplication::setDesktopFileName(QStringLiteral(TUNAVO_APP_ID));
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();

    // Before anything shows: of starts at the same moment one becomes the
    // player, and the others hand it their files.
    const std::vector<std::string> files = tunavo::commandLinePaths(argc, argv);
    auto mpris = std::make_unique<tunavo::MprisService>();
    switch (tunavo::startOnBus(*mpris, QDBusConnection::sessionBus(), files)) {
    case tunavo::BusStart::kHandedOver:
        return 0;
    case tunavo::BusStart::kNoBus:
        mpris.reset();
        break;
    case tunavo::BusStart::kPlayer:
    case tunavo::BusStart::kOtherPlayer:
        break;
    }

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
    tunavo::DesktopControl desktop(window, std::move(mpris));
    window.show();
    // A banner nobody can see need not move.
    tunavo::WindowCover cover(window, [swfCtrl](bool covered) { swfCtrl->setCovered(covered); });
    if (!files.empty())
        desktop.addFiles(files, true);
    // Files that other starts handed over meanwhile come after this start's own.
    desktop.answerHeldCalls();
    return app.exec();
}
