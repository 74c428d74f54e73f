/*
 * Swaps a hit unit for one new unit, for several parts or for a burst group. The three entry
 * points share one path: read what is needed from the hit unit, park it away from its cells,
 * search a place for each new unit, spawn it, hand over conditions and add its order entry. The
 * old unit is marked, erased and logged only after at least one spawn succeeded; otherwise its
 * entry stays as it was. One counter per call goes to the spawn callbacks and to the erase order,
 * which links the new actors with the old one's removal.
 */
#include "battle/logic/replacements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/suborders.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/death_handler.h"
#include "battle/logic/effect.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "battle/unit/names.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"

namespace tovel::battle::logic {

namespace {

using stratum::grid_point_t;
using stratum::grid_rect_t;

// Takes the hit unit off its cells for the length of a scope, so the place search can consider the
// ground it stood on. While this lives, unit.x and unit.z are 0 and the real position is in x0 and
// y0. The destructor puts the unit back on every way out of the scope, so the code after it sees
// the true position again.
struct parked_t {
    unit::unit_t& unit;
    int32_t x0, y0;
    explicit parked_t(unit::unit_t& u) : unit(u), x0(u.x), y0(u.z) { unit.move_to(0, 0); }
    ~parked_t() { unit.move_to(x0, y0); }
};

int32_t back_direction(const unit::unit_t& u)
{
    return stratum::rotate_dir(uint32_t(u.dir), 4);
}

cell_search_t place_search(system_t& battle, const info::unitinf_t& e, grid_point_t origin, int32_t back)
{
    // A record with size 0 or less is searched as a single cell.
    const int32_t size = e.size > 0 ? e.size : 1;
    return nearest_passable_neighbour(
        origin, back, [](int i, int d) { return spiral_offset(i, d); },
        [&](const grid_point_t& c) { return cell_enterable(battle, c, e.id, size, 1, false, nullptr); }, 0, nullptr);
}


void take_over_conditions(unit::unit_t& made, unit::unit_t& hit)
{
    const data::condition_map_t* from = hit.condition_map();
    data::condition_map_t& to = made.condition_map_mut();
    // Replaces the new unit's own conditions instead of merging them. Without a source map the new
    // unit keeps what it spawned with.
    if (from && from != &to)
        to = *from;
    // Values cached before the copy could reflect the old conditions.
    made.invalidate_cache();
}

void set_replacement_hp(unit::unit_t& made, double v)
{
    const double m = (made.data && made.data->hp_fixed_at_one()) ? 1.0 : made.max_hp();
    // The flag tells set_hp whether the value reaches the maximum: 30 against a maximum of 50
    // passes false, against 20 true.
    made.set_hp(v, m <= v);
}

void new_entry(act::action_t& order, unit::unit_t& made, const act::unit_t& hit_entry)
{
    act::subject_t& s = order_subject(order, made);
    s.hit_state = hit_entry.hit_state;
}


void show_conditions(act::action_t& order, unit::unit_t& made)
{
    const data::condition_map_t* map = made.condition_map();
    if (map && !map->empty())
        push_actor_condition_so(order, made);
}

void erase_old_actor(act::action_t& order, const unit::unit_t& hit, const std::shared_ptr<int32_t>& counter,
                     int32_t smoke)
{
    act::push_erase_actors(order, uint32_t(hit.serial), counter, true, smoke);
}

void log_named(act::action_t& order, uint32_t text, const unit::unit_t& named)
{
    data::battle_message_t m = data::expand_text_tags(text, 0);
    unit::tagged_name(m, named);
    tovel::shared_wstring line = make_shared_wstring(m.text);
    act::push_show_log<3>(order, line);
}

void shake(act::action_t& order, int32_t size)
{
    const double k = replacement_shake(size);
    act::push_shake(order, k, k, true, 0.0);
}

void sound(act::action_t& order, const char* name, float volume)
{
    auto so = std::make_unique<act::sound_so>();
    so->name = make_shared_u8string(name, -1);
    so->volume = volume;
    so->at_reaction = true;
    order.suborders.push_back(std::move(so));
}

// The smallest distance from A's corner cells to B (roles swapped when only B is one cell).
int rect_corner_distance(const grid_rect_t& a, const grid_rect_t& b, bool manhattan)
{
    auto single = [](const grid_rect_t& r) { return r.x1 - r.x0 == 1 && r.y1 - r.y0 == 1; };
    auto cell_to = [manhattan](int x, int y, const grid_rect_t& r) {
        return manhattan ? cell_rect_manhattan_distance(x, y, r) : cell_rect_distance(x, y, r);
    };
    if (single(a) && single(b)) {
        // For cells (1,1) and (4,3) the differences are 3 and 2, which gives 5 in the Manhattan
        // measure and 3 otherwise.
        const int dx = std::abs(a.x0 - b.x0), dy = std::abs(a.y0 - b.y0);
        return manhattan ? dx + dy : std::max(dx, dy);
    }
    if (single(a))
        return cell_to(a.x0, a.y0, b);
    // The swapped call ends in the test above, so this recursion goes one level deep at most.
    if (single(b))
        return rect_corner_distance(b, a, manhattan);
    int best = INT_MAX;
    // The far edges are exclusive, so the last column is x1 - 1: a rectangle from 2 to 5 has its
    // corners in columns 2 and 4.
    for (int cx : {a.x0, a.x1 - 1})
        for (int cy : {a.y0, a.y1 - 1})
            best = std::min(best, cell_to(cx, cy, b));
    return best;
}

} // namespace

// The new unit inherits facing, level and the strong and mutant bits of the hit unit, not those of
// its record. The result can be null, and the callers test for it.
std::shared_ptr<unit::unit_t> spawn_at(system_t& battle, const info::unitinf_t& e, grid_point_t at,
                                       const unit::unit_t& hit, const std::shared_ptr<int32_t>& counter)
{
    system_t::spawn_request_t r;
    r.record = &e;
    r.cell = at;
    r.direction = hit.dir;
    r.level_mode = 0;
    r.level = hit.level();
    r.strong = (second_flag_byte(hit) & 0x02) != 0;
    r.mutant = (second_flag_byte(hit) & 0x04) != 0;
    r.callback = callback_held_by(counter);
    r.fade = true;
    return battle.spawn_unit(r);
}

void show_hp(act::action_t& order, unit::unit_t& made)
{
    act::push_show_hp_so(order, made.type, uint32_t(made.serial), made.effective_hp(), made.max_hp(), made.is_hp_low(),
                         true);
}

double division_part_hp(double hp)
{
    // Half the hit points rounded up for whole numbers, and at least 1: 7 gives 4, 8 gives 4, 0
    // gives 1. The number of parts plays no role.
    return std::max(std::floor((std::max(hp, 1.0) + 1.0) * 0.5), 1.0);
}

double burst_unit_hp(double maximum, double factor)
{
    const double v = std::max(maximum * factor, 1.0);
    return v >= 99999.0 ? maximum : v;
}

double replacement_shake(int32_t size)
{
    // Sizes up to 2 give 0.5, larger ones 1.0.
    return std::clamp(double(size - 2), 0.0, 1.0) * 0.5 + 0.5;
}

float burst_cue_volume(int32_t size)
{
    // Size 1 gives 0.75, size 2 gives 0.875, and from size 3 on the volume is full.
    return 0.75f + 0.25f * std::clamp(float(size - 1) * 0.5f, 0.0f, 1.0f);
}

void transform_hit_unit(act::action_t& order, act::unit_t& entry, unit_snapshot_t& target)
{
    const info::unitinf_t* e = target.changes.transform_into;
    unit::unit_t* hit = target.unit;
    if (!e || !hit || !hit->owner)
        return;
    system_t& battle = *hit->owner;
    auto counter = std::make_shared<int32_t>(0);
    // Raised to at least 1 so that a unit hit down to zero still yields a living replacement.
    const double v = std::max(hit->effective_hp(), 1.0);
    const int32_t back = back_direction(*hit);
    std::shared_ptr<unit::unit_t> made;
    {
        parked_t parked(*hit);
        const cell_search_t at = place_search(battle, *e, {parked.x0, parked.y0}, back);
        if (at.found)
            made = spawn_at(battle, *e, at.point, *hit, counter);
        if (made) {
            // The maximum is compared here before the conditions are copied; divide_hit_unit
            // copies them first.
            set_replacement_hp(*made, v);
            take_over_conditions(*made, *hit);
            new_entry(order, *made, entry);
            show_hp(order, *made);
            show_conditions(order, *made);
            push_pending_weak(made);
        }
    }
    // Without a free place or a spawn the hit unit is already back on its cell and nothing else
    // has changed for it.
    if (!made)
        return;
    entry.doa = INT_MIN;
    erase_old_actor(order, *hit, counter, hit->size);
    log_named(order, 170, *made);
    // What the unit carried does not vanish with it: it falls next to it.
    drop_carried_ids(order, *hit);
}

void divide_hit_unit(act::action_t& order, act::unit_t& entry, unit_snapshot_t& target)
{
    unit::unit_t* hit = target.unit;
    if (!target.changes.divide_into || !hit || !hit->owner)
        return;
    system_t& battle = *hit->owner;
    auto counter = std::make_shared<int32_t>(0);
    // Worked out once and given to each part, so a unit with 10 hit points leaves parts of 5,
    // however many there are.
    const double v = division_part_hp(hit->effective_hp());
    const int32_t back = back_direction(*hit);
    int32_t largest = 0;
    int32_t made_count = 0;
    {
        parked_t parked(*hit);
        for (const info::unitinf_t* e : *target.changes.divide_into) {
            if (!e)
                continue;
            const cell_search_t at = place_search(battle, *e, {parked.x0, parked.y0}, back);
            // A part that finds no room is skipped while the others still appear.
            if (!at.found)
                continue;
            std::shared_ptr<unit::unit_t> made = spawn_at(battle, *e, at.point, *hit, counter);
            if (!made)
                continue;
            ++made_count;
            largest = std::max(largest, e->size);
            take_over_conditions(*made, *hit);
            set_replacement_hp(*made, v);
            new_entry(order, *made, entry);
            show_hp(order, *made);
            show_conditions(order, *made);
            push_pending_weak(made);
        }
    }
    if (made_count == 0)
        return;
    entry.doa = INT_MIN;
    erase_old_actor(order, *hit, counter, 0);
    log_named(order, 163, *hit);
    drop_carried_ids(order, *hit);
    // Only a made part larger than one cell brings the shake and the sound.
    if (largest > 1) {
        shake(order, largest);
        sound(order, "sc165", 1.0f);
    }
}

void burst_hit_unit(act::action_t& order, act::unit_t& entry, unit_snapshot_t& target)
{
    unit::unit_t* hit = target.unit;
    if (!target.changes.burst_request || !hit || !hit->owner)
        return;
    const burst_request_t& q = *target.changes.burst_request;
    system_t& battle = *hit->owner;
    auto counter = std::make_shared<int32_t>(0);
    // Taken before parking, because rect() follows the unit's position.
    const grid_rect_t H = hit->rect();
    const int32_t T = hit->size;
    const int32_t back = back_direction(*hit);
    const uint32_t serial = uint32_t(hit->serial);
    const bool fading = battle.view_hooks.is_actor_fading && battle.view_hooks.is_actor_fading(serial);
    int32_t made_count = 0;
    {
        parked_t parked(*hit);
        grid_point_t R{parked.x0, parked.y0};
        // A first unit smaller than the hit one gets a choice of starting cells within the old
        // square. Size 1 in size 3 tries nine starts, size 2 tries four.
        if (!q.units.empty() && q.units.front() && q.units.front()->size < T) {
            const info::unitinf_t& e0 = *q.units.front();
            const int32_t S = std::max(e0.size, 1);
            const grid_rect_t U = order.user.rect_before;
            bool have = false;
            std::tuple<int, int, int> best{0, 0, 0};
            for (int32_t y = parked.y0; y <= parked.y0 + (T - S); ++y)
                for (int32_t x = parked.x0; x <= parked.x0 + (T - S); ++x) {
                    const cell_search_t c = place_search(battle, e0, {x, y}, back);
                    if (!c.found)
                        continue;
                    const grid_rect_t C{c.point.x, c.point.y, c.point.x + S, c.point.y + S};
                    // Compared from left to right: closest to the old rectangle first, then
                    // closest to the user's rectangle, then the Manhattan distance to it as
                    // tie-break. On a full tie the earlier start stays.
                    const std::tuple<int, int, int> key{rect_corner_distance(H, C, false),
                                                        rect_corner_distance(U, C, false),
                                                        rect_corner_distance(U, C, true)};
                    if (!have || key < best) {
                        have = true;
                        best = key;
                        // Keeps the start and not the found cell; the loop below repeats the
                        // search from it.
                        R = {x, y};
                    }
                }
        }
        for (const info::unitinf_t* e : q.units) {
            if (!e)
                continue;
            const cell_search_t at = place_search(battle, *e, R, back);
            if (!at.found)
                continue;
            std::shared_ptr<unit::unit_t> made = spawn_at(battle, *e, at.point, *hit, counter);
            if (!made)
                continue;
            take_over_conditions(*made, *hit);
            // A factor of 1 or more leaves the hit points from the spawn.
            if (q.hp_factor < 1.0)
                made->set_hp(burst_unit_hp(made->max_hp(), q.hp_factor), false);
            new_entry(order, *made, entry);
            show_conditions(order, *made);
            push_pending_weak(made);
            // The count grows for each made unit, but only the first can move the start. If it has
            // size 3 and the back step is (1,0), R goes from (5,5) to (7,5), and the rest of the
            // group is searched from there.
            if (++made_count == 1 && e->size > 1) {
                const grid_point_t step = stratum::dir_offset(uint32_t(back));
                R.x += step.x * (e->size - 1);
                R.y += step.y * (e->size - 1);
            }
        }
    }
    if (made_count == 0)
        return;
    entry.doa = INT_MIN;
    // An actor already fading is hidden with the group; any other fades out, held by the group.
    if (fading) {
        std::vector<act::shows_entry_t> pairs{{serial, std::weak_ptr<void>(counter)}};
        act::make_show_hide_so(order, pairs, true, true, -2);
    } else {
        battle.queue_actor_fade(*hit, counter);
    }
    erase_old_actor(order, *hit, counter, 0);
    log_named(order, 113, *hit);
    drop_carried_ids(order, *hit);
    if (T > 1)
        shake(order, T);
    // Without a source there is no cue, and 0 means no sound.
    const int32_t cue = q.source ? q.source->burst_cue() : 0;
    if (cue != 0) {
        char name[16];
        // Pads to three digits, so 7 becomes sc007; even the longest int fits in the buffer.
        std::snprintf(name, sizeof name, "sc%03d", cue);
        sound(order, name, burst_cue_volume(T));
    }
}

} // namespace tovel::battle::logic
