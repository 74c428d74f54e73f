// The level rules that read the battle tuning table.
#include <cmath>
#include <limits>

#include "data/level.h"
#include "data/numeric.h"
#include "data/tuning.h"

namespace tovel::data {

int32_t level_cap(int32_t category)
{
    switch (category) {
    case 0: return tuning::player_level_cap();
    case 2: return 0x7FFF;
    default: return tuning::level_record_cap();
    }
}

int32_t level_value(int32_t level)
{
    const int32_t base = tuning::level_series_step();
    const double ratio = tuning::level_series_ratio();
    const int32_t cap = tuning::level_series_top_value();
    // The top level bounds a loop: a stored value past any level is clamped, not trusted.
    const int32_t top = tuning::level_series_top();
    if (level <= 0)
        return 0;
    if (level >= top)
        return cap;
    double v = cap;
    for (int32_t k = top - 1; k >= level; --k)
        v = std::trunc((v * ratio + base) / 10.0) * 10.0;
    return saturate_to_int32(v);
}

} // namespace tovel::data
