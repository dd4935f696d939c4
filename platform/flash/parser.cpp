#include "platform/flash/parser.h"

#include "platform/flash/limits.h"
#include "platform/flash/parse_internal.h"
#include "platform/flash/swf_file.h"
#include "platform/trace.h"

#include <cstdio>
#include <map>

namespace swf {
namespace {

using namespace detail;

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

class Parser {
  public:
    explicit Parser(Movie& movie) : movie_(movie) {}

    // Reads tags until End or the end of data into `timeline`; nesting > 0 is a sprite.
    void readTimeline(BitReader& r, size_t end, Timeline& timeline, int nesting);

  private:
    void define(uint16_t id, Character c) {
        // The first definition of an id wins, as a later one cannot replace what is placed.
        movie_.dictionary.emplace(id, std::move(c));
    }
    // Defines id as a character of kind whose content sits in slot.
    template <class T>
    void define(uint16_t id, Character::Kind kind, std::shared_ptr<const T> Character::*slot,
                std::shared_ptr<T> content) {
        Character c;
        c.kind = kind;
        c.*slot = std::move(content);
        define(id, std::move(c));
    }
    void readTag(uint16_t code, BitReader& r, size_t end, Frame& frame, int nesting);
    void readPlace(uint16_t code, BitReader& r, Frame& frame);
    void readButton(uint16_t code, BitReader& r, size_t end);

    Movie& movie_;
    Budget budget_;
    bool backgroundSet_ = false;
    std::vector<uint8_t> jpegTables_;
    std::map<uint16_t, std::shared_ptr<Font>> fonts_; // DefineFont 1, awaiting their info
};

void Parser::readTimeline(BitReader& r, size_t end, Timeline& timeline, int nesting) {
    Frame frame;
    while (r.ok() && r.pos() + 2 <= end) {
        uint16_t head = r.u16();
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
            if (timeline.frames.size() >= limits::kMaxFrames)
                break;
            timeline.frames.push_back(std::move(frame));
            frame = Frame();
        } else if (frame.tags.size() < limits::kMaxTagsPerFrame) {
            BitReader tag(r.here(), tagEnd - r.pos());
            readTag(code, tag, tagEnd - r.pos(), frame, nesting);
        }
        r.skip(tagEnd - r.pos());
    }
    // Tags after the last ShowFrame still show, as Flash Player does.
    if (!frame.tags.empty() || !frame.actions.empty() || timeline.frames.empty())
        timeline.frames.push_back(std::move(frame));
}

void Parser::readTag(uint16_t code, BitReader& r, size_t end, Frame& frame, int nesting) {
    switch (code) {
    case SetBackgroundColor:
        // Flash Player keeps the first one; later ones change nothing.
        if (nesting == 0 && !backgroundSet_) {
            movie_.background = readRgb(r);
            backgroundSet_ = r.ok();
        }
        break;
    case DefineShape:
    case DefineShape2:
    case DefineShape3:
    case DefineShape4: {
        const int version = code == DefineShape    ? 1
                            : code == DefineShape2 ? 2
                            : code == DefineShape3 ? 3
                                                   : 4;
        uint16_t id = r.u16();
        auto shape = std::make_shared<Shape>();
        shape->bounds = readRect(r);
        if (version == 4) {
            readRect(r);
            shape->nonZero = r.u8() & 0x04;
        }
        readShape(r, version, true, budget_, *shape);
        define(id, Character::Kind::kShape, &Character::shape, shape);
        break;
    }
    case DefineMorphShape:
    case DefineMorphShape2: {
        uint16_t id = r.u16();
        auto morph = std::make_shared<MorphShape>();
        if (readMorphShape(r, code == DefineMorphShape ? 1 : 2, budget_, *morph))
            define(id, Character::Kind::kMorph, &Character::morph, morph);
        break;
    }
    case JpegTables:
        if (jpegTables_.empty())
            jpegTables_.assign(r.here(), r.here() + end);
        break;
    case DefineBits:
    case DefineBitsJpeg2:
    case DefineBitsJpeg3:
    case DefineBitsJpeg4: {
        uint16_t id = r.u16();
        size_t imageSize = end - 2;
        uint32_t alphaOffset = 0;
        if (code == DefineBitsJpeg3 || code == DefineBitsJpeg4) {
            alphaOffset = r.u32();
            if (code == DefineBitsJpeg4)
                r.u16();
            if (!r.ok() || alphaOffset > r.remaining())
                break;
            imageSize = alphaOffset;
        } else if (!r.ok()) {
            break;
        } else {
            imageSize = r.remaining();
        }
        auto bm = std::make_shared<Bitmap>();
        static const std::vector<uint8_t> kNoTables;
        if (!readJpegBitmap(r.here(), imageSize, code == DefineBits ? jpegTables_ : kNoTables,
                            budget_, *bm))
            break;
        if (alphaOffset)
            applyAlphaPlane(r.here() + imageSize, r.remaining() - imageSize, *bm);
        define(id, Character::Kind::kBitmap, &Character::bitmap, bm);
        break;
    }
    case DefineBitsLossless:
    case DefineBitsLossless2: {
        uint16_t id = r.u16();
        auto bm = std::make_shared<Bitmap>();
        if (readLosslessBitmap(r, end, code == DefineBitsLossless2, budget_, *bm))
            define(id, Character::Kind::kBitmap, &Character::bitmap, bm);
        break;
    }
    case DefineFont:
    case DefineFont2:
    case DefineFont3: {
        uint16_t id = r.u16();
        auto font = std::make_shared<Font>();
        if (readFont(r, end,
                     code == DefineFont    ? 1
                     : code == DefineFont2 ? 2
                                           : 3,
                     budget_, *font)) {
            if (code == DefineFont)
                fonts_.emplace(id, font);
            define(id, Character::Kind::kFont, &Character::font, font);
        }
        break;
    }
    case DefineFontInfo:
    case DefineFontInfo2: {
        // Fills in the code table of a DefineFont read earlier, before it is shared.
        auto it = fonts_.find(r.u16());
        if (it != fonts_.end())
            readFontInfo(r, end, *it->second);
        break;
    }
    case DefineEditText: {
        uint16_t id = r.u16();
        auto text = std::make_shared<EditText>();
        if (readEditText(r, *text))
            define(id, Character::Kind::kEditText, &Character::editText, text);
        break;
    }
    case DefineText:
    case DefineText2: {
        uint16_t id = r.u16();
        auto text = std::make_shared<Text>();
        if (readText(r, code == DefineText2, *text))
            define(id, Character::Kind::kText, &Character::text, text);
        break;
    }
    case DefineButton:
    case DefineButton2:
        readButton(code, r, end);
        break;
    case DefineSprite: {
        if (nesting >= limits::kMaxSpriteNesting)
            break;
        uint16_t id = r.u16();
        r.u16(); // frame count: the ShowFrame tags are what counts
        auto sprite = std::make_shared<Timeline>();
        readTimeline(r, end, *sprite, nesting + 1);
        define(id, Character::Kind::kSprite, &Character::sprite, sprite);
        break;
    }
    case PlaceObject:
    case PlaceObject2:
    case PlaceObject3:
    case RemoveObject:
    case RemoveObject2:
        readPlace(code, r, frame);
        break;
    case DoAction: {
        auto actions = readActions(r, end);
        frame.actions.insert(frame.actions.end(), actions.begin(), actions.end());
        break;
    }
    case FrameLabel:
        frame.label = r.str();
        break;
    default:
        break;
    }
}

void Parser::readPlace(uint16_t code, BitReader& r, Frame& frame) {
    PlaceTag p;
    if (code == RemoveObject || code == RemoveObject2) {
        p.isRemove = true;
        if (code == RemoveObject)
            r.u16();
        p.depth = r.u16();
    } else if (code == PlaceObject) {
        p.hasCharacter = p.hasMatrix = true;
        p.characterId = r.u16();
        p.depth = r.u16();
        p.matrix = readMatrix(r);
        if (r.remaining() > 0) {
            p.cxform = readCxform(r, false);
            p.hasCxform = true;
        }
    } else {
        uint8_t flags = r.u8();
        uint8_t flags3 = code == PlaceObject3 ? r.u8() : 0;
        p.depth = r.u16();
        if (flags3 & 0x08 || ((flags3 & 0x10) && (flags & 0x02)))
            r.str(); // class name
        p.move = flags & 0x01;
        p.hasCharacter = flags & 0x02;
        if (p.hasCharacter)
            p.characterId = r.u16();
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
            readFilters(r, *filters);
            p.filters = std::move(filters);
        }
        if ((p.hasBlendMode = flags3 & 0x02))
            p.blendMode = r.u8();
    }
    if (r.ok())
        frame.tags.push_back(p);
}

void Parser::readButton(uint16_t code, BitReader& r, size_t end) {
    uint16_t id = r.u16();
    auto button = std::make_shared<Button>();
    size_t actionsAt = 0;
    if (code == DefineButton2) {
        r.u8();
        uint16_t off = r.u16();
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
        if (r.ok())
            button->records.push_back(rec);
    }
    if (code == DefineButton) {
        button->onRelease = readActions(r, end);
    } else {
        while (actionsAt && actionsAt + 4 <= end) {
            BitReader a(r.here() - r.pos() + actionsAt, end - actionsAt);
            uint16_t size = a.u16();
            uint16_t cond = a.u16();
            const size_t stop = size ? std::min(end - actionsAt, size_t{size}) : end - actionsAt;
            // Released over the button (OverDownToOverUp) is a click.
            if (cond & 0x08)
                for (auto& act : readActions(a, stop))
                    button->onRelease.push_back(act);
            if (!size)
                break;
            actionsAt += size;
        }
    }
    define(id, Character::Kind::kButton, &Character::button, button);
}

} // namespace

std::shared_ptr<const Movie> parseMovie(const uint8_t* data, size_t size) {
    SwfFile file;
    if (!readSwfFile(data, size, file))
        return nullptr;
    auto movie = std::make_shared<Movie>();
    movie->version = file.version;
    BitReader r(file.body.data(), file.body.size());
    movie->frameSize = readRect(r);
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
    parser.readTimeline(r, file.body.size(), movie->timeline, 0);
    TRACE("flash", "movie v%u %dx%d twips, %.2f fps, %zu frames, %zu characters", movie->version,
          fs.width(), fs.height(), movie->frameRate, movie->timeline.frames.size(),
          movie->dictionary.size());
    return movie;
}

std::shared_ptr<const Movie> loadMovieFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return nullptr;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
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
