// Switching the active party member.
#include "battle/system/active_player.h"

#include <climits>
#include <iterator>
#include <set>

#include "battle/system/running_battle.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "camp_io/io.h"
#include "data/game_state.h"
#include "engine/process/mode_process.h"

namespace tovel::battle {

namespace {

int32_t active_id()
{
    // An empty list reads as id 0, which the switch functions treat as no member.
    const auto& values = data::signed_values();
    return values.empty() ? 0 : values[0];
}

bool camp_runs()
{
    return process::immediate::camp_owner().body != nullptr;
}

active_player_change_t switch_to(int32_t id)
{
    // In a party of one, next and previous both wrap to the active member, and this test turns
    // that into an empty result instead of swapping the player for itself.
    if (id == 0 || id == active_id())
        return {};
    const active_player_result_t r = set_active_player(id);
    if (!r.done)
        return {};
    return {r.unit, true, id};
}

} // namespace

player_placement_hooks_t& player_placement_hooks()
{
    static player_placement_hooks_t hooks;
    return hooks;
}

active_player_result_t activate_player(const activate_context_t& context, int32_t id)
{
    system_t* battle = running_system();
    if (!battle) {
        data::set_signed_value(0, id);
        // Success outside a battle carries no unit, so callers must test done, not the pointer.
        return {nullptr, true};
    }
    if (!context.force && !battle->is_input_ready() && !camp_runs())
        return {};
    const player_placement_hooks_t& hooks = player_placement_hooks();
    if (!battle->get_player()) {
        // A missing hook and a hook that returns null end the same way, with done left false.
        auto placed = hooks.place ? hooks.place(*battle, id, INT_MIN, INT_MIN) : nullptr;
        return placed ? active_player_result_t{placed, true} : active_player_result_t{};
    }
    auto swapped = hooks.swap ? hooks.swap(*battle, id, context.placement) : nullptr;
    if (!swapped)
        return {};
    mark_battle_dirty(false, false, false);
    return {swapped, true};
}

active_player_result_t set_active_player(int32_t id)
{
    if (id == 0)
        return {};
    // The request is not forced, so in a battle it still fails unless input is ready or the camp
    // runs.
    const active_player_result_t r = activate_player({1, false}, id);
    // Listeners hear of the id only after the switch succeeded, so a refused switch stays silent.
    if (r.done && camp_runs())
        if (auto notify = camp::battle_hooks().notify_switch_player)
            notify(id);
    return r;
}

active_player_change_t next_active_player()
{
    const std::set<int32_t>& members = data::party_members().get();
    if (members.empty())
        return {};
    const int32_t current = active_id();
    // With members 2, 5, 9, active 5 gives 9, active 9 runs to the end and wraps to 2, and the
    // non-member 4 starts at 2.
    auto it = members.count(current) ? members.upper_bound(current) : members.begin();
    if (it == members.end())
        it = members.begin();
    return switch_to(*it);
}

active_player_change_t previous_active_player()
{
    const std::set<int32_t>& members = data::party_members().get();
    if (members.empty())
        return {};
    auto it = members.find(active_id());
    // The first member has no predecessor to step back to, so it wraps like a non-member: with 2,
    // 5, 9, active 2 or 4 gives 9 and active 9 gives 5.
    if (it == members.end() || it == members.begin())
        it = std::prev(members.end());
    else
        --it;
    return switch_to(*it);
}

} // namespace tovel::battle
