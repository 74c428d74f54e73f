/*
 * Hands walk_units a callback that is run on one unit after another: true from it ends the walk
 * and becomes the result, false goes on to the next unit.
 */
#include "battle/logic/battle_walks.h"

#include "battle/logic/rule_records.h"
#include "battle/unit/unit.h"

namespace tovel::battle::logic {

namespace {

// Compares the id stored in the entry, not the map's key; a unit without a map counts as carrying
// nothing.
bool carries(const unit::unit_t& u, int32_t id)
{
    const data::condition_map_t* conditions = u.condition_map();
    if (!conditions)
        return false;
    for (const auto& [kind, entry] : *conditions)
        if (entry.id == id)
            return true;
    return false;
}

} // namespace

bool any_live_kind134_unit(battle_unit_map_t& units, int32_t& depth)
{
    return walk_units(units, depth, [](uint32_t, unit::unit_t& u) { return is_live_dp_consumer(u); });
}

void collect_live_kind134_units(battle_unit_map_t& units, int32_t& depth,
                                std::vector<std::shared_ptr<unit::unit_t>>& out)
{
    walk_units(units, depth, [&](uint32_t, unit::unit_t& u) {
        if (is_live_dp_consumer(u))
            out.push_back(std::static_pointer_cast<unit::unit_t>(u.shared_from_this()));
        return false;
    });
}

// Sets any and matched but never clears them, so the caller starts both at false. If any is true
// and the result false, such units exist but none has this linked_skill_id.
bool kind134_bound_to_skill(battle_unit_map_t& units, int32_t& depth, bool& any, int32_t skill_id, bool& matched)
{
    return walk_units(units, depth, [&](uint32_t, unit::unit_t& u) {
        if (!is_live_dp_consumer(u))
            return false;
        any = true;
        if (u.linked_skill_id != skill_id)
            return false;
        matched = true;
        return true;
    });
}

bool any_unit_in_condition(battle_unit_map_t& units, int32_t& depth, int32_t id)
{
    return walk_units(units, depth, [&](uint32_t, unit::unit_t& u) { return carries(u, id); });
}

bool any_unit_in_condition(battle_unit_map_t& units, int32_t& depth, int32_t id, int32_t other, bool otherwise)
{
    // The walk runs even when otherwise is true, though its result then no longer matters.
    const bool found =
        walk_units(units, depth, [&](uint32_t, unit::unit_t& u) { return carries(u, id) || carries(u, other); });
    return found || otherwise;
}

} // namespace tovel::battle::logic
