#include "player/app/desktop_control.h"

#include "player/desktop/drop_target.h"
#include "player/desktop/file_intake.h"
#include "player/desktop/keys.h"
#include "player/main/frm_main.h"
#include "player/main/image_button.h"
#include "player/main/playlist_view.h"
#include "player/mpris/mpris_service.h"

#include <QApplication>
#include <QGuiApplication>

#include <unistd.h>

namespace tunavo {

namespace {

MprisSeams SeamsFor(frmMain& window, DesktopControl& desktop) {
    MprisSeams seams;
    seams.Raise = [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    };
    seams.Quit = [&window] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        window.close();
    };
    seams.OpenFiles = [&desktop](const std::vector<std::string>& paths) {
        desktop.AddFiles(paths, true);
    };
    const QString entry = QGuiApplication::desktopFileName();
    seams.DesktopEntry = entry.isEmpty() ? "tunavo" : entry.toStdString();
    return seams;
}

} // namespace

DesktopControl::DesktopControl(frmMain& window, QDBusConnection bus)
    : window_(window), intents_(window.Logic(), window, window.lstFiles()) {
    InstallKeys(
        window, [&window](int i) -> QWidget* { return &window.imgControl(i); }, intents_);
    new DropTarget(window,
                   [this](const std::vector<std::string>& paths) { AddFiles(paths, false); });

    auto mpris = std::make_unique<MprisService>(intents_, SeamsFor(window, *this));
    if (!mpris->Register(std::move(bus)))
        return;
    mpris_ = std::move(mpris);
    MprisService* service = mpris_.get();
    window.Logic().Commands().OnDispatched = [service] { service->Refresh(); };
    window.Logic().Timer().OnSeek = [service](int64_t position) { service->Seeked(position); };
    PlaylistView& rows = window.lstFiles();
    const auto refresh = [service] { service->Refresh(); };
    QObject::connect(rows.model(), &QAbstractItemModel::rowsInserted, service, refresh);
    QObject::connect(rows.model(), &QAbstractItemModel::rowsRemoved, service, refresh);
    QObject::connect(rows.model(), &QAbstractItemModel::modelReset, service, refresh);
    QObject::connect(&rows, &QTreeWidget::currentItemChanged, service, refresh);
}

DesktopControl::~DesktopControl() {
    if (mpris_) {
        window_.Logic().Commands().OnDispatched = nullptr;
        window_.Logic().Timer().OnSeek = nullptr;
    }
}

void DesktopControl::AddFiles(const std::vector<std::string>& paths, bool play) {
    std::vector<std::string> absolute;
    for (const std::string& path : paths)
        if (std::string a = AbsolutePath(path, "/"); !a.empty())
            absolute.push_back(std::move(a));
    const int first = AppendPaths(window_.lstFiles(), absolute);
    if (play && first > 0)
        intents_.PlayRow(first);
}

std::vector<std::string> CommandLinePaths(int argc, char** argv) {
    std::string cwd = "/";
    if (char* here = getcwd(nullptr, 0)) {
        cwd = here;
        free(here);
    }
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i)
        if (std::string a = AbsolutePath(argv[i], cwd); !a.empty())
            paths.push_back(std::move(a));
    return paths;
}

} // namespace tunavo
