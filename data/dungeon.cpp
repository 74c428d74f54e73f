// Floor and difficulty lookups and the dungeon globals.
#include "data/dungeon.h"

#include <cstdio>

#include "data/tuning.h"

namespace tovel::data {

namespace {
dungeon_globals_t g_globals;
} // namespace

const dungeon_globals_t& dungeon_globals() { return g_globals; }

// Must run before the drop lists are built for a floor, since they read these globals at call
// time. Stage 5 gives rank 3, stage 0 gives rank 1 in kind 1 but stays 0 in kind 0.
void set_dungeon_globals(int32_t kind, int32_t stage, int32_t number, bool flag)
{
    g_globals.dungeon_kind = kind;
    if (stage > 3) {
        g_globals.maze_rank = g_globals.effective_maze_rank = 3;
    } else {
        int32_t least = kind != 0 ? 1 : 0;
        g_globals.maze_rank = g_globals.effective_maze_rank = stage > least ? stage : least;
    }
    // Ranks 1, 2 and 3 become -1, 0 and 1. Rank 0 is left alone, so an ordinary floor keeps
    // effective rank 0 even with the flag; maze_rank itself does not change.
    if (g_globals.maze_rank != 0 && flag)
        g_globals.effective_maze_rank = g_globals.maze_rank - 2;
    g_globals.floor_argument = number;
    g_globals.maze_flag = flag ? 1 : 0;
    g_globals.dungeon_globals_valid = 1;
}

void reset_dungeon_globals() { g_globals = dungeon_globals_t{}; }

tovel::shared_string dungeon_kind_name(int32_t kind)
{
    switch (kind) {
    case 0:
        return tovel::shared_string("Normal");
    case 1:
        return tovel::shared_string("Kaerazu");
    case 2:
        return tovel::shared_string("_rouge");
    case 3:
        return tovel::shared_string("Kodoku");
    default: {
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(kind));
        return tovel::shared_string(text);
    }
    }
}

const info::floorinf_t* find_floor(int32_t id) { return tables::btFloorMarovel.find(id); }

const info::floorinf_t* find_floor_by_serial(int32_t id)
{
    if (id >= 0x25000000 && id <= 0x25FFFFFF) {
        // Serials are not the table's key, so this is a linear scan, and the first match in table
        // order wins.
        for (const info::floorinf_t& f : tables::btFloorMarovel)
            if (f.serial == id)
                return &f;
        return nullptr;
    }
    return find_floor(id);
}

int32_t find_boss_floor(int32_t floor_id)
{
    const info::floorinf_t* start = find_floor(floor_id);
    if (!start)
        return 0;
    // Floors of other serials are stepped over and do not end the search. The starting floor
    // counts too, so a floor of type 3 returns its own id.
    for (const info::floorinf_t* f = start; f != tables::btFloorMarovel.end(); ++f)
        if (f->serial == start->serial && f->floor_type == 3)
            return f->id;
    return 0;
}

const info::difficultyinf_t& default_difficulty()
{
    // Built once on first use and kept for the life of the program, so the returned reference
    // stays valid across table reloads.
    static const info::difficultyinf_t record = [] {
        info::difficultyinf_t r{};
        for (float& m : r.multipliers)
            m = 1.0f;
        return r;
    }();
    return record;
}

// With records -2, 0, 1 and 3: id -5 gives -2, id -1 gives 0, id 2 gives 1 and id 9 gives 3.
const info::difficultyinf_t* find_difficulty_or_default(int32_t id)
{
    tables::difficulty_table_t& t = tables::btDifficulty;
    const info::difficultyinf_t* first = t.begin();
    const info::difficultyinf_t* last = t.end();
    if (first == last)
        return &default_difficulty();
    if (id < 0) {
        const info::difficultyinf_t* it = t.lower_bound(id);
        return it != last ? it : first;
    }
    if (id == 0) {
        const info::difficultyinf_t* it = t.find(0);
        return it ? it : &default_difficulty();
    }
    const info::difficultyinf_t* it = t.upper_bound(id);
    // Every record lies above id here, and the last one is taken: records 5 and 7 with id 3 give
    // 7.
    if (it == first)
        return last - 1;
    return it - 1;
}

// Thresholds 10, 20, 0 give the second value for key 15 and def for key 25. The result refers into
// the table or to def, so def must outlive its use.
const int16_t& threshold_lookup(int32_t key, const info::threshold_entry_t (&table)[6], const int16_t& def)
{
    for (const info::threshold_entry_t& e : table) {
        if (e.threshold == 0)
            break;
        if (e.threshold >= key)
            return e.value;
    }
    return def;
}

} // namespace tovel::data

namespace tovel::info {

void floor_rates_policy::operator()(floorinf_t* first, floorinf_t* last) const
{
    // Slot 0 (also when the table lacks it) disables the cap.
    int32_t slot = tuning::floor_rate_slot() - 1;
    // The tuning slot counts from 1, so 1 to 16 address the sixteen rates and anything else skips
    // the adjustment.
    if (slot < 0 || slot > 15)
        return;
    float cap_plain = float(tuning::floor_rate_cap_plain());
    float cap_flagged = float(tuning::floor_rate_cap_flagged());
    for (floorinf_t* f = first; f != last; ++f) {
        if (!(f->rate_flags & 0x03))
            continue;
        // Bit 0x02 takes precedence when both flag bits are set.
        float cap = (f->rate_flags & 0x02) ? cap_flagged : cap_plain;
        float old = f->rates[slot];
        if (!(old > cap))
            continue;
        int n = 0;
        for (float r : f->rates)
            if (r > 0.0f)
                ++n;
        // Without another positive rate nothing could take the excess, so the floor keeps its
        // rates uncapped.
        if (n - 1 <= 0)
            continue;
        // The excess is shared equally and the total is kept: rate 60, cap 40 and four other
        // positive rates (n = 5) add 20 / 4 = 5 to each. Zero rates stay zero.
        float share = (old - cap) / float(n - 1);
        f->rates[slot] = cap;
        for (int i = 0; i < 16; ++i)
            if (i != slot && f->rates[i] > 0.0f)
                f->rates[i] += share;
    }
}

} // namespace tovel::info
