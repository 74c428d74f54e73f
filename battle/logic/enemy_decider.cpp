/*
 * Decides what one enemy does in a call, trying a back step, then a skill, then movement, and
 * ending at the first stage with a nonzero result. decide_enemy gathers the facts of the call in
 * an enemy_call_t, and perception fills the room-keyed targets that the chase and approach code
 * reads. What must last between calls, such as the chase counter, the patrol count, the roaming
 * goal and the pending aim, lives in the unit's ai_t. The pass selects stages: skills need pass 1
 * or higher, movement pass 2 or higher.
 */
#include "battle/floor/grid_types.h"
#include "battle/logic/enemy_decider.h"

#include <algorithm>
#include <map>
#include <set>

#include "battle/act/log_orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/action_run.h"
#include "battle/logic/ai_steps.h"
#include "battle/logic/approach.h"
#include "battle/logic/candidate_filters.h"
#include "battle/logic/controllers.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/permissions.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/room_shapes.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/skill_action.h"
#include "battle/logic/step_routines.h"
#include "battle/logic/unit_passive_visitors.h"
#include "battle/logic/warp_link.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

constexpr int32_t side_step_mark = 0x24000034;
constexpr int32_t back_step_skill = 0x100000A0;
constexpr uint32_t back_step_text = 276;
// The view link of a unit without a view skill of its own.
constexpr int32_t no_view_skill = 0x22000001;

int32_t cell_of(int32_t x, int32_t y)
{
    return int32_t(stratum::grid_cell_index(stratum::grid_point_t{x, y}));
}

// One call of the decider: its values and the memory rules that see them.
struct enemy_call_t {
    act::order_list_t& orders;
    std::shared_ptr<act::action_t>& context;
    unit::enemy_unit_t& unit;
    int32_t mode;
    unit::player_unit_t& player;
    int32_t pass;
    ai_t& ai;
    system_t* battle;
    // While held, the unit stands on its reserved cell; the skill action lets go before it acts.
    std::shared_ptr<void> reserved;
    // Unsigned, like the turn values it is compared with after their casts; it stays 0 without a
    // battle.
    uint32_t turn_count = 0;
    room_range_t sight;
    // False keeps the unit from closing in: it flees where it would otherwise approach, and its
    // skill waits until movement has come to nothing.
    bool unrestricted = true;
    // An index of -1 means the unit stands in no room, which the movement code treats as a
    // corridor.
    int32_t room = -1;
    bool in_sight = false;
    bool seen = false;
    bool skill_eligible = false;
    // Asks for a skill attempt at the very end of the call, after movement has failed to produce a
    // result.
    bool fallback_skill = false;
    bool blocked_done = false;
    // Keyed by room index. perceive adds the player even when nobody was perceived, so had_targets
    // and not emptiness tells whether there was a real sighting.
    std::multimap<int32_t, std::shared_ptr<unit::unit_t>> targets;
    bool had_targets = false;
    blockers_t blockers;
    std::set<const unit::unit_t*> rechecked;

    bool floor_alert() const { return battle && battle->battle_state.alert.has_value(); }
    const floor_cells_t& floor() const { return unit_floor(unit); }

    // Keeps the chase going while a perceived unit stands in room r, or by the sign s.
    void update_chase(int32_t r, int32_t s, int32_t m)
    {
        // An entry of targets in room r comes first and gives 15, unless sight has no_room set.
        // Otherwise s above 0 sets the chase to m outright, s of 0 does so if an unhidden target
        // is in range, and s below 0 sets nothing.
        ai.alerted = false;
        bool set = false;
        if (r != -1 && targets.count(r) && !sight.no_room) {
            ai.chase = 15;
            set = true;
        } else if (s > 0) {
            ai.chase = m;
            set = true;
        } else if (s == 0) {
            for (const auto& [where, u] : targets)
                if (!unit_is_hidden(*u) && in_range_or_same_room(unit, *u, r, sight)) {
                    ai.chase = m;
                    set = true;
                    break;
                }
        }
        // In a corridor with nothing to chase, the counter is dropped if the front cell of the
        // trail still lies in a room, that is, when the unit has just come out of one. Further
        // along the corridor it is left as it is.
        if (!set && r == -1) {
            const log_t& log = get_controller(unit);
            if (!log.trail.empty() && room_of_cell(floor(), log.trail.front()) != -1)
                ai.chase = 0;
        }
        // The aim is dropped whatever the outcome, which is why patrol_step saves it and puts it
        // back.
        ai.pending_aim.reset();
    }
    // The -1 is the nonzero result that ends the decision after a movement.
    int32_t chase_refresh()
    {
        update_chase(room, 0, 2);
        return -1;
    }

    // The first blocked direction nearest the facing becomes the pending aim.
    void remember_blocked_direction()
    {
        // One aim is chosen per call; later blocked attempts merely clear their blockers.
        if (!blocked_done && !blockers.by_dir.empty()) {
            const bool friendly = unit.friendly_side() != 0;
            // Missing units and units of the same side are removed, so the aim cannot point at an
            // ally standing in the way.
            std::erase_if(blockers.by_dir, [&](const auto& e) {
                return !e.second || (e.second->friendly_side() != 0) == friendly;
            });
            // The search widens from the facing to both sides and reaches the opposite direction
            // last, so a blocker ahead wins over one behind.
            for (int32_t offset : {0, -1, 1, -2, 2, -3, 3, 4}) {
                const int32_t d = stratum::rotate_dir(uint32_t(unit.dir), offset);
                if (d == -1 || !blockers.by_dir.count(d))
                    continue;
                const stratum::grid_point_t s = dir_step(d);
                const int32_t c = floor().index_of({unit.x + s.x, unit.z + s.y});
                // An unchanged cell and direction keep their old turn. The skill stage judges
                // freshness by that turn, so a blocker that stays put does not look new again.
                if (ai.pending_aim.cell != c || ai.pending_aim.direction != d)
                    ai.pending_aim.set(c, d, int32_t(turn_count));
                blocked_done = true;
                break;
            }
        }
        // Emptied even when nothing was chosen, so that the next approach does not inherit these
        // blockers.
        blockers.by_dir.clear();
    }

    // A party unit that has no view skill of its own and sees the enemy keeps it from closing in;
    // each unit is looked at once a call, and the check never lifts a restriction.
    void recheck_restriction(const unit::unit_t& u)
    {
        if (!rechecked.insert(&u).second)
            return;
        // Assigned only while still true, so one unit that sees the enemy settles it for the rest
        // of the call.
        if (unrestricted && u.attack_record().linked_id == no_view_skill)
            unrestricted = !can_see_foe(u, unit);
    }
    void recheck_restrictions()
    {
        for (const auto& [where, u] : targets)
            recheck_restriction(*u);
        // The targets alone would leave out living units that were not perceived, so the battle's
        // units are walked as well; the rechecked set prevents double work.
        if (battle)
            walk_units(battle->ordered_units, battle->walk_depth, [&](uint32_t, unit::unit_t& u) {
                if (unit_alive(u))
                    recheck_restriction(u);
                return false;
            });
    }

    bool step_target_pending() const
    {
        // A step behaviour counts as pending while it has data and its target still exists; an
        // expired weak pointer ends it.
        auto holds = [](const bs_step_t& b) { return b.data && !b.data->target.expired(); };
        return holds(ai.side_step) || holds(ai.back_step);
    }
    bool no_step_target_pending() const { return skill_eligible && !step_target_pending(); }

    // Gives 3 in pass 2 when bit 1 of the hostile side is set or the unit's data has the flag, and
    // 2 in the other cases.
    int32_t skill_k() const
    {
        const bool commander = (unit.hostile_side() & 2) != 0;
        const bool flagged = data_says(unit, &info::unitinf_t::weighs_three_skills);
        return pass == 2 && (commander || flagged) ? 3 : 2;
    }
    int32_t try_skill(const evaluation_options_t& options)
    {
        warpable_t link;
        return try_skill_action(orders, context, unit, player, mode, link, sight.no_room, &reserved, skill_k(),
                                options);
    }

    // Perceived party units by their room, the player under its own room when none.
    void perceive()
    {
        // The room comes first because the range tests below use it.
        room = room_index_at(floor(), {unit.x, unit.z});
        in_sight = !unit_is_hidden(player) && in_range_or_same_room(unit, player, room, sight);
        auto perceived = [](const unit::unit_t& u) { return unit_alive(u) && !unit_is_hidden(u); };
        // The player is entered here and excluded from the grouping below, so it cannot appear
        // twice.
        if (perceived(player) && in_range_or_same_room(unit, player, room, sight))
            targets.emplace(room_index_at(floor(), {player.x, player.z}),
                            std::static_pointer_cast<unit::unit_t>(player.shared_from_this()));
        if (battle)
            group_units_by_room(battle->ordered_units, battle->walk_depth, unit, room, sight,
                                [&](const unit::unit_t& u) {
                                    return &u != static_cast<const unit::unit_t*>(&player) && perceived(u);
                                },
                                targets);
        // Recorded before the player is added without having been perceived; after that the map is
        // no longer empty.
        had_targets = !targets.empty();
        if (!had_targets)
            targets.emplace(room_index_at(floor(), {player.x, player.z}), std::static_pointer_cast<unit::unit_t>(player.shared_from_this()));
    }

    approach_request_t approach(int32_t no_stay, bool local)
    {
        approach_request_t q;
        q.mode = mode;
        q.no_stay = no_stay;
        q.local = local;
        q.room = room;
        // Blocked attempts leave their blockers here, and remember_blocked_direction reads them
        // afterwards.
        q.blockers = &blockers;
        return q;
    }

    // The player (when asked), then the perceived units room by room; true when the unit moved
    // or, blocked, can aim at the player anyway.
    bool approach_party(bool player_first)
    {
        if (player_first) {
            // A positive result means the unit moved. A negative one counts as success only if the
            // unit's own attack can reach the player from where it stands; otherwise the blockers
            // are remembered and the other targets get their turn.
            const int32_t r = approach_unit(orders, unit, approach(0, in_sight), player);
            if (r > 0)
                return true;
            const info::skillinf_t* entry = unit.attack_record().skill;
            if (r < 0 && entry && can_target_unit(unit, player, *entry))
                return true;
            remember_blocked_direction();
        }
        if (had_targets)
            for (const auto& [where, u] : targets) {
                if (approach_rect(orders, unit, approach(0, true), u->rect()) != 0)
                    return true;
                remember_blocked_direction();
            }
        return false;
    }

    int32_t back_step();
    bool patrol_step();
    void exit_memory_upkeep(const std::vector<int32_t>& exits);
    int32_t pursue(int32_t old_sighting);
    int32_t roam(int32_t old_sighting);
};

// Runs only while the remembered pursuer is still adjacent; otherwise 0 lets the later stages go
// on.
int32_t enemy_call_t::back_step()
{
    const std::shared_ptr<unit::unit_t> pursuer = ai.back_step.take_target();
    if (!pursuer || !rect_adjacent(pursuer->rect(), unit.rect()))
        return 0;
    const int d = direction_away(unit.rect(), pursuer->rect());
    const info::skillinf_t* skill = tables::btSkill.find(back_step_skill);
    if (d == -1 || !skill)
        return 0;
    // Turns the unit opposite to its way out, so that it backs off facing the pursuer. The facing
    // is set before the action runs and stays even if the action gives 0.
    unit.dir = stratum::rotate_dir(uint32_t(d), 4);
    action_context_t action = action_context_init(skill, 0, nullptr, 0);
    run_options_t options;
    options.commit_empty = skill->commits_empty() ? 1 : 0;
    options.user_mark = mode == 2 ? 1 : 0;
    const int32_t result = run_action(orders, context, unit, false, action, nullptr, announce | final_run, options);
    // Without a result there is no log line and no turn is noted, so a failed attempt does not
    // delay the next observation.
    if (result == 0)
        return 0;
    data::battle_message_t m = data::expand_text_tags(back_step_text, 0);
    unit::tagged_name(m, unit);
    if (!m.text.empty())
        orders.push_back(act::make_unit_act_log_order(uint32_t(unit.serial), shared_wstring(m.text.c_str())));
    ai.last_back_step_turn = int32_t(turn_count);
    return result;
}

// Walks the unit round its room for a limited number of steps. The size of ai.wander is the number
// of steps left and its sign the sense of the round; true means a step was made.
bool enemy_call_t::patrol_step()
{
    const floor_cells_t& f = floor();
    const std::vector<int32_t> exits = sorted_room_exits(f, room);
    const log_t& log = get_controller(unit);
    bool keep = false;
    if (ai.wander != 0 || !exits.empty()) {
        const size_t n = log.trail.size();
        // A unit whose trail shows it has just come in from a corridor gets a new patrol, while
        // one already moving within the room keeps its count, even a spent one. In a room without
        // exits a spent patrol always starts again.
        if (n >= 2) {
            const int32_t newest = room_of_cell(f, log.trail[0]);
            keep = newest != room ? newest != -1 : room_of_cell(f, log.trail[1]) != -1;
        } else {
            keep = ai.wander != 0 || n != 0;
        }
    }
    xorshift64_t& g = ai.rng[0];
    if (!keep) {
        // The draw adds 0 to 20, so a patrol lasts 10 to 30 steps, or a single one for units that
        // patrol once.
        int32_t w = data_says(unit, &info::unitinf_t::patrols_once) ? 1 : 10 + int32_t(xorshift64_below(g, 21));
        if (bernoulli_xorshift64(g, 0.5))
            w = -w;
        ai.wander = w;
    }
    if (ai.wander == 0)
        return false;
    const stratum::grid_rect_t box = room_rect_of(f, room, int32_t(turn_count));
    if (ai.roam_goal != -1) {
        const stratum::grid_point_t p = stratum::cell_index_to_point(uint32_t(ai.roam_goal));
        const bool inside = unit.x <= p.x && p.x < unit.x_end && unit.z <= p.y && p.y < unit.z_end;
        // A goal in another room, or one already under the unit's own rectangle, is dropped so
        // that a new one is chosen below.
        if (room_of_cell(f, ai.roam_goal) != room || inside)
            ai.roam_goal = -1;
    }
    if (ai.roam_goal == -1) {
        const int32_t w = box.x1 - box.x0;
        const int32_t h = box.y1 - box.y0;
        const int32_t cx = box.x0 + w / 2;
        const int32_t cy = box.y0 + h / 2;
        int32_t sx = unit.x >= cx ? 1 : -1;
        int32_t sy = unit.z >= cy ? 1 : -1;
        // Flipping one sign aims at a neighbouring quarter of the room and not the opposite one.
        // In a room 16 by 12 at the origin, a unit at (2,2) with a positive count heads for about
        // (12,3), and with a negative one for about (4,9), so repeated goals lead round the room.
        if (ai.wander > 0)
            sy = -sy;
        else
            sx = -sx;
        int32_t gx = box.x0 + (sy >= 0 ? 3 * w : w) / 4 + uniform_int_xorshift64(g, -1, 1);
        int32_t gy = box.y0 + (sx >= 0 ? 3 * h : h) / 4 + uniform_int_xorshift64(g, -1, 1);
        // The random offset can leave a small room: with width 3 the left goal is x0 + 0, and an
        // offset of -1 would put it outside, so it is raised to x0.
        gx = gx < cx ? std::max(gx, box.x0) : std::min(gx, box.x1 - 1);
        gy = gy < cy ? std::max(gy, box.y0) : std::min(gy, box.y1 - 1);
        ai.roam_goal = f.index_of({gx, gy});
    }
    const int32_t goal = ai.roam_goal;
    // Moves the count one step toward zero from either side; it is spent even if the step below
    // fails.
    ai.wander += ai.wander <= 0 ? 1 : -1;
    if (goal != -1) {
        // The last step clears the roaming memory, so the unit then picks an exit afresh. The goal
        // was copied above, so this step still heads for it.
        if (ai.wander == 0) {
            ai.roam_steps = 0;
            ai.roam_goal = -1;
            ai.recent_exits.clear();
        }
        const int32_t kept_goal = ai.roam_goal;
        const target_record_t kept_aim = ai.pending_aim;
        const stratum::grid_point_t corner{unit.x, unit.z};
        const bool stepped =
            step_toward_cell(orders, unit, mode, 0, 1, stratum::cell_index_to_point(uint32_t(goal)));
        // Puts back the goal as it was before the step, so a change made to it during the step
        // does not last.
        ai.roam_goal = kept_goal;
        if (stepped) {
            update_chase(room, 0, 2);
            // update_chase has just dropped the aim. It is restored if the unit's corner did not
            // change, because the direction still holds from the same cell.
            if (kept_aim.direction != -1 && unit.x == corner.x && unit.z == corner.y)
                ai.pending_aim = kept_aim;
            ++ai.roam_steps;
            return true;
        }
    }
    if (ai.wander == 0)
        update_chase(room, 0, 2);
    return false;
}

void enemy_call_t::exit_memory_upkeep(const std::vector<int32_t>& exits)
{
    // Works on every hundredth counted call, so that a unit does not circle on a stale goal or
    // stale exits for ever.
    if (++ai.roam_steps < 100)
        return;
    ai.roam_steps = 0;
    // The binary search needs the exits in ascending order, as sorted_room_exits provides them.
    auto is_exit = [&](int32_t c) { return std::binary_search(exits.begin(), exits.end(), c); };
    // A goal that is a true exit is kept and the visited exits are forgotten. In the other case
    // the goal goes and only remembered cells that are exits of this room stay.
    if (ai.roam_goal != -1 && is_exit(ai.roam_goal)) {
        ai.recent_exits.clear();
        return;
    }
    ai.roam_goal = -1;
    std::erase_if(ai.recent_exits, [&](int32_t c) { return !is_exit(c); });
}

// Stage F: fear, the chase counter, flight, the side-step chase and the approach.
int32_t enemy_call_t::pursue(int32_t old_sighting)
{
    if (seen || floor_alert()) {
        if (data_says(unit, &info::unitinf_t::spreads))
            recheck_restrictions();
        // While fear lasts, a restricted unit in a room tries to leave by an exit. If that fails
        // it goes on below, with its fear already one lower.
        if (!unrestricted && ai.fear > 0) {
            --ai.fear;
            ai.chase = std::max(ai.chase, 2);
            if (room != -1 && escape_by_exit(orders, unit, mode, room, player))
                return chase_refresh();
        } else if (unrestricted) {
            ai.fear = 0;
        }
    }
    // The order of the branches matters: a floor alert overrides the rest, then come an idle unit
    // without chase or patrol, an alerted unit that sees someone, and last a short chase to be
    // renewed. A renewed chase gets 15 for a target in the same room and 1 for one seen elsewhere.
    if (floor_alert())
        ai.chase = seen ? std::max(std::abs(ai.chase), 1) : 0;
    else if (ai.chase == 0 && ai.wander == 0)
        update_chase(room, seen ? 1 : -1, 1);
    else if (ai.alerted && seen)
        update_chase(room, 1, 1);
    else if (unrestricted && ai.chase < 3) {
        if (room != -1 && targets.count(room) && !sight.no_room)
            ai.chase = 15;
        else if (seen)
            ai.chase = 1;
    }
    ai.alerted = false;
    if (ai.chase > 0) {
        // The counter is paid before the attempt, so a chase that is not renewed runs out even if
        // the unit stays blocked.
        --ai.chase;
        if (!unrestricted) {
            if (flee_from(orders, unit, mode, player))
                return chase_refresh();
        } else if (const std::shared_ptr<unit::unit_t> target = ai.side_step.take_target()) {
            if (rect_adjacent(target->rect(), unit.rect())) {
                std::vector<step_target_t> kept;
                const int32_t w = unit.x_end - unit.x;
                const int32_t h = unit.z_end - unit.z;
                // Keeps the cells from which the unit's whole rectangle would still touch the
                // target, so the side step moves round it and not away.
                for (const step_target_t& t : shuffled_step_targets(unit))
                    if (rect_adjacent({t.x, t.y, t.x + w, t.y + h}, target->rect()))
                        kept.push_back(t);
                if (!kept.empty() && try_steps(orders, unit, 2, 1, kept, 3) != 0) {
                    // The side step marks the unit for one turn.
                    if (mode == 1)
                        if (const info::conditioninf_t* mark = tables::btCondition.find(side_step_mark))
                            unit.add_condition(*mark, 1.0);
                    return chase_refresh();
                }
            }
            // A side step that could not be made leaves the skill for the end of the call, ends
            // the patrol and goes straight to roaming.
            fallback_skill = no_step_target_pending();
            ai.wander = 0;
            return roam(old_sighting);
        } else {
            // The player is tried first when in sight; during a floor alert being unhidden is
            // enough.
            if (approach_party(in_sight || (floor_alert() && !unit_is_hidden(player))))
                return chase_refresh();
            // Outside mode 1, a unit with a blocker to aim at stays where it is, so that a later
            // skill stage can use the aim from this cell.
            if (mode != 1 && ai.pending_aim.direction != -1)
                return 0;
        }
    }
    // F3: the patrol.
    if (room == -1 || floor_alert())
        ai.wander = 0;
    else if (patrol_step())
        return -1;
    return roam(old_sighting);
}

// F4: roaming in a corridor or toward an exit of the room.
int32_t enemy_call_t::roam(int32_t old_sighting)
{
    // A positive result is a step made and a negative one stops the unit here; 0 leads on to the
    // choice below.
    if (room == -1) {
        const int32_t r = step_off_trail(orders, unit, mode);
        if (r > 0)
            return chase_refresh();
        if (r < 0)
            return 0;
        // The random draw is made for unrestricted units only, so a restricted one goes to fleeing
        // without using up a number from the generator.
        if (unrestricted && bernoulli_xorshift64(ai.rng[0], 0.5)) {
            if (approach_unit(orders, unit, approach(1, seen), player) != 0)
                return chase_refresh();
            remember_blocked_direction();
            return 0;
        }
        return flee_from(orders, unit, mode, player) ? chase_refresh() : 0;
    }
    if (unrestricted) {
        if (floor_alert()) {
            // During an alert the unit heads for the party or stays; it does not look for exits.
            return approach_party(!unit_is_hidden(player)) ? chase_refresh() : 0;
        }
    }
    const std::vector<int32_t> exits = sorted_room_exits(floor(), room);
    // A recent sighting sends the unit after the player through the player's exit cell, provided
    // that cell is an exit of this very room.
    if (unrestricted && old_sighting > 0) {
        const int32_t exit = get_pc(player).exit_cell;
        if (exit != ai.roam_goal && std::binary_search(exits.begin(), exits.end(), exit))
            ai.roam_goal = exit;
    }
    exit_memory_upkeep(exits);
    return roam_to_exit(orders, unit, mode, room) ? chase_refresh() : 0;
}

} // namespace

// The stages run from A to G and the first nonzero result is returned at once; 0 means that none
// of them produced an action. The reservation taken during set-up is held by the local call
// object, so it ends with the call at the latest.
int32_t decide_enemy(act::order_list_t& orders, std::shared_ptr<act::action_t>& context, unit::enemy_unit_t& unit,
                     int32_t mode, unit::player_unit_t& player, int32_t pass, bool may_evaluate, bool may_move)
{
    // A: set-up. A unit held on its reserved cell does not move in this call.
    enemy_call_t c{orders, context, unit, mode, player, pass, get_ai(unit), unit.owner, enter_reserved_position(unit)};
    const bool move_now = c.reserved ? false : may_move;
    c.turn_count = c.battle ? uint32_t(c.battle->turn_count) : 0u;
    const unit::range_limit_t limit = unit.range_limit();
    c.sight = {limit.value, limit.unlimited};
    // A live top in the battle lifts the restriction whatever passives the unit has.
    c.unrestricted =
        (c.battle && c.battle->has_live_top()) || !unit.any_passive(info::passive::restraint, kind52_in_force(unit));
    ai_t& ai = c.ai;

    // B: the step behaviours and the back step.
    if (!c.sight.no_room) {
        // Refreshing comes before observing, so that the observation works on up-to-date data.
        if (ai.side_step.refresh_pending)
            ai.side_step.refresh(unit);
        if (ai.side_step.data && pass == 1 && mode == 1)
            ai.side_step.observe(unit, player);
        if (ai.back_step.refresh_pending)
            ai.back_step.refresh(unit);
        // After a back step on turn 10 the observation resumes on turn 13, since 10 + 2 must be
        // below the current turn.
        if (ai.back_step.data && pass == 1 && uint32_t(ai.last_back_step_turn) + 2 < c.turn_count)
            ai.back_step.observe(unit, player);
        if (const int32_t r = c.back_step(); r != 0)
            return r;
    }

    // C: the skill stage.
    if (may_evaluate && pass >= 1 && unit_passive56_allows(unit)) {
        bool gated = false;
        // A unit that has moved this turn gets no skill in mode 2, unless one of its haste
        // passives has a value of 0 or less.
        if (mode == 2 && ai.moved_this_turn) {
            bool zero_valued = false;
            for (const auto& [p, count] : unit.collect_passives(info::passive::haste))
                zero_valued = zero_valued || (p && p->value <= 0.0f);
            gated = !zero_valued;
        }
        // Without a room to see, a unit pauses after its own action: if it acted on turn 7, turn 8
        // is closed, and turn 9 as well for a unit with slowness. A stored turn of 0 switches the
        // pause off.
        if (!gated && c.sight.no_room && ai.self_action_turn != 0) {
            const uint32_t d = c.turn_count - uint32_t(ai.self_action_turn);
            gated = d == 1 || (d == 2 && unit.has_passive(info::passive::slowness));
        }
        if (!gated) {
            c.skill_eligible = true;
            // A waiting side or back step holds the skill back so that the step gets its chance. A
            // restricted unit postpones the skill to the end of the call and tries to get away
            // first.
            if (c.step_target_pending()) {
                c.fallback_skill = false;
            } else if (!c.unrestricted) {
                c.fallback_skill = true;
            } else {
                if (const int32_t r = c.try_skill({}); r != 0)
                    return r;
                if (pass == 2) {
                    // Pass 2 tries once more along a remembered direction. A hit taken this turn
                    // on this very cell comes before an aim kept from an earlier turn.
                    int32_t direction = -1;
                    bool fresh = false;
                    const target_record_t& hit = ai.last_hit;
                    const int32_t here = cell_of(unit.x, unit.z);
                    if (hit.direction != -1 && hit.cell == here && uint32_t(hit.turn) == c.turn_count) {
                        direction = hit.direction;
                        fresh = true;
                    } else if (ai.pending_aim.direction != -1 && c.turn_count > uint32_t(ai.pending_aim.turn)) {
                        direction = ai.pending_aim.direction;
                        // An aim noted on turn 4 is fresh on turn 5 and still usable but not fresh
                        // on turn 6; on turn 4 itself it is not used.
                        fresh = c.turn_count == uint32_t(ai.pending_aim.turn) + 1;
                    }
                    if (direction != -1) {
                        // Held in a local so that the relation context lasts through the attempt
                        // and ends with this block.
                        const std::shared_ptr<relation_context_t> scope = push_relation_context_any();
                        evaluation_options_t o;
                        o.direction = direction;
                        o.undirected_only = fresh;
                        o.clear_target_memory = false;
                        if (const int32_t r = c.try_skill(o); r != 0)
                            return r;
                    }
                }
            }
        }
    }

    // D: the movement gate.
    bool moving = move_now;
    if (moving) {
        log_t& log = get_controller(unit);
        // The rest phase applies to slow units; a phase left over from a lost slowness is cleared,
        // or it would go on blocking movement.
        if (log.rest_phase != 0 && !unit.has_passive(info::passive::slowness))
            log.rest_phase = 0;
        moving = log.rest_phase == 0 && unit_free_to_act(unit);
    }
    // Below pass 2 nothing moves. A restricted unit ends here, without the last resort, while an
    // unrestricted one skips ahead to it.
    if (moving && pass < 2) {
        if (!c.unrestricted)
            return 0;
        moving = false;
    }

    if (moving) {
        // E: perception.
        c.perceive();
        // Kept from before the update, because roaming asks about earlier calls and not this one.
        const int32_t old_sighting = ai.sighting;
        if (c.had_targets || c.in_sight) {
            // With 2 stored here, the next two calls without a sighting still see an old value
            // above 0 and may follow the player's exit; the third does not.
            ai.sighting = 2;
            c.seen = true;
        } else if (ai.sighting != 0) {
            --ai.sighting;
        }
        if (c.sight.no_room) {
            // E': straight ahead in a corridor, the facing first in a room.
            std::vector<step_target_t> list;
            if (c.room != -1) {
                list = shuffled_step_targets(unit);
                // The stable partition brings steps along the facing to the front and leaves the
                // shuffled order of the others intact.
                std::stable_partition(list.begin(), list.end(),
                                      [&](const step_target_t& t) { return t.direction == unit.dir; });
            } else {
                list.emplace_back(stratum::grid_point_t{unit.x, unit.z}, unit.dir);
            }
            if (try_steps_default(orders, unit, mode, 0, list))
                return c.chase_refresh();
            if (const int32_t r = c.roam(old_sighting); r != 0)
                return r;
        } else if (const int32_t r = c.pursue(old_sighting); r != 0) {
            return r;
        }
    }

    // G: the last resort.
    if (c.fallback_skill)
        return c.try_skill({});
    return 0;
}

} // namespace tovel::battle::logic
