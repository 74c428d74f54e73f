/*
 * Derives a battle's random states deterministically, so equal inputs give equal battles.
 * battle_seed_from mixes the persistent integers into four master words by stepping and swapping
 * them; battle_generators_from and spawn_seeds then rotate those words into separate streams
 * without changing the master.
 */
#include "battle/system/battle_seed.h"

#include <utility>

namespace tovel::battle {

void xorshift128_advance(xorshift128_t& s, uint64_t count)
{
    for (; count; --count) {
        uint32_t t = s.x ^ (s.x << 11);
        s.x = s.y;
        s.y = s.z;
        s.z = s.w;
        s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    }
}

xorshift128_t battle_seed_from(const std::vector<int32_t>& persistent)
{
    auto at = [&](size_t i) { return i < persistent.size() ? uint32_t(persistent[i]) : 0u; };
    xorshift128_t s{at(8), at(9), at(10), at(11)};
    const uint32_t n = at(6) >> 16;
    // Words 8 to 11 are missing too, so the state is all zero, stays zero through the steps and
    // ends as the fixed state below.
    if (persistent.size() < 8) {
        const uint64_t k = (n & 31) + 3;
        xorshift128_advance(s, k);
        xorshift128_advance(s, k);
    } else {
        const int32_t m = int32_t(at(7));
        // Between 3 and 34 steps: n 5 and m 3 give 6 + 3 = 9, and r 3 swaps x with w.
        const uint64_t k = ((n ^ uint32_t(m)) & 31) + 3;
        xorshift128_advance(s, k);
        uint32_t* w[4] = {&s.x, &s.y, &s.z, &s.w};
        static const int pairs[7][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
        const int32_t r = m % 7; // the sign of m: a negative m swaps nothing
        if (r >= 1)
            std::swap(*w[pairs[r][0]], *w[pairs[r][1]]);
        xorshift128_advance(s, k);
    }
    // An all-zero xorshift state can never leave zero.
    if (s.x == 0 && s.y == 0 && s.z == 0 && s.w == 0)
        s = {0x075BCD15u, 0x159A55E5u, 0x1F123BB5u, 0u};
    return s;
}

namespace {

Xorshift::xorshift_t<64> seeded(uint32_t high, uint64_t discard)
{
    Xorshift::xorshift_t<64> g;
    // Set before discarding, so the discarded outputs already mix it in.
    g.hi = high;
    g.discard(discard);
    return g;
}

} // namespace

battle_generators_t battle_generators_from(const xorshift128_t& seed)
{
    battle_generators_t g;
    g.rlocate = seeded(seed.x, 3);
    g.rtrap = seeded(rol32(seed.z, 30), 13);
    g.reloc = seeded(rol32(seed.x, 16), 11);
    g.ritem = seeded(rol32(seed.z, 2), 5);
    g.racqs[0] = seeded(rol32(seed.x, 16), 7);
    g.racqs[1] = seeded(rol32(seed.x, 16), 11);
    g.racqs[2] = seeded(rol32(seed.x, 16), 13);
    g.racqs[3] = seeded(rol32(seed.x, 16), 17);
    g.rbomb = seeded(rol32(seed.z, 22), 17);
    return g;
}

void spawn_seeds(const xorshift128_t& seed, int32_t x, int32_t y, uint32_t out[4])
{
    // Unsigned, so negative coordinates wrap: cell (3,5) rotates by 6, 3, 5 and 8.
    const uint32_t ux = uint32_t(x), uy = uint32_t(y);
    out[0] = rol32(seed.x, (ux ^ uy) & 31);
    out[1] = rol32(seed.y, ux & 31);
    out[2] = rol32(seed.z, uy & 31);
    out[3] = rol32(seed.w, (ux + uy) & 31);
}

} // namespace tovel::battle
