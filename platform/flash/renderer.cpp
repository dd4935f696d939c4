/*
 * Paints one frame of a running movie with QPainter and remembers where its buttons were drawn.
 * render() resets the frame's state, fits the stage to the viewport and starts drawList(), which
 * hands objects through drawInstance() to drawCharacter(); sprites lead back into drawList(), so
 * the call tree follows the nesting of the timelines. The `world` passed down maps an object's own
 * units straight to device pixels. Costly steps first ask spend(), and once it refuses, dropped_
 * makes the rest of the frame fall through quickly. Paths, decoded bitmaps, morphs and button
 * areas are cached by the address of the movie's objects, so those must stay in place and
 * unchanged. The hit areas gathered while drawing answer actionsAt() and buttonAt() until the next
 * render().
 */
#include "platform/flash/renderer.h"

#include "platform/flash/filters.h"
#include "platform/flash/gradient.h"
#include "platform/flash/limits.h"
#include "platform/flash/player.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace swf {

namespace {

// What a path asks of the rasteriser, worked out once with the path.
struct PathCost {
    size_t segments = 0; // as Qt holds them: a curve is three
    QPointF travel;      // how far the segments run across and down, all added up
    QRectF bounds;       // of the points, control points included
    // Set by buildPath() alone: costOf() leaves it false even for a path with curves, so a cost
    // from there must not be given to deviceBounds().
    bool curved = false;
};

// The bounding box of `path` drawn through `world`, in device pixels.
QRectF deviceBounds(const QPainterPath& path, const PathCost& cost, const QTransform& world) {
    // Straight lines scaled and moved keep their box: no need to map the path.
    if (!cost.curved && world.type() <= QTransform::TxScale)
        return world.mapRect(cost.bounds);
    // Turned or skewed, the mapped box would be larger than the path, and the control points of a
    // curve may lie outside the curve, so the path itself is mapped to get a close box.
    // gradientBrush() makes an image of that box, so a loose one costs pixels.
    return world.map(path).boundingRect();
}

} // namespace

// The Qt form of one Shape, in the shape's own units so that it serves under any transform. Its
// vectors run parallel to the shape's: fills[l][i] belongs to layers[l].fills[i], and drawShape()
// relies on that to find the style for a path.
struct Renderer::ShapePaths {
    struct Drawn {
        QPainterPath path;
        PathCost cost;
    };
    std::vector<std::vector<Drawn>> fills, strokes; // per layer, per path
};

// The shape of a morph at the ratio last asked for. The address of `shape` is itself a key in
// shapeCache_, so a change to the shape has to drop that entry as well.
struct Renderer::MorphCache {
    uint16_t ratio = 0;
    Shape shape;
};

namespace {

// A gradient without stops does not count: drawShape() then goes to brushFor(), which paints the
// plain colour of the fill.
bool isGradient(const FillStyle& fill) {
    return (fill.kind == FillStyle::Kind::kLinear || fill.kind == FillStyle::Kind::kRadial ||
            fill.kind == FillStyle::Kind::kFocal) &&
           !fill.stops.empty();
}

// Gives x' = a*x + c*y + tx and y' = b*x + d*y + ty. Qt's products apply the left factor first, so
// toQt(inst.matrix) * world places the object within its parent and then the parent on the device.
QTransform toQt(const Matrix& m) {
    return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

QColor toQt(Rgba c, const ColorTransform& cx) {
    c = cx.apply(c);
    return QColor(c.r, c.g, c.b, c.a);
}

// Moves the points of a path made of straight lines to the centres of their
// pixels; curves are left where they are, since moving their points bends them.
// With `before`, a line on a pixel edge takes the pixel before it, as Flash
// Player's one-sample rasteriser does with shapes' lines; else the one after.
void snapToPixelCentres(QPainterPath& path, bool before) {
    // The whole path is checked before any point moves, so that a curve near the end cannot leave
    // it half snapped.
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isCurveTo())
            return;
    // The two ways differ on pixel edges: 3.0 goes to 2.5 with `before` and to 3.5 without, while
    // 3.2 goes to 3.5 either way.
    auto snap = [before](double v) { return before ? std::ceil(v) - 0.5 : std::round(v) + 0.5; };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        path.setElementPositionAt(i, snap(e.x), snap(e.y));
    }
}

// Maps an image of a bitmap onto the bitmap's own pixels: a tinted copy of a
// big bitmap is smaller than the bitmap (TintCache).
QTransform fitToBitmap(const Bitmap& bm, const QImage& img) {
    // A bitmap of 800 by 600 held as an image of 400 by 300 gives a scale of 2 each way. For a
    // null image the result means nothing, so callers test the image before they use it.
    if (img.width() == static_cast<int>(bm.width) && img.height() == static_cast<int>(bm.height))
        return QTransform();
    return QTransform::fromScale(double(bm.width) / img.width(), double(bm.height) / img.height());
}

// Measures a path not made by buildPath(): a system font's letter or a mask's outline. Curves are
// followed along their control points. A move adds no travel, since nothing is drawn on the way; a
// closed square of 10 units has 5 elements and a travel of 20 across and 20 down.
PathCost costOf(const QPainterPath& path) {
    PathCost cost;
    cost.segments = static_cast<size_t>(path.elementCount());
    cost.bounds = path.controlPointRect();
    double across = 0, down = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (e.isMoveTo())
            continue;
        const QPainterPath::Element& before = path.elementAt(i - 1);
        across += std::abs(e.x - before.x);
        down += std::abs(e.y - before.y);
    }
    cost.travel = QPointF(across, down);
    return cost;
}

// What a path drawn through `world` costs the rasteriser, in segments: each
// segment once, and once more for every scanline it crosses, since a long
// edge is walked row by row.
size_t rasterCost(const PathCost& path, const QTransform& world) {
    // The height of a mapped segment is at most |m12| times its run across plus |m22| times its
    // run down, so the totals give an upper bound without mapping the path. A square with 5
    // segments and a travel of (20, 20) at scale 2 crosses 40 rows and costs 45.
    const double rows =
        std::abs(world.m12()) * path.travel.x() + std::abs(world.m22()) * path.travel.y();
    const double cost = static_cast<double>(path.segments) + std::ceil(rows);
    // Converting a double too large for the integer type is undefined, hence the test before the
    // cast. A NaN fails the comparison too and becomes SIZE_MAX, which spend() then weighs like
    // any other cost.
    return cost < 1e18 ? static_cast<size_t>(cost) : SIZE_MAX;
}

// Clipping to a path costs Qt some eight times what filling it does: it
// keeps the coverage of every scanline's spans to draw through.
constexpr size_t kClipWeight = 8;

// The path of `p`, and what it asks of the rasteriser, in one pass.
QPainterPath buildPath(const Path& p, Qt::FillRule rule, PathCost& cost) {
    QPainterPath path;
    path.setFillRule(rule);
    if (p.cmds.empty())
        return path;
    // The box starts at the first command's point instead of at zero, which would pull the origin
    // into the bounds of a path that lies far from it.
    int32_t x = p.cmds[0].x, y = p.cmds[0].y, left = x, right = x, top = y, bottom = y;
    int64_t across = 0, down = 0;
    // Moves the current point and adds the step to travel and box. The differences are taken in 64
    // bits because two int32_t coordinates can lie further apart than an int32_t holds.
    auto reach = [&](int32_t toX, int32_t toY) {
        across += std::abs(int64_t{toX} - x);
        down += std::abs(int64_t{toY} - y);
        left = std::min(left, toX), right = std::max(right, toX);
        top = std::min(top, toY), bottom = std::max(bottom, toY);
        x = toX, y = toY;
    };
    for (const PathCmd& c : p.cmds) {
        switch (c.op) {
        case PathCmd::Op::kMove:
            path.moveTo(c.x, c.y);
            x = c.x, y = c.y;
            // The current point is already there, so this adds no travel and only widens the box.
            reach(x, y);
            break;
        case PathCmd::Op::kLine:
            path.lineTo(c.x, c.y);
            reach(c.x, c.y);
            break;
        case PathCmd::Op::kCurve:
            path.quadTo(c.cx, c.cy, c.x, c.y);
            cost.curved = true;
            // A curve is counted along its two control legs, which are at least as long as the
            // curve, so the travel errs on the high side.
            reach(c.cx, c.cy);
            reach(c.x, c.y);
            break;
        }
    }
    cost.segments = static_cast<size_t>(path.elementCount());
    cost.travel = QPointF(static_cast<double>(across), static_cast<double>(down));
    cost.bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    return path;
}

// One character of a text field with the style it is drawn in.
struct StyledChar {
    QChar ch;
    bool bold = false, italic = false;
    Rgba color;
    double height = 0; // twips
};

// The ampersand is decoded last, so that an escaped entity is decoded once: "&amp;lt;" ends as the
// text "&lt;" and not as a bracket.
QString decodeEntities(QString s) {
    s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
    return s.replace("&nbsp;", " ").replace("&amp;", "&");
}

// Finds the first `name=` in the tag, letter case included, and returns its value without quotes.
// An unquoted value runs to the next space or the end of the tag: in `font size=12
// color="#FF0000"`, size gives "12". A missing attribute or an unclosed quote gives an empty
// string.
QString attribute(const QString& tag, const QString& name) {
    const qsizetype at = tag.indexOf(name + "=");
    if (at < 0)
        return QString();
    qsizetype from = at + name.size() + 1;
    const QChar quote = from < tag.size() ? tag[from] : QChar();
    if (quote == '"' || quote == '\'') {
        const qsizetype end = tag.indexOf(quote, from + 1);
        return end < 0 ? QString() : tag.mid(from + 1, end - from - 1);
    }
    const qsizetype end = tag.indexOf(' ', from);
    return tag.mid(from, end < 0 ? -1 : end - from);
}

// The characters a field shows; HTML gives bold, italic, colour and size
// through <b>, <i> and <font>, and line breaks through <br> and </p>.
std::vector<StyledChar> fieldChars(const EditText& field) {
    // `style` is the running state: each character is stored as a copy of it with `ch` filled in.
    // Line ends are first made one '\n' each, the character at which drawEditText() breaks lines.
    QString text = QString::fromUtf8(field.text.data(), static_cast<qsizetype>(field.text.size()));
    text.replace("\r\n", "\n").replace('\r', '\n');
    std::vector<StyledChar> out;
    StyledChar style;
    style.color = field.color;
    style.height = field.height;
    if (!field.html) {
        for (QChar ch : text) {
            style.ch = ch;
            out.push_back(style);
        }
        return out;
    }
    std::vector<StyledChar> stack;
    // The limit is tested between tags and runs of text, not per character, so a single long run
    // is still taken whole.
    for (qsizetype i = 0; i < text.size() && out.size() < 100000;) {
        if (text[i] == '<') {
            const qsizetype end = text.indexOf('>', i);
            // Without a closing bracket the rest cannot be told from a tag, so the text ends here.
            if (end < 0)
                break;
            const QString tag = text.mid(i + 1, end - i - 1).trimmed();
            const QString name = tag.section(' ', 0, 0).toLower();
            i = end + 1;
            if (name == "br" || name == "br/" || name == "/p") {
                style.ch = '\n';
                out.push_back(style);
            } else if (name == "b" || name == "i" || name == "font" || name == "u" || name == "p" ||
                       name == "span" || name == "a") {
                // The style is saved before the tag changes it, for a closing tag to return to.
                // Tags that change nothing here, such as u and span, save it too, so that their
                // closing tags have something to take off. The depth is capped so that deep
                // nesting cannot grow the stack without end.
                if (stack.size() < 64)
                    stack.push_back(style);
                if (name == "b")
                    style.bold = true;
                else if (name == "i")
                    style.italic = true;
                if (name == "font") {
                    const QString colour = attribute(tag, "color");
                    // Only the form "#RRGGBB" is taken. "#FF8000" gives 255, 128 and 0; the alpha
                    // stays as it was, since the tag carries none.
                    if (colour.size() == 7 && colour[0] == '#') {
                        const uint rgb = colour.mid(1).toUInt(nullptr, 16);
                        style.color =
                            Rgba{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                 static_cast<uint8_t>(rgb), style.color.a};
                    }
                    const double size = attribute(tag, "size").toDouble();
                    if (size > 0 && size < 1000)
                        style.height = size * 20;
                }
            } else if (name.startsWith('/') && !stack.empty()) {
                style = stack.back();
                stack.pop_back();
            }
            continue;
        }
        // Entities are decoded only after the text has been split at its tags, so an escaped
        // bracket is shown as a character and cannot open a tag.
        const qsizetype next = text.indexOf('<', i);
        for (QChar ch : decodeEntities(text.mid(i, next < 0 ? -1 : next - i))) {
            style.ch = ch;
            out.push_back(style);
        }
        i = next < 0 ? text.size() : next;
    }
    // A closing p at the end leaves a newline that would count as one more empty line. Plain text
    // has returned above and keeps its trailing newlines.
    while (!out.empty() && out.back().ch == '\n')
        out.pop_back();
    return out;
}

} // namespace

Renderer::Renderer(std::shared_ptr<const Movie> movie)
    : movie_(std::move(movie)), tints_(limits::kMaxTintedBytes) {}
// Defined here because ShapePaths and MorphCache, which the caches own through unique_ptr, are
// complete types only in this file.
Renderer::~Renderer() = default;

// The frame's budget, shared by all drawing: returns true and books the cost, or returns false and
// sets dropped_. After one refusal each later call fails too, until render() starts a new frame,
// so callers may simply leave. Call it before the work it pays for.
bool Renderer::spend(size_t segments, const QRectF& area) {
    if (dropped_)
        return false;
    // The part of `area` within the frame; not QRectF's & for a few instructions a piece.
    const double w = std::min(area.right(), frame_.right()) - std::max(area.left(), frame_.left());
    const double h = std::min(area.bottom(), frame_.bottom()) - std::max(area.top(), frame_.top());
    // Only the part inside the frame counts: an area from -10 to 30 across and 20 high, in a frame
    // of 100 by 100, costs 30 * 20 = 600 pixels. One wholly outside costs none, though its
    // segments still count.
    const uint64_t pixels = w > 0 && h > 0 ? static_cast<uint64_t>(w * h) : 0;
    // The cost is compared with what is left instead of being added first, because a saturated
    // cost of SIZE_MAX would wrap the sum round to a small number. The booked work never passes
    // the limits, so the subtraction cannot wrap either. cancel_ is polled here, so a cancelled
    // frame ends at its next charge.
    if (segments > limits::kMaxFrameSegments - work_.segments ||
        pixels > limits::kMaxFramePixels - work_.pixels ||
        (cancel_ && cancel_->load(std::memory_order_relaxed))) {
        dropped_ = true;
        return false;
    }
    work_.segments += segments;
    work_.pixels += pixels;
    return true;
}

// Builds the paths of a shape and their costs on first use and then returns the same object. The
// key is the address, so a shape that changes in place must have its entry erased first, as
// morphShape() does. The reference lasts until that happens.
const Renderer::ShapePaths& Renderer::pathsOf(const Shape& shape) {
    auto& slot = shapeCache_[&shape];
    if (!slot) {
        slot = std::make_unique<ShapePaths>();
        for (const ShapeLayer& layer : shape.layers) {
            auto& fills = slot->fills.emplace_back(layer.fills.size());
            for (size_t i = 0; i < fills.size(); ++i)
                fills[i].path =
                    buildPath(layer.fills[i], shape.nonZero ? Qt::WindingFill : Qt::OddEvenFill,
                              fills[i].cost);
            auto& strokes = slot->strokes.emplace_back(layer.strokes.size());
            for (size_t i = 0; i < strokes.size(); ++i)
                strokes[i].path = buildPath(layer.strokes[i], Qt::OddEvenFill, strokes[i].cost);
        }
    }
    return *slot;
}

// Keeps one shape per morph, for the last ratio: 0 is the start and 65535 the end. A new ratio
// overwrites the shape at the same address, so its paths are erased first; otherwise pathsOf()
// would go on returning the old outline. Use the pointer before asking for the same morph at
// another ratio, since that call changes what it points to.
const Shape* Renderer::morphShape(const MorphShape& morph, uint16_t ratio) {
    auto& slot = morphCache_[&morph];
    if (!slot || slot->ratio != ratio) {
        if (slot)
            shapeCache_.erase(&slot->shape);
        else
            slot = std::make_unique<MorphCache>();
        slot->ratio = ratio;
        slot->shape = morphAt(morph, ratio / 65535.0);
    }
    return &slot->shape;
}

// `fit` is written only when the id names a bitmap; for anything else the image is null and `fit`
// is left alone, so test the image first.
QImage Renderer::bitmapImage(uint16_t id, const ColorTransform& cx, QTransform& fit) {
    const Character* ch = movie_->find(id);
    if (!ch || ch->kind != Character::Kind::kBitmap)
        return QImage();
    QImage img = imageOf(*ch->bitmap, cx);
    fit = fitToBitmap(*ch->bitmap, img);
    return img;
}

// Caches the untinted image of each bitmap, and a failed decode as a null image, so that it is not
// tried again each frame. Tinted copies are made from the cached one and kept by tints_, under its
// own limit.
QImage Renderer::imageOf(const Bitmap& bm, const ColorTransform& cx) {
    auto it = bitmaps_.find(&bm);
    if (it == bitmaps_.end()) {
        QImage img;
        if (!bm.argb.empty()) {
            // The movie's own pixels, shared: the movie outlives this renderer's use of them.
            img = QImage(reinterpret_cast<const uchar*>(bm.argb.data()), static_cast<int>(bm.width),
                         static_cast<int>(bm.height), static_cast<int>(bm.width * 4),
                         QImage::Format_ARGB32_Premultiplied);
        } else if (!bm.encoded.empty()) {
            // fromRawData() does not copy: the array only points at the movie's bytes, which is
            // enough because the reader is done before the block ends.
            QByteArray bytes =
                QByteArray::fromRawData(reinterpret_cast<const char*>(bm.encoded.data()),
                                        static_cast<qsizetype>(bm.encoded.size()));
            QBuffer buf(&bytes);
            QImageReader reader(&buf);
            // Decoded only at the size whose pixels the reader counted.
            const QSize counted(static_cast<int>(bm.width), static_cast<int>(bm.height));
            if (reader.size() == counted)
                img = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (img.size() != counted)
                img = QImage();
        }
        it = bitmaps_.emplace(&bm, img).first;
    }
    if (cx.isIdentity() || it->second.isNull())
        return it->second;
    return tints_.tinted(bm, it->second, cx);
}

// Bitmap fills get in here through the empty list of stops. A bitmap that cannot be had gives no
// brush, so its area stays unpainted. An image brush tiles, which is why drawShape() does not use
// it for bitmaps that must not repeat.
QBrush Renderer::brushFor(const FillStyle& fill, const ColorTransform& cx) {
    if (fill.kind == FillStyle::Kind::kSolid || fill.stops.empty()) {
        if (fill.kind == FillStyle::Kind::kBitmap) {
            QTransform fit;
            QImage img = bitmapImage(fill.bitmapId, cx, fit);
            if (img.isNull())
                return QBrush(Qt::NoBrush);
            QBrush b(img);
            b.setTransform(fit * toQt(fill.matrix));
            return b;
        }
        return QBrush(toQt(fill.color, cx));
    }
    // Gradients depend on where they are drawn (gradientBrush); this stands in.
    return QBrush(toQt(fill.stops.back().color, cx));
}

// Renders the gradient into an image that covers just the device pixels it can show on, and
// returns it as a brush. `reach` is in device pixels. The painter's transform must already be
// `world`: the clip's box comes back in the painter's units and is mapped with it. No area left,
// or no budget, gives an empty brush.
QBrush Renderer::gradientBrush(const FillStyle& fill, const ColorTransform& cx,
                               const QTransform& world, const QRectF& reach) {
    const QPaintDevice* device = painter_->device();
    if (!device)
        return QBrush(Qt::NoBrush);
    QRect area = reach.toAlignedRect() & QRect(0, 0, device->width(), device->height());
    if (painter_->hasClipping())
        area &= world.mapRect(painter_->clipBoundingRect()).toAlignedRect();
    if (area.isEmpty() || !spend(0, area))
        return QBrush(Qt::NoBrush);
    const QImage img = gradientImage(fill, gradientRamp(fill, cx), toQt(fill.matrix) * world, area);
    if (img.isNull())
        return QBrush(Qt::NoBrush);
    // The image is in device pixels: the brush undoes the painter's transform.
    QBrush b(img);
    // Image pixel (0, 0) belongs at the corner of `area`, so the brush moves it there. The inverse
    // cancels the `world` that the painter applies to brushes as well.
    b.setTransform(QTransform::fromTranslate(area.x(), area.y()) * world.inverted());
    return b;
}

QPen Renderer::penFor(const LineStyle& ls, const ColorTransform& cx, double scale) {
    QPen pen(ls.hasFill ? brushFor(ls.fill, cx) : QBrush(toQt(ls.color, cx)), ls.width);
    // A stroke scales with its shape, each way as the shape does, unless it
    // is set to keep its width both ways; none is drawn thinner than a pixel.
    if (ls.noHScale && ls.noVScale) {
        // The width follows the stage's scale but not the object's: 40 twips on a stage drawn at
        // 1/20 are 2 pixels, however far the object itself is enlarged. A cosmetic pen takes its
        // width in device pixels, hence the conversion here.
        pen.setCosmetic(true);
        pen.setWidthF(std::max(1.0, ls.width * std::sqrt(std::abs(stage_.determinant()))));
    } else if (ls.width * scale < 1.0) {
        pen.setWidthF(0); // cosmetic: one device pixel
    }
    pen.setCapStyle(ls.startCap == 1   ? Qt::FlatCap
                    : ls.startCap == 2 ? Qt::SquareCap
                                       : Qt::RoundCap);
    pen.setJoinStyle(ls.join == 1 ? Qt::BevelJoin : ls.join == 2 ? Qt::MiterJoin : Qt::RoundJoin);
    pen.setMiterLimit(ls.miterLimit);
    return pen;
}

void Renderer::drawHairline(const QPainterPath& path, const QPen& pen, const QTransform& world,
                            bool edgeTakesPixelBefore) {
    // Flash Player draws hairlines through pixel centres, so that they stay
    // crisp instead of greying two pixels.
    QPainterPath device = world.map(path);
    // Snapping makes sense only in device pixels, so the path is mapped first and then drawn with
    // the painter's transform switched off.
    snapToPixelCentres(device, edgeTakesPixelBefore);
    QPen cosmetic = pen;
    cosmetic.setWidthF(0);
    // A pattern or gradient brush is placed in the shape's units; with the transform off, `world`
    // has to go into the brush instead. A plain colour has no place to keep.
    if (cosmetic.brush().style() != Qt::SolidPattern) {
        QBrush b = cosmetic.brush();
        b.setTransform(b.transform() * world);
        cosmetic.setBrush(b);
    }
    QPainter& p = *painter_;
    p.setTransform(QTransform());
    p.setPen(cosmetic);
    p.drawPath(device);
    // The caller goes on drawing in the shape's units, so its transform is put back.
    p.setTransform(world);
}

// Aliased, Flash Player draws a stroke up to a pixel wide as the outline of a
// one-pixel pen, joins and caps included, and gives a pixel whose centre lies
// on its edge to the side below or right of that edge; Qt gives it to the
// side above or left. Moving the outline up-left by a step of Qt's fixed-point
// grid settles such ties Flash's way.
void Renderer::drawThinStroke(const QPainterPath& path, const QPen& pen, const QTransform& world) {
    constexpr double kTie = 1.0 / 64;
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    stroker.setCapStyle(pen.capStyle());
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setMiterLimit(pen.miterLimit());
    // The path is mapped before it is stroked, so the width of 1 is one device pixel whatever the
    // scale, and a skew does not bend the pen.
    const QPainterPath outline = stroker.createStroke(world.map(path));
    QBrush b = pen.brush();
    const QTransform shift = QTransform::fromTranslate(-kTie, -kTie);
    // The outline is to move by the tie step but its pattern is not: the inverse cancels the shift
    // that the painter adds to the brush.
    if (b.style() != Qt::SolidPattern)
        b.setTransform(b.transform() * world * shift.inverted());
    QPainter& p = *painter_;
    p.setTransform(shift);
    p.setPen(Qt::NoPen);
    p.setBrush(b);
    p.drawPath(outline);
    // drawPath() fills as well as strokes. A brush left set here would fill the next stroke's path
    // when drawShape() draws it with an ordinary pen.
    p.setBrush(Qt::NoBrush);
    p.setTransform(world);
}

// Draws layer by layer, fills before strokes, so that a later layer covers the lines of an earlier
// one. `paths` must be pathsOf() of this same shape. With `glyphColor` the fills take that colour
// and their own styles are ignored. A path whose style index is out of range is skipped; a refused
// charge ends the shape.
void Renderer::drawShape(const Shape& shape, const ShapePaths& paths, const QTransform& world,
                         const ColorTransform& cx, const Rgba* glyphColor) {
    QPainter& p = *painter_;
    p.setTransform(world);
    const double scale = std::sqrt(std::abs(world.determinant()));
    for (size_t l = 0; l < shape.layers.size() && l < paths.fills.size(); ++l) {
        const ShapeLayer& layer = shape.layers[l];
        p.setPen(Qt::NoPen);
        for (size_t i = 0; i < layer.fills.size(); ++i) {
            const uint32_t style = layer.fills[i].style;
            if (style >= shape.fills.size())
                continue;
            const FillStyle& fill = shape.fills[style];
            const QPainterPath& path = paths.fills[l][i].path;
            const PathCost& cost = paths.fills[l][i].cost;
            if (!spend(rasterCost(cost, world), world.mapRect(cost.bounds)))
                return;
            if (glyphColor) {
                p.setBrush(toQt(*glyphColor, cx));
                p.drawPath(path);
            } else if (fill.kind == FillStyle::Kind::kBitmap && !fill.repeat) {
                QTransform fit;
                QImage img = bitmapImage(fill.bitmapId, cx, fit);
                if (img.isNull())
                    continue;
                // A brush would repeat the bitmap, so the image is drawn once, clipped to the
                // path. The clip is set while the transform is still `world`, as the path is in
                // shape units; then the transform takes image pixels through the fill's matrix to
                // the device. restore() brings back transform, clip and hints.
                p.save();
                p.setClipPath(path, Qt::IntersectClip);
                p.setTransform(fit * toQt(fill.matrix) * world);
                p.setRenderHint(QPainter::SmoothPixmapTransform, fill.smooth && antialias_);
                p.drawImage(QPointF(0, 0), img);
                p.restore();
            } else if (isGradient(fill)) {
                // The gradient's image already has one pixel for each device pixel, so smoothing
                // would only blur it.
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                p.setBrush(gradientBrush(fill, cx, world, deviceBounds(path, cost, world)));
                p.drawPath(path);
            } else {
                p.setRenderHint(QPainter::SmoothPixmapTransform, fill.smooth && antialias_);
                p.setBrush(brushFor(fill, cx));
                p.drawPath(path);
            }
        }
        // From here on paths are stroked, and a brush still set would fill them too.
        p.setBrush(Qt::NoBrush);
        for (size_t i = 0; i < layer.strokes.size(); ++i) {
            const uint32_t style = layer.strokes[i].style;
            if (style >= shape.lines.size())
                continue;
            const LineStyle& ls = shape.lines[style];
            const QPainterPath& path = paths.strokes[l][i].path;
            QPen pen = penFor(ls, cx, scale);
            // The margin around the path for its line, in device pixels. A cosmetic pen's width is
            // in pixels already, any other is scaled: 40 twips at 1/20 give 2. A pen of width 0
            // still counts as one pixel.
            const double reach = std::max(1.0, pen.widthF() * (pen.isCosmetic() ? 1 : scale));
            const PathCost& cost = paths.strokes[l][i].cost;
            if (!spend(rasterCost(cost, world),
                       world.mapRect(cost.bounds).adjusted(-reach, -reach, reach, reach)))
                return;
            // penFor() has put a single colour in place of the gradient; now that the area is
            // known, the real brush replaces it.
            if (ls.hasFill && isGradient(ls.fill))
                pen.setBrush(gradientBrush(
                    ls.fill, cx, world,
                    deviceBounds(path, cost, world).adjusted(-reach, -reach, reach, reach)));
            // Width 0 is a hairline with or without antialiasing. Other thin lines take the
            // special route only when aliased: 10 twips at 1/20 are half a pixel, for which
            // penFor() sets width 0, and that passes the test. All else is left to Qt's own pen.
            if (ls.width == 0) {
                drawHairline(path, pen, world, !antialias_);
            } else if (!antialias_ && pen.widthF() * (pen.isCosmetic() ? 1 : scale) <= 1) {
                drawThinStroke(path, pen, world);
            } else {
                p.setPen(pen);
                p.drawPath(path);
            }
        }
    }
}

void Renderer::drawText(const Text& text, const QTransform& world, const ColorTransform& cx) {
    const QTransform base = toQt(text.matrix) * world;
    for (const TextRun& run : text.runs) {
        const Character* fc = movie_->find(run.fontId);
        if (!fc || fc->kind != Character::Kind::kFont)
            continue;
        const Font& font = *fc->font;
        // Glyphs are in units of the font's em square: a height of 240 twips over 1024 units gives
        // a scale of about 0.23. The advances are added unscaled, since they are in the text's
        // units like run.x.
        const double scale = run.height / font.unitsPerEm;
        double x = run.x;
        for (const auto& [index, advance] : run.glyphs) {
            if (index < font.glyphs.size()) {
                const Shape& g = font.glyphs[index];
                QTransform t = QTransform(scale, 0, 0, scale, x, run.y) * base;
                drawShape(g, pathsOf(g), t, cx, &run.color);
            }
            // A glyph index the font does not have draws nothing but still takes its room, so the
            // glyphs after it keep their places.
            x += advance;
        }
    }
}

// Works in four steps: the characters with their styles, a font, glyph and advance for each, the
// split into lines, and the drawing line by line. All of it is laid out in the field's twips, and
// `world` is applied only when drawing.
void Renderer::drawEditText(const EditText& field, const QTransform& world,
                            const ColorTransform& cx) {
    QPainter& p = *painter_;
    const Rect& b = field.bounds;
    const QRectF box(b.xMin, b.yMin, b.width(), b.height());
    p.setTransform(world);
    if (field.border && spend(5, world.mapRect(box))) {
        p.setPen(Qt::NoPen);
        p.setBrush(toQt(Rgba{255, 255, 255, 255}, cx));
        p.drawRect(box);
        p.setBrush(Qt::NoBrush);
        QPainterPath frame;
        frame.addRect(box);
        // A field's border lies on the pixels inside its box.
        drawHairline(frame, QPen(toQt(Rgba{0, 0, 0, 255}, cx), 0), world, false);
    }
    // A font without character codes cannot be searched by character, so such a field falls back
    // on the system font, as does one with no font at all.
    const Character* fc = field.fontId ? movie_->find(field.fontId) : nullptr;
    const Font* base = fc && fc->kind == Character::Kind::kFont && !fc->font->codes.empty()
                           ? fc->font.get()
                           : nullptr;
    // Bold and italic runs use the movie's font of the same name with that style.
    auto fontFor = [&](const StyledChar& c) -> const Font* {
        if (!base || (c.bold == base->bold && c.italic == base->italic))
            return base;
        for (const auto& [id, ch] : movie_->dictionary)
            if (ch.kind == Character::Kind::kFont && ch.font->name == base->name &&
                ch.font->bold == c.bold && ch.font->italic == c.italic && !ch.font->codes.empty())
                return ch.font.get();
        return base;
    };
    auto glyphOf = [&](const Font* font, QChar ch) -> const Shape* {
        // The table from character to glyph is built when a font is first used and kept in the
        // renderer. emplace() keeps the first glyph where two share a code.
        auto& index = glyphIndex_[font];
        if (index.empty())
            for (uint32_t i = 0; i < font->codes.size(); ++i)
                index.emplace(font->codes[i], i);
        auto it = index.find(ch.unicode());
        return it == index.end() || it->second >= font->glyphs.size() ? nullptr
                                                                      : &font->glyphs[it->second];
    };
    // Fields without an embedded font use the system's sans serif, one font per style.
    std::map<std::tuple<int, bool, bool>, std::pair<QFont, QFontMetricsF>> systemFonts;
    auto systemFont =
        [&systemFonts](const StyledChar& c) -> const std::pair<QFont, QFontMetricsF>& {
        // The painter works in twips, so the height in twips serves directly as the pixel size. It
        // is kept at 1 or more because Qt does not accept a pixel size of 0.
        const auto key = std::make_tuple(std::max(1, static_cast<int>(c.height)), c.bold, c.italic);
        auto it = systemFonts.find(key);
        if (it == systemFonts.end()) {
            QFont font("Sans");
            font.setPixelSize(std::get<0>(key));
            font.setBold(c.bold);
            font.setItalic(c.italic);
            it = systemFonts.emplace(key, std::make_pair(font, QFontMetricsF(font))).first;
        }
        return it->second;
    };
    // `font` set with a null `glyph` is a character the font lacks, newlines included: it has no
    // width and is not drawn. A null `font` means the system font. `c` points into `chars`, which
    // must therefore stay unchanged until the drawing is done.
    struct Placed {
        const StyledChar* c;
        const Font* font;
        const Shape* glyph;
        double advance;
    };
    const std::vector<StyledChar> chars = fieldChars(field);
    std::vector<Placed> placed;
    placed.reserve(chars.size());
    for (const StyledChar& c : chars) {
        const Font* font = fontFor(c);
        Placed pc{&c, font, nullptr, 0};
        if (font) {
            pc.glyph = glyphOf(font, c.ch);
            // The glyph's place in the font is also its place in `advances`. An advance of 600 at
            // height 240 with 1024 units per em is 140.625, cut down to 140; a glyph without one
            // gets 0.6 of the height.
            const auto index = pc.glyph ? static_cast<size_t>(pc.glyph - font->glyphs.data()) : 0;
            // Flash Player lays a field's glyphs out in whole twips, each
            // advance cut down to one.
            if (pc.glyph && index < font->advances.size())
                pc.advance = std::floor(font->advances[index] * c.height / font->unitsPerEm);
            else if (pc.glyph)
                pc.advance = c.height * 0.6;
        } else {
            pc.advance = systemFont(c).second.horizontalAdvance(c.ch);
        }
        placed.push_back(pc);
    }
    // The gutter is 2 pixels on each side, inside the margins: a box 2000 twips wide without
    // margins leaves 1920 for text.
    const double gutter = 40, left = b.xMin + gutter + field.leftMargin;
    const double width = b.width() - 2 * gutter - field.leftMargin - field.rightMargin;
    // Lines: [begin, end) into `placed`, broken at newlines and, when wrapping, before a word that
    // overflows.
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0, lastSpace = SIZE_MAX;
    double w = 0;
    for (size_t i = 0; i <= placed.size(); ++i) {
        // The step past the last character closes the last line, so even an empty field has one
        // line, with nothing in it.
        if (i == placed.size() || placed[i].c->ch == '\n') {
            lines.emplace_back(start, i);
            start = i + 1;
            w = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        if (placed[i].c->ch == ' ')
            lastSpace = i;
        w += placed[i].advance;
        // Breaks at the last space, which goes to neither line; what has already been read after
        // it is measured again as the start of the next. With advances of 100 and a width of 450,
        // "ab cd" overflows at 'd': the first line is [0, 2), the next starts at 3 with a width of
        // 200. A word with no space before it on its line is not split and runs over.
        if (field.wordWrap && w > width && lastSpace != SIZE_MAX && lastSpace > start) {
            lines.emplace_back(start, lastSpace);
            start = lastSpace + 1;
            lastSpace = SIZE_MAX;
            w = 0;
            for (size_t k = start; k <= i; ++k)
                w += placed[k].advance;
        }
    }
    p.save();
    // The clip is given in the field's units, so the transform must be `world` here;
    // drawHairline() has put it back after the border.
    if (!field.autoSize)
        p.setClipRect(box, Qt::IntersectClip);
    double top = b.yMin + gutter;
    for (size_t n = 0; n < lines.size() && n < 1000; ++n) {
        const auto [from, to] = lines[n];
        double lineWidth = 0, ascent = 0, descent = 0;
        for (size_t i = from; i < to; ++i) {
            lineWidth += placed[i].advance;
            const Font* f = placed[i].font;
            const double h = placed[i].c->height;
            // A line is as tall as its tallest character. A font that gives no ascent or descent
            // counts as 0.9 and 0.25 of the height: 216 and 60 for 240 twips.
            ascent = std::max(ascent, f && f->ascent ? f->ascent * h / f->unitsPerEm : h * 0.9);
            descent =
                std::max(descent, f && f->descent ? f->descent * h / f->unitsPerEm : h * 0.25);
        }
        // A blank line has no characters to measure, so it takes the field's own height and does
        // not collapse.
        if (from == to)
            ascent = field.height * 0.9, descent = field.height * 0.25;
        double x = left + (n == 0 ? field.indent : 0);
        // Aligning right or centred replaces the indent. With 1920 twips to fill and a line of
        // 920, right starts 1000 after `left` and centred 500.
        if (field.align == 1)
            x = left + width - lineWidth;
        else if (field.align == 2)
            x = left + (width - lineWidth) / 2;
        const double baseline = top + ascent;
        for (size_t i = from; i < to; ++i) {
            const Placed& pc = placed[i];
            if (pc.glyph) {
                const double scale = pc.c->height / pc.font->unitsPerEm;
                drawShape(*pc.glyph, pathsOf(*pc.glyph),
                          QTransform(scale, 0, 0, scale, x, baseline) * world, cx, &pc.c->color);
            } else if (!pc.font) {
                QPainterPath path;
                path.addText(QPointF(x, baseline), systemFont(*pc.c).first, QString(pc.c->ch));
                const PathCost cost = costOf(path);
                // Leaves by break and not by return, so that the restore() below still matches the
                // save(). The lines that remain cost little, as spend() keeps refusing.
                if (!spend(rasterCost(cost, world), world.mapRect(cost.bounds)))
                    break;
                p.setTransform(world);
                p.setPen(Qt::NoPen);
                p.setBrush(toQt(pc.c->color, cx));
                p.drawPath(path);
            }
            x += pc.advance;
        }
        top += ascent + descent + field.leading;
    }
    p.restore();
}

// The area a character fills, joined into one path and mapped by `world`; lines do not count.
// drawList() uses it for masks and drawCharacter() for the hit areas of buttons. If the budget
// runs out the path is incomplete, so check dropped_ before keeping it.
QPainterPath Renderer::outline(const Character& ch, uint16_t ratio, const TimelineState* sprite,
                               const QTransform& world, int nesting) {
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    auto add = [this, &out](const QPainterPath& p) {
        // Exact unions get slow on big outlines; those are only added, which is
        // the same wherever their fills do not cross.
        const auto segments = static_cast<size_t>(out.elementCount() + p.elementCount());
        if (segments > 4000) {
            if (spend(static_cast<size_t>(p.elementCount())))
                out.addPath(p);
        } else if (spend(segments)) {
            out = out.united(p);
        }
    };
    auto addShape = [&](const Shape& s, const QTransform& t) {
        const ShapePaths& paths = pathsOf(s);
        for (const auto& layer : paths.fills)
            for (const ShapePaths::Drawn& d : layer)
                add(t.map(d.path));
    };
    switch (ch.kind) {
    case Character::Kind::kShape:
        addShape(*ch.shape, world);
        break;
    case Character::Kind::kMorph:
        addShape(*morphShape(*ch.morph, ratio), world);
        break;
    case Character::Kind::kText:
        for (const TextRun& run : ch.text->runs) {
            const Character* fc = movie_->find(run.fontId);
            if (!fc || fc->kind != Character::Kind::kFont)
                continue;
            double x = run.x, scale = run.height / fc->font->unitsPerEm;
            for (const auto& [index, advance] : run.glyphs) {
                if (index < fc->font->glyphs.size())
                    addShape(fc->font->glyphs[index], QTransform(scale, 0, 0, scale, x, run.y) *
                                                          toQt(ch.text->matrix) * world);
                x += advance;
            }
        }
        break;
    case Character::Kind::kSprite:
        // A mask inside the sprite is not visible itself, so it adds nothing to the outline.
        // Without a timeline a sprite has no outline.
        if (sprite && nesting < limits::kMaxSpriteNesting)
            for (const auto& [depth, inst] : sprite->displayList)
                if (inst.character && !inst.clipDepth)
                    add(outline(*inst.character, inst.ratio, inst.sprite.get(),
                                toQt(inst.matrix) * world, nesting + 1));
        break;
    case Character::Kind::kButton:
        for (const ButtonRecord& rec : ch.button->records) {
            const Character* c = movie_->find(rec.characterId);
            // State bit 8 selects the records that form the hit area; drawing uses bits 1, 2 and
            // 4. Buttons and sprites inside a button are left out, which also keeps buttons from
            // leading back to themselves.
            if (c && (rec.states & 8) && c->kind != Character::Kind::kButton &&
                c->kind != Character::Kind::kSprite)
                add(outline(*c, 0, nullptr, toQt(rec.matrix) * world, nesting + 1));
        }
        break;
    case Character::Kind::kBitmap:
        out.addPolygon(
            world.map(QPolygonF(QRectF(0, 0, ch.bitmap->width * 20.0, ch.bitmap->height * 20.0))));
        out.closeSubpath();
        break;
    case Character::Kind::kEditText: {
        const Rect& b = ch.editText->bounds;
        out.addPolygon(world.map(QPolygonF(QRectF(b.xMin, b.yMin, b.width(), b.height()))));
        out.closeSubpath();
        break;
    }
    case Character::Kind::kFont:
        break;
    }
    return out;
}

void Renderer::drawCharacter(const Character& ch, uint16_t ratio, const TimelineState* sprite,
                             const QTransform& world, const ColorTransform& cx, int nesting) {
    switch (ch.kind) {
    case Character::Kind::kShape:
        drawShape(*ch.shape, pathsOf(*ch.shape), world, cx, nullptr);
        break;
    case Character::Kind::kMorph: {
        const Shape* s = morphShape(*ch.morph, ratio);
        drawShape(*s, pathsOf(*s), world, cx, nullptr);
        break;
    }
    case Character::Kind::kText:
        drawText(*ch.text, world, cx);
        break;
    case Character::Kind::kEditText:
        drawEditText(*ch.editText, world, cx);
        break;
    case Character::Kind::kSprite:
        if (sprite && nesting < limits::kMaxSpriteNesting)
            drawList(*sprite, world, cx, nesting + 1);
        break;
    case Character::Kind::kButton: {
        // Buttons inside buttons fan out: each record counts, drawn or not.
        if (nesting >= limits::kMaxSpriteNesting || !spend(1 + ch.button->records.size()))
            break;
        // Bit 1 is the state at rest, 2 with the pointer over the button, 4 when it is pressed
        // there too. hover_ is compared by the button's address, so all placed copies of one
        // button change together.
        uint8_t state = 1;
        if (hover_ == ch.button.get())
            state = pressed_ ? 4 : 2;
        std::vector<const ButtonRecord*> up;
        for (const ButtonRecord& rec : ch.button->records)
            if (rec.states & state)
                up.push_back(&rec);
        // A stable sort leaves records of equal depth in the order in which the movie lists them.
        std::stable_sort(up.begin(), up.end(), [](const ButtonRecord* a, const ButtonRecord* b) {
            return a->depth < b->depth;
        });
        for (const ButtonRecord* rec : up) {
            const Character* c = movie_->find(rec->characterId);
            // A button's sprite shows its first frame; it has no timeline of its own here.
            if (c && c->kind != Character::Kind::kSprite)
                drawCharacter(*c, 0, nullptr, toQt(rec->matrix) * world, cx * rec->cxform,
                              nesting + 1);
        }
        // The hit area in the button's own space is worked out once.
        auto it = hitShapes_.find(ch.button.get());
        if (it == hitShapes_.end()) {
            QPainterPath shape = outline(ch, 0, nullptr, QTransform(), nesting);
            if (dropped_)
                break; // cut short: not kept
            it = hitShapes_.emplace(ch.button.get(), std::move(shape)).first;
        }
        // Kept in drawing order, which hitAt() relies on to find the topmost. The path is mapped
        // to device pixels, while the cached one stays in the button's own units for other
        // placings.
        if (!it->second.isEmpty() && spend(static_cast<size_t>(it->second.elementCount())))
            hits_.push_back({world.map(it->second), &ch.button->onRelease, ch.button.get()});
        break;
    }
    case Character::Kind::kBitmap: {
        // A bitmap placed by itself: one pixel is 20 twips.
        const QTransform place = QTransform::fromScale(20, 20) * world;
        // `place` already maps bitmap pixels to the device, so the box charged is the one the
        // bitmap covers on screen.
        if (!spend(4, place.mapRect(QRectF(0, 0, ch.bitmap->width, ch.bitmap->height))))
            break;
        QImage img = imageOf(*ch.bitmap, cx);
        if (!img.isNull()) {
            painter_->setTransform(fitToBitmap(*ch.bitmap, img) * place);
            painter_->drawImage(QPointF(0, 0), img);
        }
        break;
    }
    case Character::Kind::kFont:
        break;
    }
}

void Renderer::drawInstance(const Instance& inst, const QTransform& world, const ColorTransform& cx,
                            int nesting) {
    if (!inst.character)
        return;
    const bool filtered = inst.filters && !inst.filters->empty();
    const bool blended =
        inst.blendMode > blend_mode::kNormal && inst.blendMode <= blend_mode::kHardLight;
    const QPaintDevice* device = painter_->device();
    // With no device to size a layer by, or with the frame's layers used up, the object is still
    // drawn, just without its filters and blending.
    if ((!filtered && !blended) || layers_ >= limits::kMaxLayers || !device) {
        drawCharacter(*inst.character, inst.ratio, inst.sprite.get(), world, cx, nesting);
        return;
    }
    // The object is drawn alone on a layer of the device's size, which is then
    // filtered and blended onto what lies below it: each step goes over all of it.
    const size_t passes = 2 + (filtered ? inst.filters->size() : 0);
    for (size_t i = 0; i < passes; ++i)
        if (!spend(0, frame_))
            return;
    // Counts the layers made in this frame, not how deep they nest: it is not lowered again, and
    // render() sets it to 0.
    ++layers_;
    QImage layer(device->width(), device->height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter* outer = painter_;
    QImage* outerLayer = layer_;
    {
        // The block ends this painter before the filters touch the image's pixels. Within it
        // painter_ points to the layer, so all drawing further down lands there; `world` needs no
        // change because the layer is as large as the device. Both pointers must be put back
        // before compositing.
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, antialias_);
        painter_ = &lp;
        layer_ = &layer;
        drawCharacter(*inst.character, inst.ratio, inst.sprite.get(), world, cx, nesting);
    }
    painter_ = outer;
    layer_ = outerLayer;
    // Device pixels per movie pixel: a stage at 1/20 gives 1, one shown at twice its size gives 2,
    // so that filters grow with the stage.
    if (filtered)
        applyFilters(layer, *inst.filters, std::sqrt(std::abs(stage_.determinant())) * 20);
    compositeLayer(*painter_, layer, inst.blendMode, layer_);
}

// Draws a timeline's objects from the lowest depth up. An object with a clipDepth is not drawn but
// clips those above it, up to and including that depth: a mask at depth 2 with clipDepth 5 applies
// to 3, 4 and 5 and is dropped on reaching 6. Several masks can hold at once, and an object then
// shows only where they all overlap.
void Renderer::drawList(const TimelineState& t, const QTransform& world, const ColorTransform& cx,
                        int nesting) {
    struct Mask {
        uint16_t clipDepth;
        QPainterPath path; // device coordinates
        size_t cost;       // of clipping to it, which rasterises it
    };
    std::vector<Mask> masks;
    QPainter& p = *painter_;
    for (const auto& [depth, inst] : t.displayList) {
        if (dropped_)
            return;
        masks.erase(std::remove_if(masks.begin(), masks.end(),
                                   [d = depth](const Mask& m) { return m.clipDepth < d; }),
                    masks.end());
        const QTransform local = toQt(inst.matrix) * world;
        if (inst.clipDepth) {
            if (inst.character) {
                QPainterPath path =
                    outline(*inst.character, inst.ratio, inst.sprite.get(), local, nesting);
                // The outline is already in device pixels, hence the identity transform.
                const size_t cost = rasterCost(costOf(path), QTransform());
                // Saturates instead of wrapping, since a wrapped product would make a huge mask
                // look cheap; the sum below does the same.
                const size_t clipCost =
                    cost > SIZE_MAX / kClipWeight ? SIZE_MAX : cost * kClipWeight;
                masks.push_back({inst.clipDepth, std::move(path), clipCost});
            }
            continue;
        }
        if (masks.empty()) {
            drawInstance(inst, local, cx * inst.cxform, nesting);
            continue;
        }
        // The clip is set afresh for each masked object, so each one pays for all the masks over
        // it.
        size_t clipCost = 0;
        for (const Mask& m : masks)
            clipCost = m.cost > SIZE_MAX - clipCost ? SIZE_MAX : clipCost + m.cost;
        if (!spend(clipCost))
            return;
        p.save();
        // The masks are in device pixels, so they are set with the transform off. The drawing
        // calls below set their own, and restore() takes the clip away for the next object.
        p.setTransform(QTransform());
        // On the frame itself the viewport is already a clip and must be kept, so masks narrow it.
        // A layer's painter starts without one, so the first mask becomes the clip.
        for (const Mask& m : masks)
            p.setClipPath(m.path, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        drawInstance(inst, local, cx * inst.cxform, nesting);
        p.restore();
    }
}

// Returns false if the frame was cut short; what was painted by then stays, and so do the hit
// areas found. Background, size and fonts come from movie_, so the player must be running this
// same movie. The painter is borrowed for the call only.
bool Renderer::render(const Player& player, QPainter& painter, const QRect& viewport,
                      bool antialias) {
    painter_ = &painter;
    antialias_ = antialias;
    work_ = Work();
    dropped_ = false;
    const QPaintDevice* device = painter.device();
    frame_ = device ? QRectF(0, 0, device->width(), device->height()) : QRectF(viewport);
    layers_ = 0;
    hits_.clear();
    const Rgba bg = movie_->background;
    // The answer is not needed: the background is filled in any case, and a refusal shows in
    // dropped_.
    spend(0, viewport);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    painter.fillRect(viewport, QColor(bg.r, bg.g, bg.b));
    const Rect& fs = movie_->frameSize;
    if (fs.width() > 0 && fs.height() > 0 && !viewport.isEmpty()) {
        // Pixels per twip, the smaller of the two ratios so that the whole stage fits. A stage of
        // 11000 by 8000 twips in 1100 by 900 pixels gets min(0.1, 0.1125) = 0.1, is 800 high and
        // starts 50 down.
        double scale = std::min(viewport.width() / double(fs.width()),
                                viewport.height() / double(fs.height()));
        // A stage shown at its own size, give or take the pixel lost to
        // rounding its twips, is drawn at scale 1 from its corner.
        if (std::abs(viewport.width() - fs.width() / 20.0) < 1 &&
            std::abs(viewport.height() - fs.height() / 20.0) < 1)
            scale = 1 / 20.0;
        // At the fixed scale the stage can be a fraction of a pixel larger than the viewport;
        // max() then keeps it at the corner instead of shifting it by a negative half.
        const double dx = viewport.x() + std::max(0.0, viewport.width() - fs.width() * scale) / 2;
        const double dy = viewport.y() + std::max(0.0, viewport.height() - fs.height() * scale) / 2;
        // The frame need not start at 0: taking off xMin and yMin puts its own corner at (dx, dy).
        stage_ = QTransform(scale, 0, 0, scale, dx - fs.xMin * scale, dy - fs.yMin * scale);
        painter.setClipRect(viewport);
        drawList(player.root(), stage_, ColorTransform(), 0);
    }
    painter.restore();
    painter_ = nullptr;
    return !dropped_;
}

// The new image holds no defined pixels, but render() fills the whole viewport, which is all of
// it. Whether the frame was cut short is not passed on; call render() directly where that matters.
QImage Renderer::renderImage(const Player& player, const QSize& size, bool antialias) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    render(player, p, QRect(QPoint(0, 0), size), antialias);
    p.end();
    return img;
}

// Searches from the last drawn to the first, so that of overlapping buttons the topmost answers.
// The pointer reaches into the renderer's list and lasts only until the next render() clears it.
const Renderer::HitArea* hitAt(const std::vector<Renderer::HitArea>& hits, const QPointF& pos) {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        if (it->path.contains(pos))
            return &*it;
    return nullptr;
}

// `pos` is in the device pixels of the last render(), the space in which the hit areas are kept.
// Null when no button lies there.
const std::vector<Action>* Renderer::actionsAt(const QPointF& pos) const {
    const HitArea* hit = hitAt(hits_, pos);
    return hit ? hit->actions : nullptr;
}

const Button* Renderer::buttonAt(const QPointF& pos) const {
    const HitArea* hit = hitAt(hits_, pos);
    return hit ? hit->button : nullptr;
}

} // namespace swf
