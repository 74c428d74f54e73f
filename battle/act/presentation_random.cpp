/*
 * Produces the presentation's random numbers by stepping a 32-bit word and scaling the 31-bit
 * result into a range. The shared word is seeded inside presentation_random_state, so draws must
 * reach it through that function and not through generator(). The overload that takes a state
 * works on the caller's word and leaves the shared one alone.
 */
#include "battle/act/presentation_random.h"

#include <cmath>
#include <utility>

#include "battle/logic/random.h"
#include "foundation/platform/random.h"

namespace tovel::battle::act {

namespace {

// The word a zero seed is replaced by.
constexpr std::uint32_t zero_seed_word = 0x2545F491u;

// word counts only once seeded is true.
struct presentation_random_t {
    std::uint32_t word = 0;
    bool seeded = false;
};

presentation_random_t& generator()
{
    static presentation_random_t g;
    return g;
}

} // namespace

std::uint32_t& presentation_random_state()
{
    presentation_random_t& g = generator();
    if (!g.seeded) {
        random_seed_t seed{};
        MakeRandomSeed(seed);
        g.word = seed.w0 != 0 ? seed.w0 : zero_seed_word;
        g.seeded = true;
    }
    return g.word;
}

void seed_presentation_random(std::uint32_t seed)
{
    // Setting seeded as well stops the next draw from replacing this word with a fresh seed.
    generator().word = seed != 0 ? seed : zero_seed_word;
    generator().seeded = true;
}

void reset_presentation_random()
{
    generator() = presentation_random_t{};
}

std::uint32_t presentation_random_step(std::uint32_t& state)
{
    xorshift32_t engine;
    engine.s = state;
    const std::uint32_t x = engine();
    // Without this write-back each draw would repeat the same number.
    state = engine.s;
    return x;
}

float rand_range_single(float low, float high, std::uint32_t& state)
{
    const std::uint32_t x = presentation_random_step(state);
    // The conversion to float rounds, so x = 2147483647 becomes 2^31, the factor is 1 and the
    // result can be high itself.
    return low + (high - low) * (float(x) / 2147483648.0f);
}

float rand_range_single(float low, float high)
{
    return rand_range_single(low, high, presentation_random_state());
}

double rand_range_double(double low, double high)
{
    if (high < low)
        std::swap(low, high);
    if (low == high)
        return low;
    std::uint32_t& state = presentation_random_state();
    const double a = double(presentation_random_step(state));
    const double b = double(presentation_random_step(state));
    const double u = (a + b * 2147483648.0) / 4611686018427387904.0;
    return low + (high - low) * u;
}

float pow_float(float base, double exponent)
{
    return float(std::pow(double(base), exponent));
}

} // namespace tovel::battle::act
