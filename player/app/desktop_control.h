// The desktop's ways into the player, wired to its one window: keys, drops,
// MPRIS and files from the command line all reach the same intents, and so
// the same dispatcher as the buttons.
#pragma once

#include "player/desktop/intents.h"

#include <QDBusConnection>

#include <memory>
#include <string>
#include <vector>

namespace tunavo {

class MprisService;
class frmMain;

class DesktopControl {
  public:
    // bus may be unconnected: the player then runs without MPRIS, silently.
    DesktopControl(frmMain& window, QDBusConnection bus);
    // mpris: on the bus already and holding its calls (startOnBus), or null.
    // They are answered from answerHeldCalls() on.
    DesktopControl(frmMain& window, std::unique_ptr<MprisService> mpris);
    ~DesktopControl();
    DesktopControl(const DesktopControl&) = delete;
    DesktopControl& operator=(const DesktopControl&) = delete;

    // Appends the MP3s the absolute paths stand for, as "Open Files" does, and
    // starts the first of them when play is set.
    void addFiles(const std::vector<std::string>& paths, bool play);
    // Answers the bus calls that came while the player was starting (files
    // other starts handed over among them), in order, and later ones as they come.
    void answerHeldCalls();

    PlayerIntents& intents() { return intents_; }
    // Null when the player is not on a bus.
    MprisService* mpris() { return mpris_.get(); }

  private:
    frmMain& window_;
    PlayerIntents intents_;
    std::unique_ptr<MprisService> mpris_;
};

// The paths given on the command line as absolute paths, from the current
// folder; names are kept as the bytes they are.
std::vector<std::string> commandLinePaths(int argc, char** argv);

} // namespace tunavo
