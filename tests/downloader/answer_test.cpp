// The texts of the exchange: the request body, the cutting of the answer, and
// the reading of the passive flag.
#include "downloader/fetch_file.h"
#include "downloader/service_answer.h"
#include "platform/net/xml_document.h"

#include <gtest/gtest.h>

namespace {

// Quotes of both kinds are escaped though the attribute is single-quoted, and text that already
// looks escaped is escaped again: "&amp;" must come out as "&amp;amp;", so that a parser gives
// back exactly the identifier put in.
TEST(RequestBody, IdentifierInsertedEscapedAlwaysWellFormed) {
    struct Case {
        const char* programId;
        const char* body;
    } cases[] = {
        {"", "<KwApplication ProgramID='' />"},
        {"TNV-2.1_x", "<KwApplication ProgramID='TNV-2.1_x' />"},
        {"it's", "<KwApplication ProgramID='it&apos;s' />"},
        {"<&>\"'", "<KwApplication ProgramID='&lt;&amp;&gt;&quot;&apos;' />"},
        {"&amp;", "<KwApplication ProgramID='&amp;amp;' />"},
    };
    for (const Case& c : cases) {
        const std::string body = brelix::requestBody(c.programId);
        EXPECT_EQ(body, c.body);
        // A fresh document for each case, so a tree loaded earlier can't satisfy the node check.
        net::XmlDocument doc;
        EXPECT_TRUE(doc.loadXML(body)) << body;
        EXPECT_TRUE(doc.selectSingleNode("KwApplication")) << body;
    }
}

// Starts count from 0. A negative start moves to 0 without shortening the length: -2 with 3 still
// gives "abc", not "a". A start at or past the end, or a negative length, gives an empty string.
TEST(Sub, ClampsStartAndLength) {
    struct Case {
        int64_t a, c;
        const char* piece;
    } cases[] = {
        {0, 3, "abc"}, {-2, 3, "abc"}, {2, -1, ""},      {4, 10, "ef"},
        {6, 1, ""},    {7, 1, ""},     {0, 6, "abcdef"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brelix::sub("abcdef", c.a, c.c), c.piece) << c.a << "," << c.c;
}

// The server starts at byte 7, whatever precedes it, and ends one byte before the first "FILE=".
// With "FILE=" at byte 10 that leaves bytes 7 and 8, "ft"; with it at byte 3 nothing is left. Keys
// out of order give an empty value or one that spans another key. The password runs to the end,
// trailing spaces included.
TEST(CutAnswer, ByTheFirstKeysWhateverTheyGive) {
    struct Case {
        const char* text;
        const char* server;
        const char* remote;
        const char* user;
        const char* password;
    } cases[] = {
        {"Server:ftp.example.com FILE=/ads/b.swf USER=anon PWD=secret", "ftp.example.com",
         "/ads/b.swf", "anon", "secret"},
        // no keys: the password is bytes 3 up to the last, which is left out
        {"abcdefghijklmnopqrstuvwxyz0", "", "", "", "defghijklmnopqrstuvwxyz"},
        {"1234567h FILE=f USER=u PWD=pw  ", "h", "f", "u", "pw  "},
        // "FILE=" inside the server name decides
        {"1234567ftpFILE=x.com FILE=/b.swf USER=u PWD=p", "ft", "x.com FILE=/b.swf", "u", "p"},
        {"1234567hostXUSER=uXFILE=fXPWD=p", "hostXUSER=u", "", "uXFILE=f", "p"},
        {"abcFILE=/x USER=u PWD=pppppppp", "", "/x", "u", "pppppppp"},
        {"1234567host FILE=", "host", "", "", "4567host FILE"},
        {"1234567host FILE=/a.swf USER=u PWD=", "host", "/a.swf", "u", ""},
    };
    for (const Case& c : cases) {
        const brelix::AnswerValues v = brelix::cutAnswer(c.text);
        EXPECT_EQ(v.FtpServer, c.server) << c.text;
        EXPECT_EQ(v.RemoteFile, c.remote) << c.text;
        EXPECT_EQ(v.FtpUserName, c.user) << c.text;
        EXPECT_EQ(v.FtpPassword, c.password) << c.text;
    }
}

// Exactly 1, or bit 0x08000000 set among any others, means passive. So -1, with all its bits set,
// counts, while 2 doesn't: being nonzero is not enough.
TEST(PassiveMode, OneOrThePassiveBit) {
    struct Case {
        int32_t passive;
        bool expected;
    } cases[] = {
        {1, true}, {0, false}, {2, false}, {-1, true}, {0x08000000, true}, {0x08000001, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brelix::passiveMode(c.passive), c.expected) << c.passive;
}

} // namespace
