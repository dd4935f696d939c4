// A walk over the frame headers of an MPEG audio file: the true length of
// files whose VBR header is missing, wrong, or describes more than the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mci {

struct Mp3Scan {
    bool found = false;          // a chain of valid frames was found
    uint64_t frames = 0;         // audio frames, not counting a Xing/Info frame
    uint32_t samplesPerFrame = 0;
    uint32_t sampleRate = 0;
    bool freeFormat = false;
    bool hasInfoFrame = false;   // the first frame is a Xing/Info header, which plays no sound
    uint32_t encoderDelay = 0;   // from a LAME tag: samples to drop at the start
    uint32_t padding = 0;        // and at the end

    // The playing time of the audio frames less the encoder's delay and
    // padding, in milliseconds (rounded down).
    uint32_t durationMs() const;
};

// Scans a file held in memory.
Mp3Scan scanMp3(const unsigned char* data, size_t size);
// Scans a file on disk; a file that cannot be read gives found == false.
Mp3Scan scanMp3File(const std::string& path);

} // namespace mci
