// One player takes the files of every start: a start claims the player's
// name on the session bus before it shows anything, and a start that finds
// the name taken hands its files to the player that holds it.
#pragma once

#include <QDBusConnection>

#include <string>
#include <vector>

namespace tunavo {

class MprisService;

enum class BusStart {
    kNoBus,       // no session bus: the player runs without one
    kPlayer,      // it holds the well-known name: later starts hand it their files
    kOtherPlayer, // another holds the name and takes no files of this start:
                  // a second player under a name of its own
    kHandedOver,  // the player that holds the name took the files: this start ends
};

// Puts service (still holding its calls) on bus: it claims the well-known
// name or, when another process holds that, hands files over to it.
BusStart startOnBus(MprisService& service, const QDBusConnection& bus,
                    const std::vector<std::string>& files);

} // namespace tunavo
