#include "downloader/service_query.h"

#include "platform/com/ole.h"
#include "platform/trace.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace brelix {
namespace {

std::atomic<QueryObserver> observer{nullptr};

std::string field(const char* text, std::size_t size) {
    return {text, strnlen(text, size)};
}

} // namespace

void setQueryObserver(QueryObserver o) {
    observer.store(o);
}

unsigned ServiceQueryThread(void* params) {
    com::OleInitialize(nullptr);
    std::unique_ptr<QueryParams> block(static_cast<QueryParams*>(params));
    if (QueryObserver o = observer.load())
        o(*block);
    ServiceQuery query;
    query.HttpServer = field(block->HttpServer, sizeof block->HttpServer);
    query.UserName = field(block->UserName, sizeof block->UserName);
    query.Password = field(block->Password, sizeof block->Password);
    query.ProgramID = field(block->ProgramID, sizeof block->ProgramID);
    query.Proxy = field(block->Proxy, sizeof block->Proxy);
    query.LocalFile = field(block->LocalFile, sizeof block->LocalFile);
    query.Passive = block->Passive;
    query.FailIfExists = block->FailIfExists;
    query.TransferType = block->TransferType;
    block.reset(); // the block is not read after the copy
    const unsigned exitCode = queryAdService(query);
    com::OleUninitialize();
    return exitCode;
}

} // namespace brelix
