// Companions joining a running battle: the summons and recalls of the battle rules.
#include <cfloat>
#include <climits>

#include "battle/floor/grid_types.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/step_tests.h"
#include "battle/system/battle_state.h"
#include "battle/system/system.h"
#include "battle/unit/valet.h"
#include "data/info_records.h"

namespace tovel::battle {

// Searches by identity, since a unit does not carry its key here. An entry whose unit is gone
// locks to null and matches nothing; a unit that was never registered gives -1.
int32_t system_t::join_key_of(const unit::unit_t& unit)
{
    for (const auto& [key, weak] : ordered_units)
        if (auto u = weak.lock(); u.get() == &unit)
            return int32_t(key);
    return -1;
}

// Each failure returns before a serial is taken. No actor is created here, unlike in the other
// overload, which calls create_unit_actor itself.
std::shared_ptr<unit::valet_unit_t> system_t::add_valet(int32_t id, int32_t source_id,
                                                        const std::shared_ptr<int32_t>& token,
                                                        const stratum::grid_rect_t* centre,
                                                        const stratum::grid_point_t* preferred, bool called)
{
    const summon_candidate_t candidate = summon_candidate(id, true);
    // The candidate is empty when a live companion with this id is already registered, when there
    // is no player, or when the id has no record.
    if (!candidate.record || candidate.record->id != id || !candidate.player)
        return nullptr;
    const info::unitinf_t& record = *candidate.record;
    const int32_t size = record.size > 0 ? record.size : 1;
    auto enterable = [&](stratum::grid_point_t c) {
        return logic::cell_enterable(*this, c, record.id, size, 1, false, nullptr);
    };
    const int32_t player_dir = candidate.player->dir;
    const int32_t direction = stratum::rotate_dir(uint32_t(player_dir), 2);
    stratum::grid_point_t cell{INT_MIN, INT_MIN};
    // The wanted cell is used only if it is set and can be entered. Otherwise the search starts
    // from the corner of centre, or from the player's cell when there is no centre, and not from
    // the wanted cell.
    if (preferred && preferred->x != INT_MIN && preferred->y != INT_MIN && enterable(*preferred)) {
        cell = *preferred;
    } else {
        const stratum::grid_point_t origin =
            centre ? stratum::grid_point_t{centre->x0, centre->y0}
                   : stratum::grid_point_t{candidate.player->x, candidate.player->z};
        const logic::cell_search_t found = logic::nearest_passable_neighbour(
            origin, direction < 0 ? 0 : direction, logic::spiral_offset, enterable, 0, nullptr);
        if (!found.found)
            return nullptr;
        cell = found.point;
    }
    unit::unit_init_t init;
    init.owner = this;
    init.serial = int32_t(take_serial(serial_counter));
    init.data = &record;
    init.x = cell.x;
    init.z = cell.y;
    init.dir = direction;
    init.type = 0x02;
    seed_unit(init);
    auto made = std::make_shared<unit::valet_unit_t>(init, unit::valet_init_t{});
    made->set_hp(DBL_MAX);
    // Set before the unit enters the maps, so whoever finds it there sees these values.
    made->called = called ? 1 : 0;
    made->source_id = source_id;
    made->token = token;
    add_unit(made);
    // One past the highest key, with gaps never filled: after keys 0, 1 and 4 comes 5. add_unit
    // gives the battle its owning reference, while register_unit only adds a weak one for the
    // ordered walks.
    const uint32_t order = ordered_units.empty() ? 0 : ordered_units.rbegin()->first + 1;
    register_unit(made, order);
    return made;
}

} // namespace tovel::battle
