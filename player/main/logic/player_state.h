// Everything the player keeps outside its window's captions and lists: the
// shared values, the random-pick counter and the status reply buffer.
#pragma once

#include "player/main/logic/mci_reply.h"
#include "player/main/logic/proc_func.h"
#include "player/main/logic/variables.h"

#include <functional>

namespace tunavo {

struct PlayerState {
    mVariables vars;
    mProcFunc procFunc;
    MciReply Reply;
};

// Stand-in for GetShortPathNameA, so that tests can run Play without real files.
using ShortPathFn = std::function<uint32_t(const char* longPath, char* shortPath, uint32_t length)>;

// Sends a command that has no reply: a reply buffer of length 0.
void sendCommand(const mci::SendFn& send, const std::string& command);

} // namespace tunavo
