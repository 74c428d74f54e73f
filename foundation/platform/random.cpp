/*
 * Keeps two generators: a fast xorshift128 state for the program's draws and a locked Mersenne
 * Twister that supplies seeds. SeedProgramRandomState copies seed words from the second into the
 * first, and FixProgramRandomState restarts the second before doing the same. Range draws reduce
 * to raw xorshift steps, so changing how many steps one takes shifts every later number.
 */
#include "foundation/platform/random.h"
#include "foundation/platform/random_fixed.h"

#include "foundation/platform/locks.h"

#include <windows.h>

#include <memory>
#include <random>

// The four words must not all be 0, or every later output would be 0.
xorshift128_t xorshift128_state = {123456789u, 362436069u, 521288629u, 88675123u};

std::uint32_t xorshift128_next()
{
    return xorshift128_next(xorshift128_state);
}

std::uint32_t xorshift128_next(xorshift128_t& s)
{
    std::uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

std::uint32_t xorshift128_bits32()
{
    return xorshift128_next();
}

std::uint32_t xorshift128_below(std::uint32_t n)
{
    return xorshift128_below(xorshift128_state, n);
}

std::uint32_t xorshift128_below(xorshift128_t& state, std::uint32_t n)
{
    if (n <= 1) return 0;
    // 32 bits per output: one output always covers n - 1. Accept unless r falls in the last,
    // partial block of n values.
    for (;;) {
        std::uint32_t r = xorshift128_next(state);
        const std::uint32_t m = 0xFFFFFFFFu;
        // Rejection keeps the remainders equally likely. For n = 6, m / n is 715827882 and m % n
        // is 3, so the top four outputs, 4294967292 and up, are drawn again. When n divides 2^32
        // the second test accepts everything.
        if (r / n < m / n || m % n == n - 1) return r % n;
    }
}

namespace {

struct SeedSource {
    CRITICAL_SECTION& lock = make_lasting_critical_section();
    std::unique_ptr<std::mt19937> engine;
};

SeedSource& seed_source()
{
    // Kept for the life of the process (never destroyed, so late callers stay safe).
    static SeedSource* source = new SeedSource;
    return *source;
}

} // namespace

random_seed_t& MakeRandomSeed(random_seed_t& seed)
{
    SeedSource& source = seed_source();
    EnterCriticalSection(&source.lock);
    if (!source.engine) {
        std::random_device device;
        source.engine = std::make_unique<std::mt19937>(device());
        source.engine->discard(100);
    }
    std::mt19937& engine = *source.engine;
    // Separate statements fix the order of the draws; the words are then stored in reverse, the
    // fourth draw first.
    std::uint32_t a = engine();
    std::uint32_t b = engine();
    std::uint32_t c = engine();
    std::uint32_t d = engine();
    seed = {d, c, b, a};
    for (std::uint32_t* word : {&seed.w0, &seed.w1, &seed.w2, &seed.w3}) {
        // A zero word is redrawn at most four times, which also advances the engine for later
        // seeds.
        for (int tries = 0; *word == 0 && tries < 4; ++tries) *word = engine();
    }
    LeaveCriticalSection(&source.lock);
    return seed;
}

void FixProgramRandomState(std::uint32_t start)
{
    SeedSource& source = seed_source();
    EnterCriticalSection(&source.lock);
    // Replacing the engine must come before the reseeding below, which draws from it.
    source.engine = std::make_unique<std::mt19937>(start);
    source.engine->discard(100);
    LeaveCriticalSection(&source.lock);
    SeedProgramRandomState();
}

void SeedProgramRandomState()
{
    random_seed_t seed;
    MakeRandomSeed(seed);
    xorshift128_state = {seed.w0, seed.w1, seed.w2, seed.w3};
}

std::int32_t rand_range_int(const int_range_t& range)
{
    return xorshift128_range_int(xorshift128_state, range.min, range.max);
}

std::int32_t xorshift128_range_int(xorshift128_t& state, std::int32_t min, std::int32_t max)
{
    const std::uint32_t low = static_cast<std::uint32_t>(min);
    // Unsigned arithmetic avoids signed overflow. For -2 to 3 the span is 5, the offset 0 to 5,
    // and adding it to 0xFFFFFFFE wraps back into range. For the full range span + 1 would wrap to
    // 0, so a raw output is used.
    const std::uint32_t span = static_cast<std::uint32_t>(max) - low;
    std::uint32_t offset = span == 0xFFFFFFFFu ? xorshift128_next(state) : xorshift128_below(state, span + 1);
    return static_cast<std::int32_t>(low + offset);
}

float rand_range_float(const float_range_t& range)
{
    const std::uint32_t output = xorshift128_next();
    // The exact double of the output divided by 2^32, rounded once to float: outputs at or above
    // 2^32 - 128 round up to exactly 1.
    const float unit = static_cast<float>(static_cast<double>(output) / 4294967296.0);
    return (range.max - range.min) * unit + range.min;
}
