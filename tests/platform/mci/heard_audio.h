// Lines a recording of what a sound server played up with the file that was
// played: which stretch of the file each stretch of sound came from, and where
// the sound breaks off, repeats or skips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mcitest {

// Recording samples [recStart, recEnd) sound file samples from fileStart on.
struct Stretch {
    size_t recStart = 0;
    size_t recEnd = 0;
    long fileStart = 0;
    long fileEnd() const { return fileStart + static_cast<long>(recEnd - recStart); }
};

struct HeardAudio {
    std::vector<Stretch> stretches;
    // Sound that is not the file's audio at the place its stretch predicts.
    std::vector<std::string> faults;

    // The file sample heard last once the first `received` recording samples
    // had arrived: inside a stretch its place, after one its end, 0 before any.
    long filePositionAt(size_t received) const;
};

// Both mono at one rate. Silence separates stretches.
HeardAudio followRecording(const std::vector<int16_t>& recording, const std::vector<int16_t>& file);

} // namespace mcitest
