/*
 * Works out where the leader's companions should stand and which way they should face, without
 * leaving them there. The planner lifts the living companions off the floor, places them one after
 * another with the real occupancy test, copies the resulting positions into the plan and lets a
 * guard put everyone back. Placement follows one of three schemes: a return to remembered cells, a
 * line grown from the leader, or a pairing of companions with the skill's target cells. Companions
 * that a scheme leaves over fall back to a spiral search. The remembered cells live in the dungeon
 * record and are written only on request, when none are stored yet.
 */
#include "battle/floor/grid_types.h"
#include "battle/logic/formation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "battle/logic/direction.h"
#include "battle/logic/effect.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/targeting.h"
#include "battle/logic/unit_orderings.h"
#include "battle/logic/trig.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet.h"
#include "data/dungeon_record.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

using stratum::grid_point_t;

constexpr float pi_f = 3.14159265f;
constexpr float two_pi_f = 6.2831855f;
constexpr float quarter_turn_f = 1.5707964f;

// The turns of the neighbour offsets, in trying order.
constexpr int32_t neighbour_turns[8] = {0, -1, 1, -2, 2, -3, 3, 4};
// The turns that the cell formation tries around a taken cell, times the alternating sign.
constexpr int32_t open_pair_turns[8] = {0, 6, 2, 5, 3, 7, 1, 4};

// One weight for each entry of neighbour_turns, growing with the square of the turn: about 0,
// 0.26, 0.26, 1.03, 1.03, 2.31, 2.31 and 4.1. Left and right turns of the same size cost the same.
const std::array<double, 8>& formation_neighbour_weights()
{
    static const std::array<double, 8> weights = [] {
        std::array<double, 8> w{};
        const double s = std::sqrt(4.1);
        for (int i = 0; i < 8; ++i) {
            const double k = double((i + 1) / 2);
            w[size_t(i)] = (k * 0.25 * s) * (k * 0.25 * s);
        }
        return w;
    }();
    return weights;
}

// Any count of eighths as a direction 0-7: up turned by that many (the sum of a facing and its
// turns, or the origin's -1, wraps round like every other count).
int32_t wrap8(int64_t d)
{
    return stratum::rotate_dir(0, int32_t(d % 8));
}

int64_t chebyshev(grid_point_t a, grid_point_t b)
{
    // The number of steps when diagonals count as one. Differences are taken in 64 bits because a
    // lifted unit stands at INT_MIN.
    return std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y));
}

int64_t manhattan(grid_point_t a, grid_point_t b)
{
    return std::llabs(int64_t(a.x) - b.x) + std::llabs(int64_t(a.y) - b.y);
}

grid_point_t step(grid_point_t p, grid_point_t o)
{
    // Saturates at the int32 range instead of overflowing.
    return {int32_t(std::clamp<int64_t>(int64_t(p.x) + o.x, INT_MIN, INT_MAX)),
            int32_t(std::clamp<int64_t>(int64_t(p.y) + o.y, INT_MIN, INT_MAX))};
}

// The angle of the vector as the directions count it (0 up, clockwise), in [-pi, pi).
float signed_vector_angle(float x, float y)
{
    // The grid's y grows downwards, so up is (0, -1) with an atan2 of minus a quarter turn; adding
    // the quarter turn makes it 0.
    const float a = float(exact_atan2(double(y), double(x))) + quarter_turn_f;
    return fmod_positive(a + pi_f, two_pi_f) - pi_f;
}

float angle_gap(float a, float b)
{
    // Takes the shorter way round: 3.0 and -3.0 differ by 6.0, which becomes about 0.28.
    float d = std::fabs(a - b);
    d = fmod_positive(d, two_pi_f);
    return d > pi_f ? two_pi_f - d : d;
}

// Among the candidate cells that are free, the one of the smallest score (the first on a tie).
template <typename Score>
std::optional<grid_point_t> best_free_cell(system_t& battle, const std::vector<grid_point_t>& candidates, Score score)
{
    std::optional<grid_point_t> best;
    double best_score = 0.0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!cell_free_of_units(battle, candidates[i]))
            continue;
        const double v = score(candidates[i], i);
        if (!best || v < best_score) {
            best = candidates[i];
            best_score = v;
        }
    }
    return best;
}

// The facing and at fields keep the state from before planning, for the restore; the planned state
// is held by the unit itself. The unplaced flag is set from the lift until a cell is found, and a
// linked unit never gets it.
struct entry_t {
    std::shared_ptr<unit::unit_t> unit;
    int32_t facing = 0;
    grid_point_t at{0, 0};
    bool unplaced = false;
    bool linked = false;
};

// Puts every companion back where it stood, facing as it faced, however the planner leaves.
class restore_guard_t {
public:
    explicit restore_guard_t(const std::vector<entry_t>& entries) : entries_(entries) {}
    ~restore_guard_t()
    {
        for (const entry_t& e : entries_) {
            e.unit->move_to(e.at.x, e.at.y);
            e.unit->dir = e.facing;
        }
    }
    restore_guard_t(const restore_guard_t&) = delete;
    restore_guard_t& operator=(const restore_guard_t&) = delete;

private:
    // A copy of its own, so sorting the planner's list does not disturb the restore, and the
    // shared pointers keep the units alive until then.
    std::vector<entry_t> entries_;
};

void lift(entry_t& e)
{
    // A linked companion stays where it is and goes on blocking its cell for the others.
    if (e.linked)
        return;
    // Moved off the floor so that its old cell counts as free, both for the others and for itself.
    e.unit->move_to(INT_MIN, INT_MIN);
    e.unplaced = true;
}

void place(entry_t& e, grid_point_t at, int32_t facing)
{
    e.unit->move_to(at.x, at.y);
    e.unit->dir = facing;
    e.unplaced = false;
}

// The first free cell of the spiral around the centre (indices 1 to 99) takes the companion.
void place_on_spiral(system_t& battle, entry_t& e, grid_point_t centre, int32_t facing)
{
    // Index 0 is not tried. If none of the 99 cells is free, the companion simply stays unplaced.
    for (int i = 1; i <= 99 && e.unplaced; ++i) {
        const grid_point_t c = spiral_cell(centre, i, facing);
        if (cell_free_of_units(battle, c))
            place(e, c, facing);
    }
}

grid_point_t position_of(const unit::unit_t& u)
{
    // The unit's z is the grid's y.
    return {u.x, u.z};
}

// The facing orders of the cell formation; false for a facing outside 0-7.
bool facing_cell_order(int32_t facing, grid_point_t a, grid_point_t b)
{
    // Sorts cells from the leader's left to its right: facing up (0) by growing x, facing right
    // (2) by growing y. The diagonal facings break ties with the other axis.
    switch (facing) {
    case 0:
        return a.x < b.x;
    case 1:
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    case 2:
        return a.y < b.y;
    case 3:
        return a.y != b.y ? a.y < b.y : a.x > b.x;
    case 4:
        return a.x > b.x;
    case 5:
        return a.x != b.x ? a.x > b.x : a.y > b.y;
    case 6:
        return a.y > b.y;
    case 7:
        return a.y != b.y ? a.y > b.y : a.x < b.x;
    default:
        return false;
    }
}

void plan_return(system_t& battle, std::vector<entry_t>& entries, grid_point_t p, int32_t f)
{
    const auto& memory = data::dungeon_record().get().pair_map;
    const int32_t width = rules_floor(&battle).width();
    const uint32_t cells = uint32_t(width) * uint32_t(rules_floor(&battle).height());
    auto remembered = [&](const entry_t& e, grid_point_t& cell, int32_t& facing) {
        auto it = memory.find(e.unit->base_id());
        if (it == memory.end())
            return false;
        // The cell is stored as a row-major index: on a floor 50 wide, 123 is x 23, y 2. An index
        // beyond the floor becomes a cell off the grid, so that a stale entry is not misread as a
        // real place.
        const uint32_t index = it->second.first;
        cell = index < cells && width > 0 ? grid_point_t{int32_t(index % uint32_t(width)),
                                                          int32_t(index / uint32_t(width))}
                                          : grid_point_t{INT_MIN, INT_MIN};
        facing = it->second.second;
        return true;
    };
    // All are lifted before any is placed; otherwise a companion standing on another's remembered
    // cell would block it.
    for (entry_t& e : entries)
        lift(e);
    grid_point_t cell{0, 0};
    int32_t facing = 0;
    // Exact returns come first, so that a companion searching nearby cannot take a cell that
    // another one remembers.
    for (entry_t& e : entries)
        if (e.unplaced && remembered(e, cell, facing) && cell_free_of_units(battle, cell))
            place(e, cell, facing);
    for (entry_t& e : entries)
        if (e.unplaced && remembered(e, cell, facing))
            place_on_spiral(battle, e, cell, facing);
    // Last come those with no memory, and those whose surroundings were full; they gather around
    // the leader with the leader's facing.
    for (entry_t& e : entries)
        if (e.unplaced)
            place_on_spiral(battle, e, p, f);
}

void plan_line(system_t& battle, std::vector<entry_t>& entries, grid_point_t p, int32_t f)
{
    const grid_point_t d = stratum::dir_offset(uint32_t(f));
    const double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
    const auto& weights = formation_neighbour_weights();
    // The anchor is the end of the line so far; each companion takes a free neighbour of it, so
    // the line grows from the leader in the facing direction.
    grid_point_t anchor = p;
    for (entry_t& e : entries) {
        if (!e.unplaced) {
            // A linked companion cannot move, but if it touches the end of the line it becomes
            // part of it.
            if (chebyshev(position_of(*e.unit), anchor) <= 1)
                anchor = position_of(*e.unit);
            continue;
        }
        std::vector<grid_point_t> candidates;
        for (const grid_point_t& o : turn_order_offsets(f))
            candidates.push_back(step(anchor, o));
        const std::optional<grid_point_t> best = best_free_cell(battle, candidates, [&](grid_point_t c, size_t i) {
            // The cross product divided by the length is the distance from the line through the
            // leader. Facing up from (5,5), the cell (5,4) scores 0; if it is taken, (4,4) and
            // (6,4) both score about 1.26 and the first, (4,4), wins.
            const double across = double(c.y - int64_t(p.y)) * d.x - double(c.x - int64_t(p.x)) * d.y;
            return (length > 0.0 ? std::fabs(across) / length : 0.0) + weights[i];
        });
        if (best) {
            place(e, *best, f);
            anchor = *best;
        }
    }
}

// Entry k belongs to cell k, so cells must hold at least as many elements as entries.
void plan_cells(system_t& battle, std::vector<entry_t>& entries, const std::vector<grid_point_t>& cells,
                grid_point_t p, int32_t f)
{
    std::vector<size_t> open;
    // First everyone whose own cell is free takes it, so that no displaced companion grabs a cell
    // meant for a later one.
    for (size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].unplaced && cell_free_of_units(battle, cells[k]))
            place(entries[k], cells[k], f);
        else
            open.push_back(k);
    }
    // Flipping the sign after each placement mirrors the trying order, so displaced companions
    // spread to both sides. Facing up, turn 6 (left) is tried before 2 (right) with sign 1, and
    // the reverse with -1.
    int32_t sign = 1;
    for (size_t k : open) {
        entry_t& e = entries[k];
        if (!e.unplaced)
            continue;
        std::vector<grid_point_t> candidates;
        for (int32_t t : open_pair_turns)
            candidates.push_back(step(cells[k], stratum::dir_offset(uint32_t(wrap8(int64_t(t) * sign + f)))));
        // The neighbour closest to the leader wins; the trying order only settles ties.
        const std::optional<grid_point_t> best =
            best_free_cell(battle, candidates, [&](grid_point_t c, size_t) { return double(chebyshev(c, p)); });
        if (best) {
            place(e, *best, f);
            sign = -sign;
        }
    }
    grid_point_t prev = p;
    for (size_t k = 0; k < entries.size(); ++k) {
        entry_t& e = entries[k];
        if (e.unplaced) {
            // Each pair is the centre of the search and the goal to stay near: around the previous
            // companion towards the leader, around the own cell towards the leader, then around
            // the leader towards the own cell.
            const grid_point_t tries[3][2] = {{prev, p}, {cells[k], p}, {p, cells[k]}};
            for (const auto& t : tries)
                if (nearest_free_cell(t[1], t[0], battle, *e.unit, f)) {
                    // The search has already moved and turned the unit; only the entry's flag is
                    // left to update.
                    e.unplaced = false;
                    break;
                }
        }
        prev = e.unplaced ? cells[k] : position_of(*e.unit);
    }
}

} // namespace

bool cell_free_of_units(system_t& battle, grid_point_t cell)
{
    if (!rules_floor(&battle).cell(cell).passable)
        return false;
    for (const auto& [serial, u] : battle.units) {
        if (!u)
            continue;
        const stratum::grid_rect_t r = u->rect();
        // Rectangles are half-open: x0 2 and x1 4 cover columns 2 and 3. Units larger than one
        // cell therefore block every cell they cover.
        if (cell.x >= r.x0 && cell.x < r.x1 && cell.y >= r.y0 && cell.y < r.y1)
            return false;
    }
    return true;
}

std::array<grid_point_t, 8> turn_order_offsets(int32_t facing)
{
    std::array<grid_point_t, 8> out{};
    // Facing 2 gives the directions 2, 1, 3, 0, 4, 7, 5, 6: straight on first, straight back last.
    for (size_t i = 0; i < 8; ++i)
        out[i] = stratum::dir_offset(uint32_t(wrap8(int64_t(facing) + neighbour_turns[i])));
    return out;
}

int32_t relative_direction(grid_point_t origin, int32_t reference, grid_point_t point)
{
    const float dx = float(int64_t(point.x) - origin.x);
    const float dy = float(int64_t(point.y) - origin.y);
    // The result is 0 when the point lies opposite the reference direction and 4 when it lies
    // along it.
    return wrap8(int64_t(dir8_from_vector(dx, dy)) - reference - 4);
}

bool nearest_free_cell(grid_point_t goal, grid_point_t centre, system_t& battle, unit::unit_t& unit, int32_t facing)
{
    // A nearer ring always beats a farther one, even if the farther holds a cell closer to the
    // goal; the goal only chooses within a ring. The centre itself is not tried.
    for (int32_t r = 1; r <= 7; ++r) {
        std::vector<grid_point_t> ring;
        // The 64-bit counters and the range test keep a centre near the int32 limits from
        // overflowing.
        for (int64_t y = int64_t(centre.y) - r; y <= int64_t(centre.y) + r; ++y)
            for (int64_t x = int64_t(centre.x) - r; x <= int64_t(centre.x) + r; ++x)
                if (y >= INT_MIN && y <= INT_MAX && x >= INT_MIN && x <= INT_MAX &&
                    chebyshev({int32_t(x), int32_t(y)}, centre) == r)
                    ring.push_back({int32_t(x), int32_t(y)});
        const std::optional<grid_point_t> best =
            best_free_cell(battle, ring, [&](grid_point_t c, size_t) { return double(manhattan(c, goal)); });
        if (best) {
            unit.move_to(best->x, best->y);
            unit.dir = facing;
            return true;
        }
    }
    return false;
}

// Nearer cells come first; at equal distance, the cell that needs the smaller turn from the facing
// angle does.
bool formation_cell_order(grid_point_t origin, float facing_angle, grid_point_t a, grid_point_t b)
{
    const int64_t da = chebyshev(a, origin);
    const int64_t db = chebyshev(b, origin);
    if (da != db)
        return da < db;
    const float ga = angle_gap(signed_vector_angle(float(int64_t(a.x) - origin.x), float(int64_t(a.y) - origin.y)),
                               facing_angle);
    const float gb = angle_gap(signed_vector_angle(float(int64_t(b.x) - origin.x), float(int64_t(b.y) - origin.y)),
                               facing_angle);
    return ga < gb;
}

// Returns false only when the skill yields no target cells. A leader without a battle gives true
// with an empty plan, so callers must not take true to mean that anyone moves.
bool plan_companion_positions(formation_plan_t& plan, unit::unit_t& leader, const info::skillinf_t& record,
                              bool keep_memory)
{
    plan.clear();
    if (!leader.owner)
        return true;
    system_t& battle = *leader.owner;
    const grid_point_t p = position_of(leader);
    const int32_t f = leader.dir;

    std::vector<entry_t> entries;
    for (const auto& [serial, u] : battle.units)
        if (u && (u->friendly_side() & 0x02) && u->hp() >= 1.0 && dynamic_cast<unit::valet_unit_t*>(u.get()))
            entries.push_back({u, u->dir, position_of(*u), false, unit_is_linked(*u)});
    // Must exist before the first lift, as every way out below relies on it to bring the units
    // back.
    const restore_guard_t restore(entries);

    if (record.formation_id() == formation_return_id) {
        plan_return(battle, entries, p, f);
    } else {
        info::skillinf_t copy = record;
        // For this kind the formation id selects the range, so it is put into a copy of the record
        // as the linked id before the cells are computed.
        if (effect_kind(record) == 55) {
            copy.linked_id = record.formation_id();
            copy.second_id = range_every_cell;
        }
        action_targets_t targets;
        std::vector<grid_point_t> cells = skill_target_cells(targets, copy, leader, f).cells;
        if (cells.empty())
            return false;

        // Turn order decides who gets the first cells, and who goes without when there are too
        // few.
        std::stable_sort(entries.begin(), entries.end(), [&battle](const entry_t& a, const entry_t& b) {
            return turn_key_less(battle.turn_order_key(*a.unit), battle.turn_order_key(*b.unit));
        });
        std::map<int32_t, data::choice_pair_t> memory;
        // Existing memory is never overwritten, so a second formation keeps the places from before
        // the first.
        const bool remember = keep_memory && data::dungeon_record().get().pair_map.empty();
        if (remember) {
            const floor_cells_t& floor = rules_floor(&battle);
            // Taken before the lift, while positions are still real. It covers all living units,
            // not only companions, and for a repeated base id the first one stays.
            for (const auto& [serial, u] : battle.units)
                if (u && u->hp() >= 1.0)
                    memory.try_emplace(u->base_id(), data::choice_pair_t{uint32_t(floor.index_of(position_of(*u))),
                                                                         u->dir});
        }

        const bool line = record.formation_line();
        // A line does not place anyone on these cells; there they set how many companions take
        // part and where the spiral fallback is centred.
        if (line) {
            const float facing_angle = float(f) * (two_pi_f / 8.0f);
            std::stable_sort(cells.begin(), cells.end(), [&](grid_point_t a, grid_point_t b) {
                return formation_cell_order(p, facing_angle, a, b);
            });
        } else if (f >= 0 && f <= 7) {
            std::stable_sort(cells.begin(), cells.end(),
                             [f](grid_point_t a, grid_point_t b) { return facing_cell_order(f, a, b); });
        }
        // The companions beyond the cells keep their places and get no plan.
        std::vector<entry_t> active = entries;
        // With five companions and three cells, the last two in turn order drop out.
        if (active.size() > cells.size())
            active.resize(cells.size());
        cells.resize(active.size());

        for (entry_t& e : active)
            lift(e);
        if (line)
            plan_line(battle, active, p, f);
        else
            plan_cells(battle, active, cells, p, f);
        for (size_t k = 0; k < active.size(); ++k)
            if (active[k].unplaced)
                place_on_spiral(battle, active[k], cells[k], f);

        if (remember && !memory.empty())
            data::dungeon_record().edit().pair_map = std::move(memory);
        // Read before the guard's destructor moves the units back. Linked companions are included
        // with their unchanged position.
        for (const entry_t& e : active)
            if (!e.unplaced)
                plan[e.unit->serial] = {e.unit->dir, e.unit->x, e.unit->z};
        return true;
    }

    for (const entry_t& e : entries)
        if (!e.unplaced)
            plan[e.unit->serial] = {e.unit->dir, e.unit->x, e.unit->z};
    return true;
}

bool kind55_cells(const info::skillinf_t& record, unit::unit_t& leader, std::vector<grid_point_t>& out)
{
    out.clear();
    formation_plan_t plan;
    // Passing false for the memory makes this a pure query: the remembered cells stay untouched
    // and the units end where they stood.
    if (!plan_companion_positions(plan, leader, record, false))
        return false;
    for (const auto& [serial, place] : plan)
        out.push_back({place.x, place.y});
    return true;
}

} // namespace tovel::battle::logic
