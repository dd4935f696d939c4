/*
 * Supplies random numbers from an engine that each clock seeding restarts completely; 53 random
 * bits fill a double's precision.
 */
#include "player/main/logic/random_source.h"

#include <chrono>

namespace tunavo {

void ClockRandom::seedFromClock() {
    engine_.seed(static_cast<std::mt19937_64::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

double ClockRandom::Next() {
    return std::generate_canonical<double, 53>(engine_);
}

} // namespace tunavo
