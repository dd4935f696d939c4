// The FTP session on the system's own WinINet.
#include "platform/net/ftp_session.h"

#include "platform/net/limits.h"

#include <windows.h>

#include <wininet.h>

#include "platform/win/com.h"

#include <cstdlib>

namespace net {
namespace {

// "host:port" names its port; WinINet takes the two apart. Port 0 is the
// service's own.
void splitHost(const std::string& server, std::string* host, INTERNET_PORT* port) {
    *host = server;
    *port = INTERNET_INVALID_PORT_NUMBER;
    const auto colon = server.rfind(':');
    if (colon == std::string::npos || colon + 1 == server.size() ||
        server.find(':') != colon) // an IPv6 address has more than one
        return;
    const std::string digits = server.substr(colon + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return;
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    if (number < 1 || number > 65535)
        return;
    *host = server.substr(0, colon);
    *port = static_cast<INTERNET_PORT>(number);
}

std::wstring folderOf(const std::wstring& path) {
    const auto at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? std::wstring(L".") : path.substr(0, at);
}

} // namespace

struct FtpSession::State {
    HINTERNET internet = nullptr;
    HINTERNET connection = nullptr;
};

FtpSession::FtpSession() : state_(std::make_unique<State>()) {}

FtpSession::~FtpSession() {
    close();
}

bool FtpSession::open(const std::string& proxy) {
    close();
    const std::wstring proxyName = com::wideFromUtf8(proxy);
    state_->internet =
        proxy.empty()
            ? ::InternetOpenW(L"InetAll", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)
            : ::InternetOpenW(L"InetAll", INTERNET_OPEN_TYPE_PROXY, proxyName.c_str(), nullptr, 0);
    if (!state_->internet)
        return false;
    const Limits l = limits();
    DWORD connectMs = static_cast<DWORD>(l.connectMs);
    DWORD totalMs = static_cast<DWORD>(l.totalMs);
    ::InternetSetOptionW(state_->internet, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs,
                         sizeof connectMs);
    ::InternetSetOptionW(state_->internet, INTERNET_OPTION_RECEIVE_TIMEOUT, &totalMs,
                         sizeof totalMs);
    ::InternetSetOptionW(state_->internet, INTERNET_OPTION_SEND_TIMEOUT, &totalMs, sizeof totalMs);
    return true;
}

bool FtpSession::connect(const std::string& server, const std::string& user,
                         const std::string& password, bool passive) {
    if (!state_->internet || server.empty())
        return false;
    std::string host;
    INTERNET_PORT port;
    splitHost(server, &host, &port);
    const std::wstring hostName = com::wideFromUtf8(host);
    const std::wstring userName = com::wideFromUtf8(user);
    const std::wstring pass = com::wideFromUtf8(password);
    state_->connection = ::InternetConnectW(
        state_->internet, hostName.c_str(), port, user.empty() ? nullptr : userName.c_str(),
        user.empty() ? nullptr : pass.c_str(), INTERNET_SERVICE_FTP,
        passive ? INTERNET_FLAG_PASSIVE : 0, 0);
    return state_->connection != nullptr;
}

bool FtpSession::getFile(const std::string& remoteFile, const std::string& localFile,
                         bool failIfExists, bool binary) {
    if (!state_->connection)
        return false;
    const std::wstring target = com::wideFromUtf8(localFile);
    if (failIfExists && ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    // The file comes to a fresh name beside the target and takes its place
    // only once whole, so a broken transfer leaves the earlier file as it was.
    wchar_t temporary[MAX_PATH];
    if (!::GetTempFileNameW(folderOf(target).c_str(), L"bx", 0, temporary))
        return false;
    const std::wstring remote = com::wideFromUtf8(remoteFile);
    bool done =
        ::FtpGetFileW(state_->connection, remote.c_str(), temporary, FALSE, FILE_FLAG_WRITE_THROUGH,
                      binary ? FTP_TRANSFER_TYPE_BINARY : FTP_TRANSFER_TYPE_ASCII, 0);
    if (done) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        done = ::GetFileAttributesExW(temporary, GetFileExInfoStandard, &data) &&
               (static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) <=
                   limits().maxFileBytes;
    }
    if (done)
        done =
            ::MoveFileExW(temporary, target.c_str(),
                          MOVEFILE_WRITE_THROUGH | (failIfExists ? 0 : MOVEFILE_REPLACE_EXISTING));
    if (!done)
        ::DeleteFileW(temporary);
    return done;
}

void FtpSession::close() {
    if (state_->connection)
        ::InternetCloseHandle(state_->connection);
    if (state_->internet)
        ::InternetCloseHandle(state_->internet);
    state_->connection = nullptr;
    state_->internet = nullptr;
}

} // namespace net
