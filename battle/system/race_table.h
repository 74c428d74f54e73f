// The floor's table of unit kinds that spawn on it: weighted unit ids drawn with the table's own
// generator over a range that leaves the heaviest kind one unit short. The battle fills it from
// the floor's race slots the first time it is asked (system_t::floor_spawn_table), reinforcements
// and reserves draw from it. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/logic/random.h"
#include "foundation/platform/random.h"

namespace tovel::battle {

struct race_table_t {
    struct entry_t {
        double weight;
        int32_t value;
    };
    Xorshift::xorshift_t<64> generator;
    Xorshift::xorshift_t<64> check_generator;
    double low = 0.0;
    double high = 1.0;
    double hit_chance = 0.5;
    std::vector<entry_t> entries;

    // Both generators from the seed's word of the selector, rotated by the selector.
    race_table_t(const xorshift128_t& seed, uint32_t selector);
    // The range [0, total - 1] and a hit chance of 0.1 for a positive total; else the range
    // stays and the chance is 0.
    void reset(double total);
    // Shuffles three or more entries with a copy of the generator, moves the heaviest (the last
    // of equals) to the end, then resets to the sum of the weights.
    void prepare();
};

// The value of the entry a uniform draw over the table's range falls in; the fallback past the
// last entry (and for an empty table).
int32_t spawn_table_pick(race_table_t& table, int32_t fallback);

} // namespace tovel::battle
