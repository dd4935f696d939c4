/*
 * Copies the properties into a heap block for a new worker thread. The unique_ptr keeps the block
 * until the thread has started, so every failure on the way frees it here.
 */
#include "downloader/download_launcher.h"

#include "downloader/query_params.h"
#include "downloader/service_query.h"
#include "downloader/worker_thread.h"

#include <memory>
#include <new>

namespace brelix {

com::HRESULT CDownloadLauncher::Launch(const KwFileProperties& properties) {
    std::unique_ptr<QueryParams> block(new (std::nothrow) QueryParams);
    if (!block)
        return com::E_OUTOFMEMORY;
    if (!fillQueryParams(*block, properties))
        return com::E_INVALIDARG;
    if (startWorkerThread(ServiceQueryThread, block.get()))
        static_cast<void>(block.release()); // the worker owns it now
    return com::S_OK;
}

} // namespace brelix
