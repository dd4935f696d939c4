// The playlist as plain rows, for tests that need no list widget.
#pragma once

#include "player/main/logic/playlist.h"

#include <string>
#include <vector>

namespace tunavo::testing {

class PlainRows : public PlaylistRows {
  public:
    struct Row {
        std::string text, ordinal, name, mark;
    };
    std::vector<Row> Rows;
    int Current = 0;

    int RowCount() const override { return static_cast<int>(Rows.size()); }
    int CurrentIndex() const override { return Current; }
    void SelectRow(int i) override { Current = i; }
    std::string RowText(int i) const override { return Rows.at(i - 1).text; }
    std::string SubItemText(int i, int k) const override {
        const Row& r = Rows.at(i - 1);
        return k == 1 ? r.ordinal : k == 2 ? r.name : k == 3 ? r.mark : "";
    }
    void SetSubItemText(int i, int k, const std::string& t) override {
        Row& r = Rows.at(i - 1);
        (k == 1 ? r.ordinal : k == 2 ? r.name : r.mark) = t;
    }
    void AppendRow(const std::string& text, const std::string& ordinal, const std::string& name,
                   const std::string& mark) override {
        Rows.push_back({text, ordinal, name, mark});
        if (Rows.size() == 1)
            Current = 1;
    }
    void RemoveAllRows() override {
        Rows.clear();
        Current = 0;
    }
};

} // namespace tunavo::testing
