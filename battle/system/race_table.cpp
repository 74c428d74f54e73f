/*
 * Seeds, orders and draws from a weighted table. The entries must be filled before prepare runs,
 * since it fixes both their order and the range that spawn_table_pick draws over. Its shuffle
 * works on a copy and leaves the generator where it stood.
 */
#include "battle/system/race_table.h"

#include <algorithm>

#include "battle/system/battle_seed.h"

namespace tovel::battle {

race_table_t::race_table_t(const xorshift128_t& seed, uint32_t selector)
{
    const uint32_t words[4] = {seed.x, seed.y, seed.z, seed.w};
    Xorshift::xorshift_t<64> g;
    g.hi = rol32(words[selector & 3], selector & 31);
    generator = g;
    check_generator = g;
}

void race_table_t::reset(double total)
{
    if (total > 0.0) {
        low = 0.0;
        high = total - 1.0;
    }
    hit_chance = total > 0.0 ? 0.1 : 0.0;
}

void race_table_t::prepare()
{
    if (entries.size() >= 3) {
        Xorshift::xorshift_t<64> copy = generator;
        for (size_t i = 1; i < entries.size(); ++i) {
            const uint32_t j = logic::xorshift64_below(copy, uint32_t(i + 1));
            if (j != i)
                std::swap(entries[i], entries[j]);
        }
    }
    if (entries.size() >= 2) {
        size_t heaviest = 0;
        for (size_t i = 1; i < entries.size(); ++i)
            if (entries[i].weight >= entries[heaviest].weight)
                heaviest = i;
        // With weights 5, 2, 3 at this point, the order becomes 2, 3, 5 and the range [0, 9], so
        // the last entry covers 4 units instead of 5.
        std::rotate(entries.begin(), entries.begin() + std::ptrdiff_t(heaviest + 1), entries.end());
    }
    double total = 0.0;
    for (const entry_t& e : entries)
        total += e.weight;
    reset(total);
}

int32_t spawn_table_pick(race_table_t& table, int32_t fallback)
{
    const double u = logic::xorshift64_canonical(table.generator);
    double e = u * (table.high - table.low) + table.low;
    for (const race_table_t::entry_t& entry : table.entries) {
        if (entry.weight > e)
            return entry.value;
        // A draw of 6 over weights 2, 3, 5 shrinks to 4, then to 1, and the third entry is taken.
        e -= entry.weight;
    }
    return fallback;
}

} // namespace tovel::battle
