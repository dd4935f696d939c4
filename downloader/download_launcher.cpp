#include "downloader/download_launcher.h"

#include "downloader/fixed_field.h"
#include "downloader/query_params.h"
#include "downloader/service_query.h"
#include "downloader/worker_thread.h"

#include <memory>
#include <new>

namespace brelix {

com::HRESULT CDownloadLauncher::Launch(const std::string& httpServer, const std::string& userName,
                                       const std::string& password, const std::string& programId,
                                       const std::string& proxy, const std::string& localFile,
                                       int32_t passive, int32_t failIfExists,
                                       int32_t transferType) {
    std::unique_ptr<QueryParams> block(new (std::nothrow) QueryParams);
    if (!block)
        return com::E_OUTOFMEMORY;
    if (!copyToField(block->HttpServer, httpServer) || !copyToField(block->UserName, userName) ||
        !copyToField(block->Password, password) || !copyToField(block->ProgramID, programId) ||
        !copyToField(block->Proxy, proxy) || !copyToField(block->LocalFile, localFile))
        return com::E_INVALIDARG;
    block->Passive = passive;
    block->FailIfExists = failIfExists;
    block->TransferType = transferType;
    if (startWorkerThread(ServiceQueryThread, block.get()))
        static_cast<void>(block.release()); // the worker owns it now
    return com::S_OK;
}

} // namespace brelix
