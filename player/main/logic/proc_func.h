// mProcFunc: the shared procedures of the main window and the random-pick counter.
#pragma once

#include <cstdint>
#include <string>

namespace tunavo {

class MainView;
class PlaylistRows;
class RandomSource;

class mProcFunc {
  public:
    // Successful random picks since start; only grows, and stops growing at the
    // top of its 16-bit range rather than wrapping.
    int16_t RandomPickCount() const { return randomPickCount_; }

    // A random row not marked "P", or 0 when every row is marked (or there are none).
    int PickRandomRow(const PlaylistRows& rows, RandomSource& random);

    // With the name "speCommandLight" (exactly), lights 0 to 5 go black.
    static void LightsOff(MainView& view, const std::string& controlName);

  private:
    int16_t randomPickCount_ = 0;
};

} // namespace tunavo
