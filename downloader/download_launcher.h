// Builds the QueryParams block for one Run and starts ServiceQueryThread on it.
#pragma once

#include "downloader/platform.h"

#include <cstdint>
#include <string>

namespace brelix {

class CDownloadLauncher {
  public:
    virtual ~CDownloadLauncher() = default;

    // S_OK also when the thread cannot be started (nothing is reported then);
    // E_OUTOFMEMORY when the block cannot be made; E_INVALIDARG when a string
    // does not fit its field (no field is ever cut or overrun).
    com::HRESULT Launch(const std::string& httpServer, const std::string& userName,
                        const std::string& password, const std::string& programId,
                        const std::string& proxy, const std::string& localFile, int32_t passive,
                        int32_t failIfExists, int32_t transferType);
};

} // namespace brelix
