/*
 * The one-argument compute fills plan_ keyed by unit serial, apply looks its target up there, and
 * the staged compute walks the battle's units without reading the plan.
 */
#include "battle/logic/relocation_effect.h"

#include "battle/act/targets.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/dungeon_record.h"

namespace tovel::battle::logic {

bool repos_valet_t::compute(snapshot_list_t&)
{
    // Cleared ahead of the early returns, so a failed run leaves no earlier cells for apply to
    // find.
    plan_.clear();
    if (!system)
        return false;
    const std::shared_ptr<unit::player_unit_t> player = system->get_player();
    if (!player)
        return false;
    return plan_companion_positions(plan_, *player, *effect);
}

bool repos_valet_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!target.unit)
        return true;
    // A target missing from the plan keeps its place, and its subject entry stays untouched.
    auto it = plan_.find(target.unit->serial);
    if (it == plan_.end())
        return true;
    unit::unit_t& u = *target.unit;
    u.dir = it->second.facing;
    u.move_to(it->second.x, it->second.y);
    subject.facing = u.dir;
    subject.rect_after = u.rect();
    subject.hit_state = 2;
    return true;
}

bool repos_valet_t::compute(snapshot_list_t&, int32_t)
{
    if (!system)
        return false;
    for (const auto& [serial, u] : system->units)
        if (u && (u->friendly_side() & 0x02))
            get_controller(*u).trail_reset_mark = system->turn_count;
    data::dungeon_record().edit().repos_mark = true;
    return true;
}

} // namespace tovel::battle::logic
