#include "platform/files/file_uri.h"

#include <cstring>
#include <strings.h>

namespace files {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string fileUriFromPath(const std::string& absolutePath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : absolutePath) {
        if (isUnreserved(c) || c == '/') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

bool pathFromFileUri(const std::string& uri, std::string* path) {
    static const char kScheme[] = "file://";
    const size_t schemeLength = std::strlen(kScheme);
    if (uri.size() < schemeLength || strncasecmp(uri.c_str(), kScheme, schemeLength) != 0)
        return false;
    size_t slash = uri.find('/', schemeLength);
    if (slash == std::string::npos)
        return false;
    std::string host = uri.substr(schemeLength, slash - schemeLength);
    if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0)
        return false;
    std::string decoded;
    for (size_t i = slash; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            decoded += uri[i];
            continue;
        }
        if (i + 2 >= uri.size())
            return false;
        int high = hexValue(uri[i + 1]);
        int low = hexValue(uri[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // A NUL byte would silently shorten the path.
        if (high == 0 && low == 0)
            return false;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    *path = decoded;
    return true;
}

} // namespace files
