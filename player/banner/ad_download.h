// Driving the download component: Brelix.KwFile created by its ProgID, its
// properties written by dispid and Run called, as the player binds to them.
#pragma once

#include "platform/com/hresult.h"

#include <string>

namespace com {
class IDispatch;
}

namespace tunavo {

struct AdSettings;

// Creates the object by its ProgID and asks it for IKwFile; *out holds the
// one reference on success and null otherwise.
com::HRESULT createAdDownloader(com::IDispatch** out);

// Writes HttpServer, UserName, Password, ProgramID, FailIfExists (false),
// LocalFile, Passive (1) and TransferType (0), in that order, then calls Run.
// Stops at the first call that fails and returns its result. Proxy is never written.
com::HRESULT driveAdDownloader(com::IDispatch& object, const AdSettings& settings,
                               const std::string& localFile);

} // namespace tunavo
