/*
 * Sends commands whose reply nobody reads; without a send function nothing happens.
 */
#include "player/main/logic/player_state.h"

namespace tunavo {

void sendCommand(const mci::SendFn& send, const std::string& command) {
    if (!send)
        return;
    char none[] = "0";
    send(command.c_str(), none, 0);
}

} // namespace tunavo
