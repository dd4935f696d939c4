#include "platform/net/ftp_session.h"

#include "platform/net/curl_handle.h"
#include "platform/net/limits.h"
#include "platform/percent_encoding.h"
#include "platform/storage/replacing_file.h"
#include "platform/trace.h"

#include <memory>

namespace net {
namespace {

// Every byte but the unreserved ones and the folder separator percent-encoded;
// empty when the path holds a control character.
std::string encodePath(const std::string& path) {
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return std::string();
    return percent::encodePath(path);
}

// A login value goes into a command line of its own: no line break may end it early.
bool oneLine(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

struct Sink {
    storage::ReplacingFile* file;
    std::size_t written;
    std::size_t limit;
};

std::size_t store(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink->written + n > sink->limit || !sink->file->write(data, n))
        return 0; // ends the transfer as failed
    sink->written += n;
    return n;
}

} // namespace

std::string ftpAuthority(const std::string& server) {
    // libcurl's parser judges the host and port; what it reads back must be
    // the server exactly, so that a user, a path, a query or a form it would
    // rewrite is refused rather than quietly dropped.
    const std::unique_ptr<CURLU, void (*)(CURLU*)> url(curl_url(), curl_url_cleanup);
    const std::string text = "ftp://" + server + "/";
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::string();
    auto part = [&url](CURLUPart which) {
        char* value = nullptr;
        std::string out;
        if (curl_url_get(url.get(), which, &value, 0) == CURLUE_OK && value)
            out = value;
        curl_free(value);
        return out;
    };
    const std::string port = part(CURLUPART_PORT);
    const std::string authority = part(CURLUPART_HOST) + (port.empty() ? "" : ":" + port);
    return authority == server && port != "0" ? authority : std::string();
}

struct FtpSession::State {
    std::unique_ptr<CurlHandle> curl;
    std::string authority; // set once connected
};

FtpSession::FtpSession() : state_(new State) {}
FtpSession::~FtpSession() = default;

bool FtpSession::open(const std::string& proxy) {
    close();
    auto curl = std::make_unique<CurlHandle>("ftp");
    if (!*curl)
        return false;
    CURL* c = curl->get();
    // "" names no proxy at all, so that the environment's does not apply.
    if (curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str()) != CURLE_OK ||
        curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD)) !=
            CURLE_OK)
        return false;
    state_->curl = std::move(curl);
    return true;
}

bool FtpSession::connect(const std::string& server, const std::string& user,
                         const std::string& password, bool passive) {
    if (!state_->curl || !state_->authority.empty())
        return false;
    const std::string authority = ftpAuthority(server);
    if (authority.empty()) {
        TRACE("net", "not an FTP host: \"%s\"", server.c_str());
        return false;
    }
    if (!oneLine(user) || !oneLine(password))
        return false;
    CURL* c = state_->curl->get();
    const std::string url = "ftp://" + authority + "/";
    bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_FTPPORT, passive ? nullptr : "-") == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_NOBODY, 1L) == CURLE_OK;
    if (ok && !user.empty())
        ok = curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str()) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str()) == CURLE_OK;
    if (!ok)
        return false;
    // Logs in: a refused login fails here, as the platform's connect does.
    // The get goes over the same connection (CurlHandle::perform).
    const CURLcode rc = state_->curl->perform();
    if (rc != CURLE_OK) {
        TRACE("net", "FTP connect to %s failed: %s", authority.c_str(), curl_easy_strerror(rc));
        return false;
    }
    state_->authority = authority;
    return true;
}

bool FtpSession::getFile(const std::string& remoteFile, const std::string& localFile,
                         bool failIfExists, bool binary) {
    if (state_->authority.empty())
        return false;
    const std::string path = encodePath(remoteFile);
    if (path.empty() || path.back() == '/' || localFile.empty() || localFile[0] != '/')
        return false;
    if (failIfExists && storage::pathExists(localFile))
        return false;
    storage::ReplacingFile file(localFile);
    if (!file.create()) {
        TRACE("net", "cannot write beside %s", localFile.c_str());
        return false;
    }
    Sink sink{&file, 0, limits().maxFileBytes};
    CURL* c = state_->curl->get();
    const std::string url = "ftp://" + state_->authority + "/" + path;
    if (curl_easy_setopt(c, CURLOPT_URL, url.c_str()) != CURLE_OK ||
        curl_easy_setopt(c, CURLOPT_NOBODY, 0L) != CURLE_OK ||
        curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, binary ? 0L : 1L) != CURLE_OK ||
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, store) != CURLE_OK ||
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink) != CURLE_OK)
        return false;
    const CURLcode rc = state_->curl->perform();
    if (rc != CURLE_OK) {
        TRACE("net", "FTP get %s failed: %s", remoteFile.c_str(), curl_easy_strerror(rc));
        return false;
    }
    return file.commit(failIfExists);
}

void FtpSession::close() {
    state_->curl.reset();
    state_->authority.clear();
}

} // namespace net
