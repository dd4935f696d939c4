#include "downloader/fetch_file.h"

#include "downloader/fixed_field.h"
#include "downloader/service_answer.h"
#include "platform/net/factory.h"
#include "platform/net/ftp_session.h"
#include "platform/trace.h"

#include <memory>
#include <new>

namespace brelix {

bool passiveMode(int32_t passive) {
    const int32_t flags = passive == 1 ? kInternetFlagPassive : passive;
    return (flags & kInternetFlagPassive) != 0;
}

unsigned FetchFileThread(void* params) {
    std::unique_ptr<FetchParams> block(static_cast<FetchParams*>(params));
    if (FetchObserver o = ScopedFetchObserver::current(); o && !o(*block))
        return 0;
    FetchFile fetch;
    readTransferSettings(*block, fetch);
    fetch.FtpServer = fieldText(block->FtpServer);
    fetch.FtpUserName = fieldText(block->FtpUserName);
    fetch.FtpPassword = fieldText(block->FtpPassword);
    fetch.RemoteFile = fieldText(block->RemoteFile);
    block.reset(); // the block is not read after the copy
    try {
        fetchFile(fetch);
    } catch (const std::bad_alloc&) {
        // nothing to report; what the fetch held is released on the way out
    }
    return 0;
}

void fetchFile(const FetchFile& fetch) {
    // Answers with their keys out of order put pieces of it in the other values.
    const trace::Secret password(fetch.FtpPassword, kPasswordKey);
    std::unique_ptr<net::FtpSession> ftp = net::createFtpSession();
    if (!ftp || !ftp->open(fetch.Proxy))
        return;
    if (ftp->connect(fetch.FtpServer, fetch.FtpUserName, fetch.FtpPassword,
                     passiveMode(fetch.Passive))) {
        const bool done = ftp->getFile(fetch.RemoteFile, fetch.LocalFile, fetch.FailIfExists != 0,
                                       fetch.TransferType == 0);
        TRACE("brelix", "fetch of %s to %s: %s", fetch.RemoteFile.c_str(), fetch.LocalFile.c_str(),
              done ? "done" : "failed");
    }
    ftp->close();
}

} // namespace brelix
