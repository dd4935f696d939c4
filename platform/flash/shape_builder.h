// Collects shape edges as Flash defines them (a fill on each side, a line
// style) and turns them into drawable outlines, one layer per style group.
#pragma once

#include "platform/flash/movie.h"
#include "platform/flash/parse_budget.h"

#include <map>
#include <vector>

namespace swf::detail {

class ShapeBuilder {
  public:
    // With a budget, every edge, path command and working copy counts against
    // it; what does not fit is left out (the reader stops at a spent budget).
    explicit ShapeBuilder(Shape& out, Budget* budget = nullptr) : out_(out), budget_(budget) {}

    // 1-based indices into the shape's fills and lines, 0 = none.
    void setStyles(uint32_t fill0, uint32_t fill1, uint32_t line);
    void moveTo(int32_t x, int32_t y);
    void edge(bool curve, int32_t cx, int32_t cy, int32_t x, int32_t y);
    // Ends a style group: its fills, then its strokes, become one layer.
    void flushLayer();

    struct Edge {
        int32_t x0, y0;
        bool curve;
        int32_t cx, cy, x1, y1;
    };

  private:
    template <class T> bool push(std::vector<T>& to, T v);

    Shape& out_;
    Budget* budget_;
    size_t edgeBytes_ = 0; // taken for fills_, given back as the layer is flushed
    std::map<uint32_t, std::vector<Edge>> fills_; // by style index, drawn in that order
    std::vector<Path> strokes_;
    uint32_t fill0_ = 0, fill1_ = 0, line_ = 0;
    int32_t x_ = 0, y_ = 0;
    bool penDown_ = false;
};

} // namespace swf::detail
