// Enemies a script puts on the floor before the battle starts and the reserves that join it
// later: a race drawn from the floor's spawn table, a cell next to a given one or anywhere on the
// floor, and the spawn.
#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/direction.h"
#include "battle/logic/random.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/step_tests.h"
#include "battle/system/enemy_placement.h"
#include "battle/system/fill_fields.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "data/tuning.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"

namespace tovel::battle {

// Draws enemy races from the floor's spawn table and places them until the wanted count or the
// attempt limit is reached. add_initial_enemies runs the loop and supplies a gate that decides on
// mutants, place_drawn_enemy finds a cell and spawns, and disguise_initial_enemy may then change
// the new enemy's look. The filter object carries the list of candidate cells from one placement
// to the next.
system_t::unit_ptr place_drawn_enemy(system_t& battle, const info::unitinf_t& record, stratum::grid_point_t position,
                                     int32_t direction, enemy_filter_t& filter, double balance_chance,
                                     const std::function<bool()>& mutant_gate, bool no_actor)
{
    const int32_t size = std::max(1, record.size);
    auto enterable = [&](stratum::grid_point_t c) {
        return logic::cell_enterable(battle, c, record.id, size, record.kind, false, nullptr);
    };
    // INT_MIN in either coordinate means no position was given, and the enemy may go anywhere the
    // filter allows.
    const bool at_position = position.x != INT_MIN && position.y != INT_MIN;
    system_t::spawn_request_t request;
    request.record = &record;
    request.level_mode = 1;
    request.level = INT_MIN;
    request.no_actor = no_actor;
    if (at_position) {
        const logic::cell_search_t found =
            logic::nearest_passable_neighbour(position, direction, logic::spiral_offset, enterable, 0, nullptr);
        if (found.found) {
            request.cell = found.point;
            // The vector runs from the found cell to the given position, so the enemy faces that
            // position.
            request.direction =
                logic::dir8_from_vector(float(position.x - found.point.x), float(position.y - found.point.y));
            // The gate is asked only once a cell is known, because a yes uses up mutant quota.
            request.mutant = mutant_gate();
            return battle.spawn_unit(request);
        }
    }
    // The list is built on first need and kept by the caller's filter. A filter the caller has
    // already filled is used as it stands.
    if (!filter.made) {
        filter.cells = at_position ? battle.make_placement_filter(0, false, false, false, nullptr)
                                   : battle.make_placement_filter(6, false, false, true, nullptr);
        filter.made = true;
    }
    stratum::grid_point_t cell{INT_MIN, INT_MIN};
    int32_t facing = 4;
    if (!battle.choose_placement_cell(record, cell, facing, filter.cells, balance_chance))
        return nullptr;
    request.cell = cell;
    request.direction = facing;
    request.mutant = mutant_gate();
    system_t::unit_ptr unit = battle.spawn_unit(request);
    if (unit && battle.floor_view.cells) {
        const int32_t taken = unit->x + unit->z * battle.floor_view.cells->width();
        // Drops the cell the unit really stands on, as x + z * width, so that later placements do
        // not draw it again. The search runs from the back, and std::next(it).base() is the
        // forward iterator to the same element.
        auto it = std::find(filter.cells.rbegin(), filter.cells.rend(), taken);
        if (it != filter.cells.rend())
            filter.cells.erase(std::next(it).base());
    }
    return unit;
}

bool system_t::add_initial_enemies(int32_t kind, int32_t count)
{
    if (count == INT_MIN) {
        if (const info::floorinf_t* row = current_floor_row()) {
            const int8_t min = floor_sbyte(*row, 86), max = floor_sbyte(*row, 87);
            // Equal or reversed bounds give the first byte without a draw.
            count = min < max ? logic::uniform_int_xorshift64(*default_generator, min, max) : min;
        } else {
            // Without a floor row the count is one less than the number of rooms, but at least 1:
            // six rooms give 5 enemies.
            count = std::max(1, (floor_view.cells ? floor_view.cells->room_count() : 0) - 1);
        }
    }
    if (count <= 0)
        return false;
    // BTL_ReserveMutant: one enemy of a race the player has already defeated may come as a mutant
    // besides the others.
    bool reserved_mutant = kind != 1 && general_flag_1 != 0;
    int32_t mutant_quota = 0;
    // The single roll covers the whole group: a hit makes the quota practically endless, so the
    // gate answers yes for each enemy.
    if (kind == 1)
        mutant_quota = 1;
    else if (kind == 2)
        mutant_quota = logic::rule_roll_pair(logic::rule_stream::reinforcement_scatter,
                                             tuning::mutant_floor_chance(), false)
                           ? INT_MAX
                           : 0;
    enemy_filter_t filter;
    if (kind == 2) {
        // Persistent integer 22 is the branch mark; when set, it selects filter mode 3 in place of
        // 1.
        filter.cells = make_placement_filter(data::signed_value_at(22) != 0 ? 3 : 1, false, false, false, nullptr);
        filter.made = true;
    }
    int32_t placed = 0;
    // Failed picks and placements use up attempts, which keeps a full floor from looping forever.
    // A count of 4 allows 5 + 6 = 11, and the limit stays put if the gate raises count later.
    const int64_t attempts = 5 + int64_t(1.5 * double(count));
    for (int64_t attempt = 0; attempt < attempts; ++attempt) {
        race_table_t& table = floor_spawn_table();
        preload_floor_races();
        const int32_t id = spawn_table_pick(table, 0);
        const info::unitinf_t* record = id != 0 ? tables::btUnit.find(id) : nullptr;
        if (!record)
            continue;
        auto mutant_gate = [&] {
            if (mutant_quota > 0) {
                --mutant_quota;
                return true;
            }
            if (!reserved_mutant || !data::defeated_kinds().get().count(record->id))
                return false;
            // Cleared before the roll, so the reserved mutant gets one try, at the first defeated
            // race that comes up, whether or not it hits.
            reserved_mutant = false;
            if (!reserved_mutant_roll(record->id))
                return false;
            // The wanted count grows by one, so the mutant comes on top of the ordinary enemies.
            ++count;
            return true;
        };
        // Rises as the floor fills: with a count of 4 the values are 0, 0.5, 0.71 and 0.87. The
        // count is above 0 here, so the division is defined.
        const double balance = std::sqrt(double(placed) / double(count));
        const unit_ptr enemy = place_drawn_enemy(*this, *record, {INT_MIN, INT_MIN}, 4, filter, balance, mutant_gate, false);
        if (!enemy)
            continue;
        disguise_initial_enemy(*enemy);
        if (++placed >= count)
            return true;
    }
    return placed > 0;
}

bool system_t::disguise_initial_enemy(unit::unit_t& unit)
{
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit);
    if (!enemy || (second_flag_byte(unit) & 0x06) || (first_flag_byte(unit) & 0x0C) || !unit.has_passive(info::passive::disguise))
        return false;
    double chance = 0.0;
    // Several disguise passives do not add up; the highest value is the chance.
    for (const auto& [passive, count] : unit.collect_passives(info::passive::disguise))
        chance = std::max(chance, double(passive->value));
    // The pick the enemy's controller keeps for its disguise draws the chance too.
    logic::ai_t& ai = logic::get_ai(*enemy);
    // An existing pick is reused, so its generator carries on from where it was.
    if (!ai.passive_pick)
        ai.passive_pick = logic::pick_random_passive_id(unit);
    if (!logic::bernoulli_xorshift64(ai.passive_pick->rng, chance))
        return false;
    if (const info::conditioninf_t* disguise = tables::btCondition.find(0x24000019))
        unit.add_condition(*disguise, double(INT_MAX));
    const logic::disguise_t look = logic::disguise_appearance(unit);
    // The condition is already on the unit at this point, so the result is true even when there is
    // no other look to show.
    if (!look.record)
        return true;
    enemy->set_data(look.record, false, false, 0);
    const int32_t group = look.record->base_id;
    // A base id of 0 or 0x21FFFFFF names no group, and the look's own id serves as the body.
    const int32_t body = group == 0 || group == 0x21FFFFFF ? look.record->id : group;
    if (placement_hooks.disguised)
        placement_hooks.disguised(unit, body, look.name);
    return true;
}

bool system_t::reserved_mutant_roll(int32_t id)
{
    data::dungeon_run_t& run = data::dungeon_record().edit();
    xorshift32_t engine = logic::load_rule_engine(logic::rule_stream::reinforcement_scatter);
    const bool hit = data::roll_decaying_chance(run.count_f, [&engine] { return engine(); }, double(floor_info.depth));
    // The engine is stored before the result is tested, so a miss also moves the shared stream on.
    logic::store_rule_engine(logic::rule_stream::reinforcement_scatter, engine);
    if (!hit || !tables::btCapture.find(id))
        return false;
    // Only a hit for a race with a capture row raises the counter that the next roll reads.
    ++run.count_f;
    return true;
}

} // namespace tovel::battle
