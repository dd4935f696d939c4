// Draws a player's current frame with QPainter. This and the widget are the
// only Qt in the banner control; the reader and the timeline know nothing of it.
#pragma once

#include "platform/flash/movie.h"
#include "platform/flash/tint_cache.h"

#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QPen;

namespace swf {

class Player;
struct Instance;
struct TimelineState;

class Renderer {
  public:
    explicit Renderer(std::shared_ptr<const Movie> movie);
    ~Renderer();

    // Fills `viewport` with the background and draws the stage scaled to show
    // all of it, aspect kept, centred ("ShowAll"). False when the frame was
    // dropped: its work went over the frame's budget (limits.h) or it was
    // cancelled; what the painter holds then is unfinished.
    bool render(const Player& player, QPainter& painter, const QRect& viewport, bool antialias);
    QImage renderImage(const Player& player, const QSize& size, bool antialias);
    // Whether the last render was dropped.
    bool dropped() const { return dropped_; }
    // The work the last render did, in the units of the frame's budget.
    struct Work {
        size_t segments = 0;
        uint64_t pixels = 0;
    };
    const Work& work() const { return work_; }
    // Drawing stops, and the frame is dropped, once `*flag` is true; it is
    // read between the pieces drawn, from any thread. Null for none.
    void setCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }

    // The stage-to-device transform of the last render.
    const QTransform& stageTransform() const { return stage_; }

    // Where a click runs a button's actions, in device coordinates, from the last render.
    struct HitArea {
        QPainterPath path;
        const std::vector<Action>* actions;
        const Button* button;
    };
    const std::vector<HitArea>& hitAreas() const { return hits_; }
    // The actions of the topmost button under `pos`, or null.
    const std::vector<Action>* actionsAt(const QPointF& pos) const;
    const Button* buttonAt(const QPointF& pos) const;
    // The button the pointer is over, drawn in its over state, or its down
    // state while pressed; null for none.
    void setHover(const Button* button, bool pressed) {
        hover_ = button;
        pressed_ = pressed;
    }

  private:
    struct ShapePaths;

    // Counts work against the frame's budget before it is done; false, from
    // then on for the whole frame, once it would go over or the frame is
    // cancelled. `area` is in device pixels, cut to the frame.
    bool spend(size_t segments, const QRectF& area = QRectF());
    struct MorphCache;

    void drawList(const TimelineState& t, const QTransform& world, const ColorTransform& cx,
                  int nesting);
    void drawInstance(const Instance& inst, const QTransform& world, const ColorTransform& cx,
                      int nesting);
    void drawCharacter(const Character& ch, uint16_t ratio, const TimelineState* sprite,
                       const QTransform& world, const ColorTransform& cx, int nesting);
    void drawShape(const Shape& shape, const ShapePaths& paths, const QTransform& world,
                   const ColorTransform& cx, const Rgba* glyphColor);
    QPen penFor(const LineStyle& ls, const ColorTransform& cx, double scale);
    void drawThinStroke(const QPainterPath& path, const QPen& pen, const QTransform& world);
    void drawHairline(const QPainterPath& path, const QPen& pen, const QTransform& world,
                      bool edgeTakesPixelBefore);
    void drawText(const Text& text, const QTransform& world, const ColorTransform& cx);
    void drawEditText(const EditText& field, const QTransform& world, const ColorTransform& cx);
    QPainterPath outline(const Character& ch, uint16_t ratio, const TimelineState* sprite,
                         const QTransform& world, int nesting);
    const ShapePaths& pathsOf(const Shape& shape);
    const Shape* morphShape(const MorphShape& morph, uint16_t ratio);
    QBrush brushFor(const FillStyle& fill, const ColorTransform& cx);
    // A gradient drawn over `reach` (device pixels) of what the painter,
    // set to `world`, paints next.
    QBrush gradientBrush(const FillStyle& fill, const ColorTransform& cx, const QTransform& world,
                         const QRectF& reach);
    // Also sets `fit`, which maps the image onto the bitmap's pixels.
    QImage bitmapImage(uint16_t id, const ColorTransform& cx, QTransform& fit);
    QImage imageOf(const Bitmap& bitmap, const ColorTransform& cx);

    std::shared_ptr<const Movie> movie_;
    QPainter* painter_ = nullptr;
    QTransform stage_;
    bool antialias_ = true;
    const Button* hover_ = nullptr;
    bool pressed_ = false;
    Work work_;
    bool dropped_ = false;
    QRectF frame_; // the device's pixels
    const std::atomic<bool>* cancel_ = nullptr;
    int layers_ = 0;
    QImage* layer_ = nullptr; // the layer being drawn on, if any
    std::vector<HitArea> hits_;
    std::unordered_map<const Shape*, std::unique_ptr<ShapePaths>> shapeCache_;
    std::unordered_map<const MorphShape*, std::unique_ptr<MorphCache>> morphCache_;
    std::unordered_map<const Bitmap*, QImage> bitmaps_;
    TintCache tints_;
    std::unordered_map<const Font*, std::unordered_map<uint16_t, uint32_t>> glyphIndex_;
    std::unordered_map<const Button*, QPainterPath> hitShapes_;
};

// The topmost of `hits` under `pos`, or null.
const Renderer::HitArea* hitAt(const std::vector<Renderer::HitArea>& hits, const QPointF& pos);

} // namespace swf
