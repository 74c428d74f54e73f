// Units, traps and objects that the scripts put on the floor anywhere.
#include <climits>

#include "battle/logic/random.h"
#include "battle/system/floor_rows.h"
#include "battle/system/system.h"
#include "data/info_records.h"

namespace tovel::battle {

// Position and direction are both input and output. A direction of 8 or more is rolled here and
// written back, so a retry by the caller keeps it. If either coordinate is INT_MIN a cell is
// chosen; otherwise the given cell is accepted without consulting the filter.
bool system_t::place_unit_anywhere(const info::unitinf_t& record, stratum::grid_point_t& position,
                                   int32_t& direction, int32_t margin, bool exclude_player_room,
                                   double balance_chance)
{
    if (direction >= 8) {
        if (!record.faces_sideways())
            direction = int32_t(logic::xorshift64_below(generators.rlocate, 8));
        else
            direction = (generators.rlocate() & 0x01) == 0 ? 3 : 5;
    }
    if (position.x != INT_MIN && position.y != INT_MIN)
        return true;
    const std::vector<int32_t> list = make_placement_filter(margin, exclude_player_room, false, true, nullptr);
    return choose_placement_cell(record, position, direction, list, balance_chance);
}

int32_t system_t::add_any_unit(int32_t id, int32_t x, int32_t y, int32_t direction, int32_t level, int32_t flags)
{
    const info::unitinf_t* record = tables::btUnit.find(id);
    if (!record)
        return 0;
    // Script coordinates are shifted by 2 to grid cells, as in set_player; INT_MIN must stay
    // unshifted because it asks for a chosen cell.
    stratum::grid_point_t position{x == INT_MIN ? INT_MIN : x + 2, y == INT_MIN ? INT_MIN : y + 2};
    const int32_t kind = record->kind;
    const bool trap_kind = kind == 3 || kind == 4 || kind == 5 || kind == 12;
    const int32_t subkind = record->trap.subkind;
    int32_t margin = 0;
    bool exclude = false;
    if (trap_kind) {
        // These trap subkinds keep out of the player's room and need the margin on floors of type
        // 1 alone.
        if (subkind >= 2 && subkind <= 4) {
            exclude = true;
            margin = floor_row_type(floor_info.number_and_type) == 1 ? 6 : 0;
        } else {
            margin = 6;
        }
    }
    // The margin is relaxed one step per failure: 6 allows seven attempts, from 6 down to 0, and 0
    // allows one.
    while (!place_unit_anywhere(*record, position, direction, margin, exclude, 0.0))
        if (--margin < 0)
            return 0;
    if (kind == 0 || kind == 2)
        return 0;
    // Kind 1 reads the flags as bits, so 3 asks for both strong and mutant; the remaining kinds
    // pass them to add_trap unchanged.
    if (kind == 1) {
        spawn_request_t request;
        request.record = record;
        request.cell = position;
        request.direction = direction;
        request.level_mode = 1;
        request.level = level;
        request.strong = (flags & 0x01) != 0;
        request.mutant = (flags & 0x02) != 0;
        const auto unit = spawn_unit(request);
        return unit ? unit->serial : 0;
    }
    const auto trap = add_trap(*record, position, level, flags);
    return trap ? trap->serial : 0;
}

} // namespace tovel::battle
