// Test audio made on the spot: sine WAVs encoded by lame, and a decoder that
// counts what GStreamer really plays.
#pragma once

#include <string>

namespace mcitest {

// A fresh temporary folder, removed with everything in it by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Encodes seconds of a 440 Hz sine (44.1 kHz stereo) to an MP3 at path with
// the given lame options ("-b 128", "-V 4 -t"). Returns false when lame fails.
bool makeMp3(const std::string& path, double seconds, const std::string& lameOptions);

// Writes bytes to path.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// The playing time of a file measured by decoding all of it to raw samples
// with GStreamer; -1 when it does not decode.
double decodedSeconds(const std::string& path);

} // namespace mcitest
