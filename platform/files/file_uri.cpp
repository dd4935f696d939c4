/*
 * Builds a file URI by percent-encoding a path, and reverses it by checking scheme and host and
 * then decoding from the first slash after the host. The output path is written only on success.
 */
#include "platform/files/file_uri.h"

#include "platform/ascii_case.h"
#include "platform/percent_encoding.h"

#include <cstring>

namespace files {

std::string fileUriFromPath(const std::string& absolutePath) {
    return "file://" + percent::encodePath(absolutePath);
}

bool pathFromFileUri(const std::string& uri, std::string* path) {
    static const char kScheme[] = "file://";
    const size_t schemeLength = std::strlen(kScheme);
    if (uri.size() < schemeLength ||
        !ascii::equalsIgnoringCase(std::string_view(uri).substr(0, schemeLength), kScheme))
        return false;
    size_t slash = uri.find('/', schemeLength);
    if (slash == std::string::npos)
        return false;
    std::string host = uri.substr(schemeLength, slash - schemeLength);
    if (!host.empty() && !ascii::equalsIgnoringCase(host, "localhost"))
        return false;
    std::string decoded;
    for (size_t i = slash; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            decoded += uri[i];
            continue;
        }
        // Two digits must follow the percent sign, so a URI ending in "%4" is refused.
        if (i + 2 >= uri.size())
            return false;
        int high = percent::hexDigitValue(uri[i + 1]);
        int low = percent::hexDigitValue(uri[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // A NUL byte would silently shorten the path.
        if (high == 0 && low == 0)
            return false;
        // "%20" gives 2 * 16 + 0 = 32, a blank. Bytes are decoded singly, so multi-byte characters
        // reassemble themselves.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    *path = decoded;
    return true;
}

} // namespace files
