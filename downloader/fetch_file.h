// FetchFileThread: downloads the banner by FTP to LocalFile.
#pragma once

#include "downloader/fetch_params.h"
#include "downloader/scoped_hook.h"
#include "downloader/transfer_settings.h"

#include <cstdint>
#include <string>

namespace brelix {

// The fetch's own copy of its block.
struct FetchFile : TransferSettings {
    std::string FtpServer;
    std::string FtpUserName;
    std::string FtpPassword; // never traced
    std::string RemoteFile;
};

// The connection flags' passive bit.
constexpr int32_t kInternetFlagPassive = 0x08000000;

// 1 asks for passive mode; any other value is taken as the connection flags
// themselves, so 0 is active and a value with the passive bit is passive.
bool passiveMode(int32_t passive);

// Thread procedure: takes ownership of params (a FetchParams from new),
// copies it, releases it and fetches. Always returns 0.
unsigned FetchFileThread(void* params);

// The fetch itself; reports nothing. LocalFile changes only when the whole
// file has come.
void fetchFile(const FetchFile& fetch);

// Test seam: called on the fetch thread with each block it receives, before
// the block is copied and released; returning false ends the fetch there.
using FetchObserver = bool (*)(const FetchParams& block);
using ScopedFetchObserver = ScopedHook<FetchObserver>;

} // namespace brelix
