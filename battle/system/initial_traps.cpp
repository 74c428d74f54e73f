// The floor's traps: the fixed traps of the depth, then traps drawn by weight from the
// difficulty's trap table, a unique trap at most once by draw.
#include <climits>

#include "battle/logic/random.h"
#include "battle/system/fill_fields.h"
#include "battle/system/floor_rows.h"
#include "battle/system/system.h"
#include "data/drops.h"
#include "data/info_records.h"

namespace tovel::battle {

namespace {

// The row comes from tables::btUnit and is never null, since ids without a row are dropped when
// the table is filled.
struct trap_candidate_t {
    double weight;
    const info::unitinf_t* row;
};

} // namespace

bool system_t::add_initial_traps(bool use_maximum, bool exclude)
{
    const info::floorinf_t* row = stop_floor_record();
    if (!row)
        return false;
    const int8_t min = floor_sbyte(*row, 70), max = floor_sbyte(*row, 71);
    // Bytes 2 and 5 give 5 with use_maximum and otherwise a random draw between them. Bytes 4 and
    // 4, or 5 and 3, keep the first byte without spending a random number.
    int32_t count = min;
    if (use_maximum)
        count = std::max(min, max);
    else if (min < max)
        count = logic::uniform_int_xorshift64(*default_generator, min, max);
    // Fixed traps come on top of count and also make the result true.
    return scatter_traps(row, count, exclude, false, true) > 0;
}

int32_t system_t::scatter_traps(const info::floorinf_t* row, int32_t count, bool exclude, bool restricted, bool fixed)
{
    if (!row && !stop_floor_record())
        return 0;
    const std::vector<int32_t> list = make_placement_filter(1, false, false, true, nullptr);
    const int32_t difficulty_id = difficulty ? difficulty->id : 0;
    std::vector<trap_candidate_t> table;
    for (const data::weighted_id_t& e : data::collect_trap_candidates(floor_info.depth, difficulty_id).entries)
        if (const info::unitinf_t* r = tables::btUnit.find(e.id))
            table.push_back({e.weight, r});
    // Replaces the whole table, so indices taken before a call are stale. Row pointers stay good
    // because they do not point into it.
    auto keep_if = [&](auto keep) {
        std::vector<trap_candidate_t> kept;
        for (const trap_candidate_t& c : table)
            if (keep(*c.row))
                kept.push_back(c);
        table.swap(kept);
    };
    if (exclude || floor_row_type(floor_info.number_and_type) != 0)
        keep_if([](const info::unitinf_t& r) {
            const int32_t sub = r.trap.subkind;
            return !(r.kind == 4 && (sub == 3 || sub == 4));
        });
    // True while unique candidates may still be in the table, so that the first unique trap placed
    // has to strip them.
    bool unique_open = true;
    if (restricted) {
        keep_if([](const info::unitinf_t& r) {
            return r.allowed_when_restricted() && !r.unique_trap();
        });
        unique_open = false;
    }
    int32_t placed = 0;
    // Counts only traps that got a cell and were added. A fixed unique trap also closes the draw
    // to unique ones, but later fixed traps are not filtered.
    auto place_trap = [&](const info::unitinf_t* r) {
        if (!r)
            return false;
        stratum::grid_point_t cell{INT_MIN, INT_MIN};
        int32_t direction = 4;
        if (!choose_placement_cell(*r, cell, direction, list, 0.0))
            return false;
        if (!add_trap(*r, cell, 0, 0))
            return false;
        ++placed;
        if (r->unique_trap() && unique_open) {
            keep_if([](const info::unitinf_t& c) { return !c.unique_trap(); });
            unique_open = false;
        }
        return true;
    };
    // Fixed traps go first, so a unique one among them has already thinned the table when the draw
    // starts.
    if (fixed)
        for (int32_t id : data::list_fixed_traps(floor_info.depth, difficulty_id))
            place_trap(tables::btUnit.find(id));
    // A failed placement still uses up its turn: count 3 with one failure places two. The table
    // may run empty early when the unique candidates are removed.
    for (int32_t i = 0; i < count && !table.empty(); ++i) {
        logic::weighted_list_t weighted;
        // Each entry carries its index in the table as it is now, so the list is rebuilt on every
        // pass.
        for (size_t k = 0; k < table.size(); ++k)
            weighted.entries.push_back({table[k].weight, int(k)});
        weighted.total = logic::sum_weights(weighted.entries.data(), weighted.entries.data() + weighted.entries.size(), 0.0);
        // The negated test also stops on a NaN total, which a plain comparison with zero would let
        // through.
        if (!(weighted.total > 0.0))
            break;
        place_trap(table[size_t(logic::weighted_pick_xorshift64(*default_generator, weighted))].row);
    }
    return placed;
}

} // namespace tovel::battle
