// A second start with files hands them to the player that runs already.
#pragma once

#include <QDBusConnection>

#include <string>
#include <vector>

namespace tunavo {

// Asks the player on bus under the well-known name to append the MP3s of the
// absolute paths and start the first; true once it has taken them. False
// when no player answers, and the caller becomes the player.
bool handOver(const QDBusConnection& bus, const std::vector<std::string>& paths);

} // namespace tunavo
