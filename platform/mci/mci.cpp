/*
 * Runs each command string on one process-wide session, one call at a time, and copies the reply
 * out only on success.
 */
#include "platform/mci/mci.h"

#include "platform/mci/device_factory.h"
#include "platform/mci/reply.h"
#include "platform/mci/session.h"
#include "platform/trace.h"

#include <mutex>

namespace mci {

uint32_t mciSendStringA(const char* command, char* returnString, uint32_t returnLength,
                        void* /*hwndCallback*/) {
    static std::mutex mutex;
    // Built on the first call, so its devices stay open between calls.
    static Session session(makeDevice, resolveElementPath);
    std::lock_guard<std::mutex> lock(mutex);
    std::string reply;
    // A null command runs as empty text.
    uint32_t err = session.execute(command ? command : "", &reply);
    // A failed command leaves the caller's buffer as it was.
    if (!err)
        err = writeReply(reply, returnString, returnLength);
    TRACE("mci", "\"%s\" -> %u \"%s\"", command ? command : "", err, reply.c_str());
    return err;
}

} // namespace mci
