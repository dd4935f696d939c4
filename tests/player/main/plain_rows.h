// The playlist as plain rows, for tests that need no list widget.
#pragma once

#include "player/main/logic/playlist.h"

#include <string>
#include <vector>

namespace tunavo::testing {

// Rows live in a vector and are addressed from 1, so row i is Rows[i - 1], and a Current of 0
// means no row is selected. Appending to an empty list selects row 1, and clearing goes back to 0.
class PlainRows : public PlaylistRows {
  public:
    struct Row {
        std::string text, ordinal, name, mark;
    };
    std::vector<Row> Rows;
    int Current = 0;

    int rowCount() const override { return static_cast<int>(Rows.size()); }
    int currentIndex() const override { return Current; }
    void selectRow(int i) override { Current = i; }
    // Row 0 or one past the end makes at() throw instead of reading a wrong row.
    std::string rowText(int i) const override { return Rows.at(i - 1).text; }
    std::string subItemText(int i, int k) const override {
        const Row& r = Rows.at(i - 1);
        return k == 1 ? r.ordinal : k == 2 ? r.name : k == 3 ? r.mark : "";
    }
    // Any k other than 1 or 2 writes the mark, whereas subItemText gives "" for a k outside 1 to
    // 3.
    void setSubItemText(int i, int k, const std::string& t) override {
        Row& r = Rows.at(i - 1);
        (k == 1 ? r.ordinal : k == 2 ? r.name : r.mark) = t;
    }
    void appendRow(const std::string& text, const std::string& ordinal, const std::string& name,
                   const std::string& mark) override {
        Rows.push_back({text, ordinal, name, mark});
        if (Rows.size() == 1)
            Current = 1;
    }
    void removeAllRows() override {
        Rows.clear();
        Current = 0;
    }
};

} // namespace tunavo::testing
