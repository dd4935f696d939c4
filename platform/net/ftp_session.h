// An FTP session in the shape of the WinINet calls the fetch makes: open
// (direct or through a proxy), connect and log in, get one file, close.
#pragma once

#include <memory>
#include <string>

namespace net {

class FtpSession {
  public:
    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // An empty proxy connects directly (whatever the environment names).
    bool open(const std::string& proxy);
    // server: a host name or address, with an optional port ("127.0.0.1:2121");
    // nothing else is accepted. An empty user logs in anonymously. Succeeds
    // once the server has accepted the login.
    bool connect(const std::string& server, const std::string& user, const std::string& password,
                 bool passive);
    // Downloads remoteFile to localFile (a full path): binary or ASCII (line
    // ends to the local form). localFile changes only when the whole file has come; with
    // failIfExists an existing localFile is never replaced.
    bool getFile(const std::string& remoteFile, const std::string& localFile, bool failIfExists,
                 bool binary);
    void close();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The host text as a URL authority, or empty when it is anything but a host
// name or address with an optional port.
std::string ftpAuthority(const std::string& server);

} // namespace net
