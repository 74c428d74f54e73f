/*
 * Decides what one companion does when the battle asks for its choice: step after the party, use a
 * skill, reposition beside its leader, or nothing. decide_valet fills a valet_turn_t and passes it
 * through the steps in a fixed order; each step reads what earlier ones found, and the first to
 * issue something or return a verdict ends the decision. The leader is the live party member
 * before the companion, or the player when there is none. Steps and skills go into the caller's
 * order list. The battle record's counters are copied into the companion's AI state, so a plan
 * already acted on is not answered again.
 */
#include "battle/floor/grid_types.h"
#include "battle/logic/valet_decider.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <map>
#include <optional>
#include <set>

#include "battle/logic/ai_steps.h"
#include "battle/logic/approach.h"
#include "battle/logic/controllers.h"
#include "battle/logic/direction.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/permissions.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/skill_action.h"
#include "battle/logic/step_routines.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/view_cells.h"
#include "battle/logic/warp_link.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/battle_record.h"

namespace tovel::battle::logic {

namespace {

// Flag 25 of the battle state: a party member was sacrificed in this battle; companions then
// hold back from skills and keep to room centres.
bool party_sacrificed(const system_t* battle)
{
    return battle && battle->battle_state.state_word_1 != 0;
}

using stratum::grid_point_t;
using stratum::grid_rect_t;
using unit_ptr = std::shared_ptr<unit::unit_t>;

constexpr int32_t wait_action = 0x10000082;

// A possible step for pick_spread_step. Direction -1 stands for staying put; the score is the
// squared distance to the nearest live hostile unit and is overwritten there, so callers pass
// FLT_MAX as a filler.
struct step_candidate_t {
    int32_t direction;
    float score;
    float x;
    float y;
};

// A diagonal counts as one, so (0,0) to (2,1) gives 2. A result of at most 1 means the same or a
// neighbouring cell.
int32_t chebyshev(const grid_point_t& a, const grid_point_t& b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// A diagonal counts as two, so (0,0) to (2,1) gives 3. This tells apart cells that the distance
// above would call equally near.
int32_t manhattan(const grid_point_t& a, const grid_point_t& b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// The unit's low corner, with its z as the point's y. A unit larger than one cell is represented
// by this cell alone wherever corners are compared.
grid_point_t corner(const unit::unit_t& u)
{
    return {u.x, u.z};
}

bool same(const grid_point_t& a, const grid_point_t& b)
{
    return a.x == b.x && a.y == b.y;
}

// Within one cell of a rectangle.
bool near_rect(const grid_point_t& c, const grid_rect_t& r)
{
    // x1 and y1 are exclusive: the rectangle {3,3,4,4} accepts x and y from 2 to 4. Cells inside
    // the rectangle pass as well.
    return r.x0 - 1 <= c.x && c.x < r.x1 + 1 && r.y0 - 1 <= c.y && c.y < r.y1 + 1;
}

// The direction from a to b by angle, -1 when they are the same point.
int32_t direction_by_angle(const grid_point_t& a, const grid_point_t& b)
{
    return dir8_from_int_vector(b.x - a.x, b.y - a.y);
}

// One call of the companion decider.
struct valet_call_t {
    // The references belong to the caller of decide_valet, so this object must not outlive that
    // call.
    act::order_list_t& orders;
    std::shared_ptr<act::action_t>& context;
    unit::valet_unit_t& unit;
    int32_t mode;
    unit::player_unit_t& player;
    int32_t pass;
    ai_t& ai;
    system_t* battle;
    room_range_t sight;
    // Whether the later steps may move the companion by its own choice. Following, being held and
    // resting change it along the way, so its value depends on the step that reads it.
    bool free = false;
    // True while the leader still stands on the cell kept in ai.leader_cell; follow then leaves an
    // adjacent companion where it is.
    bool leader_seen = false;
    bool corridor = false;
    // The occupancy argument for unit_can_step. It stays 0 until follow_party sets it to 3 in mode
    // 2.
    int32_t occupancy = 0;
    unit_ptr leader;

    const floor_cells_t& floor() const { return unit_floor(unit); }
    int32_t order_key(const unit::unit_t& u) const { return battle ? battle->join_key_of(u) : -1; }
    // The live party member before u (the player only when alive).
    unit_ptr before(const unit::unit_t& u) const
    {
        // The player heads the party order, so nothing comes before it and walks toward the player
        // end here.
        if (!battle || &u == static_cast<const unit::unit_t*>(&player))
            return nullptr;
        return battle->previous_unit(u, uint32_t(order_key(u)), true);
    }
    unit_ptr after(const unit::unit_t& u) const
    {
        return battle ? battle->next_unit(uint32_t(order_key(u)), true) : nullptr;
    }
    bool can_step(int32_t d, int32_t occ) { return unit_can_step(unit, d, occ); }
    void set_stamps()
    {
        // choose_plan compares these stamps with the running counters; equal values mean that the
        // companion has already acted on this state of the record.
        const data::battle_record_t& plans = data::battle_record();
        ai.session_stamp_a = plans.step_counter;
        ai.session_stamp_b = plans.action_counter;
    }
    int32_t try_skill(warpable_t& link, const evaluation_options_t& options)
    {
        const int32_t r = try_skill_action(orders, context, unit, player, mode, link, sight.no_room, nullptr, 2, options);
        // Stamped only for a non-zero result, so a failed attempt leaves the plan open for another
        // try.
        if (r != 0)
            set_stamps();
        return r;
    }
    int32_t plain_skill_in_scope()
    {
        // The returned object is kept in a named local so that it lasts until try_skill has
        // returned; as a temporary it would be destroyed before the attempt began.
        const auto scope = push_relation_context_cells(ai.scope_cells);
        warpable_t link;
        return try_skill(link, {});
    }

    bool sees_target();
    int32_t follow(unit::unit_t& u, bool first_pass);
    bool pick_spread_step(std::vector<step_candidate_t> list);
    int32_t approach_leader(bool late_skill);
};

bool valet_call_t::sees_target()
{
    // Bits 16 to 23 of the word must be 3: 0x00030005 goes on, 0x00020005 ends here with false.
    if (!battle || ((battle->floor_info.number_and_type >> 16) & 0xFF) != 3)
        return false;
    const info::skillinf_t* e = unit.attack_record().skill;
    if (!e)
        return false;
    offset_list_t view;
    unit_view_cells(view, unit);
    const unit_ptr found = find_first_targetable_unit(unit, skill_relation_type(*e), e->refines_targets(), view);
    // A unit found in the view cells is enough by itself unless sight.no_room is set; then it must
    // also be in range or in the same room.
    return found && (!sight.no_room || in_range_or_same_room(unit, *found, room_index_at(floor(), corner(unit)), sight));
}

// Steps to the cell that u left behind. Returns -1 when a step was issued and 0 when there is
// nothing to follow, so the caller can try the next member.
int32_t valet_call_t::follow(unit::unit_t& u, bool first_pass)
{
    const grid_point_t me = corner(unit);
    const bool differs = !same(corner(u), me);
    if (leader_seen && differs && rect_adjacent(u.rect(), unit.rect()))
        return 0;
    const log_t& log = get_controller(u);
    if (!log.moved || log.trail.empty())
        return 0;
    const int32_t u_cell = floor().index_of(corner(u));
    // The cell u stands on is passed over, so a trail of 42, 41, 40 with u on 42 gives 41. When
    // the companion shares that cell, it is passed over only if it heads a trail of two or more
    // entries; -2 matches no entry.
    const int32_t skip = differs ? u_cell : (log.trail.size() >= 2 && log.trail.front() == u_cell ? u_cell : -2);
    int32_t e = -1;
    for (int32_t c : log.trail)
        if (c != skip) {
            e = c;
            break;
        }
    if (e < 0 || floor().width() <= 0)
        return 0;
    // Cells are numbered row by row: with a width of 10, cell 41 is x 1, y 4. The width check
    // above also guards this division.
    const grid_point_t p{e % floor().width(), e / floor().width()};
    // A trail cell further than one cell away cannot be reached by a single step and is left to
    // the later steps.
    if (!near_rect(p, unit.rect()))
        return 0;
    const int32_t dir = direction_by_angle(me, p);
    // The companion already stands on the trail cell. In mode 2, beside u and having moved this
    // turn, it also gives up its free movement.
    if (dir == -1) {
        if (rect_adjacent(u.rect(), unit.rect()) && mode == 2 && ai.moved_this_turn)
            free = false;
        return 0;
    }
    if (!can_step(dir, occupancy))
        return 0;
    // Mode 1 drops to 0 when the trail cell is itself within one cell of u.
    const int32_t m = mode == 1 && near_rect(p, u.rect()) ? 0 : mode;
    if (first_pass && !corridor) {
        if (const unit_ptr p0 = before(unit)) {
            // The chain runs from the nearest predecessor back through members with bit 2 of
            // friendly_side and ends with the first one lacking it. The search for a repeated
            // member stops a looping party order.
            std::vector<unit_ptr> chain{p0};
            while (chain.back()->friendly_side() & 2) {
                unit_ptr next = before(*chain.back());
                if (!next || std::find(chain.begin(), chain.end(), next) != chain.end())
                    break;
                chain.push_back(next);
            }
            unit_ptr ref = chain.back();
            // Walked from the far end, with ref as the member just ahead of w. On the first round
            // both are the same unit, so its distance to itself is 0 and it cannot block.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                unit::unit_t& w = **it;
                // A companion ahead blocks when taking p would overtake it. With ref at (5,5), w
                // at (5,7) and p at (5,6), p is 1 from ref and w is 2, so the step would cut in.
                const bool blocks = (w.friendly_side() & 2) && unit_free_to_act(w) && chebyshev(p, corner(w)) <= 1 &&
                                    manhattan(corner(*ref), p) < manhattan(corner(*ref), corner(w));
                if (blocks) {
                    // Sidesteps widen from one to three eighth-turns off the wanted direction.
                    // After the swap b is the side nearer to the predecessor, and it is tried
                    // first; on a tie the negative turn goes first.
                    for (int32_t k = 1; k <= 3; ++k) {
                        int32_t a = stratum::rotate_dir(uint32_t(dir), k);
                        int32_t b = stratum::rotate_dir(uint32_t(dir), -k);
                        const grid_point_t sa = dir_step(a), sb = dir_step(b);
                        if (manhattan(corner(*p0), {me.x + sa.x, me.y + sa.y}) <
                            manhattan(corner(*p0), {me.x + sb.x, me.y + sb.y}))
                            std::swap(a, b);
                        for (int32_t d : {b, a})
                            if (can_step(d, occupancy)) {
                                step_unit(orders, unit, m, 0, d, true);
                                return -1;
                            }
                    }
                    // With no sidestep open, the search ends and the companion takes the wanted
                    // step after all.
                    break;
                }
                ref = *it;
            }
        }
    }
    step_unit(orders, unit, m, 0, dir, true);
    return -1;
}

// Takes the candidate whose nearest hostile unit is furthest away. Returns false for an empty list
// or when staying wins, so the caller carries on.
bool valet_call_t::pick_spread_step(std::vector<step_candidate_t> list)
{
    if (list.empty())
        return false;
    for (auto& c : list)
        c.score = FLT_MAX;
    if (battle)
        for (const auto& [serial, w] : battle->units) {
            if (!w || w->hp() < 1.0 || w->hostile_side() == 0)
                continue;
            const stratum::grid_float_t centre = stratum::grid_cell_centre(w->rect());
            // Squared distances are enough for comparing: offsets of 3 and 4 give 25. With no live
            // hostile unit every score stays at FLT_MAX and the shuffle alone decides.
            for (auto& c : list)
                c.score = std::min(c.score, (c.x - centre.x) * (c.x - centre.x) + (c.y - centre.y) * (c.y - centre.y));
        }
    // The shuffle must come before the search for the best: the strict comparison below keeps the
    // first of equal scores, so ties are broken at random.
    xorshift64_t& g = ai.rng[0];
    for (uint32_t i = 1; i < list.size(); ++i) {
        const uint32_t j = xorshift64_below(g, i + 1);
        if (j != i)
            std::swap(list[i], list[j]);
    }
    const step_candidate_t* best = &list.front();
    for (const auto& c : list)
        if (c.score > best->score)
            best = &c;
    if (best->direction == -1)
        return false;
    step_unit(orders, unit, mode, 0, best->direction, false);
    return true;
}

// Returns -1 for a step, 0 for none, or the result of a skill used on the way. Inside a room one
// approach request settles it; outside rooms there are up to three tries.
int32_t valet_call_t::approach_leader(bool late_skill)
{
    const int32_t room = room_index_at(floor(), corner(unit));
    const bool in_sight = in_range_or_same_room(unit, *leader, room, sight);
    approach_request_t q;
    q.mode = mode;
    q.no_stay = 1;
    q.local = in_sight;
    q.room = room;
    if (room != -1)
        return approach_rect(orders, unit, q, leader->rect()) != 0 ? -1 : 0;
    bool found = false;
    q.aim_mode = 1;
    // approach_rect reports through this pointer to a local, so the request must not be kept
    // beyond this function.
    q.aimable_out = &found;
    if (approach_rect(orders, unit, q, leader->rect()) != 0)
        return -1;
    // The first approach issued no step but set found, so a skill still owed from
    // first_skill_attempt is tried before the companion leaves the trail.
    if (found && late_skill && pass >= 1 && unit_passive56_allows(unit))
        if (const int32_t r = plain_skill_in_scope(); r != 0)
            return r;
    const int32_t r = step_off_trail(orders, unit, mode);
    if (r > 0)
        return -1;
    // A negative result gives up the approach; zero goes on to a last, plainer request without
    // no_stay or aim_mode.
    if (r < 0)
        return 0;
    approach_request_t last;
    last.mode = mode;
    last.local = in_sight;
    return approach_rect(orders, unit, last, leader->rect()) != 0 ? -1 : 0;
}

// The kind-28 reset: a companion without kind-28 passives rests no longer.
int32_t rest_phase_of(unit::valet_unit_t& unit)
{
    log_t& log = get_controller(unit);
    // The phase is cleared before it is returned, so callers see 0 as soon as the passive is gone.
    // Later steps treat a positive phase as no free movement and a negative one as the end of the
    // decision.
    if (log.rest_phase != 0 && !unit.has_passive(info::passive::slowness))
        log.rest_phase = 0;
    return log.rest_phase;
}

// What one decision of a companion has found so far; each step reads it and adds to it.
struct valet_turn_t {
    valet_call_t c;
    bool may_evaluate;
    bool may_move;
    bool first_decider;
    bool held = false;
    bool may_step = false;
    bool roaming = false;
    int32_t first_rest = 0;
    bool answer_plan = false;
    unit_ptr plan_leader;
    bool close = false;
    // Members ahead in the party order on the companion's own cell, nearest first and the player
    // last.
    std::vector<unit_ptr> stacked;
    bool followed = false;
    // The value of free before follow_party changes it; reposition_near_leader can bring it back.
    bool saved_free = false;
    bool stay_near = false;
    bool rejoin = false;
    // A skill attempt is still owed. It is set once the skip tests pass and cleared when the
    // attempts fail, so the same search is not repeated at the end.
    bool late_skill = false;
};

// A step's verdict: a value ends the decision with it; none lets the next step run.
using step_verdict_t = std::optional<int32_t>;

// 2: the plan to answer. False when a third-pass companion has no plan to answer.
bool choose_plan(valet_turn_t& t)
{
    valet_call_t& c = t.c;
    const data::battle_record_t& plans = data::battle_record();
    if (c.pass == 3) {
        // A third pass answers only the companion directly before this one. That companion needs a
        // recorded choice under its data id, and the action counter must have moved on since this
        // unit's own stamp.
        const unit_ptr p = t.may_evaluate && !t.first_decider ? c.before(c.unit) : nullptr;
        if (!p || !(p->friendly_side() & 2) || plans.action_counter == c.ai.session_stamp_b || !p->data ||
            !plans.choices.count(p->data->id))
            return false;
        t.answer_plan = true;
        t.plan_leader = p;
        // The third pass answers a plan and nothing more, so free movement is switched off.
        t.may_step = t.roaming = false;
    } else {
        t.answer_plan = !t.first_decider && plans.recorded && plans.step_counter != c.ai.session_stamp_a;
    }
    // A held companion answers no plan, but on the third pass it still goes on to the following
    // steps.
    if (t.held)
        t.answer_plan = false;
    return true;
}

// 3: the leader and the neighbourhood.
void survey_neighbourhood(valet_turn_t& t)
{
    valet_call_t& c = t.c;
    unit::valet_unit_t& unit = c.unit;
    unit::player_unit_t& player = c.player;
    ai_t& ai = c.ai;
    c.leader = c.before(unit);
    // From here on c.leader is set, and the later steps use it without a null check.
    if (!c.leader)
        c.leader = std::static_pointer_cast<unit::unit_t>(player.shared_from_this());
    unit::unit_t& leader = *c.leader;
    const int32_t leader_cell = c.floor().index_of(corner(leader));
    c.leader_seen = ai.leader_cell != -1 && ai.leader_cell == leader_cell;
    // The leader has left the remembered cell, so the memory is dropped and does not match again
    // if it later comes back.
    if (ai.leader_cell != -1 && !c.leader_seen)
        ai.leader_cell = -1;
    c.corridor = cell_outside_rooms(c.floor(), corner(unit));
    t.close = rect_adjacent(leader.rect(), unit.rect());
    // Outside rooms, diagonal contact does not count as close for one-cell units: from (4,4) a
    // leader at (5,4) is close, one at (5,5) is not. The companion therefore keeps following round
    // a corner.
    if (t.close && c.corridor && unit.x_end - unit.x == 1 && leader.x_end - leader.x == 1 && leader.x != unit.x &&
        leader.z_end != unit.z_end)
        t.close = false;
    // The party order only descends toward the player; the bound guards a broken list.
    int32_t walked = 0;
    for (unit_ptr p = c.before(unit); p && p.get() != static_cast<unit::unit_t*>(&player) && walked++ < 256;
         p = c.before(*p))
        if (same(corner(*p), corner(unit)))
            t.stacked.push_back(p);
    if (same(corner(player), corner(unit)))
        t.stacked.push_back(std::static_pointer_cast<unit::unit_t>(player.shared_from_this()));
    c.free = t.roaming;
}

// 5: stepping off a cell shared with party members; -1 when the companion stepped.
int32_t step_off_shared_cell(valet_turn_t& t)
{
    if (t.stacked.empty())
        return 0;
    valet_call_t& c = t.c;
    unit::valet_unit_t& unit = c.unit;
    const unit_ptr p = c.before(unit);
    const unit_ptr n = c.after(unit);
    // Sorted with the highest score first, so begin() holds the directions that stay next to the
    // most of three units: the player, the predecessor and the successor.
    std::map<int32_t, std::vector<int32_t>, std::greater<int32_t>> groups;
    for (int32_t d = 0; d < 8; ++d) {
        if (!c.can_step(d, c.occupancy))
            continue;
        const grid_point_t s = dir_step(d);
        const grid_point_t cell{unit.x + s.x, unit.z + s.y};
        const int32_t score = (chebyshev(cell, corner(c.player)) <= 1 ? 1 : 0) +
                              (p && near_rect(cell, p->rect()) ? 1 : 0) + (n && near_rect(cell, n->rect()) ? 1 : 0);
        groups[score].push_back(d);
    }
    if (groups.empty())
        return 0;
    std::vector<int> group(groups.begin()->second.begin(), groups.begin()->second.end());
    if (group.size() > 1)
        shuffle_ints_xorshift64(c.ai.rng[0], group);
    // Odd directions move to the front; the reversal below brings even ones there when the
    // player's direction is even or unset. From 4, 1, 6, 3 this gives 1, 3, 4, 6, and reversed 6,
    // 4, 3, 1, so 6 is taken.
    std::stable_partition(group.begin(), group.end(), [](int d) { return d % 2 == 1; });
    if (c.player.dir < 0 || c.player.dir % 2 == 0)
        std::reverse(group.begin(), group.end());
    step_unit(c.orders, unit, c.mode, 0, group.front(), false);
    return -1;
}

// 7: the trail search: a step toward the nearest cell the party walked lately, the companions'
// trails before the player's. True when the companion stepped, or stayed in a corridor.
bool search_trail(valet_turn_t& t, bool sees)
{
    valet_call_t& c = t.c;
    unit::valet_unit_t& unit = c.unit;
    unit::player_unit_t& player = c.player;
    // Keyed by distance in ascending order, so the nearest cells come first. The player's cells
    // are kept apart because the companions' cells are tried before them.
    std::map<int32_t, std::vector<grid_point_t>> players, others;
    std::set<int32_t> taken;
    const int32_t cells = c.floor().width() * c.floor().height();
    int32_t members = 0;
    for (unit_ptr u = c.leader; u && members++ < 256;) {
        const log_t& log = get_controller(*u);
        for (size_t i = 0; i < log.trail.size() && i < 6; ++i) {
            const int32_t cell = log.trail[i];
            // A cell on several trails counts once, for the first member that has it, starting
            // from the leader.
            if (cell == -1 || !taken.insert(cell).second)
                continue;
            const grid_point_t p = cell < cells ? grid_point_t{cell % c.floor().width(), cell / c.floor().width()}
                                                : grid_point_t{INT_MIN, INT_MIN};
            if (p.x == INT_MIN)
                continue;
            // The way to the cell plus the way on to its walker: from (2,2) by (4,3) to a member
            // at (7,3) is 2 + 3 = 5.
            const int32_t d = chebyshev(corner(unit), p) + chebyshev(p, corner(*u));
            (u.get() == static_cast<unit::unit_t*>(&player) ? players : others)[d].push_back(p);
        }
        if (u.get() == static_cast<unit::unit_t*>(&player))
            break;
        u = c.before(*u);
    }
    for (auto* table : {&others, &players})
        for (auto& [distance, points] : *table) {
            bool stayed = false;
            for (const grid_point_t& p : points) {
                // In a room with a target in view, cells that the unit may not enter are passed
                // over instead of being walked toward.
                if (!c.corridor && sees && unit.owner &&
                    !cell_enterable(*unit.owner, p, unit.data ? unit.data->id : 0, 1, 1, false, {}))
                    continue;
                const grid_point_t from = corner(unit);
                if (!step_toward_rect(c.orders, unit, c.mode, 0, 0, {p.x, p.y, p.x + 1, p.y + 1}))
                    continue;
                // In a corridor a stay ends the search as a step does; in a room it ends it
                // after this distance.
                if (!same(from, corner(unit)) || c.corridor)
                    return true;
                stayed = true;
            }
            // This leaves the current table alone; after the companions' cells the player's are
            // still tried.
            if (stayed)
                break;
        }
    return false;
}

// 6: staying near or rejoining; 7: the trail search.
step_verdict_t stay_or_rejoin(valet_turn_t& t)
{
    valet_call_t& c = t.c;
    unit::valet_unit_t& unit = c.unit;
    unit::unit_t& leader = *c.leader;
    // The companion stays near when it is close or on pass 1, provided that nobody shares its cell
    // and the leader has not moved. In mode 2 that condition is waived.
    if ((t.close || c.pass == 1) && ((t.stacked.empty() && !get_controller(leader).moved) || c.mode == 2)) {
        t.stay_near = true;
    } else if (t.first_rest < 0 && chebyshev(corner(unit), corner(leader)) > 2) {
        t.rejoin = true;
    } else if (c.sight.no_room) {
        t.rejoin = true;
    } else {
        const bool sees = !c.corridor && c.sees_target();
        // No trail search when the companion is already beside its leader, on another cell, and
        // either sees a target or finds the leader where it was remembered.
        if (!((sees || c.leader_seen) && !same(corner(unit), corner(leader)) &&
              rect_adjacent(unit.rect(), leader.rect())))
            if (search_trail(t, sees))
                return -1;
    }
    return std::nullopt;
}

// 4: following the party members that share the cell, then the leader.
step_verdict_t follow_party(valet_turn_t& t)
{
    valet_call_t& c = t.c;
    t.saved_free = c.free;
    // A plan to answer outranks following unless the companion shares its cell with someone; being
    // held rules following out in both cases.
    if ((t.stacked.empty() && t.answer_plan) || t.held) {
        c.free = false;
        return std::nullopt;
    }
    t.followed = true;
    // may_step leaves out the rest phase, unlike roaming. A resting companion loses this freedom
    // again in first_skill_attempt.
    c.free = t.may_step;
    c.occupancy = c.mode == 2 ? 3 : 0;
    for (const unit_ptr& u : t.stacked)
        if (const int32_t r = c.follow(*u, true); r != 0)
            return r;
    // A leader on the same cell is already among the stacked members and was tried in the loop
    // above.
    if (!same(corner(*c.leader), corner(c.unit)))
        if (const int32_t r = c.follow(*c.leader, false); r != 0)
            return r;
    if (const int32_t r = step_off_shared_cell(t); r != 0)
        return r;
    return stay_or_rejoin(t);
}

// 8: the first skill attempt, with the plan it answers.
step_verdict_t first_skill_attempt(valet_turn_t& t)
{
    valet_call_t& c = t.c;
    unit::valet_unit_t& unit = c.unit;
    unit::player_unit_t& player = c.player;
    ai_t& ai = c.ai;
    const int32_t pass = c.pass;
    const int32_t rest = rest_phase_of(unit);
    if (rest > 0)
        c.free = false;
    if (rest < 0)
        return 0;
    // Rejoining comes before the skills, so a companion that has fallen behind in a room closes up
    // first.
    if (t.rejoin && c.free && pass >= 2 && !t.close && !c.sight.no_room)
        if (const int32_t r = c.approach_leader(false); r != 0)
            return r;
    const bool answer_player = t.answer_plan && !t.followed;
    // Skills are passed over when an early pass has no plan, closeness or target to justify one,
    // when the companion has already moved and may not evaluate or is in mode 2, when a third pass
    // has no plan, or when the sacrifice or the passive forbids them.
    const bool skip = (pass < 2 && !answer_player && !t.close && !c.sees_target()) ||
                      ((!t.may_evaluate || c.mode == 2) && ai.moved_this_turn) || (pass == 3 && !t.answer_plan) ||
                      party_sacrificed(c.battle) || unit.has_passive(info::passive::no_skill_pass);
    if (skip)
        return std::nullopt;
    t.late_skill = true;
    // On a shared cell the attempt is put off with late_skill still set, so the companion can step
    // aside first and try at the end.
    if (!(t.stacked.empty() && pass >= 1 && unit_passive56_allows(unit)))
        return std::nullopt;
    int32_t r = 0;
    {
        // Answering a plan opens the relation context to any cell; otherwise it is limited to the
        // companion's scope cells.
        const auto scope = t.answer_plan ? push_relation_context_any() : push_relation_context_cells(ai.scope_cells);
        const auto self = std::static_pointer_cast<unit::unit_t>(unit.shared_from_this());
        if (t.plan_leader) {
            warpable_t link(t.plan_leader, self);
            r = c.try_skill(link, {});
        } else if (pass < 2 && answer_player) {
            warpable_t link(warpable_t::player_plan_tag{},
                            std::static_pointer_cast<unit::unit_t>(player.shared_from_this()), self);
            r = c.try_skill(link, {});
        } else {
            warpable_t link;
            r = c.try_skill(link, {});
        }
    }
    if (r != 0)
        return r;
    const target_record_t& hit = ai.last_hit;
    const int32_t turn = unit.owner ? unit.owner->turn_count : 0;
    // A second try toward the last hit, if it was taken on this very cell one turn ago: a hit on
    // turn 41 counts on turn 42. The target memory is kept during this try.
    if (pass == 2 && hit.direction != -1 && hit.cell == c.floor().index_of(corner(unit)) && hit.turn + 1 == turn) {
        const auto scope = push_relation_context_any();
        warpable_t link;
        evaluation_options_t o;
        o.direction = hit.direction;
        o.undirected_only = true;
        o.clear_target_memory = false;
        if (const int32_t r2 = c.try_skill(link, o); r2 != 0)
            return r2;
    }
    t.late_skill = false;
    return std::nullopt;
}

// 9, first part: a step next to the leader from where a target comes into view; -1 when the
// companion stepped.
int32_t step_into_view(valet_turn_t& t, int32_t occ, int32_t step, bool spread)
{
    valet_call_t& c = t.c;
    unit::valet_unit_t& unit = c.unit;
    std::vector<grid_point_t> kept;
    const grid_rect_t home = unit.rect();
    for (int32_t d = 0; d < 8; d += step) {
        if (!c.can_step(d, occ))
            continue;
        const grid_point_t s = dir_step(d);
        const grid_point_t cell{unit.x + s.x, unit.z + s.y};
        if (chebyshev(cell, corner(*c.leader)) > 1)
            continue;
        // The unit is really moved to the cell because the visibility test reads its position. It
        // must be put back before the next direction, since can_step and the cell sums start from
        // where it stands.
        unit.move_to(cell.x, cell.y);
        if (find_first_visible_foe(unit))
            kept.push_back(cell);
        unit.move_to(home.x0, home.y0);
    }
    if (kept.empty())
        return 0;
    if (spread) {
        std::vector<step_candidate_t> list;
        for (const grid_point_t& k : kept) {
            const int32_t d = direction_by_angle(corner(unit), k);
            if (d != -1 && c.can_step(d, occ))
                list.push_back({d, FLT_MAX, float(k.x), float(k.y)});
        }
        if (c.pick_spread_step(list))
            return -1;
    }
    // Without a spread step, the kept cells are tried in random order until one step succeeds.
    std::vector<int> order(kept.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    shuffle_ints_xorshift64(c.ai.rng[0], order);
    for (int i : order)
        if (step_toward_cell(c.orders, unit, c.mode, 0, 0, kept[size_t(i)]))
            return -1;
    return 0;
}

// 9: repositioning next to the leader; -1 when the companion stepped.
int32_t reposition_near_leader(valet_turn_t& t)
{
    valet_call_t& c = t.c;
    unit::valet_unit_t& unit = c.unit;
    unit::unit_t& leader = *c.leader;
    bool reposition = true;
    if (!c.free) {
        // From pass 2 on, the freedom from before the following steps returns. Without it, only a
        // shared cell that the companion may step off still justifies repositioning.
        if (c.pass >= 2)
            c.free = t.saved_free;
        if (!c.free && !(t.may_step && !t.stacked.empty()))
            reposition = false;
    }
    if (!reposition || c.sight.no_room || !t.close)
        return 0;
    const int32_t occ = c.mode == 2 || t.answer_plan ? 3 : 0;
    // Outside rooms only directions 0, 2, 4 and 6 are tried.
    const int32_t step = room_index_at(c.floor(), corner(unit)) == -1 ? 2 : 1;
    const bool spread = data_says(unit, &info::unitinf_t::spreads);
    // A cell with a view is sought only while no foe is visible and the player's last action was
    // neither the wait nor one with a record.
    const pc_t& pc = get_pc(c.player);
    const bool seek = !(t.stay_near && c.mode == 2) && pc.last_action_id != wait_action && !pc.last_action_record &&
                      !find_first_visible_foe(unit);
    // After a sacrifice, or with a kind-52 passive, the companion only keeps to room centres.
    const bool centre_only = unit.has_passive(info::passive::restraint) || party_sacrificed(c.battle);
    if (seek && !centre_only)
        if (step_into_view(t, occ, step, spread) != 0)
            return -1;
    if (spread || !t.stacked.empty() || centre_only) {
        std::vector<step_candidate_t> list;
        for (int32_t d = 0; d < 8; d += step) {
            const grid_point_t s = dir_step(d);
            const grid_rect_t r{unit.x + s.x, unit.z + s.y, unit.x_end + s.x, unit.z_end + s.y};
            // Candidates must keep contact with the leader; while both share a cell none passes,
            // which leaves staying as the one entry.
            if (!rect_adjacent(r, leader.rect()) || same(corner(unit), corner(leader)))
                continue;
            // In a corridor the new cell must share a row or column with the leader, in line with
            // the closeness rule of survey_neighbourhood.
            if (c.corridor && r.x0 != leader.x && r.y0 != leader.z)
                continue;
            if (!c.can_step(d, occ) || (unit.owner && unit.owner->rect_hits_cell_set(r)))
                continue;
            list.push_back({d, FLT_MAX, float(r.x0), float(r.y0)});
        }
        // Staying competes on equal terms, so the companion does not move when its present cell is
        // the one furthest from hostile units.
        list.push_back({-1, FLT_MAX, float(unit.x), float(unit.z)});
        if (c.pick_spread_step(list))
            return -1;
    }
    return 0;
}

// 10: approach or forward wander.
int32_t approach_or_wander(valet_turn_t& t)
{
    valet_call_t& c = t.c;
    unit::valet_unit_t& unit = c.unit;
    if (!c.free || c.pass < 2 || t.close)
        return 0;
    if (c.sight.no_room) {
        std::vector<step_target_t> list = shuffled_step_targets(unit);
        // The steps arrive shuffled; moving the one along the current facing to the front makes
        // the companion walk straight on while it can and turn at random otherwise.
        std::stable_partition(list.begin(), list.end(),
                              [&](const step_target_t& s) { return s.direction == unit.dir; });
        if (try_steps_default(c.orders, unit, c.mode, 0, list))
            return -1;
    } else if (!c.corridor) {
        if (const int32_t r = c.approach_leader(t.late_skill); r != 0)
            return r;
    }
    return 0;
}

} // namespace

// Returns 0 when nothing was chosen, -1 when a step or a corridor stay ended the search, and
// otherwise the skill attempt's result. The numbered steps must keep their order, because each
// relies on fields set by earlier ones.
int32_t decide_valet(act::order_list_t& orders, std::shared_ptr<act::action_t>& context, unit::valet_unit_t& unit,
                     int32_t mode, unit::player_unit_t& player, int32_t pass, bool may_evaluate, bool may_move,
                     bool first_decider)
{
    // 1: set-up.
    valet_turn_t t{{orders, context, unit, mode, player, pass, get_ai(unit), unit.owner},
                   may_evaluate,
                   may_move,
                   first_decider};
    valet_call_t& c = t.c;
    t.held = unit.hug.owned || !unit.hug.second.expired();
    t.may_step = may_move && !t.held && pass != 1 && unit_free_to_act(unit);
    // Read before roaming is worked out, since any rest phase, positive or negative, rules roaming
    // out.
    t.first_rest = rest_phase_of(unit);
    t.roaming = t.may_step && t.first_rest == 0;
    const unit::range_limit_t limit = unit.range_limit();
    // Must be set before follow_party, whose target and room tests read it.
    c.sight = {limit.value, limit.unlimited};

    if (!choose_plan(t))
        return 0;
    survey_neighbourhood(t);
    if (const step_verdict_t v = follow_party(t))
        return *v;
    if (const step_verdict_t v = first_skill_attempt(t))
        return *v;
    if (const int32_t r = reposition_near_leader(t); r != 0)
        return r;
    if (const int32_t r = approach_or_wander(t); r != 0)
        return r;

    // 11: the last skill attempt.
    if (t.late_skill && pass >= 1 && unit_passive56_allows(unit))
        return c.plain_skill_in_scope();
    return 0;
}

} // namespace tovel::battle::logic
