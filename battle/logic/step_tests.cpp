/*
 * Decides whether a rectangle of cells is open to a unit, and uses that to find steps, slides and
 * free cells. The tests build on each other: rect_passable looks at the floor, rect_enterable adds
 * the other units, and unit_can_occupy_step adds the corners of a diagonal. cell_enterable is the
 * counterpart for placing something by id, size and kind, with no moving unit to leave out. On top
 * of these, player_slide_direction turns a blocked step aside, and unit_find_free_cell tries cells
 * in the order of spiral_offset.
 */
#include "battle/logic/step_tests.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "battle/floor/grid_types.h"
#include "battle/logic/controllers.h"
#include "battle/logic/direction.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/unit_orderings.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

using stratum::grid_point_t;
using stratum::grid_rect_t;

grid_rect_t shifted(const grid_rect_t& r, grid_point_t step)
{
    return {clamped_add(r.x0, step.x), clamped_add(r.y0, step.y), clamped_add(r.x1, step.x),
            clamped_add(r.y1, step.y)};
}

// Whether other lets the moving unit u into an overlapping rectangle.
bool lets_pass(unit::unit_t& u, unit::unit_t& other, int mode, system_t& battle)
{
    // Mode 1 passes unlinked units with side bit 0x02. Mode 0 asks companion_makes_way, but only
    // for a mover whose side is not 0. The remaining cases pass only marked units, and only if the
    // mover's record allows it.
    const bool companion = (other.friendly_side() & 0x02) != 0;
    if (mode == 1)
        return companion && !unit_is_linked(other);
    if (mode == 0 && u.friendly_side() != 0)
        return companion_makes_way(battle, u, other);
    return unit_record_marked(other) && data_says(u, &info::unitinf_t::passes_inert_units);
}

} // namespace

bool rect_passable(const floor_cells_t& floor, const grid_rect_t& rect)
{
    // The upper edges are exclusive, so an empty rectangle has no cell to fail and passes.
    for (int64_t y = rect.y0; y < rect.y1; ++y)
        for (int64_t x = rect.x0; x < rect.x1; ++x)
            if (!floor.cell({int32_t(x), int32_t(y)}).passable)
                return false;
    return true;
}

bool rect_enterable(unit::unit_t& u, int mode, const grid_rect_t& rect, const blocker_t* blocker)
{
    if (!rect_passable(unit_floor(u), rect))
        return false;
    // Mode 2 is a pure floor test, and so is any mode for a unit without an owner.
    if (mode == 2 || !u.owner)
        return true;
    system_t& battle = *u.owner;
    for (const auto& [serial, other] : battle.units) {
        // The unit itself is left out; a large unit's next rectangle overlaps its present one and
        // would otherwise block it.
        if (!other || other.get() == &u || !rects_overlap(unit_rect(*other), rect))
            continue;
        if (lets_pass(u, *other, mode, battle))
            continue;
        // Reports the unit in the way when hide_test() holds and its record is not marked. The
        // rectangle is refused either way.
        if (blocker && blocker->found && other->hide_test() && !unit_record_marked(*other))
            (*blocker->found)[blocker->key] = other;
        return false;
    }
    return true;
}

bool unit_can_occupy_step(unit::unit_t& u, const grid_rect_t& rect, int d, int mode)
{
    // Only mode 3 is taken from the caller; otherwise the unit being the player or not selects
    // mode 1 or 0.
    const int m = mode == 3 ? 3 : u.is_player();
    if (!rect_enterable(u, m, rect, nullptr))
        return false;
    // A diagonal may not cut a corner: for direction 1 the floor in directions 0 and 2 must be
    // passable too. Units standing there do not matter.
    if (d >= 0 && d < 8 && (d & 1)) {
        const grid_rect_t own = unit_rect(u);
        const floor_cells_t& floor = unit_floor(u);
        if (!rect_passable(floor, shifted(own, dir_step(stratum::rotate_dir(uint32_t(d), -1)))) ||
            !rect_passable(floor, shifted(own, dir_step(stratum::rotate_dir(uint32_t(d), 1)))))
            return false;
    }
    return true;
}

bool unit_can_step(unit::unit_t& u, int d, int mode)
{
    return unit_can_occupy_step(u, shifted(unit_rect(u), dir_step(d)), d, mode);
}

bool cell_test_at_offset(unit::unit_t& u, grid_point_t pos, int mode)
{
    // The unit's size is kept: {4, 4, 6, 6} moved to (10, 3) becomes {10, 3, 12, 5}.
    const grid_rect_t own = unit_rect(u);
    const int64_t x1 = int64_t(pos.x) + (int64_t(own.x1) - own.x0);
    const int64_t y1 = int64_t(pos.y) + (int64_t(own.y1) - own.y0);
    // A rectangle that would reach past the coordinate range lies off every floor; clamping it
    // would leave an empty rectangle, which passes every test.
    if (x1 > INT32_MAX || y1 > INT32_MAX)
        return false;
    const grid_rect_t moved{pos.x, pos.y, int32_t(x1), int32_t(y1)};
    return rect_enterable(u, mode, moved, nullptr);
}

bool cell_enterable(system_t& battle, grid_point_t pos, int32_t unit_id, int32_t size, int32_t kind,
                    bool away_from_doors, const object_predicate_t& predicate)
{
    const grid_rect_t rect{pos.x, pos.y, clamped_add(pos.x, size), clamped_add(pos.y, size)};
    const floor_cells_t& floor = rules_floor(&battle);
    if (!rect_passable(floor, rect))
        return false;
    // Kind 1 is stopped by units, kinds 3 to 12 by objects and marked units, and other kinds by
    // the floor alone.
    if (kind == 1) {
        const info::unitinf_t* placed = nullptr;
        bool looked_up = false;
        for (const auto& [serial, other] : battle.units) {
            if (!other || !rects_overlap(unit_rect(*other), rect))
                continue;
            if (unit_record_marked(*other)) {
                // The record is looked up at the first marked unit and at most once, even when the
                // table has no entry.
                if (!looked_up) {
                    placed = tables::btUnit.find(unit_id);
                    looked_up = true;
                }
                if (placed && placed->passes_inert_units())
                    continue;
            }
            return false;
        }
    } else if (kind >= 3 && kind <= 12) {
        const bool objects = predicate ? battle.cell_index.any_in_rect_if(rect, predicate)
                                       : battle.cell_index.any_in_rect(rect);
        if (objects)
            return false;
        for (const auto& [serial, other] : battle.units)
            if (other && unit_record_marked(*other) && rects_overlap(unit_rect(*other), rect))
                return false;
    }
    if (away_from_doors) {
        const int32_t room = room_index_at(floor, pos);
        // Outside the rooms, the position must not touch a room in any of the eight directions.
        if (room < 0) {
            for (int d = 0; d < 8; ++d) {
                const grid_point_t s = dir_step(d);
                if (room_index_at(floor, {clamped_add(pos.x, s.x), clamped_add(pos.y, s.y)}) >= 0)
                    return false;
            }
        } else {
            const int32_t w = floor.width();
            for (int32_t cell : floor.room_exits(room)) {
                if (cell < 0 || w <= 0 || cell >= w * floor.height())
                    continue;
                const int64_t dx = std::llabs(int64_t(cell % w) - pos.x), dy = std::llabs(int64_t(cell / w) - pos.y);
                // Refuses the exit cell and its four straight neighbours. A diagonal neighbour has
                // distance 1 + 1 = 2 and is allowed.
                if (dx + dy < 2)
                    return false;
            }
        }
    }
    return true;
}

namespace {

constexpr float two_pi = 6.2831855f;
constexpr float pi_f = 3.1415927f;

float wrap_pi(float a)
{
    // Brings an angle into the range from -pi up to pi: 270 degrees becomes -90.
    return fmod_positive(a + pi_f, two_pi) - pi_f;
}

// The direction next to d toward the stick angle, n steps round, when the unit may take it.
int turn_toward_angle(unit::unit_t& u, int d, float stick_angle, int n)
{
    if (std::isnan(stick_angle))
        return -1;
    // Directions are 45 degrees apart, so direction 2 stands at 90 degrees.
    const float dir_angle = d > 7 ? NAN : float(d) * two_pi * 0.125f;
    float stick = wrap_pi(stick_angle);
    const float dir = wrap_pi(dir_angle);
    if (stick < dir)
        stick += two_pi;
    const float diff = wrap_pi(stick - dir);
    // The stick must lean more than one degree off d. Written as a negation so that NaN also ends
    // here.
    if (!(std::fabs(diff) > float(pi_f / 180.0f)))
        return -1;
    // With d = 2 and n = 2, a stick at 100 degrees gives 4 and one at 80 gives 0. Both callers
    // choose n so that the result is a straight direction, which has no corners to check.
    const int candidate = stratum::rotate_dir(uint32_t(d), diff < 0 ? -n : n);
    return rect_enterable(u, 1, shifted(unit_rect(u), dir_step(candidate)), nullptr) ? candidate : -1;
}

} // namespace

int player_slide_direction(unit::unit_t& u, int d, float stick_angle)
{
    if (d < 0 || d > 7)
        return -1;
    if (unit_can_step(u, d, 1))
        return d;
    const grid_rect_t ahead = shifted(unit_rect(u), dir_step(d));
    // A unit without side bit 0x02 ahead stops the player outright; sliding is for walls and
    // companions.
    if (u.owner)
        for (const auto& [serial, other] : u.owner->units)
            if (other && other.get() != &u && !(other->friendly_side() & 0x02) &&
                rects_overlap(unit_rect(*other), ahead))
                return -1;
    // A blocked straight step can only turn a quarter to the side the stick leans to.
    if (!(d & 1))
        return turn_toward_angle(u, d, stick_angle, 2);
    const int cw = stratum::rotate_dir(uint32_t(d), 1), ccw = stratum::rotate_dir(uint32_t(d), -1);
    const grid_rect_t own = unit_rect(u);
    const grid_rect_t cw_rect = shifted(own, dir_step(cw)), ccw_rect = shifted(own, dir_step(ccw));
    const bool a = rect_enterable(u, 1, cw_rect, nullptr);
    const bool b = rect_enterable(u, 1, ccw_rect, nullptr);
    if (!a && !b)
        return -1;
    // With one side open, a diagonal slides along it whatever the stick says.
    if (a != b) {
        const int only = a ? cw : ccw;
        return unit_can_step(u, only, 0) ? only : -1;
    }
    if (const int turned = turn_toward_angle(u, d, stick_angle, 1); turned != -1)
        return turned;
    if (u.data && u.data->size > 1)
        return -1;
    const floor_cells_t& floor = unit_floor(u);
    const bool out_a = cell_outside_rooms(floor, {cw_rect.x0, cw_rect.y0});
    const bool out_b = cell_outside_rooms(floor, {ccw_rect.x0, ccw_rect.y0});
    const bool out_c = cell_outside_rooms(floor, {own.x0, own.y0});
    // From here both sides are open and the stick has not settled it. If just one side lies
    // outside the rooms, exactly one differs from the unit's own cell, and the slide goes there,
    // across the room's edge.
    if (out_a == out_b)
        return -1;
    if (out_c != out_a && unit_can_step(u, cw, 0))
        return cw;
    if (out_c != out_b && unit_can_step(u, ccw, 0))
        return ccw;
    return -1;
}

grid_point_t spiral_offset(int n, int d)
{
    if (d == 8)
        d = 0;
    if (d < 0 || d > 7 || n < 0)
        return {INT_MIN, INT_MIN};
    if (n == 0)
        return {0, 0};
    // The first ring goes by direction relative to d: ahead, the quarter turns and behind, then
    // the four between. An even d tries both quarter turns before behind, an odd d takes behind
    // third.
    if (n <= 8) {
        static constexpr int even[8] = {0, 2, 6, 4, 1, 5, 7, 3};
        static constexpr int odd[8] = {0, 2, 4, 6, 1, 5, 7, 3};
        return dir_step(stratum::rotate_dir(uint32_t(d), (d & 1 ? odd : even)[n - 1]));
    }
    // Finds the largest odd f with f * f <= n; the loops correct rounding in the square root. Ring
    // r starts at n = (2r - 1) squared, so 9 to 24 form ring 2 and n = 30 gives f = 5, r = 3, i =
    // 5.
    int f = int(std::sqrt(double(n)));
    while (int64_t(f) * f > n)
        --f;
    while (int64_t(f + 1) * (f + 1) <= n)
        ++f;
    if (f % 2 == 0)
        --f;
    const int r = (f + 1) / 2;
    int i = n - f * f;
    const grid_point_t s = dir_step(d);
    grid_point_t p{s.x * r, s.y * r};
    // Clockwise on the screen: along the top to the right, down the right side, back along the
    // bottom, up the left side.
    for (; i > 0; --i) {
        // The order of the tests turns the corners: from (0, -2) with r = 2, three steps lead
        // through (1, -2) and (2, -2) to (2, -1).
        if (p.y == -r && p.x < r)
            ++p.x;
        else if (p.x == r && p.y < r)
            ++p.y;
        else if (p.y == r && p.x > -r)
            --p.x;
        else
            --p.y;
    }
    return p;
}

grid_point_t spiral_cell(grid_point_t pos, int n, int d)
{
    const grid_point_t o = spiral_offset(n, d);
    return {clamped_add(pos.x, o.x), clamped_add(pos.y, o.y)};
}

cell_search_t unit_find_free_cell(grid_point_t pos, int start, unit::unit_t& u)
{
    if (!u.owner)
        return {pos, false};
    system_t& battle = *u.owner;
    // base_data takes precedence over data. With neither, kind 0 and size 1 leave a floor test of
    // a single cell.
    const info::unitinf_t* record = u.base_data ? u.base_data : u.data;
    const int32_t kind = record ? record->kind : 0;
    const int32_t size = record ? record->size : 1;
    const int32_t id = record ? record->id : 0;
    return nearest_passable_neighbour(
        pos, start, spiral_offset,
        [&](grid_point_t c) { return cell_enterable(battle, c, id, size, kind, false, nullptr); }, 0, nullptr);
}

} // namespace tovel::battle::logic
