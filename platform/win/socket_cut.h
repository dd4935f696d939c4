// Ending a connection that a system library holds, by its addresses. Under
// Wine 8, closing a WinHTTP or WinINet handle does not end a call already
// waiting inside it (on Windows it does), and Wine reads header lines and FTP
// greetings without end: the connection is shut down beneath the call
// instead, which then fails as on a connection the peer had dropped.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

namespace net {

// Shuts down, both ways, each socket of this process whose local and remote
// addresses are these; a local address of no family matches any. The
// sockets stay open for their owner to close.
void shutDownConnection(const SOCKADDR_STORAGE& local, const SOCKADDR_STORAGE& remote);

} // namespace net
