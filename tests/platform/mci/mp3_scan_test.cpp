/*
 * Checks the frame count and duration that the MP3 scan reports, using streams built in memory
 * from four-byte headers and filler. The helpers at the top make frames, tags and an Info frame,
 * and the tests join these into byte strings and hand them to the scan through one wrapper. Known
 * layouts must give exact results, a walk over a file must agree with the walk over the same bytes
 * in memory, and input without MPEG audio must give no result. Seeded random damage comes last,
 * with just a bound on the count.
 */
#include "platform/mci/mp3_scan.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// One frame: a header and zero bytes up to the frame's size.
std::string frame(const char header[4], size_t size) {
    // The length is given because a header may hold a zero byte, which would end a C string early.
    std::string f(header, 4);
    f.resize(size, '\0');
    return f;
}

const char kMpeg1[4] = {'\xFF', '\xFB', '\x90', '\x00'};       // L3 128 kbit/s 44.1 kHz: 417 bytes
const char kMpeg1Padded[4] = {'\xFF', '\xFB', '\x92', '\x00'}; // the same with a padding byte
const char kMpeg2Mono[4] = {'\xFF', '\xF3', '\x84', '\xC0'};  // L3 64 kbit/s 24 kHz mono: 192 bytes
// The bitrate bits are zero, so the header alone does not tell the frame's size; the tests space
// these headers 300 bytes apart.
const char kFreeFormat[4] = {'\xFF', '\xFB', '\x00', '\x00'}; // L3 free format 44.1 kHz

std::string frames(const char header[4], size_t size, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += frame(header, size);
    return s;
}

// The size goes in as four bytes of seven bits, high bit clear: 700 becomes 0, 0, 5, 60, as 5 *
// 128 + 60 = 700. It leaves out the ten header bytes.
std::string id3v2(size_t bodySize) {
    std::string tag = "ID3";
    tag += '\x03';
    tag += '\x00';
    tag += '\x00';
    tag += static_cast<char>((bodySize >> 21) & 0x7F);
    tag += static_cast<char>((bodySize >> 14) & 0x7F);
    tag += static_cast<char>((bodySize >> 7) & 0x7F);
    tag += static_cast<char>(bodySize & 0x7F);
    return tag + std::string(bodySize, '\xFF'); // sync-like bytes inside the tag
}

// A first frame carrying an Info header with a LAME tag: 576 delay, 1000 padding.
std::string infoFrame() {
    std::string f = frame(kMpeg1, 417);
    f.replace(4 + 32, 4, "Info");
    f.replace(4 + 32 + 120, 4, "LAME");
    // Delay and padding share three bytes, twelve bits each: 576 is 0x240 and 1000 is 0x3E8, so
    // the bytes are 0x24, 0x03, 0xE8.
    const size_t d = 4 + 32 + 120 + 21;
    f[d] = static_cast<char>(576 >> 4);
    f[d + 1] = static_cast<char>(((576 & 0xF) << 4) | (1000 >> 8));
    f[d + 2] = static_cast<char>(1000 & 0xFF);
    return f;
}

mci::Mp3Scan scan(const std::string& bytes) {
    return mci::scanMp3(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(Mp3ScanTest, CountsTheFramesOfEveryLayout) {
    const std::string twenty = frames(kMpeg1, 417, 20);
    std::string withGap =
        frames(kMpeg1, 417, 10) + std::string(50, '\x12') + frames(kMpeg1, 417, 10);
    std::string mixedPadding;
    for (int i = 0; i < 20; ++i)
        mixedPadding += i % 3 ? frame(kMpeg1, 417) : frame(kMpeg1Padded, 418);
    // A header alone in the junk, as random bytes hold one now and then.
    const std::string junk(1000, '\x01');
    const std::string loneSync = junk + std::string(kMpeg1, 4) + junk;
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t frames;
        uint32_t durationMs;
    };
    // Durations are whole milliseconds, rounded down: 20 * 1152 samples at 44100 Hz last 522.4 ms,
    // so 522. The Info frame is not counted, and its 1576 samples of delay and padding come off
    // the length.
    const Case cases[] = {
        {"plain", twenty, 20, 522},
        {"padding slots", mixedPadding, 20, 522},
        {"tags both ends", id3v2(700) + twenty + "TAG" + std::string(125, 'x'), 20, 522},
        {"two id3v2 tags", id3v2(100) + id3v2(40) + twenty, 20, 522},
        {"junk before", std::string(3000, '\x01') + twenty, 20, 522},
        {"junk between", withGap, 20, 522},
        {"lone sync word in the junk before", loneSync + twenty, 20, 522},
        {"last frame cut", twenty.substr(0, twenty.size() - 100), 19, 496},
        {"info frame", infoFrame() + frames(kMpeg1, 417, 20), 20,
         (20 * 1152 - 1576) * 1000 / 44100},
        {"mpeg-2 mono", frames(kMpeg2Mono, 192, 50), 50, 50 * 576 * 1000 / 24000},
        {"free format", frames(kFreeFormat, 300, 12), 12, 12 * 1152 * 1000 / 44100},
        {"two frames only", frames(kMpeg1, 417, 2), 2, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mci::Mp3Scan s = scan(c.bytes);
        ASSERT_TRUE(s.found);
        EXPECT_EQ(c.frames, s.frames);
        EXPECT_EQ(c.durationMs, s.durationMs());
    }
}

TEST(Mp3ScanTest, FileWalkMatchesTheWalkInMemory) {
    // Several times the read window, with junk and tags that straddle its edges.
    std::string bytes = id3v2(70000);
    // The junk grows from 0 to 4985 bytes and is filled with the block number, 0 to 5, so it holds
    // no 0xFF that could start a sync word. Six blocks of 150 frames make the 900 expected below.
    for (size_t block = 0; block < 6; ++block) {
        bytes += frames(block % 2 ? kMpeg1Padded : kMpeg1, block % 2 ? 418 : 417, 150);
        bytes += std::string(block * 997, static_cast<char>(block));
    }
    bytes += "TAG" + std::string(125, ' ');
    char name[] = "/tmp/tunavo-scan-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
    close(fd);
    const mci::Mp3Scan fromFile = mci::scanMp3File(name);
    // With no time allowed, the scan must report nothing found, not the part counted so far.
    const mci::Mp3Scan outOfTime = mci::scanMp3File(name, std::chrono::milliseconds(0));
    unlink(name);
    EXPECT_FALSE(outOfTime.found) << "a walk cut short must not give a length";
    const mci::Mp3Scan inMemory = scan(bytes);
    EXPECT_EQ(900u, inMemory.frames);
    EXPECT_EQ(inMemory.frames, fromFile.frames);
    EXPECT_EQ(inMemory.durationMs(), fromFile.durationMs());
    EXPECT_FALSE(mci::scanMp3File("/nonexistent/file.mp3").found);
}

TEST(Mp3ScanTest, FindsNothingInWhatIsNotMpegAudio) {
    std::string wav = "RIFF";
    wav += std::string(4, '\x10') + "WAVEfmt " + std::string(20000, '\0');
    const std::string cases[] = {
        "",
        std::string(5000, 'x'),
        wav,
        id3v2(300),
        // A lone sync word whose next frame is not there.
        frame(kMpeg1, 417) + std::string(2000, '\x07'),
    };
    for (const std::string& bytes : cases) {
        const mci::Mp3Scan s = scan(bytes);
        EXPECT_FALSE(s.found) << bytes.size() << " bytes";
        EXPECT_EQ(0u, s.durationMs());
    }
}

TEST(Mp3ScanTest, SurvivesSeededGarbage) {
    // The fixed seed gives the same inputs on each run, so a failing round can be repeated.
    std::mt19937 random(1214);
    const std::string valid = id3v2(64) + frames(kMpeg1, 417, 8) + frames(kFreeFormat, 300, 4);
    for (int round = 0; round < 5000; ++round) {
        std::string bytes = valid;
        // Odd rounds are random bytes with at least a quarter set to 0xFF, so that sync words turn
        // up often. Even rounds overwrite up to 20 bytes of a valid stream, then cut it at a
        // random length.
        if (round % 2) {
            bytes.resize(random() % 4000);
            for (char& c : bytes)
                c = static_cast<char>(random() % 4 ? random() : 0xFF);
        } else {
            for (int i = 0; i < 20; ++i)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            bytes.resize(random() % bytes.size());
        }
        const mci::Mp3Scan s = scan(bytes);
        // A frame takes at least its four header bytes, so a higher count would mean bytes counted
        // twice or read past the end.
        EXPECT_LE(s.frames, bytes.size() / 4);
    }
}

} // namespace
