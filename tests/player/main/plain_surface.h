// The main window's surface as plain objects, for logic tests that need no screen.
#pragma once

#include "player/main/main_view.h"
#include "player/main/random_source.h"
#include "tests/player/main/plain_rows.h"

#include <array>
#include <deque>
#include <map>
#include <vector>

namespace tunavo::testing {

class PlainView : public MainView {
  public:
    PlainView() {
        for (Label l : kAllLabels)
            Captions[l] = startCaption(l);
    }

    std::map<Label, std::string> Captions;
    std::array<Rgb, 9> Lights{};
    std::array<Rgb, 6> Volume{};
    std::vector<int> Strokes; // end of each stroke drawn since the last clear
    bool Timer = false;

    std::string Caption(Label l) const override { return Captions.at(l); }
    void SetCaption(Label l, const std::string& t) override { Captions[l] = t; }
    Rgb CommandLight(int i) const override { return Lights.at(i); }
    void SetCommandLight(int i, Rgb c) override { Lights.at(i) = c; }
    void SetVolumeInd(int i, Rgb c) override { Volume.at(i) = c; }
    void ClearProgressBar() override { Strokes.clear(); }
    void DrawProgressStroke(int end) override { Strokes.push_back(end); }
    void SetHourglass(bool) override {}
    void SetTimer1(bool on) override { Timer = on; }
    void FocusPlaylist() override {}
    void ShowBrowser() override {}
};

// Random numbers from a script; counts the seeds.
class ScriptedRandom : public RandomSource {
  public:
    std::deque<double> Draws;
    int Seeds = 0;
    void SeedFromClock() override { ++Seeds; }
    double Next() override {
        const double r = Draws.empty() ? 0.0 : Draws.front();
        if (Draws.size() > 1)
            Draws.pop_front();
        return r;
    }
};

} // namespace tunavo::testing
