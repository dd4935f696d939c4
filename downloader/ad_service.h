// The ad service query: one POST to the service, and the fetch of the banner
// where its answer says the banner lies.
#pragma once

#include "downloader/kwfile_properties.h"

namespace brelix {

// Asks the ad service where the banner lies and starts the fetch, with the
// worker's copy of the object's properties. Returns the thread's exit code.
unsigned queryAdService(const KwFileProperties& query);

} // namespace brelix
