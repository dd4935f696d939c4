#include "platform/flash/shape_builder.h"

#include <algorithm>
#include <cstdint>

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

// A fill's outline is found by chaining its edges end to start: each next
// edge is the first unused one starting where the last ended. Edges are
// sorted by their start once and each point's run is consumed once, so a
// hostile shape stays near-linear in time and takes 16 bytes an edge aside.
Path chainEdges(uint32_t style, const std::vector<Edge>& edges) {
    Path path;
    path.style = style;
    path.cmds.reserve(2 * edges.size());
    std::vector<std::pair<uint64_t, uint32_t>> byStart(edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
        byStart[i] = {key(edges[i].x0, edges[i].y0), static_cast<uint32_t>(i)};
    std::sort(byStart.begin(), byStart.end());
    std::vector<bool> used(edges.size(), false);
    // The first entry of a run not yet taken, kept at the run's first entry.
    std::vector<uint32_t> cursor(edges.size());
    for (size_t i = 0; i < cursor.size(); ++i)
        cursor[i] = static_cast<uint32_t>(i);
    auto nextFrom = [&](int32_t x, int32_t y) -> size_t {
        const uint64_t k = key(x, y);
        auto it = std::lower_bound(byStart.begin(), byStart.end(), std::make_pair(k, uint32_t{0}));
        const size_t run = static_cast<size_t>(it - byStart.begin());
        size_t at = run < cursor.size() ? cursor[run] : run;
        while (at < byStart.size() && byStart[at].first == k && used[byStart[at].second])
            ++at;
        if (run < cursor.size())
            cursor[run] = static_cast<uint32_t>(at);
        return at < byStart.size() && byStart[at].first == k ? byStart[at].second : SIZE_MAX;
    };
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
            const size_t next = nextFrom(ex, ey);
            if (next == SIZE_MAX)
                break;
            used[next] = true;
            path.cmds.push_back(segment(edges[next]));
            ex = edges[next].x1;
            ey = edges[next].y1;
        }
    }
    path.cmds.shrink_to_fit();
    return path;
}

// What chaining `edges` takes while it works and what its path keeps at most.
size_t chainBytes(size_t edges) {
    return edges *
           (sizeof(std::pair<uint64_t, uint32_t>) + sizeof(uint32_t) + 1 + 2 * sizeof(PathCmd));
}

} // namespace

template <class T> bool ShapeBuilder::push(std::vector<T>& to, T v) {
    if (!budget_) {
        to.push_back(std::move(v));
        return true;
    }
    return budget_->push(to, std::move(v));
}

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
    auto addFill = [this](uint32_t style, Edge e) {
        auto& edges = fills_[style];
        const size_t before = edges.capacity();
        if (push(edges, e))
            edgeBytes_ += (edges.capacity() - before) * sizeof(Edge);
    };
    if (fill1_)
        addFill(fill1_ - 1, {x_, y_, curve, cx, cy, x, y});
    if (fill0_)
        addFill(fill0_ - 1, {x, y, curve, cx, cy, x_, y_});
    if (line_) {
        if (!penDown_ || strokes_.empty() || strokes_.back().style != line_ - 1) {
            Path p;
            p.style = line_ - 1;
            PathCmd mv;
            mv.x = x_;
            mv.y = y_;
            if (!push(p.cmds, mv) || !push(strokes_, std::move(p)))
                return;
            penDown_ = true;
        }
        push(strokes_.back().cmds, segment({x_, y_, curve, cx, cy, x, y}));
    }
    x_ = x;
    y_ = y;
}

void ShapeBuilder::flushLayer() {
    ShapeLayer layer;
    for (auto& [style, edges] : fills_) {
        // A style the budget cannot chain is left out of the layer.
        if (budget_ && !budget_->take(chainBytes(edges.size()) + sizeof(Path)))
            continue;
        layer.fills.push_back(chainEdges(style, edges));
        if (budget_) // the path's commands stay taken, the working copies go back
            budget_->give(chainBytes(edges.size()) - 2 * edges.size() * sizeof(PathCmd));
    }
    layer.strokes = std::move(strokes_);
    fills_.clear();
    strokes_.clear();
    if (budget_)
        budget_->give(edgeBytes_);
    edgeBytes_ = 0;
    penDown_ = false;
    if (!layer.fills.empty() || !layer.strokes.empty()) {
        if (budget_)
            budget_->take(sizeof(ShapeLayer));
        out_.layers.push_back(std::move(layer));
    }
}

} // namespace swf::detail
