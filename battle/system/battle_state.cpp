/*
 * Keeps the union of switch words current and supplies the battle's small calculations: serials,
 * floor mode and scaled amounts. Code that changes a word or a source mask must call
 * recompute_switches afterwards, or word 0 goes stale.
 */
#include "battle/system/battle_state.h"

#include <cmath>
#include <optional>

#include "data/numeric.h"
#include "data/tuning.h"

namespace tovel::battle {

battle_state_t::battle_state_t(bool difficulty_switches)
{
    if (difficulty_switches)
        switch_words[1] |= 0x7F;
    recompute_switches();
}

void battle_state_t::recompute_switches()
{
    uint32_t all = switch_words[1] | switch_words[2] | switch_words[3] | switch_words[4];
    for (const auto& [source, mask] : source_switches)
        all |= mask;
    switch_words[0] = all;
}

uint32_t take_serial(int32_t& counter)
{
    // Only 24 bits are kept, so serials repeat after 16777216 objects: counter 0x1000000 gives
    // 0x20000000 again.
    const uint32_t serial = first_object_serial | (uint32_t(counter) & 0xFFFFFFu);
    counter = int32_t(uint32_t(counter) + 1);
    return serial;
}

int32_t floor_mode_from(const std::vector<int32_t>& persistent)
{
    if (persistent.size() < 13)
        return 0;
    switch (uint32_t(persistent[12])) {
    case 0x25100008: case 0x25100009: return 1;
    case 0x2510000A: return 3;
    default: return 0;
    }
}

int32_t scaled_amount(int32_t amount, bool top, double top_factor, int32_t rate_index, double rate_factor,
                      float difficulty_scale)
{
    double v = amount;
    if (top)
        v = amount * top_factor;
    if (rate_index >= 0)
        v *= rate_factor;
    // Amount 10 with factors 1.5 and 0.5 and scale 1 is 7.5, plus 0.5 makes 8. Results beyond
    // int32 saturate.
    return data::saturate_to_int32(std::trunc(double(difficulty_scale) * v + 0.5));
}

namespace {

std::optional<double>& run_top_factor()
{
    static std::optional<double> factor;
    return factor;
}

} // namespace

double run_top_reward_factor()
{
    std::optional<double>& factor = run_top_factor();
    // Read on first use only; later calls return the kept value until the reset.
    if (!factor)
        factor = tuning::top_reward_factor();
    return *factor;
}

void reset_run_top_reward_factor()
{
    run_top_factor().reset();
}

} // namespace tovel::battle
