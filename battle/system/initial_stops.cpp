// The floor's stops: units and fixed objects (stairs, exits, pits) that the difficulty's stop
// tables put on a floor before its battle starts, some always, some by weighted draw.
#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/logic/random.h"
#include "battle/system/env_presets.h"
#include "battle/system/fill_fields.h"
#include "battle/system/floor_rows.h"
#include "battle/system/system.h"
#include "data/drops.h"
#include "data/info_records.h"

namespace tovel::battle {

namespace {

// The enable bytes of the special stops 1011, 1014, 1015, 1013 and 1016; 1012 is always allowed.
struct stop_filter_t {
    // Collects stop ids, some fixed and some drawn by weight, and puts them on the floor as units
    // or objects. stop_filter_t removes special stops that the environment, weather or caller
    // rules out, and stop_rows_t sorts the remaining ids by kind. add_initial_stop_set runs
    // add_initial_stops twice with different bytes of the stop floor row. stop_1014_factor raises
    // the weight of stop 1014 and through it the number of draws.
    bool enabled[5] = {true, true, true, true, true};
    bool excludes(int32_t id) const
    {
        switch (id) {
        case 1011:
            return !enabled[0];
        case 1014:
            return !enabled[1];
        case 1015:
            return !enabled[2];
        case 1013:
            return !enabled[3];
        case 1016:
            return !enabled[4];
        default:
            return false;
        }
    }
};

struct stop_rows_t {
    std::vector<const info::unitinf_t*> units;
    std::vector<const info::unitinf_t*> objects;
    void add(int32_t id)
    {
        // The table is searched by the low 24 bits; the top byte of the id is ignored.
        const info::unitinf_t* row = tables::btUnit.find(int32_t(uint32_t(id) & 0xFFFFFF));
        if (!row)
            return;
        // Kind 1 is spawned as a unit and kinds 3 to 12 are set as objects; other kinds are
        // dropped. Repeated ids are kept, so a stop drawn twice is placed twice.
        if (row->kind == 1)
            units.push_back(row);
        else if (row->kind >= 3 && row->kind <= 12)
            objects.push_back(row);
    }
};

} // namespace

double system_t::stop_1014_factor()
{
    // NaN marks the cache as empty, since a computed factor is always 1 or more.
    if (!std::isnan(stop_1014_factor_cache))
        return stop_1014_factor_cache;
    double result = 1.0;
    // The row with id INT_MIN acts as a header: its rate slots hold unit ids, and the same slots
    // of the current row hold those units' rates.
    const info::floorinf_t* ids = tables::btFloorMarovel.find(INT_MIN);
    const info::floorinf_t* row = current_floor_row();
    if (ids && row)
        for (size_t slot = 0; slot < 16; ++slot) {
            const int32_t id = int32_t(ids->rates[slot]);
            if (id == 0 || !(row->rates[slot] > 0.0f))
                continue;
            const info::unitinf_t* unit = tables::btUnit.find(id);
            if (unit && unit->boosts_stop_1014())
                result += 1.0;
        }
    // One boosting unit gives sqrt(2 + 2) = 2, two give sqrt(3 + 2), about 2.24, and none gives
    // exactly 1.
    stop_1014_factor_cache = result > 1.0 ? std::sqrt(result + 2.0) : 1.0;
    return stop_1014_factor_cache;
}

bool system_t::add_initial_stops(int8_t min, int8_t max, bool unit_flag, bool special_flag, bool force)
{
    int32_t count = min;
    if (min < max)
        count = logic::uniform_int_xorshift64(*default_generator, min, max);
    // With force the work goes on even at a count of 0, because the fixed stops do not depend on
    // the count.
    if (!force && count <= 0)
        return false;

    stop_filter_t filter;
    const info::floorinf_t* floor_row = current_floor_row();
    // Without an environment name there is no preset to read, and all five stops start out
    // enabled.
    if (floor_row && !floor_row_fields(*floor_row).environment.empty()) {
        const uint8_t f = env_preset_of(*floor_row).flags;
        filter.enabled[0] = (f & 0x01) != 0;
        filter.enabled[1] = (f & 0x02) != 0;
        filter.enabled[2] = (f & 0x04) != 0;
        filter.enabled[3] = (f & 0x08) != 0;
        filter.enabled[4] = (f & 0x20) != 0;
    }
    if (floor_weather & 0x200)
        filter.enabled[1] = false;
    // Comes after the preset, so it overrides it; only stop 1011 keeps the preset's setting.
    if (!special_flag)
        filter.enabled[1] = filter.enabled[2] = filter.enabled[3] = filter.enabled[4] = false;

    const int32_t difficulty_id = difficulty ? difficulty->id : 0;
    const int32_t selector = data::stop_selector();
    stop_rows_t rows;
    if (force)
        for (int32_t id : data::list_fixed_stoppers(floor_info.depth, selector, difficulty_id))
            if (!filter.excludes(int32_t(uint32_t(id) & 0xFFFFFF)))
                rows.add(id);

    const data::drop_candidates_t table = data::collect_stopper_candidates(floor_info.depth, selector, difficulty_id);
    logic::weighted_list_t weighted;
    std::vector<int32_t> ids;
    for (const data::weighted_id_t& e : table.entries) {
        if (filter.excludes(int32_t(uint32_t(e.id) & 0xFFFFFF)))
            continue;
        // The entry stores its position in ids, so both lists must grow together for the pick to
        // find the right stop.
        weighted.entries.push_back({e.weight, int(ids.size())});
        ids.push_back(e.id);
    }
    // The table's own total holds only if nothing was filtered out; otherwise the weights are
    // summed again.
    weighted.total = weighted.entries.size() == table.entries.size()
                         ? table.total
                         : logic::sum_weights(weighted.entries.data(), weighted.entries.data() + weighted.entries.size(), 0.0);
    if (!weighted.entries.empty() && !(floor_weather & 0x200)) {
        const double factor = stop_1014_factor();
        bool boosted = false;
        if (factor != 1.0)
            for (size_t i = 0; i < ids.size(); ++i)
                if ((uint32_t(ids[i]) & 0xFFFFFF) == 1014) {
                    weighted.entries[i].weight *= factor;
                    boosted = true;
                }
        if (boosted) {
            const double old_total = weighted.total;
            weighted.total = logic::sum_weights(weighted.entries.data(),
                                                weighted.entries.data() + weighted.entries.size(), 0.0);
            // More total weight means more draws, rounded up. If stop 1014 weighs 4 of 10 and the
            // factor is 2, the total becomes 14, and a count of 5 gives 5 * sqrt(1.4) = 5.92, so
            // 6.
            if (weighted.total > old_total && old_total > 0.0)
                count = int32_t(std::ceil(double(count) * std::sqrt(weighted.total / old_total)));
        }
    }
    if (!weighted.entries.empty() && weighted.total > 0.0)
        for (int32_t i = 0; i < count; ++i)
            rows.add(ids[size_t(logic::weighted_pick_xorshift64(*default_generator, weighted))]);

    const std::vector<int32_t> list = make_placement_filter(1, false, unit_flag, special_flag, nullptr);
    bool placed = false;
    for (const info::unitinf_t* row : rows.units) {
        stratum::grid_point_t cell{INT_MIN, INT_MIN};
        int32_t direction = 4;
        // A stop without a cell is skipped, and the rest still get their try.
        if (!choose_placement_cell(*row, cell, direction, list, 0.0))
            continue;
        spawn_request_t request;
        request.record = row;
        request.cell = cell;
        request.direction = direction;
        if (spawn_unit(request))
            placed = true;
    }
    for (const info::unitinf_t* row : rows.objects) {
        stratum::grid_point_t cell{INT_MIN, INT_MIN};
        int32_t direction = 4;
        if (!choose_placement_cell(*row, cell, direction, list, 0.0))
            continue;
        if (add_trap(*row, cell, 0, 0))
            placed = true;
    }
    return placed;
}

bool system_t::add_initial_stop_set()
{
    const info::floorinf_t* row = stop_floor_record();
    if (!row)
        return false;
    // Both calls are made before the results are joined; writing them directly into the || would
    // skip the second pass, and its fixed stops, whenever the first placed something.
    const bool first = add_initial_stops(floor_sbyte(*row, 72), floor_sbyte(*row, 73), false, true, false);
    const bool second = add_initial_stops(floor_sbyte(*row, 74), floor_sbyte(*row, 75), true, false, true);
    return first || second;
}

} // namespace tovel::battle
