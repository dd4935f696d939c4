// The texts of the exchange with the ad service: the request body, and the
// four values cut out of the answer text.
#pragma once

#include <cstdint>
#include <string>

namespace brelix {

// "<KwApplication ProgramID='" + ProgramID + "' />", with & < > ' " in the
// identifier escaped so that the body is always well-formed XML.
std::string requestBody(const std::string& programId);

// The key before the FTP password in the answer text.
constexpr char kPasswordKey[] = "PWD=";

// An answer text this long or shorter starts no fetch.
constexpr std::size_t kShortestAnswer = 25;

struct AnswerValues {
    std::string FtpServer;
    std::string RemoteFile;
    std::string FtpUserName;
    std::string FtpPassword;
};

// The piece of text at a, c bytes long: a and c below 0 count as 0, a past
// the end gives nothing, and c stops at the end.
std::string sub(const std::string& text, int64_t a, int64_t c);

// Cuts the values by the first "FILE=", "USER=" and "PWD=" in the text,
// after a lead-in of 7 bytes; absent keys and odd orders give odd pieces,
// never an error.
AnswerValues cutAnswer(const std::string& text);

} // namespace brelix
