// The block that the service query hands to FetchFileThread: where the banner
// lies, the FTP login, and the caller's download settings. The fetch owns it
// from the moment its thread starts.
#pragma once

#include <cstdint>

namespace brelix {

struct FetchParams {
    char Proxy[256];
    char FtpServer[256];
    char FtpUserName[256];
    char FtpPassword[64];
    char LocalFile[1024];
    char RemoteFile[1024];
    int32_t Passive;
    int32_t FailIfExists;
    int32_t TransferType;
};

} // namespace brelix
