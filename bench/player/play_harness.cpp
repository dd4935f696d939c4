// Plays one file in the player's window for a given time, for the CPU
// benchmark: bench_player_play FILE SECONDS. The file goes in through the
// playlist's append, as the browser would put it there.
#include "platform/files/short_path.h"
#include "platform/mci/mci.h"
#include "player/main/frm_main.h"
#include "player/main/playlist_view.h"
#include "player/main/transport.h"

#include <QApplication>
#include <QTimer>

#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    tunavo::PlayerSeams seams;
    seams.Send = [](const char* command, char* reply, uint32_t length) {
        return mci::mciSendStringA(command, reply, length, nullptr);
    };
    seams.ShortPath = files::GetShortPathNameA;
    tunavo::frmMain window(std::move(seams));
    window.show();

    const std::string path = argv[1];
    const auto slash = path.find_last_of('/');
    window.lstFiles().Append(path.substr(0, slash + 1), path.substr(slash + 1));
    window.Logic().Commands().imgControl_Click(tunavo::kPlay);
    QTimer::singleShot(std::stoi(argv[2]) * 1000, &window, [&window] { window.close(); });
    return app.exec();
}
