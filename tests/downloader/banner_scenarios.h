// What the ad service and the FTP server answer, and whether the banner comes.
// The component's runs on Linux and on Windows (under Wine) both read this
// one table, so that their behaviour cannot drift apart.
#pragma once

#include "tests/platform/net/http_test_server.h"
#include "tests/support/file_text.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <zlib.h>

// How the ad service gives its answer.
enum class ServiceWay {
    kAnswers,           // the status and the answer, whole
    kRedirectsToItself, // a 302 naming its own address, every time
    kEndlessHeaders,    // header lines that never end
    kEndlessChunks,     // a chunked body that never ends
    kGzipBomb,          // the answer as Content-Encoding gzip, inflating past 256 MiB
};

struct BannerScenario {
    const char* what;
    int status;          // of the service's answer
    const char* answer;  // its body; {FTP} stands for the FTP server's host text
    std::size_t padding; // spaces added inside the document element
    bool bannerComes;    // else LocalFile keeps what it held, byte for byte
    bool ftpAsked;       // whether the fetch reaches the FTP server at all
    ServiceWay way;
    std::size_t requests; // the service sees: one, and one for each redirect followed
};

// Redirects followed before the query gives up; an answer that never ends is
// dropped once this much has come, and the service then stops well short of
// its own cap.
inline constexpr std::size_t kMostRedirects = 5;
inline constexpr std::size_t kMostAnswerBytes = 1u << 20;
inline constexpr std::size_t kMostBytesSentToADroppedClient = 16u << 20;

// The FTP server serves the banner to user "ads" with password "ftp-pw-42",
// whole as kScenarioRemoteFile and breaking off after its first bytes as
// kScenarioBrokenFile and as kScenarioHalfFile, which ends after half the
// announced size as if whole (the test server treats files so named so), and
// a file over the 64 MiB a fetch takes, kScenarioHugeFile.
inline constexpr char kScenarioRemoteFile[] = "banners/ad.swf";
inline constexpr char kScenarioBrokenFile[] = "banners/broken.swf";
inline constexpr char kScenarioHalfFile[] = "banners/half.swf";
inline constexpr char kScenarioHugeFile[] = "banners/huge.swf";
inline constexpr std::size_t kScenarioHugeBytes = 200u << 20;
inline constexpr char kScenarioFtpUser[] = "ads";
inline constexpr char kScenarioFtpPassword[] = "ftp-pw-42";

// The files the FTP server serves, beside the banner's folder.
inline void writeServedFiles(const std::string& served, const std::string& banner) {
    std::filesystem::create_directories(served + "/banners");
    for (const char* remote : {kScenarioRemoteFile, kScenarioBrokenFile, kScenarioHalfFile})
        writeFile(served + "/" + remote, banner);
    const std::string huge = served + "/" + kScenarioHugeFile;
    writeFile(huge, banner);
    std::filesystem::resize_file(huge, kScenarioHugeBytes); // sparse: no disk spent
}

inline const BannerScenario kBannerScenarios[] = {
    {"good answer", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, true, true, ServiceWay::kAnswers, 1},
    {"error status, good XML", 500,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, true, true, ServiceWay::kAnswers, 1},
    {"not XML", 200, "Server:{FTP} FILE=banners/ad.swf USER=ads PWD=ftp-pw-42", 0, false, false,
     ServiceWay::kAnswers, 1},
    {"empty answer", 200, "", 0, false, false, ServiceWay::kAnswers, 1},
    {"wrong document element", 200,
     "<Other><ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService></Other>",
     0, false, false, ServiceWay::kAnswers, 1},
    {"no FeedbackMsg", 200,
     "<ResponseFromService>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</ResponseFromService>",
     0, false, false, ServiceWay::kAnswers, 1},
    {"answer text of 25 bytes", 200,
     "<ResponseFromService><FeedbackMsg>1234567h FILE=f USER=u PW</FeedbackMsg>"
     "</ResponseFromService>",
     0, false, false, ServiceWay::kAnswers, 1},
    {"missing remote file", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/none.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, false, true, ServiceWay::kAnswers, 1},
    {"transfer breaks off", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/broken.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, false, true, ServiceWay::kAnswers, 1},
    {"login refused", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=wrong</FeedbackMsg></ResponseFromService>",
     0, false, true, ServiceWay::kAnswers, 1},
    {"password longer than its field", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42................................................................"
     "</FeedbackMsg></ResponseFromService>",
     0, false, false, ServiceWay::kAnswers, 1},
    {"answer over 1 MiB", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg>{PAD}</ResponseFromService>",
     1 << 20, false, false, ServiceWay::kAnswers, 1},
    {"CR LF and a command in the remote file name", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf&#13;&#10;DELE "
     "banners/ad.swf USER=ads PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, false, false, ServiceWay::kAnswers, 1},
    {"CR LF and a command in the user name", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads&#13;&#10;DELE "
     "banners/ad.swf PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, false, false, ServiceWay::kAnswers, 1},
    {"half the file, then 226", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/half.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, false, true, ServiceWay::kAnswers, 1},
    {"a banner of 200 MiB", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/huge.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, false, true, ServiceWay::kAnswers, 1},
    {"302 to itself", 302, "", 0, false, false, ServiceWay::kRedirectsToItself, 1 + kMostRedirects},
    {"endless header lines", 200, "", 0, false, false, ServiceWay::kEndlessHeaders, 1},
    {"endless chunked body", 200, "", 0, false, false, ServiceWay::kEndlessChunks, 1},
    {"gzip bomb", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     256u << 20, false, false, ServiceWay::kGzipBomb, 1},
};

// The scenario's answer body with the FTP server's host text and the padding in place.
inline std::string scenarioAnswer(const BannerScenario& s, const std::string& ftpHost) {
    std::string body = s.answer;
    for (auto at = body.find("{FTP}"); at != std::string::npos; at = body.find("{FTP}"))
        body.replace(at, 5, ftpHost);
    if (const auto at = body.find("{PAD}"); at != std::string::npos)
        body.replace(at, 5, std::string(s.padding, ' '));
    return body;
}

// head, then padding bytes of spaces, then tail, as one gzip stream: an
// answer that inflates far beyond any answer's limit.
inline std::string gzipped(const std::string& head, std::size_t padding, const std::string& tail) {
    z_stream z{};
    std::string out;
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return out;
    const std::string spaces(1u << 20, ' ');
    char buffer[1u << 16];
    auto feed = [&](const char* data, std::size_t n, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    };
    feed(head.data(), head.size(), Z_NO_FLUSH);
    for (std::size_t left = padding; left > 0;) {
        const std::size_t n = left < spaces.size() ? left : spaces.size();
        feed(spaces.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    feed(tail.data(), tail.size(), Z_FINISH);
    deflateEnd(&z);
    return out;
}

// Sets the service up to answer as the scenario says.
inline void serveScenario(HttpTestServer& service, const BannerScenario& s,
                          const std::string& ftpHost) {
    switch (s.way) {
    case ServiceWay::kAnswers:
        service.answer(s.status, scenarioAnswer(s, ftpHost));
        break;
    case ServiceWay::kRedirectsToItself:
        service.answer(s.status, "", "Location: " + service.url() + "\r\n");
        break;
    case ServiceWay::kEndlessHeaders:
        service.answerEndlessly("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n",
                                "X-Pad: " + std::string(64, 'x') + "\r\n");
        break;
    case ServiceWay::kEndlessChunks:
        service.answerEndlessly("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n<ResponseFromService>",
                                "1000\r\n" + std::string(0x1000, ' ') + "\r\n");
        break;
    case ServiceWay::kGzipBomb: {
        BannerScenario plain = s;
        plain.padding = 0;
        const std::string text = scenarioAnswer(plain, ftpHost);
        const auto at = text.find("</ResponseFromService>");
        service.answer(s.status, gzipped(text.substr(0, at), s.padding, text.substr(at)),
                       "Content-Encoding: gzip\r\n");
        break;
    }
    }
}
