/*
 * Connects the player window with the desktop around it: keys, dropped files, the position bar as
 * a slider, and the MPRIS service on D-Bus. Keys, slider and service all act through intents_. The
 * constructor that takes a bus registers the service, has the other constructor wire everything
 * up, and only then answers the calls held meanwhile. Without a service the rest still works. The
 * destructor clears the callbacks that the bar and the player's logic were given.
 */
#include "player/app/desktop_control.h"

#include "player/desktop/drop_target.h"
#include "player/desktop/file_intake.h"
#include "player/desktop/keys.h"
#include "player/main/window/frm_main.h"
#include "player/main/window/image_button.h"
#include "player/main/window/playlist_view.h"
#include "player/main/window/progress_bar.h"
#include "player/mpris/mpris_service.h"

#include <QApplication>
#include <QGuiApplication>

#include <unistd.h>

namespace tunavo {

namespace {

MprisSeams seamsFor(frmMain& window, DesktopControl& desktop) {
    MprisSeams seams;
    seams.raise = [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    };
    seams.Quit = [&window] {
        // A modal dialog may be running an event loop of its own, so it is closed before the
        // window beneath it.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        window.close();
    };
    seams.openFiles = [&desktop](const std::vector<std::string>& paths) {
        desktop.addFiles(paths, true);
    };
    const QString entry = QGuiApplication::desktopFileName();
    seams.desktopEntry = entry.isEmpty() ? "tunavo" : entry.toStdString();
    return seams;
}

std::unique_ptr<MprisService> serviceOn(QDBusConnection bus) {
    auto mpris = std::make_unique<MprisService>();
    // A service that cannot register is destroyed on return, and the null result means running
    // without MPRIS.
    return mpris->registerOn(std::move(bus)) ? std::move(mpris) : nullptr;
}

} // namespace

DesktopControl::DesktopControl(frmMain& window, QDBusConnection bus)
    : DesktopControl(window, serviceOn(std::move(bus))) {
    // The other constructor has attached the intents by now, so held calls find something to act
    // on. Whoever uses that constructor directly must call answerHeldCalls afterwards.
    answerHeldCalls();
}

DesktopControl::DesktopControl(frmMain& window, std::unique_ptr<MprisService> mpris)
    : window_(window), intents_(window.logic(), window, window.lstFiles()) {
    installKeys(
        window, [&window](int i) -> QWidget* { return &window.imgControl(i); }, intents_);
    // The position bar as a slider: keyboard and screen readers move it as the keys do.
    ProgressBar& bar = window.progressBar();
    bar.positionMs = [this] { return intents_.positionMs(); };
    bar.lengthMs = [this] { return intents_.lengthMs(); };
    bar.seekMs = [this](int64_t position) { intents_.seekTo(position); };
    bar.stepMs = kSeekStepMs;
    // Dropped files are only added to the list, whereas files opened over MPRIS also start to
    // play.
    new DropTarget(window,
                   [this](const std::vector<std::string>& paths) { addFiles(paths, false); });

    if (!mpris)
        return;
    mpris_ = std::move(mpris);
    mpris_->attach(intents_, seamsFor(window, *this));
    // The callbacks below hold this plain pointer, so they must not be called once mpris_ is gone.
    MprisService* service = mpris_.get();
    window.logic().Commands().onDispatched = [service] { service->refresh(); };
    window.logic().Timer().onSeek = [service](int64_t position) { service->seeked(position); };
    PlaylistView& rows = window.lstFiles();
    const auto refresh = [service] { service->refresh(); };
    // With service as the context object, Qt ends these connections when it is destroyed.
    // onDispatched and onSeek have no such tie and are reset in the destructor.
    QObject::connect(rows.model(), &QAbstractItemModel::rowsInserted, service, refresh);
    QObject::connect(rows.model(), &QAbstractItemModel::rowsRemoved, service, refresh);
    QObject::connect(rows.model(), &QAbstractItemModel::modelReset, service, refresh);
    QObject::connect(&rows, &QTreeWidget::currentItemChanged, service, refresh);
}

DesktopControl::~DesktopControl() {
    ProgressBar& bar = window_.progressBar();
    // These callbacks capture this, and the bar belongs to the window, which outlives this object.
    bar.positionMs = bar.lengthMs = nullptr;
    bar.seekMs = nullptr;
    if (mpris_) {
        window_.logic().Commands().onDispatched = nullptr;
        window_.logic().Timer().onSeek = nullptr;
    }
}

void DesktopControl::answerHeldCalls() {
    if (mpris_)
        mpris_->answerHeldCalls();
}

void DesktopControl::addFiles(const std::vector<std::string>& paths, bool play) {
    std::vector<std::string> absolute;
    // Relative paths are taken from "/", as a caller on the desktop shares no working directory
    // with the player. Paths that come back empty are left out.
    for (const std::string& path : paths)
        if (std::string a = absolutePath(path, "/"); !a.empty())
            absolute.push_back(std::move(a));
    // Play starts at the first of the added rows; a result of 0 or less starts nothing.
    const int first = appendPaths(window_.lstFiles(), absolute);
    if (play && first > 0)
        intents_.playRow(first);
}

std::vector<std::string> commandLinePaths(int argc, char** argv) {
    std::string cwd = "/";
    // Given a null buffer, getcwd allocates one of the right size, which must be freed here. If it
    // fails, "/" remains the base for relative arguments.
    if (char* here = getcwd(nullptr, 0)) {
        cwd = here;
        free(here);
    }
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i)
        if (std::string a = absolutePath(argv[i], cwd); !a.empty())
            paths.push_back(std::move(a));
    return paths;
}

} // namespace tunavo
