/*
 * Picks and carries out single grid steps. The list builders rank or shuffle the eight directions,
 * try_steps takes the first one that can be walked, and step_unit moves the unit and appends the
 * move order. step_unit may still bend the direction through confusion or a sidestep, so the cell
 * reached can differ from the one tested. The last unit met and the two input queries are function
 * statics shared by all callers. Random draws come from rule streams or a unit's own generator, so
 * adding or reordering a draw changes later results.
 */
#include "battle/floor/grid_types.h"
#include "battle/logic/ai_steps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "battle/act/orders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/unit_walks.h"
#include "battle/logic/view_cells.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace {

bool stream_chance(rule_stream stream, double p)
{
    return rule_roll_pair(stream, p, false);
}

// The confusion rolls draw on the record's first stream, their second draws (and the sidestep's
// turn) on the next one.
constexpr rule_stream first_step_stream = rule_stream::confusion;
constexpr rule_stream second_step_stream = rule_stream::cremation;

stratum::grid_rect_t moved(const stratum::grid_rect_t& r, int d)
{
    const stratum::grid_point_t o = dir_step(d);
    return {r.x0 + o.x, r.y0 + o.y, r.x1 + o.x, r.y1 + o.y};
}

// Confusion, once the step is confused: the direction the unit goes, -1 when it stays.
int confused_direction(unit::unit_t& unit, int dir)
{
    if (stream_chance(second_step_stream, tuning::confused_stay_chance()))
        return -1;
    // The eight directions are tried in turn from a random start: with 6 the tries are 6, 7, 0 and
    // on to 5.
    const int d0 = rule_uniform_int(second_step_stream, 0, 7);
    for (int i = 0; i < 8; ++i) {
        const int d = stratum::rotate_dir(uint32_t(d0), i);
        // unit.dir is still the facing from before this step, so a confused unit never picks the
        // way it was facing here. The asked direction is not excluded.
        if (d != unit.dir && unit_can_step(unit, d, 0))
            return d;
    }
    // No other direction was open, so the asked one goes back without a test of its own.
    return dir;
}

// Turns the step one notch to either side, or leaves it as asked when neither side passes the
// tests. Mode 1 always tries and draws nothing from the first stream; other modes try half the
// time.
int sidestep_direction(unit::unit_t& unit, int32_t mode, int32_t avoid_marked, int dir)
{
    if (mode != 1 && !stream_chance(first_step_stream, 0.5))
        return dir;
    const int s = stream_chance(second_step_stream, 0.5) ? -1 : 1;
    system_t* battle = unit.owner;
    const std::shared_ptr<unit::player_unit_t> player = battle ? battle->get_player() : nullptr;
    // The drawn side goes first and the other is the fallback: with s at -1 and dir 4, direction 3
    // is tried before 5.
    for (int turn : {s, -s}) {
        const int d = stratum::rotate_dir(uint32_t(dir), turn);
        if (!unit_can_step(unit, d, 0))
            continue;
        const stratum::grid_rect_t r = moved(unit.rect(), d);
        // A unit with the 0x02 friendly bit may only sidestep to a place next to the player.
        // Without a player this limit falls away.
        if ((unit.friendly_side() & 0x02) && player && !rect_adjacent(r, player->rect()))
            continue;
        if (avoid_marked == 1 && battle && !battle->special_object_cells().empty() && battle->rect_hits_cell_set(r))
            continue;
        return d;
    }
    return dir;
}

// entry is a borrowed pointer and is never null in a collected list, which lets exposed_to_holders
// use it without a test.
struct skill_holder_t {
    const info::skillinf_t* entry;
    std::shared_ptr<unit::unit_t> unit;
};

// The party members near a wary unit's next place that could aim their view skill: the player
// first, then the party in its order, each kept when its top-left cell lies within 4 of the place,
// it stands in the unit's room (with a player present, the player's room stands for everyone's)
// and its kind-94 record has a skill.
std::vector<skill_holder_t> collect_skill_holders(unit::unit_t& unit, const stratum::grid_rect_t& target, int32_t room)
{
    std::vector<skill_holder_t> out;
    system_t* battle = unit.owner;
    if (!battle)
        return out;
    const floor_cells_t& floor = unit_floor(unit);
    const std::shared_ptr<unit::player_unit_t> player = battle->get_player();
    const int32_t player_room = player ? room_index_at(floor, {player->x, player->z}) : -1;
    const bool one_cell = target.x1 - target.x0 == 1 && target.y1 - target.y0 == 1;
    auto consider = [&](const std::shared_ptr<unit::unit_t>& w) {
        if (!w)
            return;
        // Diagonal cells count as one: a member at (10,4) is 3 away from a place at (7,5) and is
        // kept, one at (12,5) is 5 away and is not.
        const int32_t distance = one_cell ? std::max(std::abs(w->x - target.x0), std::abs(w->z - target.y0))
                                          : cell_rect_distance(w->x, w->z, target);
        // With a player present the room test gives the same answer for everyone. A player outside
        // any room has -1, which the caller never passes as room, so the list is then empty.
        const int32_t w_room = player ? player_room : room_index_at(floor, {w->x, w->z});
        const info::skillinf_t* entry = w->attack_record().skill;
        if (distance <= 4 && w_room == room && entry)
            out.push_back({entry, w});
    };
    consider(player);
    walk_units(battle->ordered_units, battle->walk_depth, [&](uint32_t, unit::unit_t& u) {
        consider(std::static_pointer_cast<unit::unit_t>(u.shared_from_this()));
        return false;
    });
    return out;
}

// Some holder counts the unit as its skill's target and sees the unit's rectangle placed at r.
bool exposed_to_holders(const unit::unit_t& unit, const stratum::grid_rect_t& r,
                        const std::vector<skill_holder_t>& holders)
{
    // r is only a supposed place; the unit is not moved, so a caller can compare several places
    // before choosing one. An empty list of holders exposes nothing.
    for (const skill_holder_t& h : holders) {
        if (!target_relation_ok(*h.unit, unit, skill_relation_type(*h.entry)))
            continue;
        offset_list_t view;
        unit_view_cells(view, *h.unit);
        if (rect_in_view(*h.unit, r, h.entry->refines_targets(), view))
            return true;
    }
    return false;
}

// A wary unit (kind 166) turns its step aside when the place ahead lies open to a skill holder
// of the party: one and then two turns either way, to a place no farther from the player that it
// may enter and no holder sees.
int wary_sidestep_direction(unit::npc_unit_t& unit, int dir)
{
    system_t* battle = unit.owner;
    const floor_cells_t& floor = unit_floor(unit);
    const int32_t room = room_index_at(floor, {unit.x, unit.z});
    // A unit outside any room keeps its direction.
    if (!battle || room == -1)
        return dir;
    const stratum::grid_rect_t target = moved(unit.rect(), dir);
    const std::vector<skill_holder_t> holders = collect_skill_holders(unit, target, room);
    const std::shared_ptr<unit::player_unit_t> player = battle->get_player();
    const int32_t size = std::max(1, unit.x_end - unit.x);
    for (const skill_holder_t& h : holders) {
        // This asks about all holders together, not just h. h only supplies the reference point
        // when there is no player. With no holders the loop does not run and dir is returned
        // unchanged.
        if (!exposed_to_holders(unit, target, holders))
            break;
        const stratum::grid_point_t ref = player ? stratum::grid_point_t{player->x, player->z}
                                                 : stratum::grid_point_t{h.unit->x, h.unit->z};
        // The distance after the straight step is the limit for every turned one: if it is 3, a
        // place at 3 is kept and one at 4 is dropped.
        const int dref = cell_rect_distance(ref.x, ref.y, target);
        // One turn is tried before two: for dir 0 that is 1 and 7, then 2 and 6. Any place found
        // at one turn ends the search.
        for (int s = 1; s <= 2; ++s) {
            std::vector<int> kept;
            for (int sign : {1, -1}) {
                const int d = stratum::rotate_dir(uint32_t(dir), sign * s);
                const stratum::grid_rect_t r = moved(unit.rect(), d);
                if (cell_rect_distance(ref.x, ref.y, r) <= dref &&
                    cell_enterable(*battle, {r.x0, r.y0}, unit.data_id(), size, 1, false, nullptr) &&
                    !exposed_to_holders(unit, r, holders))
                    kept.push_back(d);
            }
            if (kept.empty())
                continue;
            // Only a real choice between two sides uses the generator; a single candidate leaves
            // its state alone.
            if (kept.size() > 1)
                shuffle_ints_xorshift64(get_ai(unit).rng[0], kept);
            return kept.front();
        }
    }
    return dir;
}

// Holds the unit that player_meets_something met last, for the whole program. The weak pointer
// does not keep the unit alive, and one that is gone simply locks to null.
std::weak_ptr<unit::unit_t>& last_met_unit()
{
    static std::weak_ptr<unit::unit_t> unit;
    return unit;
}

// A floor object (other than id 1014 and hidden traps) or a unit within one cell of the
// player's new place.
bool player_meets_something(unit::unit_t& player)
{
    system_t* battle = player.owner;
    if (!battle)
        return false;
    const stratum::grid_rect_t r = player.rect();
    // The upper edges are exclusive, so a player at (5,5) gives 4 to 7, which covers cells 4 to 6
    // on both axes.
    const stratum::grid_rect_t near{r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
    for (const auto& e : battle->cell_index.entries()) {
        const unit::object_t* o = e.object.get();
        const unit::cell_pos_t* p = o ? o->position_ref() : nullptr;
        if (!p || (o->data && o->data->id == 1014))
            continue;
        if (auto* trap = dynamic_cast<const unit::ltrap_t*>(o); trap && trap->ext != 0)
            continue;
        // Meeting an object returns before the units are looked at, so the remembered unit stays
        // as it was.
        if (p->x >= near.x0 && p->x < near.x1 && p->z >= near.y0 && p->z < near.y1)
            return true;
    }
    auto meets = [&](const unit::unit_t& u) {
        return u.hp() >= 1.0 && !unit_is_hidden(u) && rects_overlap(u.rect(), near) && rect_distance(u.rect(), r) <= 1;
    };
    // The unit met by the last step is asked first; else the first enemy that meets this step is
    // remembered for the next.
    std::weak_ptr<unit::unit_t>& last = last_met_unit();
    // The remembered unit is not checked for its hostile side again; it only has to be alive,
    // visible and near.
    if (const std::shared_ptr<unit::unit_t> known = last.lock(); known && known.get() != &player && meets(*known))
        return true;
    for (const auto& [serial, u] : battle->units) {
        if (!u || u.get() == &player || u->hostile_side() == 0 || !meets(*u))
            continue;
        last = u;
        return true;
    }
    // Nothing was met, so the next step starts without a remembered unit.
    last.reset();
    return false;
}

std::function<bool()>& skip_query()
{
    static std::function<bool()> query;
    return query;
}

} // namespace

// Replaces the earlier query. An empty function counts as skipping turned off.
void set_battle_skip_query(std::function<bool()> query)
{
    skip_query() = std::move(query);
}

// Returned by reference so that a caller can install the query by assigning to it.
std::function<bool(const system_t&)>& held_input_query()
{
    static std::function<bool(const system_t&)> query;
    return query;
}

// Without an owning battle or an installed query the input counts as not held.
bool battle_input_held(const unit::unit_t& unit)
{
    const std::function<bool(const system_t&)>& query = held_input_query();
    return unit.owner && query && query(*unit.owner);
}

// An npc draws from the first generator of its ai state, any other unit from its own seeds. The
// reference matters: each draw has to advance the stored state.
xorshift64_t& step_generator(unit::unit_t& unit)
{
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit))
        return get_ai(*npc).rng[0];
    return unit.seeds;
}

// A direction outside 0 to 7 adds no offset, so the target is the starting cell itself; try_steps
// reads -1 as the wish to stay.
step_target_t::step_target_t(const stratum::grid_point_t& from, int32_t d) : direction(d)
{
    const stratum::grid_point_t o = d >= 0 && d < 8 ? dir_step(d) : stratum::grid_point_t{0, 0};
    x = from.x + o.x;
    y = from.y + o.y;
    cell = int32_t(stratum::grid_cell_index(uint32_t(x), uint32_t(y)));
}

// Does not test whether the asked direction can be walked, so callers check that first, as
// try_steps does. It returns true even when a confused unit stays put, in which case no order is
// appended and the facing is kept.
bool step_unit(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t avoid_marked, int32_t direction,
               bool forced)
{
    int dir = direction;
    const bool is_player = unit.is_player();
    const bool held = is_player && battle_input_held(unit);
    // The chance is drawn last, so a forced step, a held input or a unit without the passive uses
    // nothing from the stream. forced rules out confusion only; the sidesteps below still apply.
    const bool confused = !forced && !held && unit.has_passive(info::passive::confusion) &&
                          stream_chance(first_step_stream, tuning::confused_step_chance());
    if (confused) {
        dir = confused_direction(unit, dir);
        if (dir < 0)
            return true;
    } else if (mode != 2 && unit.has_passive(info::passive::sidestep)) {
        dir = sidestep_direction(unit, mode, avoid_marked, dir);
    } else if (unit.hostile_side() != 0 && avoid_marked == 0 && unit.has_passive(info::passive::wary_sidestep)) {
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit))
            dir = wary_sidestep_direction(*npc, dir);
    }
    unit.dir = dir;
    const stratum::grid_point_t o = dir_step(dir);
    // The unit moves before the order is built, because the order's cell and the player's meeting
    // test both need the new place.
    unit.move_to(unit.x + o.x, unit.z + o.y);

    auto order = std::make_shared<act::move_t>();
    order->target = uint32_t(unit.serial);
    order->cell = {unit.x, unit.z};
    order->direction = unit.dir;
    const int32_t frames = unit.data ? unit.data->unit.step_frames : 0;
    // At 30 frames a second, 15 frames give 0.5. NAN stands for no step time, and since it never
    // equals itself a reader must test it with isnan.
    order->step_time = frames != 0 ? frames / 30.0 : NAN;
    order->leader = is_player;
    order->second = (unit.friendly_side() & 0x02) != 0;
    if (is_player) {
        // With battle skipping on, a step never halts for what it meets; a held input neither.
        const std::function<bool()>& skip = skip_query();
        // Skipping leaves the meeting test out altogether, so the remembered unit is not updated.
        // A held input still runs the test and only ignores its answer.
        const bool meets = !(skip && skip()) && player_meets_something(unit);
        order->hold_camera = held ? false : meets;
        order->speed_level = held ? 2 : 0;
        order->look_unit = uint32_t(unit.serial);
    } else {
        order->speed_level = mode != 0 ? 1 : 0;
    }
    orders.push_back(order);
    return true;
}

std::vector<step_target_t> shuffled_step_targets(unit::unit_t& unit)
{
    std::vector<step_target_t> out;
    for (int d = 0; d < 8; ++d)
        out.emplace_back(stratum::grid_point_t{unit.x, unit.z}, d);
    xorshift64_t& g = step_generator(unit);
    // Swapping each entry with a random one at or before it makes every order possible and keeps
    // each direction exactly once. Whether a direction can be walked is left to try_steps.
    for (uint32_t i = 1; i < out.size(); ++i) {
        const uint32_t j = xorshift64_below(g, i + 1);
        if (j != i)
            std::swap(out[i], out[j]);
    }
    return out;
}

// Earlier entries win. Returns 1 once a step was handed to step_unit, -1 when a stay entry comes
// up before any walkable one, and 0 when the list runs out.
int32_t try_steps(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t avoid_marked,
                  const std::vector<step_target_t>& list, int32_t occupancy)
{
    for (const step_target_t& t : list) {
        if (t.direction == -1)
            return -1;
        if (unit_can_step(unit, t.direction, occupancy)) {
            step_unit(orders, unit, mode, avoid_marked, t.direction, false);
            return 1;
        }
    }
    return 0;
}

bool try_steps_default(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, int32_t avoid_marked,
                       const std::vector<step_target_t>& list)
{
    // A stay result of -1 counts as success here, since only 0 means that nothing could be done.
    // Mode 2 tests with occupancy 3, the others with 0.
    return try_steps(orders, unit, mode, avoid_marked, list, mode == 2 ? 3 : 0) != 0;
}

bool flee_from_points(act::order_list_t& orders, unit::unit_t& unit, int32_t mode,
                      const std::vector<stratum::grid_float_t>& threats)
{
    if (threats.empty())
        return false;
    const stratum::grid_float_t c = stratum::grid_cell_centre(unit.rect());
    const bool corridor = room_index_at(unit_floor(unit), {unit.x, unit.z}) == -1;
    struct ranked_t {
        int direction;
        float distance;
    };
    std::vector<ranked_t> ranked;
    for (int d = 0; d < 8; ++d) {
        const stratum::grid_point_t o = dir_step(d);
        float best = -INFINITY;
        for (const stratum::grid_float_t& t : threats) {
            const float vx = c.x + float(o.x) - t.x, vy = c.y + float(o.y) - t.y;
            // Outside a room the two axes are added, inside one the longer counts: an offset of
            // (3,2) is 5 in a corridor and 3 in a room.
            const float dist = corridor ? std::fabs(vx) + std::fabs(vy) : std::max(std::fabs(vx), std::fabs(vy));
            best = std::max(best, dist);
        }
        ranked.push_back({d, best});
    }
    xorshift64_t& g = step_generator(unit);
    // Shuffled before the stable sort, which keeps equal distances in the order it finds them, so
    // ties fall at random. Without the shuffle the lowest direction number would win each tie.
    for (uint32_t i = 1; i < ranked.size(); ++i) {
        const uint32_t j = xorshift64_below(g, i + 1);
        if (j != i)
            std::swap(ranked[i], ranked[j]);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const ranked_t& a, const ranked_t& b) { return a.distance > b.distance; });
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit))
        get_ai(*npc).roam_goal = -1;
    std::vector<step_target_t> list;
    for (const ranked_t& r : ranked)
        list.emplace_back(stratum::grid_point_t{unit.x, unit.z}, r.direction);
    return try_steps_default(orders, unit, mode, 0, list);
}

bool flee_from(act::order_list_t& orders, unit::unit_t& unit, int32_t mode, const unit::unit_t& threat)
{
    // The list starts with the threat and so is never empty, which means a false result can only
    // come from finding no walkable direction.
    std::vector<stratum::grid_float_t> points{stratum::grid_cell_centre(threat.rect())};
    if (system_t* battle = unit.owner) {
        if (const auto player = battle->get_player())
            points.push_back(stratum::grid_cell_centre(player->rect()));
        walk_units(battle->ordered_units, battle->walk_depth, [&](uint32_t, unit::unit_t& u) {
            points.push_back(stratum::grid_cell_centre(u.rect()));
            return false;
        });
    }
    return flee_from_points(orders, unit, mode, points);
}

} // namespace tovel::battle::logic
