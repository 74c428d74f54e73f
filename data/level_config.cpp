// The level rules that read the battle tuning table.
#include <cmath>
#include <limits>

#include "data/btConfig.h"
#include "data/level.h"
#include "data/numeric.h"

namespace tovel::data {

int32_t level_cap(int32_t category)
{
    switch (category) {
    case 0: return config::get_int(6, 100);
    case 2: return 0x7FFF;
    default: return config::get_int(8, 100);
    }
}

int32_t level_value(int32_t level)
{
    const int32_t base = config::get_int(13, 100);
    const double ratio = config::get_float(12, 1.0);
    const int32_t cap = config::get_int(11, 999999);
    // The top level bounds a loop: a stored value past any level is clamped, not trusted.
    const int32_t top = config::get_int_clamped(10, 99, 1, 0x7FFF);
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
