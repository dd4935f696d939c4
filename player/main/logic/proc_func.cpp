#include "player/main/logic/proc_func.h"

#include "player/main/logic/main_view.h"
#include "player/main/logic/playlist.h"
#include "player/main/logic/random_source.h"

#include <limits>
#include <vector>

namespace tunavo {

namespace {

int rowFromDraw(double r, int count) {
    const int i = static_cast<int>(r * count) + 1;
    return i > count ? count : i; // guards a source that returns 1
}

} // namespace

int mProcFunc::PickRandomRow(const PlaylistRows& rows, RandomSource& random) {
    const int n = rows.rowCount();
    if (n <= 0)
        return 0;
    random.seedFromClock();
    int pick = rowFromDraw(random.Next(), n);
    if (rows.subItemText(pick, sub_item::kPlayedMark) == "P") {
        // Drawing again until an unplayed row turns up may never end; a second
        // draw among the unplayed rows gives each of them the same chance.
        std::vector<int> unplayed;
        for (int i = 1; i <= n; ++i) {
            if (rows.subItemText(i, sub_item::kPlayedMark) != "P")
                unplayed.push_back(i);
        }
        if (unplayed.empty())
            return 0;
        pick = unplayed[rowFromDraw(random.Next(), static_cast<int>(unplayed.size())) - 1];
    }
    if (randomPickCount_ < std::numeric_limits<int16_t>::max())
        ++randomPickCount_;
    return pick;
}

void mProcFunc::LightsOff(MainView& view, const std::string& controlName) {
    if (controlName != "speCommandLight")
        return;
    for (int i = 0; i <= 5; ++i)
        view.setCommandLight(i, kBlack);
}

} // namespace tunavo
