#include "downloader/ad_service.h"

#include "downloader/fetch_file.h"
#include "downloader/fetch_params.h"
#include "downloader/fixed_field.h"
#include "downloader/service_answer.h"
#include "downloader/worker_thread.h"
#include "platform/net/factory.h"
#include "platform/net/http_request.h"
#include "platform/net/xml_document.h"
#include "platform/trace.h"

#include <memory>
#include <new>

namespace brelix {
namespace {

constexpr unsigned kRanToEnd = 0;
constexpr unsigned kGaveUp = 1;

// The fetch's block from the answer and the caller's settings; none when a
// value does not fit its field (it is never cut) or holds a line break.
std::unique_ptr<FetchParams> fetchBlock(const KwFileProperties& query, const AnswerValues& answer) {
    std::unique_ptr<FetchParams> block(new (std::nothrow) FetchParams);
    if (!block || !writeTransferSettings(query, *block) ||
        !copyLineToField(block->FtpServer, answer.FtpServer) ||
        !copyLineToField(block->FtpUserName, answer.FtpUserName) ||
        !copyLineToField(block->FtpPassword, answer.FtpPassword) ||
        !copyLineToField(block->RemoteFile, answer.RemoteFile))
        return nullptr;
    return block;
}

// Steps after the answer is in: the XML, the answer text and the fetch.
unsigned useAnswer(const KwFileProperties& query, const std::string& answer) {
    std::unique_ptr<net::XmlDocument> doc = net::createXmlDocument();
    if (!doc || !doc->loadXML(answer))
        return kGaveUp;
    const net::XmlNode response = doc->selectSingleNode("ResponseFromService");
    if (!response || !response.selectSingleNode("FeedbackMsg"))
        return kRanToEnd;
    std::string text;
    if (!response.text(&text))
        return kGaveUp;
    if (text.size() <= kShortestAnswer)
        return kRanToEnd;
    const AnswerValues values = cutAnswer(text);
    const trace::Secret password(values.FtpPassword, kPasswordKey);
    std::unique_ptr<FetchParams> block = fetchBlock(query, values);
    if (!block) {
        TRACE("brelix",
              "a value of the answer does not fit its field or breaks its line; no fetch");
        return kRanToEnd;
    }
    if (startWorkerThread(FetchFileThread, block.get()))
        static_cast<void>(block.release()); // the fetch owns it now
    return kRanToEnd;
}

unsigned exchange(const KwFileProperties& query) {
    const trace::Secret password(query.Password);
    std::unique_ptr<net::HttpRequest> request = net::createHttpRequest();
    if (!request)
        return kGaveUp;
    std::string answer;
    // A synchronous send leaves the request completed at once.
    const bool exchanged =
        request->open("POST", query.HttpServer, false, query.UserName, query.Password) &&
        request->setRequestHeader("Content-Type", "application/x-www-form-urlencoded") &&
        request->send(requestBody(query.ProgramID)) &&
        request->readyState() == net::HttpRequest::kCompleted && request->responseText(&answer);
    const unsigned exitCode = exchanged ? useAnswer(query, answer) : kGaveUp;
    TRACE("brelix", "service query for %s ended with %u", query.ProgramID.c_str(), exitCode);
    request->abort();
    return exitCode;
}

} // namespace

unsigned queryAdService(const KwFileProperties& query) {
    try {
        return exchange(query);
    } catch (const std::bad_alloc&) {
        return kGaveUp; // what the query held is released on the way out
    }
}

} // namespace brelix
