#include "downloader/service_query.h"

#include "downloader/fixed_field.h"
#include "downloader/platform.h"
#include "platform/trace.h"

#include <memory>

namespace brelix {

unsigned ServiceQueryThread(void* params) {
    com::OleInitialize(nullptr);
    std::unique_ptr<QueryParams> block(static_cast<QueryParams*>(params));
    if (QueryObserver o = ScopedQueryObserver::current())
        o(*block);
    ServiceQuery query;
    readTransferSettings(*block, query);
    query.HttpServer = fieldText(block->HttpServer);
    query.UserName = fieldText(block->UserName);
    query.Password = fieldText(block->Password);
    query.ProgramID = fieldText(block->ProgramID);
    block.reset(); // the block is not read after the copy
    const unsigned exitCode = queryAdService(query);
    com::OleUninitialize();
    return exitCode;
}

} // namespace brelix
