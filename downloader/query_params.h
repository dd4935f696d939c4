// The block that Run hands to ServiceQueryThread: a snapshot of the object's
// properties. The worker owns it from the moment its thread starts.
#pragma once

#include <cstdint>

namespace brelix {

struct QueryParams {
    char HttpServer[1024];
    char UserName[256];
    char Password[64];
    char ProgramID[32];
    char Proxy[256];
    char LocalFile[1024];
    int32_t Passive;
    int32_t FailIfExists;
    int32_t TransferType;
};

} // namespace brelix
