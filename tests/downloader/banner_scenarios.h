// What the ad service and the FTP server answer, and whether the banner comes.
// The component's runs on Linux and on Windows (under Wine) both read this
// one table, so that their behaviour cannot drift apart.
#pragma once

#include <cstddef>
#include <string>

struct BannerScenario {
    const char* what;
    int status;          // of the service's answer
    const char* answer;  // its body; {FTP} stands for the FTP server's host text
    std::size_t padding; // spaces added inside the document element
    bool bannerComes;    // else LocalFile keeps what it held, byte for byte
};

// The FTP server serves the banner to user "ads" with password "ftp-pw-42",
// whole as kScenarioRemoteFile and breaking off after its first bytes as
// kScenarioBrokenFile (the test server breaks files named so).
inline constexpr char kScenarioRemoteFile[] = "banners/ad.swf";
inline constexpr char kScenarioBrokenFile[] = "banners/broken.swf";
inline constexpr char kScenarioFtpUser[] = "ads";
inline constexpr char kScenarioFtpPassword[] = "ftp-pw-42";

inline const BannerScenario kBannerScenarios[] = {
    {"good answer", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, true},
    {"error status, good XML", 500,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, true},
    {"not XML", 200, "Server:{FTP} FILE=banners/ad.swf USER=ads PWD=ftp-pw-42", 0, false},
    {"empty answer", 200, "", 0, false},
    {"wrong document element", 200,
     "<Other><ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService></Other>",
     0, false},
    {"no FeedbackMsg", 200,
     "<ResponseFromService>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</ResponseFromService>",
     0, false},
    {"answer text of 25 bytes", 200,
     "<ResponseFromService><FeedbackMsg>1234567h FILE=f USER=u PW</FeedbackMsg>"
     "</ResponseFromService>",
     0, false},
    {"missing remote file", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/none.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, false},
    {"transfer breaks off", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/broken.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg></ResponseFromService>",
     0, false},
    {"login refused", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=wrong</FeedbackMsg></ResponseFromService>",
     0, false},
    {"password longer than its field", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42................................................................"
     "</FeedbackMsg></ResponseFromService>",
     0, false},
    {"answer over 1 MiB", 200,
     "<ResponseFromService><FeedbackMsg>Server:{FTP} FILE=banners/ad.swf USER=ads "
     "PWD=ftp-pw-42</FeedbackMsg>{PAD}</ResponseFromService>",
     1 << 20, false},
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
