/*
 * Carries an HTTP exchange over TcpStream, one request to a connection, until there is a final
 * answer, a failure or a handover. Each round of exchangePlain sends the request as text and reads
 * the head; then it either reads the body or lets followRedirect set the next target. The Exchange
 * carries the state between rounds, so on a handover it holds the target, method and body as the
 * redirects left them. One deadline covers all rounds together.
 */
#include "platform/win/plain_http.h"

#include "platform/percent_encoding.h"
#include "platform/win/com.h"
#include "platform/win/http_answer_reader.h"

namespace net {
namespace {

// The target's path and query as bytes on the wire: what is not printable
// ASCII is percent-encoded, as WinHTTP sends it.
std::string requestTarget(const std::wstring& path) {
    return percent::encodeBytes(com::utf8FromWide(path.c_str()),
                                [](unsigned char c) { return c > ' ' && c < 127; });
}

std::string hostField(const Target& t) {
    std::string host = com::utf8FromWide(t.host.c_str());
    if (host.find(':') != std::string::npos) // an IPv6 address
        host = "[" + host + "]";
    // Port 80 is the default for http and is left out; host "box" at port 8080 gives "box:8080".
    return t.port == 80 ? host : host + ":" + std::to_string(t.port);
}

std::string requestText(const Exchange& x, const std::string& headers) {
    std::string text = x.method + " " + requestTarget(x.target.path) + " HTTP/1.1\r\n" +
                       "Host: " + hostField(x.target) + "\r\n" + headers + "Connection: close\r\n";
    // An empty POST still says "Content-Length: 0", which tells the server not to wait for a body.
    if (x.method == "POST")
        text += "Content-Length: " + std::to_string(x.body.size()) + "\r\n";
    return text + "\r\n" + x.body;
}

} // namespace

PlainOutcome exchangePlain(Exchange* x, const std::string& headers, const Target* credentialsFor,
                           const Limits& l, TcpStream::Deadline deadline, std::string* answer) {
    for (;;) {
        // Tested in each round, since a redirect can lead from http to https.
        if (x->target.secure)
            return PlainOutcome::kHandedOver;
        // One connection for each answer: nothing of an earlier one is kept.
        TcpStream stream;
        if (!stream.connect(x->target.host, x->target.port, std::chrono::milliseconds(l.connectMs),
                            deadline) ||
            !stream.sendAll(requestText(*x, headers), deadline))
            return PlainOutcome::kFailed;
        CappedReader in(stream, deadline);
        AnswerHead head;
        if (!readAnswerHead(in, l.maxHeadBytes, &head))
            return PlainOutcome::kFailed;
        x->status = head.status;
        // After a redirect to another server a 401 is a final answer like others, and its body is
        // read below.
        if (head.status == 401 && credentialsFor && sameServer(x->target, *credentialsFor))
            return PlainOutcome::kHandedOver;
        if (!isRedirect(head.status)) {
            answer->clear();
            if (!readAnswerBody(in, head, l.maxHeadBytes, l.maxAnswerBytes, answer)) {
                // A body that broke off is dropped, so the caller never gets part of one.
                answer->clear();
                return PlainOutcome::kFailed;
            }
            return PlainOutcome::kAnswered;
        }
        if (!followRedirect(com::wideFromUtf8(head.field("location")), x))
            return PlainOutcome::kFailed;
    }
}

} // namespace net
