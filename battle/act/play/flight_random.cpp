// The flights' random state.
#include "battle/act/play/flight_random.h"

#include <utility>

#include "battle/act/presentation_helpers.h"
#include "foundation/platform/random.h"

namespace tovel::battle::act {

namespace {

// Shifting and xoring 0 gives 0 again, so a zero state would never change.
constexpr uint32_t fallback_seed = 0x2545F491u;

// The first call seeds the state, even when it comes from seed_flight_random, which then
// overwrites that seed.
xorshift32_t& state()
{
    static xorshift32_t engine = [] {
        xorshift32_t e;
        e.s = xorshift128_next();
        if (e.s == 0)
            e.s = fallback_seed;
        return e;
    }();
    return engine;
}

} // namespace

double flight_rand_double(double low, double high)
{
    if (high < low)
        std::swap(low, high);
    if (low == high)
        return low;
    // Separate statements fix the order of the draws: a = 0 and b = 2^30 give u = 0.5, so the
    // range 2 to 4 yields 3.
    const double a = double(state()());
    const double b = double(state()());
    const double u = (a + b * 2147483648.0) / 4611686018427387904.0;
    return low + (high - low) * u;
}

float flight_rand_single(float low, float high)
{
    return rand_range_single({low, high}, state());
}

void seed_flight_random(uint32_t seed)
{
    state().s = seed != 0 ? seed : fallback_seed;
}

} // namespace tovel::battle::act
