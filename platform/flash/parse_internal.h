// Readers shared by the tag parsers.
#pragma once

#include "platform/flash/bit_reader.h"
#include "platform/flash/movie.h"
#include "platform/flash/parse_budget.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace swf::detail {

// Coordinates stay well inside int32 whatever deltas a file adds up.
inline int32_t clampCoord(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -(1 << 30), 1 << 30));
}

// The move of a straight edge record, read after its straight flag and bit
// count: both axes for a general line, else the one axis its flag names.
struct EdgeDelta {
    int64_t dx = 0, dy = 0;
};
EdgeDelta readStraightEdge(BitReader& r, unsigned bits);

Rect readRect(BitReader& r);
Matrix readMatrix(BitReader& r);
ColorTransform readCxform(BitReader& r, bool withAlpha);
Rgba readRgb(BitReader& r);
Rgba readRgba(BitReader& r);

// shapeVersion: 1 to 4 for DefineShape1..4; glyphs use 1 with no style arrays.
bool readShape(BitReader& r, int shapeVersion, bool withStyles, Budget& budget, Shape& out);
bool readFillStyles(BitReader& r, int shapeVersion, Budget& budget, std::vector<FillStyle>& out);
bool readFillStyle(BitReader& r, int shapeVersion, Budget& budget, FillStyle& out);
bool readMorphShape(BitReader& r, int morphVersion, Budget& budget, MorphShape& out);

// Bitmap tags; `tables` is the movie's JPEGTables content, if any.
bool readJpegBitmap(const uint8_t* data, size_t size, const std::vector<uint8_t>& tables,
                    Budget& budget, Bitmap& out);
bool readLosslessBitmap(BitReader& r, size_t tagEnd, bool withAlpha, Budget& budget, Bitmap& out);
bool applyAlphaPlane(const uint8_t* zdata, size_t size, Bitmap& bm);

bool readFont(BitReader& r, size_t tagEnd, int fontVersion, Budget& budget, Font& out);
bool readText(BitReader& r, bool withAlpha, Budget& budget, Text& out);
bool readEditText(BitReader& r, Budget& budget, EditText& out);
// DefineFontInfo 1 and 2: the code table of a DefineFont.
void readFontInfo(BitReader& r, size_t tagEnd, Budget& budget, Font& font);

// PlaceObject3's filter list.
bool readFilters(BitReader& r, Budget& budget, std::vector<Filter>& out);

// Actions of a DoAction tag or a button, appended to `out`; keeps the ones the
// player runs.
void readActions(BitReader& r, size_t end, Budget& budget, std::vector<Action>& out);

} // namespace swf::detail
