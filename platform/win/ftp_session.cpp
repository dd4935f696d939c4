// The FTP session on the system's own WinINet. WinINet's FtpGetFile keeps
// whatever the server sends and knows no limit of time or size, so the file
// is read here, chunk by chunk, under the same limits as everywhere: the
// session's time limit (a watchdog closes the handles when it passes), the
// largest file, and the size the server announced, which the bytes received
// must match before the file takes the target's place.
#include "platform/net/ftp_session.h"

#include "platform/net/limits.h"
#include "platform/storage/temporary_name.h"
#include "platform/win/socket_cut.h" // Winsock before windows.h
#include "platform/win/watchdog.h"

#include <windows.h>

#include <wininet.h>

#include "platform/win/com.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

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

std::wstring nameOf(const std::wstring& path) {
    const auto at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

// The server's address, for the watchdog to find the control connection by;
// of no family when it cannot be told.
SOCKADDR_STORAGE serverAddress(const std::string& host, INTERNET_PORT port) {
    SOCKADDR_STORAGE address{};
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service =
        std::to_string(port == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_FTP_PORT : port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0 && found &&
        found->ai_addrlen <= sizeof address)
        std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    if (found)
        ::freeaddrinfo(found);
    return address;
}

// The server's last reply line on this thread, as WinINet keeps it.
std::string lastReply() {
    DWORD error = 0;
    wchar_t text[512];
    DWORD length = sizeof text / sizeof text[0];
    if (!::InternetGetLastResponseInfoW(&error, text, &length))
        return std::string();
    return com::utf8FromWide(text);
}

// The size a reply announces: "213 N" to SIZE, "150 ... (N bytes)" as a
// transfer starts; -1 when it names none.
long long announcedSize(const std::string& reply) {
    const char* digits = nullptr;
    if (reply.rfind("213 ", 0) == 0)
        digits = reply.c_str() + 4;
    else if (const auto open = reply.rfind('(');
             open != std::string::npos && reply.find(" bytes)", open) != std::string::npos)
        digits = reply.c_str() + open + 1;
    if (!digits || *digits < '0' || *digits > '9')
        return -1;
    char* end = nullptr;
    const long long n = std::strtoll(digits, &end, 10);
    return end && (*end == ' ' || *end == '\0' || *end == '\r' || *end == '\n') ? n : -1;
}

// A temporary beside the target that nobody else may open while it is ours:
// the sweep below cannot remove it until it is gone or renamed.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::wstring& target) : target_(target) {
        sweepStale();
        thread_local std::mt19937_64 random{std::random_device{}() ^
                                            static_cast<std::uint64_t>(::GetTickCount64())};
        const std::string name = com::utf8FromWide(nameOf(target_).c_str());
        for (int attempt = 0; attempt < 16 && handle_ == INVALID_HANDLE_VALUE; ++attempt) {
            path_ = folderOf(target_) + L"\\" +
                    com::wideFromUtf8(storage::temporaryName(name, random()));
            handle_ = ::CreateFileW(path_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
            if (handle_ == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
    }
    ~TemporaryFile() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
            ::DeleteFileW(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }

    bool write(const char* data, DWORD size) {
        DWORD written = 0;
        return ::WriteFile(handle_, data, size, &written, nullptr) && written == size;
    }

    // On disk first, then in the target's place; with keepExisting an
    // existing target stays and this fails. A sweep by another writer in the
    // instant between close and move costs this fetch, never a banner.
    bool commit(bool keepExisting) {
        if (!::FlushFileBuffers(handle_))
            return false;
        ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        const bool placed =
            ::MoveFileExW(path_.c_str(), target_.c_str(),
                          MOVEFILE_WRITE_THROUGH | (keepExisting ? 0 : MOVEFILE_REPLACE_EXISTING));
        if (!placed)
            ::DeleteFileW(path_.c_str());
        return placed;
    }

  private:
    // A temporary of this target that can be deleted has no writer: one that
    // is being written is open to its writer alone.
    void sweepStale() {
        const std::string name = com::utf8FromWide(nameOf(target_).c_str());
        const std::wstring folder = folderOf(target_);
        WIN32_FIND_DATAW entry;
        const HANDLE search = ::FindFirstFileW((folder + L"\\.*.part").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                storage::isTemporaryOf(com::utf8FromWide(entry.cFileName), name))
                ::DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
        } while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }

    std::wstring target_;
    std::wstring path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace

struct FtpSession::State {
    std::mutex lock; // the handles, which the watchdog may close
    HINTERNET internet = nullptr;
    HINTERNET connection = nullptr;
    std::unique_ptr<Watchdog> watchdog; // from the first contact with the server
    SOCKADDR_STORAGE server{};          // the control connection's peer

    void closeAll() {
        std::lock_guard<std::mutex> guard(lock);
        if (connection)
            ::InternetCloseHandle(connection);
        if (internet)
            ::InternetCloseHandle(internet);
        connection = nullptr;
        internet = nullptr;
    }
    HINTERNET currentConnection() {
        std::lock_guard<std::mutex> guard(lock);
        return connection;
    }
};

FtpSession::FtpSession() : state_(std::make_unique<State>()) {}

FtpSession::~FtpSession() {
    close();
}

bool FtpSession::open(const std::string& proxy) {
    close();
    const std::wstring proxyName = com::wideFromUtf8(proxy);
    HINTERNET internet =
        proxy.empty()
            ? ::InternetOpenW(L"InetAll", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)
            : ::InternetOpenW(L"InetAll", INTERNET_OPEN_TYPE_PROXY, proxyName.c_str(), nullptr, 0);
    if (!internet)
        return false;
    // Each wait is bounded by the connect limit; the whole session by the
    // watchdog. A silent server is noticed within the one, a slow one
    // within the other.
    DWORD waitMs = static_cast<DWORD>(limits().connectMs);
    ::InternetSetOptionW(internet, INTERNET_OPTION_CONNECT_TIMEOUT, &waitMs, sizeof waitMs);
    ::InternetSetOptionW(internet, INTERNET_OPTION_RECEIVE_TIMEOUT, &waitMs, sizeof waitMs);
    ::InternetSetOptionW(internet, INTERNET_OPTION_SEND_TIMEOUT, &waitMs, sizeof waitMs);
    ::InternetSetOptionW(internet, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &waitMs, sizeof waitMs);
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->internet = internet;
    return true;
}

bool FtpSession::connect(const std::string& server, const std::string& user,
                         const std::string& password, bool passive) {
    if (server.empty() || state_->watchdog)
        return false;
    HINTERNET internet;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        internet = state_->internet;
    }
    if (!internet)
        return false;
    std::string host;
    INTERNET_PORT port;
    splitHost(server, &host, &port);
    const std::wstring hostName = com::wideFromUtf8(host);
    const std::wstring userName = com::wideFromUtf8(user);
    const std::wstring pass = com::wideFromUtf8(password);
    state_->server = serverAddress(host, port);
    State* state = state_.get();
    state_->watchdog =
        std::make_unique<Watchdog>(std::chrono::milliseconds(limits().totalMs), [state] {
            shutDownConnection(SOCKADDR_STORAGE{}, state->server);
            state->closeAll();
        });
    // The server's greeting and the login come here: the watchdog may end them.
    HINTERNET connection = ::InternetConnectW(
        internet, hostName.c_str(), port, user.empty() ? nullptr : userName.c_str(),
        user.empty() ? nullptr : pass.c_str(), INTERNET_SERVICE_FTP,
        // WinINet judges caching by the connection's flags, not the file's.
        (passive ? INTERNET_FLAG_PASSIVE : 0) | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD,
        0);
    std::lock_guard<std::mutex> guard(state_->lock);
    if (connection && (!state_->internet || state_->watchdog->expired())) {
        ::InternetCloseHandle(connection); // the session ended meanwhile
        connection = nullptr;
    }
    state_->connection = connection;
    return connection != nullptr;
}

bool FtpSession::getFile(const std::string& remoteFile, const std::string& localFile,
                         bool failIfExists, bool binary) {
    HINTERNET connection = state_->currentConnection();
    if (!connection)
        return false;
    const std::wstring target = com::wideFromUtf8(localFile);
    if (failIfExists && ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const Limits l = limits();
    const std::wstring remote = com::wideFromUtf8(remoteFile);
    // What the server says the file holds. The line endings of an ASCII
    // transfer change its length, so only a binary one is held to it.
    long long announced = -1;
    if (binary &&
        ::FtpCommandW(connection, FALSE, FTP_TRANSFER_TYPE_BINARY, L"TYPE I", 0, nullptr) &&
        ::FtpCommandW(connection, FALSE, FTP_TRANSFER_TYPE_BINARY, (L"SIZE " + remote).c_str(), 0,
                      nullptr))
        announced = announcedSize(lastReply());
    if (announced > static_cast<long long>(l.maxFileBytes))
        return false;
    TemporaryFile file(target);
    if (!file)
        return false;
    HINTERNET remoteHandle =
        ::FtpOpenFileW(connection, remote.c_str(), GENERIC_READ,
                       (binary ? FTP_TRANSFER_TYPE_BINARY : FTP_TRANSFER_TYPE_ASCII) |
                           INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD,
                       0);
    if (!remoteHandle)
        return false;
    if (binary) {
        const long long opening = announcedSize(lastReply());
        if (opening >= 0 && announced >= 0 && opening != announced)
            announced = -2; // two sizes for one file: neither is believed
        else if (opening >= 0)
            announced = opening;
    }
    char buffer[64 << 10];
    unsigned long long received = 0;
    bool ended = false, ok = announced != -2 && announced <= static_cast<long long>(l.maxFileBytes);
    while (ok) {
        DWORD n = 0;
        if (!::InternetReadFile(remoteHandle, buffer, sizeof buffer, &n) ||
            state_->watchdog->expired()) {
            ok = false;
            break;
        }
        if (n == 0) {
            ended = true;
            break;
        }
        received += n;
        ok = received <= l.maxFileBytes &&
             (announced < 0 || received <= static_cast<unsigned long long>(announced)) &&
             file.write(buffer, n);
    }
    // Wine's WinINet (8.0) copies every FTP download into the internet cache,
    // whatever the flags say, and never indexes the copy: it goes here.
    wchar_t cached[MAX_PATH + 1];
    DWORD cachedSize = sizeof cached;
    const bool copied =
        ::InternetQueryOptionW(remoteHandle, INTERNET_OPTION_DATAFILE_NAME, cached, &cachedSize);
    // Closing the transfer reads the server's last word on it.
    ::InternetCloseHandle(remoteHandle);
    if (copied)
        ::DeleteFileW(cached);
    const std::string last = lastReply();
    const bool whole = ok && ended &&
                       (announced < 0 || received == static_cast<unsigned long long>(announced)) &&
                       !last.empty() && last[0] == '2' && !state_->watchdog->expired();
    return whole && file.commit(failIfExists);
}

void FtpSession::close() {
    state_->closeAll();
    state_->watchdog.reset();
}

} // namespace net
