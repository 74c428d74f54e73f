// The floor's spawn table and the reserves: enemies that join a running battle.
#include <algorithm>
#include <climits>
#include <cstring>

#include "battle/logic/direction.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "data/btConfig.h"
#include "data/info_records.h"
#include "data/numeric.h"

namespace tovel::battle {

namespace {

float race_slot(const info::floorinf_t& row, size_t slot)
{
    return row.rates[slot];
}

bool reserve_chance(float p)
{
    if (!(p > 0.0f))
        return false;
    xorshift32_t engine = logic::load_rule_engine(logic::rule_stream::reinforcement_scatter);
    if (p >= 1.0f)
        return true;
    const bool hit = double(p) > logic::xorshift32_canonical(engine);
    logic::store_rule_engine(logic::rule_stream::reinforcement_scatter, engine);
    return hit;
}

} // namespace

race_table_t& system_t::floor_spawn_table()
{
    if (!race_table)
        race_table = std::make_unique<race_table_t>(seed, 1);
    if (race_table->entries.empty()) {
        const info::floorinf_t* row = tables::btFloorMarovel.find(floor_info.floor_id);
        const info::floorinf_t* ids = tables::btFloorMarovel.find(INT_MIN);
        if (row && row->id == floor_info.floor_id && ids && ids->id == INT_MIN) {
            for (size_t slot = 0; slot < 16; ++slot)
                if (race_slot(*row, slot) > 0.0f)
                    race_table->entries.push_back({double(race_slot(*row, slot)), int32_t(race_slot(*ids, slot))});
            race_table->prepare();
        }
    }
    return *race_table;
}

std::vector<system_t::unit_ptr> system_t::make_reserves(stratum::grid_point_t position, int32_t direction,
                                                        int32_t count, int32_t, bool bypass, float p)
{
    std::vector<unit_ptr> made;
    int32_t state = 0;
    std::vector<int32_t> filter;
    bool filter_made = false;
    const bool at_position = position.x != INT_MIN && position.y != INT_MIN;
    for (int32_t attempt = 0; attempt < count; ++attempt) {
        race_table_t& table = floor_spawn_table();
        floor_loaded_flag = false;
        if (state == 0) {
            if (bypass) {
                state = 1;
            } else {
                int32_t live = 0;
                for (const auto& [serial, u] : units)
                    if (u && (second_flag_byte(*u) & 0x05) && !(u->data && (u->data->unit_flags & 0x02)) &&
                        u->hp() >= 1.0)
                        ++live;
                const int32_t rooms = floor_view.cells ? floor_view.cells->room_count() : 0;
                const float limit = data::round_half_even(float(config::get_float(97, 1.0)) * float(rooms));
                state = float(live) < limit ? 1 : -1;
            }
        }
        if (state != 1)
            continue;
        const int32_t id = spawn_table_pick(table, 0);
        const info::unitinf_t* record = id != 0 ? tables::btUnit.find(id) : nullptr;
        if (!record || record->id != id)
            continue;
        const int32_t size = std::max(1, record->size);
        auto enterable = [&](stratum::grid_point_t c) {
            return logic::cell_enterable(*this, c, record->id, size, record->kind, false, nullptr);
        };
        spawn_request_t request;
        request.record = record;
        request.level_mode = 1;
        request.level = INT_MIN;
        bool placed = false;
        if (at_position) {
            const logic::cell_search_t found =
                logic::nearest_passable_neighbour(position, direction, logic::spiral_offset, enterable, 0, nullptr);
            if (found.found) {
                request.cell = found.point;
                request.direction = logic::dir8_from_vector(float(position.x - found.point.x),
                                                            float(position.y - found.point.y));
                placed = true;
            }
        }
        bool from_filter = false;
        if (!placed) {
            if (!filter_made) {
                filter = at_position ? make_placement_filter(0, false, false, false, nullptr)
                                     : make_placement_filter(6, false, false, true, nullptr);
                filter_made = true;
            }
            stratum::grid_point_t cell{INT_MIN, INT_MIN};
            int32_t facing = 4;
            if (!choose_placement_cell(*record, cell, facing, filter, 0.75))
                continue;
            request.cell = cell;
            request.direction = facing;
            from_filter = true;
        }
        request.mutant = reserve_chance(p);
        unit_ptr unit = spawn_unit(request);
        if (!unit)
            continue;
        if (from_filter && floor_view.cells) {
            const int32_t cell = unit->x + unit->z * floor_view.cells->width();
            auto it = std::find(filter.rbegin(), filter.rend(), cell);
            if (it != filter.rend())
                filter.erase(std::next(it).base());
        }
        made.push_back(unit);
    }
    return made;
}

} // namespace tovel::battle
