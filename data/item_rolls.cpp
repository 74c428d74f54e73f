// Rolls of new item properties, appends and the appraisal memory of item kinds.
#include "data/item_rolls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/drops.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/numeric.h"
#include "data/passives.h"
#include "data/tuning.h"
#include "data/utilities.h"
#include "foundation/platform/random.h"

namespace tovel::data {

namespace {

// Stays empty until the battle system installs a test; settle_item_kind_state reads an empty
// function as "no battle".
std::function<bool()> g_battle_running;

// The append-seed generator: 32-bit xorshift, outputs of 31 bits.
struct append_seed_t {
    uint32_t s;
    uint32_t operator()()
    {
        // Each step is invertible, so a nonzero state never reaches zero, while a zero state would
        // stay zero for good. The caller gets 31 bits, but the full 32-bit state has to be saved.
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s >> 1;
    }
};

append_seed_t append_generator()
{
    // Continues from the stored append_seed, which whoever draws must write back afterwards, or
    // the next call repeats the same draws. Zero cannot drive a xorshift, so it is replaced, by a
    // constant if the global draw is zero too.
    uint32_t seed = uint32_t(signed_value_at(append_seed));
    if (seed == 0)
        seed = xorshift128_next();
    if (seed == 0)
        seed = 2463534242u;
    return append_seed_t{seed};
}

// A draw in [0, n] by the smallest covering bit mask, repeating draws above n.
uint32_t masked_draw(append_seed_t& g, uint32_t n)
{
    // Smears the highest set bit downwards: n = 5 gives mask 7, and draws of 6 or 7 are repeated,
    // so 0 to 5 stay equally likely. For n = 0 the mask is 0 and the first draw is accepted.
    uint32_t mask = n;
    for (int shift = 1; shift < 32; shift <<= 1)
        mask |= mask >> shift;
    for (;;) {
        uint32_t r = g() & mask;
        if (r <= n)
            return r;
    }
}

// Shuffles the slots, then moves the used ones in front of the empty ones.
void shuffle_slots(item_t& item, int32_t slots)
{
    append_seed_t g = append_generator();
    for (int32_t i = slots - 1; i > 0; --i)
        std::swap(item.appends[i], item.appends[masked_draw(g, uint32_t(i))]);
    // Undoes the shuffle where a slot is empty: {0, 3} becomes {3, 0} again. The random order thus
    // shows only when both slots are filled.
    std::stable_partition(item.appends, item.appends + slots, [](int32_t a) { return a > 0; });
    set_signed_value(append_seed, int32_t(g.s));
}

void identify(item_t& item, bool known)
{
    if (item.id == 0)
        return;
    // The old appraisal bits are cleared first, so a former state cannot remain beside the new
    // one.
    item.flags &= ~item_appraisal_mask;
    item.flags |= known ? item_identified : item_unidentified;
}

} // namespace

// The first word is the low half and the second the high half of a 64-bit number, scaled by 2^64:
// words 0 and 0x80000000 give 0.5. The largest words round up to exactly 1.0.
double canonical_of(const word_source_t& source)
{
    double a = source();
    double b = source();
    return (a + b * 4294967296.0) / 18446744073709551616.0;
}

bool bernoulli_of(const word_source_t& source, double p)
{
    // Certain and impossible chances use no words, so the source does not advance for them. The
    // negated test also sends NaN to false.
    if (p >= 1.0)
        return true;
    if (!(p > 0.0))
        return false;
    return p > canonical_of(source);
}

int32_t uniform_int_of(const word_source_t& source, int32_t min, int32_t max)
{
    // Both ends are included. The full int32_t range wraps the span to 0, and then a raw word
    // already is a uniform answer.
    uint32_t span = uint32_t(max) - uint32_t(min) + 1;
    if (span == 0)
        return int32_t(uint32_t(min) + source());
    for (;;) {
        uint32_t r = source();
        // Cuts off the incomplete last block of words, which would favour low results. For min 2
        // and max 7 the span is 6 and the limit 4294967291, leaving a multiple of 6 accepted
        // words; r = 10 gives 2 + 4 = 6.
        uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % span + 1) % span;
        if (r <= limit)
            return int32_t(uint32_t(min) + r % span);
    }
}

namespace {
std::function<bool(item_generators_t&)> g_battle_generators;
} // namespace

void set_battle_item_generators(std::function<bool(item_generators_t& out)> provider)
{
    g_battle_generators = std::move(provider);
}

bool running_battle_item_generators(item_generators_t& out)
{
    return g_battle_generators && g_battle_generators(out);
}

item_generators_t& fallback_item_generators()
{
    static item_generators_t generators = [] {
        item_generators_t g;
        for (word_source_t& source : g.g) {
            uint32_t pair[2];
            seed_pair_from_global_random(pair);
            uint64_t state = (uint64_t(pair[1]) << 32) | pair[0];
            if (state == 0)
                state = 88172645463325252ull;
            // The state is captured by value, so copying the function copies its position: a copy
            // can draw ahead without moving the original. Zero was replaced above because this
            // xorshift would never leave it.
            source = [state]() mutable {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                return uint32_t(state);
            };
        }
        return g;
    }();
    return generators;
}

void set_battle_running_test(std::function<bool()> test) { g_battle_running = std::move(test); }

// Returns true when the append was applied. Value 41 becomes the lock flag on any equipment; the
// others need kind 7 or 8, where 19 becomes the mark flag and the rest occupy slots.
bool add_append(item_t& item, int32_t value)
{
    if (value <= 0)
        return false;
    if (value == 41) {
        if (!item.is_equipment() || (item.flags & item_locked) || (item.info && item.info->locks_when_worn()))
            return false;
        item.flags |= item_locked;
        return true;
    }
    int32_t kind = item.record_kind();
    if (!item.is_equipment() || (kind != 7 && kind != 8))
        return false;
    if (value == 19) {
        if (item_excludes_mark(item))
            return false;
        item.flags |= item_mark;
        return true;
    }
    int32_t slots = append_slots(item);
    if (slots == 2) {
        // An empty slot takes the value even if the other slot already holds it: {3, 0} plus 3
        // gives {3, 3}.
        int32_t empty = item.appends[0] <= 0 ? 0 : item.appends[1] <= 0 ? 1 : -1;
        if (empty >= 0) {
            item.appends[empty] = value;
        } else {
            // With both slots full, a slot holding another value is overwritten: {3, 5} plus 3
            // gives {3, 3}, and a second 3 is then refused. Value 1 is stricter and refused as
            // soon as either slot has it.
            if (value == 1 && (item.appends[0] == 1 || item.appends[1] == 1))
                return false;
            std::vector<int32_t> candidates;
            for (int32_t s = 0; s < 2; ++s)
                if (item.appends[s] != value)
                    candidates.push_back(s);
            if (candidates.empty())
                return false;
            int32_t slot = candidates[0];
            if (candidates.size() == 2) {
                append_seed_t g = append_generator();
                slot = candidates[masked_draw(g, 1)];
                // Must be stored before shuffle_slots, which restarts from the stored seed and
                // would otherwise reuse this draw.
                set_signed_value(append_seed, int32_t(g.s));
            }
            item.appends[slot] = value;
        }
    } else {
        if (item.appends[0] == value)
            return false;
        item.appends[0] = value;
    }
    shuffle_slots(item, slots);
    return true;
}

// Tries add_append on the item itself, then puts back its appends, flags and the signed values
// holding the seed. The item is therefore briefly changed during the call.
bool can_add_append(item_t& item, int32_t value)
{
    if (!item.is_equipment())
        return false;
    int32_t appends[2] = {item.appends[0], item.appends[1]};
    uint32_t flags = item.flags;
    int32_t seed = signed_value_at(append_seed);
    std::vector<int32_t> saved = signed_values();
    bool result = add_append(item, value);
    item.appends[0] = appends[0];
    item.appends[1] = appends[1];
    item.flags = flags;
    if (signed_value_at(append_seed) != seed)
        signed_values_part().edit() = saved;
    return result;
}

void roll_item_appends(item_t& item, const info::floorinf_t& floor, item_generators_t& generators, int32_t difficulty,
                       int32_t lock_mode, uint8_t appraisal_mode)
{
    // All draws of appends and level come from a copy; the caller's generator moves one step.
    word_source_t local = generators.g[0];
    // Without this step the next item would copy the same state and repeat this item's draws.
    generators.g[0]();
    int32_t kind = item.record_kind();
    if (item.info && (kind == 7 || kind == 8)) {
        // Counts the item's passive rows of the kinds that matter for its record kind; together
        // with the appends they scale the level shift below.
        int32_t passives = 0;
        auto range = tables::btPassive.equal_range(item.id);
        for (const info::passiveinf_t* r = range.first; r != range.second; ++r)
            if (kind == 7 ? (r->kind == 2 || r->kind == 21) : r->kind == 3)
                ++passives;
        const int16_t* level_range = kind == 7 ? floor.weapon_level_range : floor.armour_level_range;
        int32_t slots = append_slots(item);
        const bool weapon = kind == 7;
        // Slots already filled reduce the number of rolls. The mark and the lock belong to the
        // pass for k = 0, so an item arriving with an append gets neither roll.
        for (int32_t k = append_count(item); k < slots; ++k) {
            std::vector<weighted_id_t> candidates;
            double total = 0.0;
            for (int32_t a : {1, 3, 4, 5, 6, 7, 8, 9}) {
                const info::droppedinf_t* row = drop_row(dropped_table_kind(a, weapon), difficulty);
                double w = row ? drop_weight(*row, floor.floor_level) : 0.0;
                if (w > 0.0) {
                    candidates.push_back({w, a});
                    total += w;
                }
            }
            // The chance of an append is the mean of the positive weights: 0.25 and 0.5 give
            // 0.375. The emptiness test also guards the division.
            if (!candidates.empty() && bernoulli_of(local, total / double(candidates.size()))) {
                // Picks in proportion to weight. With weights 0.25 and 0.5, a draw of 0.5 gives u
                // = 0.375; that passes the first, and the remaining 0.125 falls in the second. The
                // last candidate is preset in case rounding leaves u above every weight.
                double u = canonical_of(local) * total;
                int32_t picked = candidates.back().id;
                for (const weighted_id_t& c : candidates) {
                    if (u <= c.weight) {
                        picked = c.id;
                        break;
                    }
                    u -= c.weight;
                }
                add_append(item, picked);
            }
            if (k != 0)
                continue;
            const info::droppedinf_t* mark = drop_row(dropped_table_kind(19, weapon), difficulty);
            // The draw comes before the exclusion test, so generator 1 advances equally for items
            // that cannot take the mark. The lock below follows the same order.
            if (mark && bernoulli_of(generators.g[1], drop_weight(*mark, floor.floor_level)) && !item_excludes_mark(item))
                item.flags |= item_mark;
            if (floor.serial != 0x25000001) {
                const info::droppedinf_t* lock = drop_row(41, difficulty);
                if (lock && bernoulli_of(generators.g[2], drop_weight(*lock, floor.floor_level)) &&
                    !item.info->locks_when_worn() && !(item.flags & item_locked))
                    item.flags |= item_locked;
            }
        }
        // Runs after the rolls, so value 1 is added only if they left none of the listed appends.
        if (item.info->always_appended()) {
            bool has = false;
            for (int32_t s = 0; s < slots; ++s)
                for (int32_t a : {1, 3, 4, 5, 6, 7, 8, 9})
                    has = has || item.appends[s] == a;
            if (!has)
                add_append(item, 1);
        }
        int32_t n = passives + append_count(item);
        double first = tuning::ramp_first_floor(), last = tuning::ramp_last_floor();
        double at_first = tuning::ramp_bonus_first(), at_last = tuning::ramp_bonus_last();
        // t is not clamped, so floors outside the ramp extrapolate. With a bonus of 0 at floor 1
        // and 2 at floor 11, floor 6 gives v = 1, and n = 2 shifts the range by 2.
        double t = last == first ? 1.0 : (floor.floor_level - first) / (last - first);
        double v = at_last == at_first ? at_first : at_first + (at_last - at_first) * t;
        int32_t delta = saturate_to_int32(round_half_even_generic(double(n) * v));
        int32_t low = level_range[0], high = level_range[1];
        // A positive shift raises the lower end, any other lowers the upper end. If the ends meet
        // or cross, low is used without a draw: 1 to 3 shifted by 4 gives 5.
        if (delta > 0)
            low += delta;
        else
            high += delta;
        int32_t value = low < high ? uniform_int_of(local, low, high) : low;
        double base = kind <= 8 ? item.info->item.bonus_base : 0.0;
        int32_t cap = tuning::refine_limit();
        // The rolled value includes the record's base bonus, so value 4 with base 1 is level 3.
        // The limit must not be negative, as std::clamp needs ordered bounds.
        int32_t level = saturate_to_int32(round_half_even_generic(double(value) - base));
        item.level = std::clamp(level, -cap, cap);
    }
    // Comes last because lock_mode may override the lock just rolled and the appraisal reads the
    // final flags.
    settle_item_kind_state(item, generators, lock_mode, appraisal_mode);
}

// Returns whether the kind was already recorded in this dungeon run, and false outside a battle.
// lock_mode 0 keeps the lock as it is, -1 removes it and other values set it.
bool settle_item_kind_state(item_t& item, item_generators_t& generators, int32_t lock_mode, uint8_t appraisal_mode)
{
    if (lock_mode != 0 && item.is_equipment()) {
        if (lock_mode == -1)
            item.flags &= ~item_locked;
        else
            item.flags |= item_locked;
    }
    if (!g_battle_running || !g_battle_running()) {
        identify(item, true);
        return false;
    }
    kind_state_t state = dungeon_kind_state(item.id);
    bool seen = state.state != 0;
    bool known;
    if (!seen) {
        if (item.info && item.info->identified_by_default())
            known = true;
        else if (item.info && item.info->appraisal_sign < 0)
            known = false;
        else
            known = bernoulli_of(generators.g[3], tuning::identify_chance(item.is_equipment()));
        if (item.id != 0) {
            dungeon_record_t& record = dungeon_record();
            // Stores the verdict for the kind, 2 known or 1 unknown, so later items of this kind
            // reuse it instead of drawing again.
            record.ensure_decoded().kind_states.edit()[item.id] = kind_state_t{uint8_t(known ? 2 : 1), 0};
            record.touch();
        }
    } else {
        known = state.state >= 2;
        // A forced known kind overrides the appraisal mode and the record's flags.
        if (known && state.forced) {
            identify(item, true);
            return seen;
        }
    }
    if (item.id == 0)
        return seen;
    uint8_t item_flags = item.info ? item.info->item_flags : 0;
    // The order is the precedence: mode 2 or record bit 0x01 wins over bit 0x04 or mode 1. Next
    // come the item's own flags, where an appraisal state already set is kept, and only then the
    // verdict for the kind.
    if (appraisal_mode >= 2 || (item_flags & 0x01))
        identify(item, true);
    else if ((item_flags & 0x04) || appraisal_mode == 1)
        identify(item, false);
    else if ((item.flags & 0x21) == 0x21)
        identify(item, false);
    else if (item.flags & item_appraisal_mask)
        ;
    else
        identify(item, known);
    return seen;
}

void setup_new_item(item_t& item, const info::floorinf_t* floor, item_generators_t& generators, int32_t difficulty,
                    int32_t count, int32_t lock_mode, uint8_t appraisal_mode)
{
    // Only stackable items take count. Equipment ignores it, and since roll_item_appends ends by
    // settling the kind state itself, each path settles once.
    if (!item.is_equipment()) {
        item.count = count;
        settle_item_kind_state(item, generators, lock_mode, appraisal_mode);
        return;
    }
    if (floor)
        roll_item_appends(item, *floor, generators, difficulty, lock_mode, appraisal_mode);
    else
        settle_item_kind_state(item, generators, lock_mode, appraisal_mode);
}

void setup_new_item_default(item_t& item, const info::floorinf_t* floor, item_generators_t& generators,
                            int32_t difficulty)
{
    int32_t count = item.is_equipment() || !item.info ? 1 : item.info->item.stack_init;
    setup_new_item(item, floor, generators, difficulty, count, 0, 0);
}

} // namespace tovel::data
