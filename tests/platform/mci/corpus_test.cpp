// Every real-world MP3 either opens with its true length or is refused; none
// crashes or hangs the layer.
#include "platform/mci/gst_device.h"
#include "platform/mci/session.h"
#include "tests/platform/mci/audio_fixtures.h"

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> corpusMp3s() {
    std::vector<std::string> names;
    const std::string dir = std::string(TUNAVO_CORPUS) + "/mp3";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0)
                names.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CorpusTest, EachFileOpensWithItsTrueLengthOrIsRefused) {
    const std::vector<std::string> files = corpusMp3s();
    ASSERT_GT(files.size(), 10u) << "corpus not found at " << TUNAVO_CORPUS;
    int opened = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        mci::Session session(mci::makeGstDevice, mci::resolveElementPath);
        std::string reply;
        const uint32_t err =
            session.execute("open \"" + path + "\" type MPEGVideo alias mp3", &reply);
        const double truth = mcitest::decodedSeconds(path);
        if (err != 0) {
            std::printf("refused %u: %s (decodes to %.3f s)\n", err, path.c_str(), truth);
            continue;
        }
        ++opened;
        ASSERT_EQ(0u, session.execute("status mp3 length", &reply));
        const double length = std::stod(reply) / 1000.0;
        std::printf("opened: %s length %.3f s, decodes to %.3f s\n", path.c_str(), length, truth);
        ASSERT_GT(truth, 0) << "opened, yet a full decode fails";
        EXPECT_LE(std::fabs(length - truth), 0.02 * truth) << "length " << length << " s";
        // The opened file plays and closes without trouble.
        EXPECT_EQ(0u, session.execute("play mp3", &reply));
        EXPECT_EQ(0u, session.execute("status mp3 position", &reply));
        EXPECT_EQ(0u, session.execute("close mp3", &reply));
    }
    EXPECT_GT(opened, 10);
}

} // namespace
