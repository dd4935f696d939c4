// The main window's surface as plain objects, for logic tests that need no screen.
#pragma once

#include "player/main/logic/main_view.h"
#include "player/main/logic/random_source.h"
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
    void setCaption(Label l, const std::string& t) override { Captions[l] = t; }
    Rgb commandLight(int i) const override { return Lights.at(i); }
    void setCommandLight(int i, Rgb c) override { Lights.at(i) = c; }
    void setVolumeInd(int i, Rgb c) override { Volume.at(i) = c; }
    void clearProgressBar() override { Strokes.clear(); }
    void drawProgressStroke(int end) override { Strokes.push_back(end); }
    void setHourglass(bool) override {}
    void setTimer1(bool on) override { Timer = on; }
    void focusPlaylist() override {}
    void showBrowser() override {}
};

// Random numbers from a script; counts the seeds.
class ScriptedRandom : public RandomSource {
  public:
    std::deque<double> draws;
    int Seeds = 0;
    void seedFromClock() override { ++Seeds; }
    double Next() override {
        const double r = draws.empty() ? 0.0 : draws.front();
        if (draws.size() > 1)
            draws.pop_front();
        return r;
    }
};

} // namespace tunavo::testing
