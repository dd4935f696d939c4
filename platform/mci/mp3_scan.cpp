#include "platform/mci/mp3_scan.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mci {
namespace {

// Frames that must follow each other before a sync word counts as the start.
constexpr int kConfirmFrames = 3;
// How far into the file the first frame is searched (tags and junk before it).
constexpr size_t kSearchLimit = 1 << 20;

struct Header {
    int version = 0;      // 1, 2, or 25 for MPEG-2.5
    int layer = 0;        // 1 to 3
    uint32_t bitrate = 0; // kbit/s; 0 for free format
    uint32_t sampleRate = 0;
    bool padded = false;
    bool mono = false;
    uint32_t fixedBits = 0; // version, layer and sample rate: equal in every frame of a stream

    uint32_t samplesPerFrame() const {
        if (layer == 1)
            return 384;
        if (layer == 2 || version == 1)
            return 1152;
        return 576;
    }
    // Frame size in bytes for a given bitrate in kbit/s.
    uint32_t sizeFor(uint32_t kbps) const {
        if (layer == 1)
            return (12 * kbps * 1000 / sampleRate + (padded ? 1 : 0)) * 4;
        uint32_t factor = (layer == 3 && version != 1) ? 72 : 144;
        return factor * kbps * 1000 / sampleRate + (padded ? 1 : 0);
    }
};

const uint16_t kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};
const uint32_t kSampleRates[3][3] = {
    {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

bool parseHeader(const unsigned char* p, Header* h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    int versionBits = (p[1] >> 3) & 3;
    int layerBits = (p[1] >> 1) & 3;
    int bitrateIndex = p[2] >> 4;
    int rateIndex = (p[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    h->version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h->layer = 4 - layerBits;
    int table = h->version == 1 ? 0 : 1;
    h->bitrate = kBitrates[table][h->layer - 1][bitrateIndex];
    h->sampleRate = kSampleRates[h->version == 1 ? 0 : h->version == 2 ? 1 : 2][rateIndex];
    h->padded = (p[2] >> 1) & 1;
    h->mono = (p[3] >> 6) == 3;
    h->fixedBits = (static_cast<uint32_t>(p[1]) & 0xFE) << 8 | (p[2] & 0x0C);
    return true;
}

// Bytes of the file by position; at() gives len bytes from pos, or nullptr
// past the end.
class Source {
  public:
    explicit Source(size_t size) : size_(size) {}
    virtual ~Source() = default;
    virtual const unsigned char* at(size_t pos, size_t len) = 0;
    size_t size() const { return size_; }
    // Part of the data could not be read: a walk over it would count short.
    bool broken() const { return broken_; }

  protected:
    size_t size_;
    bool broken_ = false;
};

class MemorySource : public Source {
  public:
    MemorySource(const unsigned char* data, size_t size) : Source(size), data_(data) {}
    const unsigned char* at(size_t pos, size_t len) override {
        return pos <= size_ && len <= size_ - pos ? data_ + pos : nullptr;
    }

  private:
    const unsigned char* data_;
};

// Reads the file through a window that moves forward. Reading beats mapping
// here: page faults on a mapped file cost ten times the walk itself.
class FileSource : public Source {
  public:
    FileSource(int fd, size_t size, std::chrono::steady_clock::time_point deadline)
        : Source(size), fd_(fd), buffer_(kWindow), deadline_(deadline) {}
    const unsigned char* at(size_t pos, size_t len) override {
        if (pos > size_ || len > size_ - pos || len > kWindow - kBackoff)
            return nullptr;
        if (pos < start_ || pos + len > end_ || !filled_) {
            if (!fill(pos))
                return nullptr;
        }
        return buffer_.data() + (pos - start_);
    }

  private:
    // Keeps some bytes behind the asked position in the window, since a
    // failed look-ahead goes back to the byte after where it started.
    static constexpr size_t kWindow = size_t{64} * 1024;
    static constexpr size_t kBackoff = size_t{16} * 1024;

    bool fill(size_t pos) {
        // A slow disk or network share must not hold up an open for long.
        if (std::chrono::steady_clock::now() >= deadline_) {
            broken_ = true;
            return false;
        }
        start_ = pos > kBackoff ? pos - kBackoff : 0;
        const size_t want = std::min(kWindow, size_ - start_);
        size_t got = 0;
        while (got < want) {
            ssize_t n =
                pread(fd_, buffer_.data() + got, want - got, static_cast<off_t>(start_ + got));
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        end_ = start_ + got;
        filled_ = true;
        if (got != want)
            broken_ = true;
        return got == want;
    }

    int fd_;
    std::vector<unsigned char> buffer_;
    size_t start_ = 0;
    size_t end_ = 0;
    bool filled_ = false;
    std::chrono::steady_clock::time_point deadline_;
};

class Scanner {
  public:
    explicit Scanner(Source& source) : src_(source), size_(source.size()) {}

    Mp3Scan run() {
        Mp3Scan scan;
        size_t pos = skipId3v2(0);
        Header first;
        if (!findStart(&pos, &first, 0))
            return scan;
        scan.found = true;
        scan.samplesPerFrame = first.samplesPerFrame();
        scan.sampleRate = first.sampleRate;
        scan.freeFormat = first.bitrate == 0;
        readInfoFrame(pos, first, &scan);
        fixed_ = first.fixedBits;

        while (pos + 4 <= size_) {
            Header h;
            uint32_t size = 0;
            if (headerAt(pos, &h) && h.fixedBits == fixed_ && frameSize(pos, h, &size) &&
                pos + size <= size_) {
                ++scan.frames;
                pos += size;
                continue;
            }
            // Junk or a tag in the middle or at the end: look for the stream again.
            size_t next = pos + 1;
            Header again;
            if (!findStart(&next, &again, fixed_))
                break;
            pos = next;
        }
        if (scan.hasInfoFrame && scan.frames > 0)
            --scan.frames;
        return src_.broken() ? Mp3Scan() : scan;
    }

  private:
    bool headerAt(size_t pos, Header* h) {
        const unsigned char* p = src_.at(pos, 4);
        return p && parseHeader(p, h);
    }

    bool textAt(size_t pos, const char* text) {
        const size_t len = std::strlen(text);
        const unsigned char* p = src_.at(pos, len);
        return p && std::memcmp(p, text, len) == 0;
    }

    size_t skipId3v2(size_t pos) {
        while (const unsigned char* p = src_.at(pos, 10)) {
            if (std::memcmp(p, "ID3", 3) != 0 || ((p[6] | p[7] | p[8] | p[9]) & 0x80))
                break;
            size_t tagSize = (static_cast<size_t>(p[6]) << 21) | (p[7] << 14) | (p[8] << 7) | p[9];
            pos += 10 + tagSize + ((p[5] & 0x10) ? 10 : 0);
        }
        return pos;
    }

    // The size of the frame at pos; free-format frames are measured to the
    // next sync word of the same stream.
    bool frameSize(size_t pos, const Header& h, uint32_t* size) {
        if (h.bitrate != 0) {
            *size = h.sizeFor(h.bitrate);
            return *size >= 4;
        }
        if (freeSize_ == 0) {
            for (size_t next = pos + 24; next + 4 <= size_ && next < pos + 8192; ++next) {
                Header n;
                if (headerAt(next, &n) && n.fixedBits == h.fixedBits && n.bitrate == 0) {
                    freeSize_ = static_cast<uint32_t>(next - pos) - (h.padded ? 1 : 0);
                    break;
                }
            }
            if (freeSize_ == 0)
                return false;
        }
        uint32_t slot = h.layer == 1 ? 4 : 1;
        *size = freeSize_ + (h.padded ? slot : 0);
        return true;
    }

    // Advances *pos to the first sync word that starts kConfirmFrames frames
    // in a row (or a chain that runs to the end of the data). With fixed != 0
    // the frames must belong to that stream.
    bool findStart(size_t* pos, Header* out, uint32_t fixed) {
        const size_t limit = fixed ? size_ : std::min(size_, *pos + kSearchLimit);
        for (size_t p = *pos; p + 4 <= limit; ++p) {
            if (!fixed && textAt(p, "ID3")) {
                size_t after = skipId3v2(p);
                if (after > p) {
                    p = after - 1;
                    continue;
                }
            }
            Header h;
            if (!headerAt(p, &h) || (fixed && h.fixedBits != fixed))
                continue;
            uint32_t savedFree = freeSize_;
            if (!fixed)
                freeSize_ = 0;
            if (confirms(p, h)) {
                *pos = p;
                *out = h;
                return true;
            }
            freeSize_ = savedFree;
        }
        return false;
    }

    bool confirms(size_t p, const Header& h) {
        size_t at = p;
        Header cur = h;
        for (int i = 0; i < kConfirmFrames; ++i) {
            uint32_t size = 0;
            if (!frameSize(at, cur, &size))
                return false;
            at += size;
            if (at + 4 > size_)
                return i > 0 || at <= size_; // the chain reaches the end
            Header next;
            if (!headerAt(at, &next) || next.fixedBits != h.fixedBits ||
                (next.bitrate == 0) != (h.bitrate == 0))
                return false;
            cur = next;
        }
        return true;
    }

    void readInfoFrame(size_t pos, const Header& h, Mp3Scan* scan) {
        const uint32_t sideInfo = h.version == 1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
        const unsigned char* header = src_.at(pos, 4);
        const bool crc = header && (header[1] & 1) == 0;
        const size_t xing = pos + 4 + (crc ? 2 : 0) + sideInfo;
        if (textAt(xing, "Xing") || textAt(xing, "Info")) {
            scan->hasInfoFrame = true;
            // LAME's tag: 12 bits of encoder delay, 12 bits of padding, which
            // the decoder drops. Other encoders' tags are not honoured by it.
            const size_t lame = xing + 120;
            const unsigned char* tag = src_.at(lame, 24);
            if (tag && std::memcmp(tag, "LAME", 4) == 0) {
                const unsigned char* d = tag + 21;
                scan->encoderDelay = (d[0] << 4) | (d[1] >> 4);
                scan->padding = ((d[1] & 0x0F) << 8) | d[2];
            }
        }
    }

    Source& src_;
    size_t size_;
    uint32_t fixed_ = 0;
    uint32_t freeSize_ = 0;
};

} // namespace

uint32_t Mp3Scan::durationMs() const {
    if (!found || sampleRate == 0)
        return 0;
    uint64_t samples = frames * samplesPerFrame;
    const uint64_t dropped = uint64_t(encoderDelay) + padding;
    samples = samples > dropped ? samples - dropped : 0;
    return static_cast<uint32_t>(samples * 1000 / sampleRate);
}

Mp3Scan scanMp3(const unsigned char* data, size_t size) {
    MemorySource source(data, size);
    return Scanner(source).run();
}

Mp3Scan scanMp3File(const std::string& path, std::chrono::milliseconds budget) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Mp3Scan();
    struct stat st;
    Mp3Scan scan;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        FileSource source(fd, static_cast<size_t>(st.st_size),
                          std::chrono::steady_clock::now() + budget);
        scan = Scanner(source).run();
    }
    ::close(fd);
    return scan;
}

} // namespace mci
