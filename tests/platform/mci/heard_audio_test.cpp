// The alignment that the real-server tests judge playback by: a recording
// made up from pieces of a known signal must come apart into those pieces.
#include "tests/platform/mci/heard_audio.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr long kRate = 44100;

std::vector<int16_t> noise(long count, uint32_t seed = 12345) {
    std::vector<int16_t> out;
    uint32_t state = seed;
    for (long i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        out.push_back(static_cast<int16_t>(static_cast<int>(state >> 16) % 16000 - 8000));
    }
    return out;
}

const std::vector<int16_t> kFile = noise(3 * kRate);

// A recording built piece by piece.
struct Recording {
    std::vector<int16_t> samples;
    Recording& silence(long count) {
        samples.insert(samples.end(), static_cast<size_t>(count), 0);
        return *this;
    }
    Recording& file(long from, long to) {
        samples.insert(samples.end(), kFile.begin() + from, kFile.begin() + to);
        return *this;
    }
    // Sound that is not the file's.
    Recording& other(long count) {
        const std::vector<int16_t> more = noise(count, 777);
        samples.insert(samples.end(), more.begin(), more.end());
        return *this;
    }
    // The file's samples rising from nothing to full level over `count`.
    Recording& fadeIn(long from, long count) {
        for (long i = 0; i < count; ++i)
            samples.push_back(static_cast<int16_t>(kFile[from + i] * i / count));
        return *this;
    }
};

struct Expected {
    size_t recStart;
    long fileStart;
    long length;
};

TEST(HeardAudio, ARecordingComesApartIntoThePiecesItWasMadeOf) {
    const long end = static_cast<long>(kFile.size());
    const struct {
        const char* what;
        Recording recording;
        std::vector<Expected> stretches;
    } cases[] = {
        {"played through", Recording().silence(500).file(0, end).silence(500), {{500, 0, end}}},
        {"paused and resumed",
         Recording().silence(300).file(0, 40000).silence(20000).file(40000, end),
         {{300, 0, 40000}, {60300, 40000, end - 40000}}},
        {"a jump with no silence between",
         Recording().file(0, 30000).file(90000, end),
         {{0, 0, 30000}, {30000, 90000, end - 90000}}},
        {"a dropout of a few milliseconds",
         Recording().file(0, 50000).silence(256).file(50000, end),
         {{0, 0, 50000}, {50256, 50000, end - 50000}}},
        {"a skip",
         Recording().file(0, 50000).file(50512, end),
         {{0, 0, 50000}, {50000, 50512, end - 50512}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const mcitest::HeardAudio heard = mcitest::followRecording(c.recording.samples, kFile);
        EXPECT_TRUE(heard.faults.empty()) << heard.faults.front();
        ASSERT_EQ(c.stretches.size(), heard.stretches.size());
        for (size_t i = 0; i < c.stretches.size(); ++i) {
            SCOPED_TRACE("stretch " + std::to_string(i));
            const mcitest::Stretch& s = heard.stretches[i];
            // Where two pieces meet, the first samples of the next can match
            // the last of the one before by chance: a few samples either way.
            EXPECT_NEAR(double(c.stretches[i].recStart), double(s.recStart), 4);
            EXPECT_NEAR(double(c.stretches[i].fileStart), double(s.fileStart), 4);
            EXPECT_NEAR(double(c.stretches[i].length), double(s.recEnd - s.recStart), 8);
        }
    }
}

// A short fade has the file's shape but not its samples: it is a fault, not
// a string of empty stretches, and the stretch starts where the samples are
// the file's again.
TEST(HeardAudio, AFadeIsAFaultNotAStretch) {
    const long end = static_cast<long>(kFile.size());
    const Recording recording = Recording().silence(1000).fadeIn(20000, 700).file(20700, end);
    const mcitest::HeardAudio heard = mcitest::followRecording(recording.samples, kFile);
    EXPECT_FALSE(heard.faults.empty());
    ASSERT_EQ(1u, heard.stretches.size());
    const mcitest::Stretch& s = heard.stretches[0];
    EXPECT_GE(s.fileStart, 20000);
    EXPECT_LE(s.fileStart, 20700);
    EXPECT_EQ(end, s.fileEnd());
}

// A click where a jump lands is a fault, and the place jumped to is found
// where its sound starts, not a search window later.
TEST(HeardAudio, SoundNotFromTheFileIsAFaultAndTheFileIsFoundAfterIt) {
    const long end = static_cast<long>(kFile.size());
    const Recording recording = Recording().file(0, 30000).other(300).file(90300, end);
    const mcitest::HeardAudio heard = mcitest::followRecording(recording.samples, kFile);
    EXPECT_EQ(1u, heard.faults.size());
    ASSERT_EQ(2u, heard.stretches.size());
    EXPECT_EQ(30000u, heard.stretches[0].recEnd);
    EXPECT_GE(heard.stretches[1].fileStart, 90300);
    EXPECT_LE(heard.stretches[1].fileStart, 90300 + 441) << "within a block of where it starts";
    EXPECT_EQ(end, heard.stretches[1].fileEnd());
}

} // namespace
