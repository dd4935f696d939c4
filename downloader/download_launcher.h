// Builds the QueryParams block for one Run and starts ServiceQueryThread on it.
#pragma once

#include "downloader/kwfile_properties.h"
#include "downloader/platform.h"

namespace brelix {

class CDownloadLauncher {
  public:
    virtual ~CDownloadLauncher() = default;

    // S_OK also when the thread cannot be started (nothing is reported then);
    // E_OUTOFMEMORY when the block cannot be made; E_INVALIDARG when a string
    // does not fit its field (no field is ever cut or overrun).
    com::HRESULT Launch(const KwFileProperties& properties);
};

} // namespace brelix
