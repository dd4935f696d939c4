// Every real-world MP3 opens with its true length, unless it is listed as
// having nothing to play; none crashes or hangs the layer.
#include "platform/mci/gst_device.h"
#include "platform/mci/session.h"
#include "tests/platform/mci/audio_fixtures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// With the error code passed in, a missing folder gives an empty list instead of an exception, and
// the size check in the test reports it. Names are sorted because directory order is unspecified.
// The extension must match in case, so "x.MP3" is passed over.
std::vector<std::string> corpusMp3s() {
    std::vector<std::string> names;
    const std::string dir = std::string(TUNAVO_CORPUS) + "/mp3";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".mp3")
            names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The files that have nothing worth playing, and why; every other one opens.
struct Refused {
    const char* name;
    const char* why;
};
// Listing a file turns its expectations around: it must fail to open and decode to almost nothing.
// Each entry must also exist in the corpus, or the count at the end of the test fails.
const Refused kRefused[] = {
    {"minimp3_l3-compl-cut.mp3", "one frame whose main data is cut: nothing decodes"},
    {"mutagen_emptyfile.mp3", "no bytes at all"},
    {"taglib_garbage.mp3", "2 KiB of garbage before the tag: GStreamer finds no audio in it"},
    {"taglib_itunes10.mp3", "an Info frame and two frames: 1 ms of sound"},
    {"tinytag_id3v1-latin1.mp3", "a tag and filler, no audio"},
};

// Compares the bare file name: "/c/mp3/a.mp3" becomes "a.mp3". Null means the file is expected to
// open.
const Refused* refusal(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    for (const Refused& r : kRefused)
        if (name == r.name)
            return &r;
    return nullptr;
}

TEST(CorpusTest, EachFileOpensWithItsTrueLengthOrIsRefusedAsListed) {
    const std::vector<std::string> files = corpusMp3s();
    ASSERT_GT(files.size(), 10u) << "corpus not found at " << TUNAVO_CORPUS;
    size_t refused = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        // A new session for each file keeps the alias mp3 free, even when a listed file opens
        // against expectation and is never closed.
        mci::Session session(mci::makeGstDevice, mci::resolveElementPath);
        std::string reply;
        const uint32_t err =
            session.execute("open \"" + path + "\" type MPEGVideo alias mp3", &reply);
        // Measured before any check so that the failure messages can show it.
        const double truth = mcitest::decodedSeconds(path);
        if (const Refused* r = refusal(path)) {
            ++refused;
            EXPECT_NE(0u, err) << "listed as refused (" << r->why << "), yet it opens";
            // A file that does not decode measures -1 and passes too.
            EXPECT_LE(truth, 0.1) << "listed as refused, yet it decodes to " << truth << " s";
            continue;
        }
        ASSERT_EQ(0u, err) << "refused, yet it decodes to " << truth << " s";
        ASSERT_EQ(0u, session.execute("status mp3 length", &reply));
        // The layer answers in milliseconds, the decoder in seconds.
        const double length = std::stod(reply) / 1000.0;
        ASSERT_GT(truth, 0) << "opened, yet a full decode fails";
        // The 2% margin grows with the file: 4 s for a track of 200 s, 20 ms for one of 1 s.
        EXPECT_LE(std::fabs(length - truth), 0.02 * truth)
            << "length " << length << " s, decodes to " << truth << " s";
        // The opened file plays and closes without trouble.
        EXPECT_EQ(0u, session.execute("play mp3", &reply));
        EXPECT_EQ(0u, session.execute("status mp3 position", &reply));
        EXPECT_EQ(0u, session.execute("close mp3", &reply));
    }
    EXPECT_EQ(std::size(kRefused), refused) << "a listed file is missing from the corpus";
}

} // namespace
