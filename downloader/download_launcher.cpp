#include "downloader/download_launcher.h"

#include "downloader/query_params.h"
#include "downloader/service_query.h"
#include "downloader/worker_thread.h"

#include <cstring>
#include <memory>
#include <new>

namespace brelix {
namespace {

template <std::size_t N> bool copyField(char (&field)[N], const std::string& value) {
    if (value.size() >= N)
        return false;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

} // namespace

com::HRESULT CDownloadLauncher::Launch(std::string httpServer, std::string userName,
                                       std::string password, std::string programId,
                                       std::string proxy, std::string localFile, int32_t passive,
                                       int32_t failIfExists, int32_t transferType) {
    std::unique_ptr<QueryParams> block(new (std::nothrow) QueryParams);
    if (!block)
        return com::E_OUTOFMEMORY;
    if (!copyField(block->HttpServer, httpServer) || !copyField(block->UserName, userName) ||
        !copyField(block->Password, password) || !copyField(block->ProgramID, programId) ||
        !copyField(block->Proxy, proxy) || !copyField(block->LocalFile, localFile))
        return com::E_INVALIDARG;
    block->Passive = passive;
    block->FailIfExists = failIfExists;
    block->TransferType = transferType;
    if (startWorkerThread(ServiceQueryThread, block.get()))
        block.release(); // the worker owns it now
    return com::S_OK;
}

} // namespace brelix
