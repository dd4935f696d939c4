/*
 * Builds the request text for a program identifier and slices the reply into four values by key
 * position. cutAnswer computes offsets without checking them and relies on sub to clamp them.
 */
#include "downloader/service_answer.h"

namespace brelix {
namespace {

int64_t find(const std::string& text, const char* key) {
    const auto at = text.find(key);
    return at == std::string::npos ? -1 : static_cast<int64_t>(at);
}

} // namespace

std::string requestBody(const std::string& programId) {
    std::string escaped;
    // Each input character is escaped once, so the ampersand of an added entity is not escaped
    // again.
    for (char c : programId) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return "<KwApplication ProgramID='" + escaped + "' />";
}

std::string sub(const std::string& text, int64_t a, int64_t c) {
    const auto n = static_cast<int64_t>(text.size());
    if (a < 0)
        a = 0;
    if (c < 0)
        c = 0;
    if (a > n)
        return std::string();
    // Comparing with n - a avoids the overflow that a + c could cause.
    if (c > n - a)
        c = n - a;
    return text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(c));
}

AnswerValues cutAnswer(const std::string& t) {
    const auto n = static_cast<int64_t>(t.size());
    const int64_t f = find(t, "FILE=");
    const int64_t u = find(t, "USER=");
    const int64_t p = find(t, kPasswordKey);
    AnswerValues v;
    // Each length drops the one character before the next key: with "FILE=" at 20, the server is
    // the 12 characters at 7 to 18.
    v.FtpServer = sub(t, 7, f - 8);
    v.RemoteFile = sub(t, f + 5, u - f - 6);
    v.FtpUserName = sub(t, u + 5, p - u - 6);
    v.FtpPassword = sub(t, p + 4, n - 4);
    return v;
}

} // namespace brelix
