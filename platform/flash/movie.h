// The parsed form of a SWF movie: its dictionary of characters and its timeline.
// Plain data with no Qt, so that tools, tests and the fuzzer use it headless.
// Coordinates are in twips (1/20 pixel) as in the file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace swf {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Rect {
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int32_t width() const { return xMax - xMin; }
    int32_t height() const { return yMax - yMin; }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Matrix operator*(const Matrix& inner) const; // this applied after inner
};

// c' = clamp(c * mul / 256 + add), per channel; order r, g, b, a.
struct ColorTransform {
    int16_t mul[4] = {256, 256, 256, 256};
    int16_t add[4] = {0, 0, 0, 0};
    bool isIdentity() const;
    Rgba apply(Rgba c) const;
    ColorTransform operator*(const ColorTransform& inner) const; // this applied after inner
};

struct GradientStop {
    uint8_t ratio = 0;
    Rgba color;
};

struct FillStyle {
    enum class Kind { kSolid, kLinear, kRadial, kFocal, kBitmap };
    Kind kind = Kind::kSolid;
    Rgba color;
    Matrix matrix;                   // gradient or bitmap space to shape space
    std::vector<GradientStop> stops; // gradients
    uint8_t spread = 0;              // 0 pad, 1 reflect, 2 repeat
    bool linearRgb = false;          // gradient interpolated in linear light
    double focal = 0;                // focal gradients, -1 to 1
    uint16_t bitmapId = 0;
    bool repeat = true, smooth = true; // bitmaps
};

struct LineStyle {
    uint16_t width = 0; // twips; 0 draws a hairline
    Rgba color;
    bool hasFill = false;
    FillStyle fill;
    uint8_t startCap = 0, endCap = 0, join = 0; // 0 round, 1 none/bevel, 2 square/miter
    double miterLimit = 3;
    bool noHScale = false, noVScale = false; // width kept when the shape is scaled that way
};

struct PathCmd {
    enum class Op : uint8_t { kMove, kLine, kCurve };
    Op op = Op::kMove;
    int32_t cx = 0, cy = 0; // control point of a curve
    int32_t x = 0, y = 0;
};

struct Path {
    uint32_t style = 0; // index into the shape's fills or lines
    std::vector<PathCmd> cmds;
};

// Fills of one style group, drawn in order, then its strokes on top.
struct ShapeLayer {
    std::vector<Path> fills;
    std::vector<Path> strokes;
};

struct Shape {
    Rect bounds;
    bool nonZero = false; // fills use the non-zero rule, else even-odd
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::vector<ShapeLayer> layers;
};

// One record of a morph shape, with its geometry at the start and at the end.
struct MorphRecord {
    enum class Kind : uint8_t { kStyle, kEdge };
    Kind kind = Kind::kStyle;
    uint8_t changes = 0;                     // Style: 1 move, 2 fill0, 4 fill1, 8 line
    uint32_t fill0 = 0, fill1 = 0, line = 0; // 1-based, 0 = none
    PathCmd start, end;                      // absolute; Style uses x, y as the move target
};

struct MorphShape {
    std::vector<FillStyle> startFills, endFills;
    std::vector<LineStyle> startLines, endLines;
    std::vector<MorphRecord> records;
};

// The shape a morph shows at ratio t (0 = start, 1 = end).
Shape morphAt(const MorphShape& m, double t);

struct Bitmap {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb; // premultiplied 0xAARRGGBB, row-major
    // Formats decoded by the renderer (PNG, GIF); empty once decoded above.
    // Their size is the one their header gives, its pixels already counted
    // against the movie's budget; an image that decodes to another size is
    // not drawn.
    std::vector<uint8_t> encoded;
};

struct Font {
    std::vector<Shape> glyphs;
    std::vector<uint16_t> codes;     // character of each glyph, when the font has a code table
    std::vector<int16_t> advances;   // em units, when the font has layout
    int32_t ascent = 0, descent = 0; // em units, 0 when unknown
    std::string name;
    bool bold = false, italic = false;
    double unitsPerEm = 1024; // 20480 for fonts with twip-resolution glyphs
};

// A text field; drawn with its initial text only (no script can change it here).
struct EditText {
    Rect bounds;
    uint16_t fontId = 0; // 0: no embedded font, drawn with a system font
    uint16_t height = 240;
    Rgba color{0, 0, 0, 255};
    bool border = false, html = false, useOutlines = false, wordWrap = false, multiline = false,
         autoSize = false;
    uint8_t align = 0; // 0 left, 1 right, 2 centre, 3 justify
    uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    int16_t leading = 0;
    std::string text; // as stored: plain or HTML
};

struct TextRun {
    uint16_t fontId = 0;
    Rgba color;
    int32_t x = 0, y = 0;
    uint16_t height = 0;
    std::vector<std::pair<uint32_t, int32_t>> glyphs; // index, advance
};

struct Text {
    Rect bounds;
    Matrix matrix;
    std::vector<TextRun> runs;
};

// A filter of PlaceObject3; sizes in stage pixels.
struct Filter {
    enum class Kind : uint8_t {
        kDropShadow,
        kBlur,
        kGlow,
        kBevel,
        kGradientGlow,
        kConvolution,
        kColorMatrix,
        kGradientBevel
    };
    Kind kind = Kind::kBlur;
    Rgba color, highlight; // shadow or glow colour; a bevel's highlight
    double blurX = 0, blurY = 0;
    double angle = 0, distance = 0; // radians, pixels
    double strength = 1;
    bool inner = false, knockout = false, onTop = false;
    uint8_t passes = 1;
    float matrix[20] = {}; // ColorMatrix: rows r, g, b, a of (r, g, b, a, offset)
};

// PlaceObject3's blend modes, as numbered in the file; the field keeps any
// number the file holds.
namespace blend_mode {
inline constexpr uint8_t kNormal = 1;
inline constexpr uint8_t kLayer = 2;
inline constexpr uint8_t kMultiply = 3;
inline constexpr uint8_t kScreen = 4;
inline constexpr uint8_t kLighten = 5;
inline constexpr uint8_t kDarken = 6;
inline constexpr uint8_t kDifference = 7;
inline constexpr uint8_t kAdd = 8;
inline constexpr uint8_t kSubtract = 9;
inline constexpr uint8_t kInvert = 10;
inline constexpr uint8_t kAlpha = 11;
inline constexpr uint8_t kErase = 12;
inline constexpr uint8_t kOverlay = 13;
inline constexpr uint8_t kHardLight = 14;
} // namespace blend_mode

struct Action {
    enum class Op : uint8_t {
        kStop,
        kPlay,
        kGotoFrame,
        kGotoLabel,
        kNextFrame,
        kPrevFrame,
        kGetUrl
    };
    Op op = Op::kStop;
    uint32_t frame = 0;      // 0-based
    std::string url, target; // GetUrl; label for GotoLabel
};

struct PlaceTag {
    bool isRemove = false;
    uint16_t depth = 0;
    bool move = false;
    bool hasCharacter = false, hasMatrix = false, hasCxform = false, hasRatio = false,
         hasClipDepth = false, hasFilters = false, hasBlendMode = false;
    uint16_t characterId = 0;
    Matrix matrix;
    ColorTransform cxform;
    uint16_t ratio = 0;
    uint16_t clipDepth = 0;
    std::shared_ptr<const std::vector<Filter>> filters;
    uint8_t blendMode = blend_mode::kNormal;
};

struct Frame {
    std::vector<PlaceTag> tags;
    std::vector<Action> actions;
    std::string label;
};

struct Timeline {
    std::vector<Frame> frames;
};

struct ButtonRecord {
    uint8_t states = 0; // 1 up, 2 over, 4 down, 8 hit test
    uint16_t characterId = 0;
    uint16_t depth = 0;
    Matrix matrix;
    ColorTransform cxform;
};

struct Button {
    std::vector<ButtonRecord> records;
    std::vector<Action> onRelease;
};

struct Character {
    enum class Kind { kShape, kMorph, kBitmap, kSprite, kText, kButton, kFont, kEditText };
    Kind kind = Kind::kShape;
    std::shared_ptr<const Shape> shape;
    std::shared_ptr<const MorphShape> morph;
    std::shared_ptr<const Bitmap> bitmap;
    std::shared_ptr<const Timeline> sprite;
    std::shared_ptr<const Text> text;
    std::shared_ptr<const Button> button;
    std::shared_ptr<const Font> font;
    std::shared_ptr<const EditText> editText;
};

struct Movie {
    uint8_t version = 0;
    Rect frameSize;
    double frameRate = 12;
    Rgba background{255, 255, 255, 255};
    std::map<uint16_t, Character> dictionary;
    Timeline timeline;
    bool cut = false; // reading stopped where the memory budget ended

    const Character* find(uint16_t id) const {
        auto it = dictionary.find(id);
        return it == dictionary.end() ? nullptr : &it->second;
    }
};

} // namespace swf
