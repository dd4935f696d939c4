/*
 * Finds a connection's sockets by trying the process's possible handle values one after another,
 * and shuts them down. Winsock is asked for each value's addresses, which sameAddress compares
 * with those wanted; a value that is no socket fails the query and is passed over.
 */
#include "platform/win/socket_cut.h"

#include <cstring>

namespace net {
namespace {

// Socket handles, as every kernel handle, are multiples of four; a process
// of ours holds far fewer handles than this.
constexpr UINT_PTR kHandlesSearched = 1 << 16;

// length is the size the system wrote for a. Only family, port and address count, so IPv6 scope
// and flow label make no difference.
bool sameAddress(const SOCKADDR_STORAGE& a, int length, const SOCKADDR_STORAGE& b) {
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return length >= static_cast<int>(sizeof x) && x.sin_port == y.sin_port &&
               x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return length >= static_cast<int>(sizeof x) && x.sin6_port == y.sin6_port &&
               std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

} // namespace

void shutDownConnection(const SOCKADDR_STORAGE& local, const SOCKADDR_STORAGE& remote) {
    if (remote.ss_family != AF_INET && remote.ss_family != AF_INET6)
        return;
    // Tries 4, 8 and so on up to 65532, which is 16383 values.
    for (UINT_PTR h = 4; h < kHandlesSearched; h += 4) {
        const SOCKET s = static_cast<SOCKET>(h);
        SOCKADDR_STORAGE name;
        int length = sizeof name;
        if (local.ss_family != 0 &&
            (::getsockname(s, reinterpret_cast<sockaddr*>(&name), &length) != 0 ||
             !sameAddress(name, length, local)))
            continue;
        // getsockname has put the size of the local address here; getpeername needs the whole
        // buffer's size again.
        length = sizeof name;
        if (::getpeername(s, reinterpret_cast<sockaddr*>(&name), &length) == 0 &&
            sameAddress(name, length, remote))
            ::shutdown(s, SD_BOTH);
    }
}

} // namespace net
