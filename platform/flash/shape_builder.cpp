#include "platform/flash/shape_builder.h"

#include <unordered_map>

namespace swf::detail {
namespace {

using Edge = ShapeBuilder::Edge;

uint64_t key(int32_t x, int32_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

PathCmd segment(const Edge& e) {
    PathCmd c;
    c.op = e.curve ? PathCmd::Op::kCurve : PathCmd::Op::kLine;
    c.cx = e.cx;
    c.cy = e.cy;
    c.x = e.x1;
    c.y = e.y1;
    return c;
}

// A fill's outline is found by chaining its edges end to start. Each point's
// list of edges is consumed once, so a hostile shape stays linear in time.
Path chainEdges(uint32_t style, const std::vector<Edge>& edges) {
    Path path;
    path.style = style;
    std::unordered_map<uint64_t, std::vector<size_t>> byStart;
    byStart.reserve(edges.size());
    for (size_t i = edges.size(); i-- > 0;)
        byStart[key(edges[i].x0, edges[i].y0)].push_back(i);
    std::vector<bool> used(edges.size(), false);
    for (size_t i = 0; i < edges.size(); ++i) {
        if (used[i])
            continue;
        used[i] = true;
        PathCmd mv;
        mv.x = edges[i].x0;
        mv.y = edges[i].y0;
        path.cmds.push_back(mv);
        path.cmds.push_back(segment(edges[i]));
        int32_t ex = edges[i].x1, ey = edges[i].y1;
        while (!(ex == mv.x && ey == mv.y)) {
            auto it = byStart.find(key(ex, ey));
            if (it == byStart.end())
                break;
            auto& list = it->second;
            while (!list.empty() && used[list.back()])
                list.pop_back();
            if (list.empty())
                break;
            size_t next = list.back();
            list.pop_back();
            used[next] = true;
            path.cmds.push_back(segment(edges[next]));
            ex = edges[next].x1;
            ey = edges[next].y1;
        }
    }
    return path;
}

} // namespace

void ShapeBuilder::setStyles(uint32_t fill0, uint32_t fill1, uint32_t line) {
    fill0_ = fill0;
    fill1_ = fill1;
    if (line != line_)
        penDown_ = false;
    line_ = line;
}

void ShapeBuilder::moveTo(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
    penDown_ = false;
}

void ShapeBuilder::edge(bool curve, int32_t cx, int32_t cy, int32_t x, int32_t y) {
    // fill1 lies on the right of the edge as drawn, fill0 on its left: reversing
    // fill0's edges gives every fill the same winding.
    if (fill1_)
        fills_[fill1_ - 1].push_back({x_, y_, curve, cx, cy, x, y});
    if (fill0_)
        fills_[fill0_ - 1].push_back({x, y, curve, cx, cy, x_, y_});
    if (line_) {
        if (!penDown_ || strokes_.empty() || strokes_.back().style != line_ - 1) {
            Path p;
            p.style = line_ - 1;
            PathCmd mv;
            mv.x = x_;
            mv.y = y_;
            p.cmds.push_back(mv);
            strokes_.push_back(std::move(p));
            penDown_ = true;
        }
        strokes_.back().cmds.push_back(segment({x_, y_, curve, cx, cy, x, y}));
    }
    x_ = x;
    y_ = y;
}

void ShapeBuilder::flushLayer() {
    ShapeLayer layer;
    for (auto& [style, edges] : fills_)
        layer.fills.push_back(chainEdges(style, edges));
    layer.strokes = std::move(strokes_);
    fills_.clear();
    strokes_.clear();
    penDown_ = false;
    if (!layer.fills.empty() || !layer.strokes.empty())
        out_.layers.push_back(std::move(layer));
}

} // namespace swf::detail
