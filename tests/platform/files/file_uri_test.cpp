/*
 * Checks both directions between Unix paths and file URIs: spaces, quotes and bytes outside ASCII
 * become upper-case hex escapes, and decoding brings the same path back.
 */
#include "platform/files/file_uri.h"

#include <gtest/gtest.h>

namespace {

TEST(FileUriTest, EncodesEveryByteThatCouldBreakACommand) {
    struct Case {
        const char* path;
        const char* uri;
    };
    const Case cases[] = {
        {"/music/a.mp3", "file:///music/a.mp3"},
        {"/music/a b.mp3", "file:///music/a%20b.mp3"},
        {"/m/say \"hi\".mp3", "file:///m/say%20%22hi%22.mp3"},
        {"/m/\xC3\xA4\xC3\xA4.mp3", "file:///m/%C3%A4%C3%A4.mp3"},
        {"/m/100%#?&+;'.mp3", "file:///m/100%25%23%3F%26%2B%3B%27.mp3"},
        {"/m/Tab\there-_.~", "file:///m/Tab%09here-_.~"},
        {"/", "file:///"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.uri, files::fileUriFromPath(c.path));
        std::string back;
        ASSERT_TRUE(files::pathFromFileUri(c.uri, &back));
        EXPECT_EQ(c.path, back);
    }
}

TEST(FileUriTest, DecodesOnlyLocalFileUris) {
    struct Case {
        const char* uri;
        const char* path; // nullptr: refused
    };
    // The scheme and the hex digits may be in either case. localhost is accepted because it names
    // this machine, while another server is refused. %00 is refused too, since a NUL would end the
    // path early for C functions.
    const Case cases[] = {
        {"FILE:///a%2fb", "/a/b"},
        {"file://localhost/x%20y", "/x y"},
        {"file://server/share/a.mp3", nullptr},
        {"http:///a.mp3", nullptr},
        {"file:///a%2", nullptr},
        {"file:///a%zz", nullptr},
        {"file:///a%00b", nullptr},
        {"file:", nullptr},
        {"/plain/path", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        // The marker text shows that a refused URI leaves the caller's string as it was.
        std::string path = "untouched";
        EXPECT_EQ(c.path != nullptr, files::pathFromFileUri(c.uri, &path));
        EXPECT_EQ(c.path ? c.path : "untouched", path);
    }
}

} // namespace
