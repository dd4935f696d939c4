// A small SWF writer: enough to author the local banner and the movies the
// tests build for each tag family. Coordinates are twips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swfw {

using Bytes = std::vector<uint8_t>;

class BitWriter {
  public:
    void ub(uint32_t v, unsigned n);
    void sb(int32_t v, unsigned n) { ub(static_cast<uint32_t>(v), n); }
    void align();
    void u8(uint8_t v);
    void u16(uint16_t v);
    void u32(uint32_t v);
    void bytes(const Bytes& b);
    void str(const std::string& s);
    Bytes take();

  private:
    Bytes out_;
    uint8_t acc_ = 0;
    unsigned n_ = 0;
};

// Bits needed to hold v as a signed field.
unsigned sbits(int32_t v);

struct Rgba {
    uint8_t r, g, b, a = 255;
};

struct Mat {
    double a = 1, b = 0, c = 0, d = 1;
    int32_t tx = 0, ty = 0;
};

void rect(BitWriter& w, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax);
void matrix(BitWriter& w, const Mat& m);
void rgb(BitWriter& w, Rgba c);
void rgba(BitWriter& w, Rgba c);
// CXFORMWITHALPHA with multiply (256 = 1) and add terms, order r g b a.
void cxform(BitWriter& w, const int16_t mul[4], const int16_t add[4]);

struct Fill {
    enum class Kind { kSolid, kLinear, kRadial, kFocal, kBitmap } kind = Kind::kSolid;
    Rgba color{0, 0, 0};
    Mat m;
    std::vector<std::pair<uint8_t, Rgba>> stops;
    double focal = 0; // Focal: -1 to 1
    uint16_t bitmapId = 0;
    bool clipped = false;
};

struct Line {
    uint16_t width;
    Rgba color;
    bool noScale = false; // DefineShape4: the width is kept however the shape is scaled
};

// Builds the records of a DefineShape 1 to 4 (or of a font glyph, without styles).
class ShapeWriter {
  public:
    explicit ShapeWriter(int version) : version_(version) {}
    uint32_t addFill(const Fill& f);
    uint32_t addLine(const Line& l);
    void style(uint32_t fill0, uint32_t fill1, uint32_t line); // 1-based, 0 = none
    // DefineShape4: fill by the non-zero rule instead of even-odd.
    void setNonZero(bool on) { nonZero_ = on; }
    void moveTo(int32_t x, int32_t y);
    void lineTo(int32_t x, int32_t y);
    void curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
    // A closed polygon filled with `fill` on its right (clockwise on screen).
    void polygon(const std::vector<std::pair<int32_t, int32_t>>& pts, uint32_t fill);
    void rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t fill,
                   uint32_t line = 0);

    // Tag body of DefineShape<version> for character `id`.
    Bytes defineShape(uint16_t id) const;
    // A glyph's SHAPE: records only, fill style 1 implied.
    Bytes glyph() const;

  private:
    struct Rec {
        int kind; // 0 style, 1 move, 2 line, 3 curve
        int32_t a, b, c, d;
    };
    Bytes records(bool withStyles) const;
    int version_;
    bool nonZero_ = false;
    std::vector<Fill> fills_;
    std::vector<Line> lines_;
    std::vector<Rec> recs_;
    int32_t x_ = 0, y_ = 0;
    int32_t minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    bool any_ = false;
    void extend(int32_t x, int32_t y);
};

struct Place {
    uint16_t depth = 1;
    uint16_t characterId = 0; // 0 = none (modify)
    bool move = false;
    bool hasMatrix = false;
    Mat m;
    bool hasCxform = false;
    int16_t mul[4] = {256, 256, 256, 256}, add[4] = {0, 0, 0, 0};
    int ratio = -1;
    uint16_t clipDepth = 0;
    // PlaceObject3 only: a FILTERLIST as it is stored, and a blend mode (0 = none).
    Bytes filters;
    uint8_t blendMode = 0;
};
Bytes placeObject2(const Place& p);
Bytes placeObject3(const Place& p);

// A tag with its record header.
Bytes tag(uint16_t code, const Bytes& body);

// A zlib stream of `raw` at the best compression; empty if compression fails.
Bytes deflate(const Bytes& raw);

class MovieWriter {
  public:
    MovieWriter(int32_t widthTwips, int32_t heightTwips, double fps, uint8_t version = 8);
    void add(uint16_t code, const Bytes& body) { append(tag(code, body)); }
    void append(const Bytes& raw) { body_.insert(body_.end(), raw.begin(), raw.end()); }
    void showFrame() { add(1, {}); }
    // The whole file; 'F' plain, 'C' zlib, 'Z' LZMA; empty if compression fails.
    Bytes finish(char compression = 'F') const;

  private:
    Bytes body_;
    int32_t w_, h_;
    double fps_;
    uint8_t version_;
};

bool writeFile(const std::string& path, const Bytes& data);

} // namespace swfw
