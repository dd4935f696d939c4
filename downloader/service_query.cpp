/*
 * A thread entry that brackets one query with OLE set-up and teardown on the same thread.
 */
#include "downloader/service_query.h"

#include "downloader/ad_service.h"
#include "downloader/platform.h"

#include <memory>

namespace brelix {

unsigned ServiceQueryThread(void* params) {
    com::OleInitialize(nullptr);
    std::unique_ptr<QueryParams> block(static_cast<QueryParams*>(params));
    // The hook is loaded once, so the pointer tested is the pointer called.
    if (QueryObserver o = ScopedQueryObserver::current())
        o(*block);
    const KwFileProperties query = readQueryParams(*block);
    block.reset(); // the block is not read after the copy
    const unsigned exitCode = queryAdService(query);
    com::OleUninitialize();
    return exitCode;
}

} // namespace brelix
