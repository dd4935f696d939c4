#include "downloader/service_query.h"

#include "platform/trace.h"

namespace brelix {

unsigned queryAdService(const ServiceQuery& query) {
    // The HTTP exchange with the ad service and the FTP fetch are not built
    // yet; until they are, every query gives up without touching LocalFile.
    TRACE("brelix", "service query for %s not available; giving up", query.ProgramID.c_str());
    return 1;
}

} // namespace brelix
