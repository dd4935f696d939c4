#include "tests/platform/mci/heard_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mcitest {
namespace {

constexpr size_t kBlock = 441; // 10 ms at 44.1 kHz
constexpr int kQuiet = 200;    // below this a sample is silence
constexpr double kSame =
    0.9; // correlation of one stretch of audio with itself, give or take dither

double correlation(const int16_t* a, const int16_t* b, size_t n) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

bool loud(int16_t v) {
    return std::abs(int(v)) >= kQuiet;
}

// The file offset where rec[at, at + n) matches best, searched within
// [from, to); -1 when nothing matches.
long findInFile(const std::vector<int16_t>& rec, size_t at, size_t n,
                const std::vector<int16_t>& file, long from, long to) {
    if (from < 0)
        from = 0;
    to = std::min<long>(to, static_cast<long>(file.size()) - static_cast<long>(n));
    long best = -1;
    double bestCorr = kSame;
    for (long f = from; f < to; ++f) {
        const double c = correlation(&rec[at], &file[f], n);
        if (c > bestCorr)
            bestCorr = c, best = f;
    }
    return best;
}

// The first sample of rec[at, at + n) from which on it no longer follows
// file[f, ...]: the first of 8 samples in a row that differ by more than
// dither could explain.
size_t switchPoint(const std::vector<int16_t>& rec, size_t at, const std::vector<int16_t>& file,
                   long f, size_t n) {
    int run = 0;
    for (size_t i = 0; i < n; ++i) {
        run = std::abs(int(rec[at + i]) - int(file[f + long(i)])) > kQuiet ? run + 1 : 0;
        if (run == 8)
            return at + i - 7;
    }
    return at + n;
}

// The first sample of rec[at, at + n) from which on it follows file[f, ...]:
// the first of 64 samples in a row within dither; at + n when none is.
size_t followPoint(const std::vector<int16_t>& rec, size_t at, const std::vector<int16_t>& file,
                   long f, size_t n) {
    int run = 0;
    for (size_t i = 0; i < n && at + i < rec.size() && f + long(i) < long(file.size()); ++i) {
        run = std::abs(int(rec[at + i]) - int(file[f + long(i)])) <= kQuiet ? run + 1 : 0;
        if (run == 64)
            return at + i - 63;
    }
    return at + n;
}

} // namespace

long HeardAudio::filePositionAt(size_t received) const {
    long position = 0;
    for (const Stretch& s : stretches) {
        if (received <= s.recStart)
            break;
        position = received < s.recEnd ? s.fileStart + long(received - s.recStart) : s.fileEnd();
    }
    return position;
}

HeardAudio followRecording(const std::vector<int16_t>& rec, const std::vector<int16_t>& file) {
    HeardAudio heard;
    const size_t window = 2048;
    long hint = 0; // where the next stretch is looked for first: where the last one ended
    size_t r = 0;
    size_t unmatchedEnd = 0; // where the window of the last unmatched sound ended
    while (r < rec.size()) {
        if (!loud(rec[r])) {
            ++r;
            continue;
        }
        if (r + window > rec.size())
            break; // too short a tail to place
        const long nearby = findInFile(rec, r, window, file, hint - 22050, hint + 22050);
        const long fileAt =
            nearby >= 0 ? nearby : findInFile(rec, r, window, file, 0, long(file.size()));
        if (fileAt < 0) {
            // One fault for each run of such sound, looked through a block at
            // a time so that the file's sound after it is found where it starts.
            if (r >= unmatchedEnd)
                heard.faults.push_back("sound not from the file at recording sample " +
                                       std::to_string(r));
            r += kBlock;
            unmatchedEnd = r + window;
            continue;
        }
        Stretch s{r, r, fileAt};
        // Follow block by block while the sound goes on matching the file.
        size_t at = r;
        for (;;) {
            const long f = fileAt + long(at - r);
            const size_t n =
                std::min({kBlock, rec.size() - at, size_t(std::max(0L, long(file.size()) - f))});
            if (n == 0)
                break;
            size_t loudEnd = at;
            for (size_t i = at; i < at + n; ++i)
                if (loud(rec[i]))
                    loudEnd = i + 1;
            if (loudEnd == at)
                break; // silence
            const bool stops = loudEnd < at + n && at + n - loudEnd >= 64;
            const size_t len = stops ? loudEnd - at : n;
            if (len >= 64 && correlation(&rec[at], &file[f], len) < kSame) {
                // The sink sends nothing while no stream plays, so another
                // place of the file may follow with no silence between: the
                // stretch ends where the samples stop agreeing.
                at = switchPoint(rec, at, file, f, len);
                break;
            }
            at += len;
            if (stops || n < kBlock)
                break;
        }
        if (at == r) {
            // Like the file in shape but not sample for sample, as a fade or
            // a change of level is: a fault, and on to where it is the file.
            heard.faults.push_back("sound only like the file at recording sample " +
                                   std::to_string(r));
            r = std::max(r + 1, followPoint(rec, r, file, fileAt, window));
            continue;
        }
        s.recEnd = at;
        heard.stretches.push_back(s);
        hint = s.fileEnd();
        r = at;
    }
    return heard;
}

} // namespace mcitest
