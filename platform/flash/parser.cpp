/*
 * Builds a Movie from SWF bytes: loadMovieFile loads the file, parseMovie checks the header and
 * Parser walks the tags. readTimeline cuts the stream into tags and frames, and readTag picks a
 * reader by code, which adds a character to the dictionary or puts placements, actions or a label
 * into the current frame. A sprite tag runs readTimeline again on its own data, sharing dictionary
 * and budget. JPEG tables and version 1 fonts are remembered for later tags that refer to them.
 * When the budget is spent, reading stops and what was built is kept.
 */
#include "platform/flash/parser.h"

#include "platform/flash/limits.h"
#include "platform/flash/parse_internal.h"
#include "platform/flash/swf_file.h"
#include "platform/trace.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <utility>

namespace swf {
namespace {

using namespace detail;

// The numbers are the SWF tag codes. Apart from End and ShowFrame, which readTimeline handles
// itself, a tag named here also needs its row in readTag, or it is skipped.
enum Tag : uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JpegTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineBitsLossless = 20,
    DefineBitsJpeg2 = 21,
    DefineShape2 = 22,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJpeg3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    FrameLabel = 43,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    DefineFontInfo2 = 62,
    PlaceObject3 = 70,
    DefineFont3 = 75,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineBitsJpeg4 = 90,
};
// Sizes the table in readTag, so it must rest on the highest code: 90 + 1 gives slots 0 to 90.
// Adding a higher tag means changing this too, or its slot would lie outside the array.
constexpr std::size_t kTagCodes = DefineBitsJpeg4 + 1;
// A dictionary entry: the map's node and the shared content's control block.
constexpr size_t kDictionaryEntryBytes = sizeof(std::pair<const uint16_t, Character>) + 64;

// Keeps what has to outlive a single tag while one movie is read. It holds the movie by reference,
// so the movie must outlive the parser.
class Parser {
  public:
    explicit Parser(Movie& movie) : movie_(movie) {}
    const Budget& budget() const { return budget_; }

    // Reads tags until End or the end of data into `timeline`; nesting > 0 is a sprite.
    void readTimeline(BitReader& r, size_t end, Timeline& timeline, int nesting);

  private:
    // A character read as far as the budget went is defined all the same,
    // so that what was read shows; reading stops after it.
    void define(uint16_t id, Character c, size_t contentBytes) {
        // The first definition of an id wins, as a later one cannot replace what is placed.
        if (movie_.dictionary.emplace(id, std::move(c)).second)
            budget_.take(kDictionaryEntryBytes + contentBytes);
    }
    // Defines id as a character of kind whose content sits in slot.
    template <class T>
    void define(uint16_t id, Character::Kind kind, std::shared_ptr<const T> Character::*slot,
                std::shared_ptr<T> content) {
        // slot is the member that goes with kind. The two must match, since code that uses a
        // character checks kind and then follows that pointer. Only the struct's own size is
        // charged here; the elements of its vectors are charged as they are read.
        Character c;
        c.kind = kind;
        c.*slot = std::move(content);
        define(id, std::move(c), sizeof(T));
    }
    // One tag's data (end bytes from r's start) and where it goes.
    struct TagData {
        uint16_t code;
        // A reader limited to this tag, so a failure or overrun in it leaves the timeline's own
        // reader untouched.
        BitReader& r;
        size_t end;
        Frame& frame;
        int nesting;
    };
    using TagReader = void (Parser::*)(const TagData&);

    void readTag(const TagData& t);
    void readBackground(const TagData& t);
    void readShapeTag(const TagData& t);
    void readMorphTag(const TagData& t);
    void readJpegTables(const TagData& t);
    void readJpegTag(const TagData& t);
    void readLosslessTag(const TagData& t);
    void readFontTag(const TagData& t);
    void readFontInfoTag(const TagData& t);
    void readEditTextTag(const TagData& t);
    void readTextTag(const TagData& t);
    void readButton(const TagData& t);
    void readSprite(const TagData& t);
    void readPlace(const TagData& t);
    void readDoAction(const TagData& t);
    void readFrameLabel(const TagData& t);

    Movie& movie_;
    Budget budget_;
    bool backgroundSet_ = false;
    // Holds the first JPEG tables tag for the DefineBits images that come after it.
    std::vector<uint8_t> jpegTables_;
    std::map<uint16_t, std::shared_ptr<Font>> fonts_; // DefineFont 1, awaiting their info
};

// Frames are gathered in a local Frame and handed to the timeline at each ShowFrame. However the
// loop ends, the timeline has at least one frame, which may be empty.
void Parser::readTimeline(BitReader& r, size_t end, Timeline& timeline, int nesting) {
    Frame frame;
    while (r.ok() && r.pos() + 2 <= end && !budget_.spent()) {
        uint16_t head = r.u16();
        // The head packs a 10-bit code above a 6-bit length: 0x0243 is code 9 with 3 bytes, a
        // background colour. A length of 63 means that the real one follows in 32 bits.
        uint16_t code = head >> 6;
        size_t len = head & 0x3f;
        if (len == 0x3f)
            len = r.u32();
        if (!r.ok())
            break;
        // A tag running past the data is read as far as the data goes.
        const size_t tagEnd = len > end - r.pos() ? end : r.pos() + len;
        if (code == End)
            break;
        if (code == ShowFrame) {
            // When the cap or the budget stops the loop here, the frame gathered so far is not
            // lost: the code after the loop adds it if it holds tags or actions.
            if (timeline.frames.size() >= limits::kMaxFrames ||
                !budget_.push(timeline.frames, Frame()))
                break;
            std::swap(timeline.frames.back(), frame); // and the next frame starts empty
        } else if (frame.tags.size() < limits::kMaxTagsPerFrame) {
            BitReader tag(r.here(), tagEnd - r.pos());
            readTag({code, tag, tagEnd - r.pos(), frame, nesting});
        }
        // Moves on by the tag's length, not by what its reader used. Unknown tags, failed readers
        // and unread trailing fields thus leave the next tag in its place.
        r.skip(tagEnd - r.pos());
    }
    // Tags after the last ShowFrame still show, as Flash Player does, and so
    // does a frame cut short by the budget (one more frame is a few bytes).
    if (!frame.tags.empty() || !frame.actions.empty() || timeline.frames.empty())
        timeline.frames.push_back(std::move(frame));
}

void Parser::readTag(const TagData& t) {
    // One reader per family of tags, found by the tag's code; other tags are skipped.
    static constexpr std::array<TagReader, kTagCodes> kReaders = [] {
        // Starts out all null, and a code without a row below stays null, which readTag takes as
        // nothing to do. The table is built at compile time, so finding a reader is a single
        // index.
        std::array<TagReader, kTagCodes> readers{};
        const std::pair<Tag, TagReader> families[] = {
            {SetBackgroundColor, &Parser::readBackground},
            {DefineShape, &Parser::readShapeTag},
            {DefineShape2, &Parser::readShapeTag},
            {DefineShape3, &Parser::readShapeTag},
            {DefineShape4, &Parser::readShapeTag},
            {DefineMorphShape, &Parser::readMorphTag},
            {DefineMorphShape2, &Parser::readMorphTag},
            {JpegTables, &Parser::readJpegTables},
            {DefineBits, &Parser::readJpegTag},
            {DefineBitsJpeg2, &Parser::readJpegTag},
            {DefineBitsJpeg3, &Parser::readJpegTag},
            {DefineBitsJpeg4, &Parser::readJpegTag},
            {DefineBitsLossless, &Parser::readLosslessTag},
            {DefineBitsLossless2, &Parser::readLosslessTag},
            {DefineFont, &Parser::readFontTag},
            {DefineFont2, &Parser::readFontTag},
            {DefineFont3, &Parser::readFontTag},
            {DefineFontInfo, &Parser::readFontInfoTag},
            {DefineFontInfo2, &Parser::readFontInfoTag},
            {DefineEditText, &Parser::readEditTextTag},
            {DefineText, &Parser::readTextTag},
            {DefineText2, &Parser::readTextTag},
            {DefineButton, &Parser::readButton},
            {DefineButton2, &Parser::readButton},
            {DefineSprite, &Parser::readSprite},
            {PlaceObject, &Parser::readPlace},
            {PlaceObject2, &Parser::readPlace},
            {PlaceObject3, &Parser::readPlace},
            {RemoveObject, &Parser::readPlace},
            {RemoveObject2, &Parser::readPlace},
            {DoAction, &Parser::readDoAction},
            {FrameLabel, &Parser::readFrameLabel},
        };
        for (const auto& [code, reader] : families)
            readers[code] = reader;
        return readers;
    }();
    // A 10-bit code can be as high as 1023, hence the bound before the index.
    if (t.code < kReaders.size() && kReaders[t.code])
        (this->*kReaders[t.code])(t);
}

// Only the main timeline sets the colour; in a sprite the tag is ignored.
void Parser::readBackground(const TagData& t) {
    // Flash Player keeps the first one; later ones change nothing.
    if (t.nesting == 0 && !backgroundSet_) {
        movie_.background = readRgb(t.r);
        // Set only after a whole colour was read, so a tag that breaks off doesn't block the next
        // one.
        backgroundSet_ = t.r.ok();
    }
}

// The version is what tells readShape and its style readers which layout to expect: alpha in
// colours from 3 on, long style counts from 2 on, caps, joins and filled lines from 4 on.
void Parser::readShapeTag(const TagData& t) {
    BitReader& r = t.r;
    const int version = t.code == DefineShape    ? 1
                        : t.code == DefineShape2 ? 2
                        : t.code == DefineShape3 ? 3
                                                 : 4;
    uint16_t id = r.u16();
    auto shape = std::make_shared<Shape>();
    shape->bounds = readRect(r);
    if (version == 4) {
        // The bounds of the edges without their strokes; they are read only to reach the flags.
        readRect(r);
        shape->nonZero = r.u8() & 0x04;
    }
    // The result is not looked at: a shape that breaks off is defined with the paths it has, so
    // that placements of its id still find it.
    readShape(r, version, true, budget_, *shape);
    define(id, Character::Kind::kShape, &Character::shape, shape);
}

// Unlike a shape, a morph whose reader reports failure is not defined at all, and its id stays
// free for a later tag.
void Parser::readMorphTag(const TagData& t) {
    uint16_t id = t.r.u16();
    auto morph = std::make_shared<MorphShape>();
    if (readMorphShape(t.r, t.code == DefineMorphShape ? 1 : 2, budget_, *morph))
        define(id, Character::Kind::kMorph, &Character::morph, morph);
}

// Has no id in front, so the whole tag is table data. The size is charged before the copy, so
// tables beyond the budget are not allocated. Once tables are held, a later tag changes nothing.
void Parser::readJpegTables(const TagData& t) {
    if (jpegTables_.empty() && budget_.take(t.end))
        jpegTables_.assign(t.r.here(), t.r.here() + t.end);
}

// The data holds the id, then for the two alpha tags the image's length, for DefineBitsJpeg4 one
// more 16-bit field, then the image and its alpha plane. With 1000 bytes left and an alphaOffset
// of 800, the image is the first 800 bytes and the plane the last 200.
void Parser::readJpegTag(const TagData& t) {
    BitReader& r = t.r;
    uint16_t id = r.u16();
    const bool withAlpha = t.code == DefineBitsJpeg3 || t.code == DefineBitsJpeg4;
    uint32_t alphaOffset = 0;
    if (withAlpha) {
        alphaOffset = r.u32();
        if (t.code == DefineBitsJpeg4)
            r.u16();
    }
    // Past this test the image can't reach beyond the tag, so the pointer sums below stay inside
    // its data.
    if (!r.ok() || alphaOffset > r.remaining())
        return;
    // The image runs up to the alpha plane, or to the tag's end without one.
    const size_t imageSize = withAlpha ? alphaOffset : r.remaining();
    auto bm = std::make_shared<Bitmap>();
    // Only DefineBits leaves its tables to the separate tag; the other images bring their own and
    // get an empty list.
    static const std::vector<uint8_t> kNoTables;
    if (!readJpegBitmap(r.here(), imageSize, t.code == DefineBits ? jpegTables_ : kNoTables,
                        budget_, *bm))
        return;
    if (alphaOffset)
        applyAlphaPlane(r.here() + imageSize, r.remaining() - imageSize, *bm);
    define(id, Character::Kind::kBitmap, &Character::bitmap, bm);
}

// DefineBitsLossless2 is the variant with alpha, which the reader learns from the flag. An image
// that fails to decode is not defined.
void Parser::readLosslessTag(const TagData& t) {
    uint16_t id = t.r.u16();
    auto bm = std::make_shared<Bitmap>();
    if (readLosslessBitmap(t.r, t.end, t.code == DefineBitsLossless2, budget_, *bm))
        define(id, Character::Kind::kBitmap, &Character::bitmap, bm);
}

void Parser::readFontTag(const TagData& t) {
    uint16_t id = t.r.u16();
    auto font = std::make_shared<Font>();
    const int version = t.code == DefineFont ? 1 : t.code == DefineFont2 ? 2 : 3;
    if (!readFont(t.r, t.end, version, budget_, *font))
        return;
    // fonts_ and the dictionary point to the same Font, so codes filled in later through fonts_
    // also show in the dictionary. The later font tags carry their own code table and need no
    // entry here.
    if (t.code == DefineFont)
        fonts_.emplace(id, font);
    define(id, Character::Kind::kFont, &Character::font, font);
}

void Parser::readFontInfoTag(const TagData& t) {
    // Fills in the code table of a DefineFont read earlier, before it is shared.
    auto it = fonts_.find(t.r.u16());
    // An info tag that comes before its font, or names an unknown one, does nothing.
    if (it != fonts_.end())
        readFontInfo(t.r, t.end, budget_, *it->second);
}

void Parser::readEditTextTag(const TagData& t) {
    uint16_t id = t.r.u16();
    auto text = std::make_shared<EditText>();
    if (readEditText(t.r, budget_, *text))
        define(id, Character::Kind::kEditText, &Character::editText, text);
}

// DefineText2 stores its colours with alpha, DefineText without. Text that breaks off is defined
// with its complete runs, since readText returns true for it.
void Parser::readTextTag(const TagData& t) {
    uint16_t id = t.r.u16();
    auto text = std::make_shared<Text>();
    if (readText(t.r, t.code == DefineText2, budget_, *text))
        define(id, Character::Kind::kText, &Character::text, text);
}

// The nesting cap ends the recursion through readTimeline; a sprite beyond it is left undefined.
// Characters defined inside a sprite go into the one dictionary of the movie, and the sprite
// itself is added after its own tags have been read.
void Parser::readSprite(const TagData& t) {
    if (t.nesting >= limits::kMaxSpriteNesting)
        return;
    uint16_t id = t.r.u16();
    t.r.u16(); // frame count: the ShowFrame tags are what counts
    auto sprite = std::make_shared<Timeline>();
    // t.end and t.r.pos() both count from the tag's start, so the four bytes already read need no
    // correction.
    readTimeline(t.r, t.end, *sprite, t.nesting + 1);
    define(id, Character::Kind::kSprite, &Character::sprite, sprite);
}

void Parser::readDoAction(const TagData& t) {
    readActions(t.r, t.end, budget_, t.frame.actions);
}

// A label that does not fit the budget is dropped and the frame stays without one.
void Parser::readFrameLabel(const TagData& t) {
    std::string label = t.r.str();
    if (budget_.takeString(label))
        t.frame.label = std::move(label);
}

// Turns the five place and remove tags into one PlaceTag for Player::applyTags. The has-flags
// record which fields the data carried, because the player leaves the other properties of an
// object as they are.
void Parser::readPlace(const TagData& t) {
    const uint16_t code = t.code;
    BitReader& r = t.r;
    PlaceTag p;
    if (code == RemoveObject || code == RemoveObject2) {
        p.isRemove = true;
        // The older remove tag also names the character, but the depth alone finds the object.
        if (code == RemoveObject)
            r.u16();
        p.depth = r.u16();
    } else if (code == PlaceObject) {
        p.hasCharacter = p.hasMatrix = true;
        p.characterId = r.u16();
        p.depth = r.u16();
        p.matrix = readMatrix(r);
        // The colour transform is optional here and has no flag: bytes left over mean that it is
        // there.
        if (r.remaining() > 0) {
            p.cxform = readCxform(r, false);
            p.hasCxform = true;
        }
    } else {
        uint8_t flags = r.u8();
        uint8_t flags3 = code == PlaceObject3 ? r.u8() : 0;
        p.depth = r.u16();
        // The class name stands before the character id, so it is read although it isn't kept.
        if (flags3 & 0x08 || ((flags3 & 0x10) && (flags & 0x02)))
            r.str(); // class name
        p.move = flags & 0x01;
        p.hasCharacter = flags & 0x02;
        if (p.hasCharacter)
            p.characterId = r.u16();
        // Assigns the has-flag and tests it in one step, here and below. The optional fields
        // follow one another without markers, so each flagged one must be read before the next can
        // be found.
        if ((p.hasMatrix = flags & 0x04))
            p.matrix = readMatrix(r);
        if ((p.hasCxform = flags & 0x08))
            p.cxform = readCxform(r, true);
        if ((p.hasRatio = flags & 0x10))
            p.ratio = r.u16();
        if (flags & 0x20)
            r.str(); // instance name
        if ((p.hasClipDepth = flags & 0x40))
            p.clipDepth = r.u16();
        if ((p.hasFilters = flags3 & 0x01)) {
            auto filters = std::make_shared<std::vector<Filter>>();
            // Without room for the filter list the whole placement is dropped.
            if (!budget_.take(sizeof(std::vector<Filter>) + 64))
                return;
            readFilters(r, budget_, *filters);
            p.filters = std::move(filters);
        }
        if ((p.hasBlendMode = flags3 & 0x02))
            p.blendMode = r.u8();
    }
    // A placement cut off part-way is dropped, as its last fields would hold no real values.
    if (r.ok())
        budget_.push(t.frame.tags, std::move(p));
}

// Reads records up to a zero byte, then the actions that run on release. The older tag has one
// action list right after the records, while the newer has a chain of condition blocks reached
// through an offset. The button is defined even if its records break off.
void Parser::readButton(const TagData& t) {
    const uint16_t code = t.code;
    BitReader& r = t.r;
    const size_t end = t.end;
    uint16_t id = r.u16();
    auto button = std::make_shared<Button>();
    size_t actionsAt = 0;
    if (code == DefineButton2) {
        r.u8();
        uint16_t off = r.u16();
        // The offset counts from its own field, which starts two bytes back. The field lies at
        // byte 3, so after reading it the position is 5, and an offset of 20 leads to byte 23.
        // Zero means that there are no actions.
        actionsAt = off ? r.pos() - 2 + off : 0;
    }
    while (r.ok()) {
        uint8_t flags = r.u8();
        if (flags == 0)
            break;
        ButtonRecord rec;
        rec.states = flags & 0x0f;
        rec.characterId = r.u16();
        rec.depth = r.u16();
        rec.matrix = readMatrix(r);
        if (code == DefineButton2)
            rec.cxform = readCxform(r, true);
        if (flags & 0x30)
            break; // filters and blend modes: the records after them are unreadable
        if (r.ok() && !budget_.push(button->records, rec))
            break;
    }
    if (code == DefineButton) {
        readActions(r, end, budget_, button->onRelease);
    } else {
        // A block opens with its size, which leads to the next block, and its conditions. Size 0
        // marks the last block, which runs to the tag's end.
        while (actionsAt && actionsAt + 4 <= end) {
            // r.here() - r.pos() is the tag's first byte. The blocks are found from there and not
            // from where r stands, since the record loop may have stopped early.
            BitReader a(r.here() - r.pos() + actionsAt, end - actionsAt);
            uint16_t size = a.u16();
            uint16_t cond = a.u16();
            // A size larger than the data left is cut to it.
            const size_t stop = size ? std::min(end - actionsAt, size_t{size}) : end - actionsAt;
            // Released over the button (OverDownToOverUp) is a click.
            if (cond & 0x08)
                readActions(a, stop, budget_, button->onRelease);
            if (!size || budget_.spent())
                break;
            // The size isn't zero here, so the loop moves forward each time and comes to an end.
            actionsAt += size;
        }
    }
    define(id, Character::Kind::kButton, &Character::button, button);
}

} // namespace

// Null for data that readSwfFile refuses, for a header cut short and for a stage size that is
// negative or too large. Past those checks a movie is returned, however little of its tags could
// be read.
std::shared_ptr<const Movie> parseMovie(const uint8_t* data, size_t size) {
    SwfFile file;
    if (!readSwfFile(data, size, file))
        return nullptr;
    auto movie = std::make_shared<Movie>();
    movie->version = file.version;
    BitReader r(file.body.data(), file.body.size());
    movie->frameSize = readRect(r);
    // Frames per second in 8.8 fixed point: 0x0C00 is 3072, and / 256 below makes that 12.
    uint16_t rate = r.u16();
    r.u16(); // frame count
    if (!r.ok())
        return nullptr;
    const Rect& fs = movie->frameSize;
    if (fs.width() < 0 || fs.height() < 0 || fs.width() > limits::kMaxStageTwips ||
        fs.height() > limits::kMaxStageTwips)
        return nullptr;
    movie->frameRate = rate / 256.0;
    Parser parser(*movie);
    // r stands right after the header, where the main timeline's tags begin.
    parser.readTimeline(r, file.body.size(), movie->timeline, 0);
    // Tells a movie shortened by the budget from one whose data simply ended.
    movie->cut = parser.budget().spent();
    TRACE("flash",
          "movie v%u %dx%d twips, %.2f fps, %zu frames, %zu characters, %zu record bytes%s",
          movie->version, fs.width(), fs.height(), movie->frameRate, movie->timeline.frames.size(),
          movie->dictionary.size(), parser.budget().recordBytes(),
          movie->cut ? ", cut at the budget" : "");
    return movie;
}

// Null when the file can't be opened or is over the cap, and otherwise whatever parseMovie makes
// of the bytes.
std::shared_ptr<const Movie> loadMovieFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return nullptr;
    std::vector<uint8_t> data;
    // Held whole while it is read: sized once, so that no regrowth doubles it.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        // Only a hint for the reservation. ftell gives -1 on failure, and then, as for an empty
        // file, nothing is reserved and the vector grows as it is filled.
        const long size = std::ftell(f);
        if (size > 0)
            data.reserve(std::min<size_t>(static_cast<size_t>(size), limits::kMaxFileBytes));
        std::rewind(f);
    }
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Tested before the insert and on the bytes really read, so the cap holds even if the file
        // grows meanwhile.
        if (data.size() + n > limits::kMaxFileBytes) {
            std::fclose(f);
            return nullptr;
        }
        data.insert(data.end(), buf, buf + n);
    }
    std::fclose(f);
    return parseMovie(data.data(), data.size());
}

} // namespace swf
