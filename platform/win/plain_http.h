// The exchange of an http:// request on sockets of our own. WinHTTP under
// Wine 8 keeps an answer's header lines without bound and tells nothing of
// them until the last, so a peer that never ends them grows the process
// without end; here every byte is counted as it arrives. Only where the
// system's client is needed (https, or a challenge to answer with the
// user's credentials) does the exchange go on there.
#pragma once

#include "platform/net/limits.h"
#include "platform/win/http_target.h"
#include "platform/win/tcp_stream.h"

#include <string>

namespace net {

enum class PlainOutcome {
    kAnswered, // the final answer's status and body are in
    kFailed,
    kHandedOver, // the exchange, at its present target, is for the system's client
};

// headers: the request's own lines, each ending in CR LF. credentialsFor:
// the server whose 401 is handed over for the system's client to answer with
// the user's credentials; none when there are none.
PlainOutcome exchangePlain(Exchange* x, const std::string& headers, const Target* credentialsFor,
                           const Limits& l, TcpStream::Deadline deadline, std::string* answer);

} // namespace net
