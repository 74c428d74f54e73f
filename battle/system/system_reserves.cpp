// The floor's spawn table and the reserves: enemies that join a running battle.
#include <algorithm>
#include <climits>
#include <cstring>

#include "battle/logic/direction.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/step_tests.h"
#include "battle/system/enemy_placement.h"
#include "battle/system/snapshot_view.h"
#include "battle/system/system.h"
#include "data/info_records.h"
#include "data/numeric.h"
#include "data/tuning.h"

namespace tovel::battle {

namespace {

// The same array serves two purposes: in a floor's row the slots hold weights, in the INT_MIN row
// they hold unit ids.
float race_slot(const info::floorinf_t& row, size_t slot)
{
    return row.rates[slot];
}

bool reserve_chance(float p)
{
    // Written as a negation so that a NaN is refused too.
    if (!(p > 0.0f))
        return false;
    xorshift32_t engine = logic::load_rule_engine(logic::rule_stream::reinforcement_scatter);
    // Neither a certain nor an impossible chance stores the engine back, so only a real draw moves
    // the stream.
    if (p >= 1.0f)
        return true;
    // The comparison is strict: a chance of 0.25 hits on a draw of 0.2 and misses on one of
    // exactly 0.25.
    const bool hit = double(p) > logic::xorshift32_canonical(engine);
    logic::store_rule_engine(logic::rule_stream::reinforcement_scatter, engine);
    return hit;
}

// A kind drawn from the floor's spawn table, when its record exists.
const info::unitinf_t* draw_floor_kind(race_table_t& table)
{
    const int32_t id = spawn_table_pick(table, 0);
    const info::unitinf_t* record = id != 0 ? tables::btUnit.find(id) : nullptr;
    // The id is compared again, so a record other than the one asked for is never used.
    return record && record->id == id ? record : nullptr;
}

} // namespace

race_table_t& system_t::floor_spawn_table()
{
    if (!race_table)
        race_table = std::make_unique<race_table_t>(seed, 1);
    // A table that has entries is returned as it is, so a new floor_id counts only once they have
    // been cleared. A floor without a row leaves the table empty and is looked up again on the
    // next call.
    if (race_table->entries.empty()) {
        const info::floorinf_t* row = tables::btFloorMarovel.find(floor_info.floor_id);
        const info::floorinf_t* ids = tables::btFloorMarovel.find(INT_MIN);
        if (row && row->id == floor_info.floor_id && ids && ids->id == INT_MIN) {
            // Slots pair up across the two rows: if slot 3 holds 0.5 in the floor's row and 1200
            // in the INT_MIN row, unit 1200 gets a weight of 0.5. Slots without a positive weight
            // are left out.
            for (size_t slot = 0; slot < 16; ++slot)
                if (race_slot(*row, slot) > 0.0f)
                    race_table->entries.push_back({double(race_slot(*row, slot)), int32_t(race_slot(*ids, slot))});
            race_table->prepare();
        }
    }
    return *race_table;
}

void system_t::preload_floor_races()
{
    if (!floor_loaded_flag)
        return;
    // Cleared before the work, so the preload is tried once per setting of the flag, even when
    // there is no view or hook to serve it.
    floor_loaded_flag = false;
    std::vector<int32_t> kinds;
    for (const race_table_t::entry_t& e : floor_spawn_table().entries)
        if (e.weight > 0.0)
            kinds.push_back(e.value);
    if (snapshot_view_hooks().preload_puppets && view_ref && !kinds.empty())
        snapshot_view_hooks().preload_puppets(*this, kinds);
}

// The count is a number of attempts: a draw without a record or a failed placement uses one up, so
// fewer units may come back.
std::vector<system_t::unit_ptr> system_t::make_reserves(stratum::grid_point_t position, int32_t direction,
                                                        int32_t count, int32_t, bool bypass, float p)
{
    std::vector<unit_ptr> made;
    int32_t state = 0;
    enemy_filter_t filter;
    for (int32_t attempt = 0; attempt < count; ++attempt) {
        race_table_t& table = floor_spawn_table();
        preload_floor_races();
        // Decided on the first attempt and kept for the rest, so units made by this call do not
        // count against the limit. State 1 lets the attempts through and -1 refuses them all.
        if (state == 0) {
            if (bypass) {
                state = 1;
            } else {
                int32_t live = 0;
                // The mask takes in the side bits that spawn_unit gives to ordinary enemies (0x01)
                // and mutants (0x04). A strong unit that is no mutant has only 0x02 and is not
                // counted.
                for (const auto& [serial, u] : units)
                    if (u && (second_flag_byte(*u) & 0x05) && !(u->data && u->data->inert()) &&
                        u->hp() >= 1.0)
                        ++live;
                const int32_t rooms = floor_view.cells ? floor_view.cells->room_count() : 0;
                // With 2 per room and 5 rooms the limit is 10: nine live enemies let reserves in,
                // ten do not. Without a floor it is 0, so only bypass gets them through.
                const float limit = data::round_half_even(float(tuning::reserves_per_room()) * float(rooms));
                state = float(live) < limit ? 1 : -1;
            }
        }
        if (state != 1)
            continue;
        const info::unitinf_t* record = draw_floor_kind(table);
        if (!record)
            continue;
        unit_ptr unit = place_drawn_enemy(*this, *record, position, direction, filter, 0.75,
                                          [p] { return reserve_chance(p); }, true);
        if (!unit)
            continue;
        made.push_back(unit);
    }
    return made;
}

// Unlike make_reserves this has no limit on live enemies, and the chance it passes on is always
// false.
std::vector<system_t::unit_ptr> system_t::spawn_floor_units(int32_t count, const std::shared_ptr<int32_t>&)
{
    std::vector<unit_ptr> made;
    enemy_filter_t filter;
    for (int32_t k = 0; k < count; ++k) {
        race_table_t& table = floor_spawn_table();
        preload_floor_races();
        const info::unitinf_t* record = draw_floor_kind(table);
        if (!record)
            continue;
        // Out of the player's sight: six cells off and never in the player's room.
        if (!filter.made) {
            // Built at the first kind drawn and shared by the later attempts, so the placing
            // generator moves once for the list. An empty list counts as made and is not tried
            // again.
            filter.cells = make_placement_filter(6, true, false, true, nullptr);
            filter.made = true;
        }
        if (unit_ptr unit = place_drawn_enemy(*this, *record, {INT_MIN, INT_MIN}, 4, filter, 0.75,
                                              [] { return false; }, false))
            made.push_back(std::move(unit));
    }
    return made;
}

} // namespace tovel::battle
