// Tunavo: takes no arguments; the playlist starts empty every time.
#include "platform/files/short_path.h"
#include "platform/mci/mci.h"
#include "player/browser/frm_explore.h"
#include "player/main/frm_main.h"
#include "player/main/playlist_view.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

namespace {

// For the start-up benchmark: quit as soon as the window has painted once.
class ExitAfterFirstPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunavo"));

    tunavo::PlayerSeams seams;
    seams.Send = [](const char* command, char* reply, uint32_t length) {
        return mci::mciSendStringA(command, reply, length, nullptr);
    };
    seams.ShortPath = files::GetShortPathNameA;
    tunavo::frmMain window(std::move(seams));
    window.SetBrowserSeam([&window] {
        tunavo::frmExplore browser(window.Logic().State().Vars, window.lstFiles(),
                                   tunavo::SystemBrowserSeams(), &window);
        browser.exec();
    });
    QApplication::setWindowIcon(window.windowIcon());

    ExitAfterFirstPaint exitFilter;
    if (const char* v = std::getenv("TUNAVO_EXIT_AFTER_PAINT"); v && *v == '1')
        window.installEventFilter(&exitFilter);
    window.show();
    return app.exec();
}
