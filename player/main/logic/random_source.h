// The random numbers of the random pick: 0 <= r < 1, seeded from the clock.
#pragma once

#include <random>

namespace tunavo {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual void seedFromClock() = 0;
    virtual double Next() = 0; // 0 <= r < 1
};

class ClockRandom final : public RandomSource {
  public:
    void seedFromClock() override;
    double Next() override;

  private:
    std::mt19937_64 engine_;
};

} // namespace tunavo
