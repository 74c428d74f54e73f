// Target resolution: the cells a request reaches, the cell or unit chosen, then the areas.
#include "battle/logic/targeting.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <set>

#include "battle/logic/direction.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/range_reach.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/target_sets.h"
#include "battle/logic/targeting_local.h"
#include "battle/logic/view_cells.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

constexpr uint32_t flag_must_see = 1u << 1;

grid_rect_t cell_rect(grid_point_t c)
{
    return {c.x, c.y, clamped_add(c.x, 1), clamped_add(c.y, 1)};
}

bool rect_holds(const grid_rect_t& r, grid_point_t c)
{
    return c.x >= r.x0 && c.x < r.x1 && c.y >= r.y0 && c.y < r.y1;
}

bool is_one_of(uint32_t id, std::initializer_list<uint32_t> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Every passable cell of the floor, row by row.
std::vector<grid_point_t> passable_cells(const floor_cells_t& floor)
{
    std::vector<grid_point_t> out;
    for (int32_t y = 0; y < floor.height(); ++y)
        for (int32_t x = 0; x < floor.width(); ++x)
            if (floor.cell({x, y}).passable)
                out.push_back({x, y});
    return out;
}

// The index of the cell farthest from (cx, cy), the first on ties; none for an empty list or
// only unset cells.
std::optional<size_t> farthest_cell(const std::vector<grid_point_t>& cells, float cx, float cy)
{
    std::optional<size_t> best;
    float best_d = 0.0f;
    for (size_t i = 0; i < cells.size(); ++i) {
        const float d = squared_distance(cells[i], cx, cy);
        // NaN comes from an unset cell and is passed over; the strict comparison keeps the first
        // of equals.
        if (!std::isnan(d) && (!best || d > best_d)) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

// The derived request of a skill: the view request, or its base range with its boosts and the
// kind-106 replacement.
range_request_t derived_request(const info::skillinf_t& skill, const unit::unit_t& user)
{
    const int32_t base = skill_base_id(skill);
    // The view request is returned whole, so neither the boosts nor the range replacement below
    // touch it.
    if (uint32_t(base) == range_view_request)
        return unit_view_request(user);
    range_request_t r;
    r.id = uint32_t(base);
    r.boosts = user.kind86_passives(&skill);
    int32_t id = 0;
    bool flag = false;
    // The visitor writes id and flag when a passive matches. The boosts gathered above stay with
    // the replaced id, and the flag later forces offset variant 0.
    if (user.any_passive(info::passive::range_override, match_param_visitor(base, id, flag, true))) {
        r.id = uint32_t(id);
        r.flag = flag ? 1 : 0;
    }
    return r;
}

// The cells of the special request ids; false for the general path.
bool special_cells(resolution_t& s, uint32_t id, const floor_cells_t& floor, action_targets_t& out)
{
    system_t* battle = s.user.owner;
    auto positions = [&](bool with_player, bool listed) {
        std::vector<grid_point_t> cells;
        if (battle) {
            if (with_player)
                if (auto player = battle->get_player())
                    cells.push_back({player->x, player->z});
            if (listed) {
                for (const auto& u : battle->find_units(true))
                    cells.push_back({u->x, u->z});
            } else {
                for (const auto& [serial, u] : battle->units)
                    if (u && unit_alive(*u))
                        cells.push_back({u->x, u->z});
            }
        }
        sort_unique_cells(cells);
        return cells;
    };
    switch (id) {
    case range_every_cell:
    case range_every_cell_but_user: {
        s.cells = passable_cells(floor);
        if (id == range_every_cell_but_user) {
            const grid_rect_t own = unit_rect(s.user);
            s.cells.erase(std::remove_if(s.cells.begin(), s.cells.end(),
                                         [&](grid_point_t c) { return rect_holds(own, c); }),
                          s.cells.end());
        }
        out.fixed = 1;
        return true;
    }
    case range_stored_cells: {
        const int64_t count = int64_t(floor.width()) * floor.height();
        // A cell index counts row by row: on a floor 10 wide, 23 is (3,2). An index off the floor
        // becomes the unset cell instead of being skipped, and the width test keeps the division
        // away from zero.
        for (int32_t index : rules_state().stored_cells)
            s.cells.push_back(index >= 0 && index < count && floor.width() > 0
                                  ? grid_point_t{index % floor.width(), index / floor.width()}
                                  : grid_point_t{INT_MIN, INT_MIN});
        sort_unique_cells(s.cells);
        out.fixed = 1;
        return true;
    }
    case range_unit_positions:
        s.cells = positions(false, false);
        out.fixed = 1;
        return true;
    case range_unit_positions_and_player:
        s.cells = positions(true, false);
        out.fixed = 1;
        return true;
    case range_listed_units:
        s.cells = positions(false, true);
        out.fixed = 1;
        return true;
    case range_object_centre: {
        std::vector<float> points;
        if (s.skill.gathers_at_own_passive_points()) {
            const auto [first, last] = tables::btPassive.equal_range(s.skill.id);
            for (const info::passiveinf_t* p = first; p != last; ++p)
                collect_marker_points(s, *p, 0, points);
        } else {
            for (const auto& [record, count] : s.user.collect_passives(info::passive::marker_objects)) {
                (void)count;
                collect_marker_points(s, *record, s.skill.id, points);
            }
        }
        float centre[3];
        // The range test comes before the cast because converting a float outside int32 is
        // undefined. The cast cuts toward zero, so 4.7 gives cell 4; the middle coordinate only
        // feeds the mean. Without a usable centre the cells stay empty, yet the id counts as
        // handled and no range record is looked up.
        if (bounding_sphere_centre(points, centre) && std::isfinite(centre[0]) && std::isfinite(centre[2]) &&
            std::fabs(centre[0]) < 2.1e9f && std::fabs(centre[2]) < 2.1e9f) {
            const grid_point_t c{int32_t(centre[0]), int32_t(centre[2])};
            s.origin = cell_rect(c);
            s.cells = {c};
            out.fixed = 1;
        }
        return true;
    }
    default:
        return false;
    }
}

// Record flag bit 8: one unit is picked among the cells and the origin moves onto it. A unit
// that must be seen and is not leaves the origin on its rectangle, chosen.
void pick_one_unit(resolution_t& s, const rangeinf_t& record, std::shared_ptr<relation_context_t>& context)
{
    const bool must_see = (record.flags & flag_must_see) != 0;
    const bool forced = must_see && skill_relation_type(s.skill) != 0;
    float cx, cy;
    rect_centre(unit_rect(s.user), cx, cy);
    // Collected first without a new relation context: with nobody in reach the origin goes to the
    // farthest cell and no context is opened.
    std::vector<unit_ref_t> units = collect_target_units(s, s.cells, forced);
    if (units.empty()) {
        if (auto far_cell = farthest_cell(s.cells, cx, cy))
            s.origin = cell_rect(s.cells[*far_cell]);
        return;
    }
    // The second collection and the areas built later run with this context held. It is stored
    // through the caller's reference, so it outlives this function.
    context = push_relation_context_any();
    units = collect_target_units(s, s.cells, forced);
    if (units.empty())
        return;
    nearest_units_first(units, 1, cx, cy);
    const unit_ref_t target = units.front();
    const grid_rect_t tr = unit_rect(*target);
    if (must_see && !s.wide_search) {
        std::vector<grid_point_t> view = s.cells;
        sort_unique_cells(view);
        if (!can_see_target_in_cells(s.user, *target, skill_relation_type(s.skill), s.refine, view)) {
            s.origin = tr;
            s.chosen = true;
            return;
        }
    }
    bool placed = false;
    // A one-cell user looks along its direction, starting on its own cell and trying 20 cells.
    // From (5,5) stepping (1,0), a target on {8,4,10,6} is met at (8,5) on the fourth try. A
    // larger user, or a line that misses, takes the target's cell nearest the user's centre
    // instead.
    if (s.user.data && s.user.data->size == 1) {
        const grid_point_t step = dir_step(s.direction);
        grid_point_t p{s.user.x, s.user.z};
        for (int i = 0; i < 20; ++i) {
            if (rect_holds(tr, p)) {
                s.origin = cell_rect(p);
                placed = true;
                break;
            }
            p = {clamped_add(p.x, step.x), clamped_add(p.y, step.y)};
        }
    }
    if (!placed) {
        std::optional<grid_point_t> best;
        float best_d = 0.0f;
        for (const grid_point_t& c : rect_cells_sorted(tr)) {
            const float d = squared_distance(c, cx, cy);
            if (!best || d < best_d) {
                best = c;
                best_d = d;
            }
        }
        if (best)
            s.origin = cell_rect(*best);
    }
    if (s.area_id == range_units_at_pick)
        s.chosen = true;
}

// The extra offsets of the user's kind-59 passives: (word 16, word 20) each.
offset_list_t kind59_offsets(const unit::unit_t& user)
{
    offset_list_t out;
    // A passive held several times still gives one offset, since the count is ignored.
    for (const auto& [record, count] : user.collect_passives(info::passive::extra_attack)) {
        (void)count;
        out.push_back({record->param, record->param2});
    }
    return out;
}

} // namespace

// The result is the mean of the points, not the centre of the smallest enclosing sphere: (0,0,0)
// and (4,0,2) give (2,0,1). xyz holds flat triples, an incomplete last one is ignored, and centre
// is left untouched when there is no full triple.
bool bounding_sphere_centre(const std::vector<float>& xyz, float centre[3])
{
    const size_t n = xyz.size() / 3;
    if (n == 0)
        return false;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            sum[k] = sum[k] + xyz[i * 3 + size_t(k)];
    const float scale = 1.0f / float(uint32_t(n));
    for (int k = 0; k < 3; ++k)
        centre[k] = sum[k] * scale;
    return true;
}

namespace {

// Steps 2 and 3: the cells of the request, laid on the floor and narrowed by the record's flags.
void lay_request_cells(resolution_t& s, action_targets_t& out, const range_request_t& req,
                       const info::skillinf_t& skill, unit::unit_t& user, int direction, bool keep_empty,
                       std::shared_ptr<relation_context_t>& context)
{
    const floor_cells_t& floor = unit_floor(user);
    // Special ids lay their cells themselves and skip everything below, including the record's
    // flags and the sight filter.
    if (special_cells(s, req.id, floor, out))
        return;
    const grid_rect_t own = unit_rect(user);
    // The record is looked up with the user's width in cells. Without one the cells stay empty and
    // the origin stays on the user.
    const rangeinf_t* record = find_range_offsets(req, int32_t(int64_t(own.x1) - own.x0));
    if (!record)
        return;
    out.fixed = !(record->offsets && record->offsets->directions) ? 1 : 0;
    const int variant = req.flag ? 0 : range_variant_for(&skill, {user.friendly_side(), user.hostile_side()});
    offset_list_t offsets;
    range_offsets_sorted(offsets, record, variant, direction);
    lay_range_on_floor(s.cells, offsets, record, floor, own, unit_link_flag(user), nullptr);
    float cx, cy;
    rect_centre(own, cx, cy);
    // The flags are tested in a chain, so a record with several of them set follows the first
    // matching branch alone.
    if (record->flags & range_connected) {
        out.picked = s.picked = 1;
        if (!s.cells.empty()) {
            // Set before the pick, which can raise chosen to true but does not lower it.
            s.chosen = keep_empty;
            pick_one_unit(s, *record, context);
        }
    } else if (record->flags & range_walk_until_blocked) {
        if (!s.cells.empty()) {
            out.walked = s.walked = 1;
            // The sort puts the cells in walking order from the user's centre, and the cut drops
            // the first impassable cell with all beyond it. With squared distances 1, 4, 9, 16 and
            // the third blocked, 1 and 4 remain and the origin is the cell at 4. A blocked first
            // cell leaves no cells and the origin unmoved, though walked is set.
            std::stable_sort(s.cells.begin(), s.cells.end(), [&](grid_point_t a, grid_point_t b) {
                return squared_distance(a, cx, cy) < squared_distance(b, cx, cy);
            });
            auto blocked = std::find_if(s.cells.begin(), s.cells.end(),
                                        [&](grid_point_t c) { return !floor.cell(c).passable; });
            s.cells.erase(blocked, s.cells.end());
            if (!s.cells.empty()) {
                s.origin = cell_rect(s.cells.back());
                s.chosen = true;
            }
        }
    } else if (record->flags & range_farthest) {
        if (auto far_cell = farthest_cell(s.cells, cx, cy)) {
            // Just the origin moves; the full set of cells is still reported.
            s.origin = cell_rect(s.cells[*far_cell]);
            s.chosen = true;
        }
    } else if (((user.friendly_side() & 0x02) || (user.hostile_side() & 0x01)) && variant == 1 && user.owner &&
               !user.owner->has_live_top()) {
        // Blocked lines remove cells only for variant 1 with the side bits tested above, and only
        // while the battle has no live top.
        s.cells.erase(
            std::remove_if(s.cells.begin(), s.cells.end(), [&](grid_point_t c) { return line_blocked_to(s, c); }),
            s.cells.end());
    }
}

// Step 4: the area id hook; the area's variant.
int area_variant_of(resolution_t& s, const info::skillinf_t& skill, const unit::unit_t& user)
{
    int32_t id = 0;
    bool flag = false;
    // A matching passive replaces the area id in s as well as giving the variant, so this must run
    // before the kind of area is chosen from that id.
    if (!user.any_passive(info::passive::area_override, match_param_visitor(skill.id, id, flag, false)))
        return 0;
    s.area_id = uint32_t(id);
    return flag ? 1 : 0;
}

// Step 5, every cell or the object centre: one area of all the cells.
void every_cell_area(resolution_t& s, const info::skillinf_t& skill, const unit::unit_t& user, bool refine,
                     bool view_filter, std::vector<target_area_t>& areas)
{
    // Both switches are needed: a caller that asks for the view filter still gets every cell when
    // refine is off.
    if (view_filter && refine)
        s.cells.erase(
            std::remove_if(s.cells.begin(), s.cells.end(), [&](grid_point_t c) { return cell_out_of_view(s, c); }),
            s.cells.end());
    if (s.area_id == range_object_centre) {
        // The skill's own rows qualify with param 0, the user's passives with a param equal to
        // this skill's id; both need param3 equal to 1.
        if (skill.aims_at_own_passive_objects()) {
            const auto [first, last] = tables::btPassive.equal_range(skill.id);
            for (const info::passiveinf_t* p = first; p != last; ++p)
                if (p->param == 0 && p->param3 == 1)
                    filter_cells_with_kind(s, *p);
        } else {
            for (const auto& [record, count] : user.collect_passives(info::passive::target_cell_objects)) {
                (void)count;
                if (record->param == skill.id && record->param3 == 1)
                    filter_cells_with_kind(s, *record);
            }
        }
    }
    target_area_emplace(areas, s.origin, s.cells, collect_target_units(s, s.cells, false));
}

// Step 5, the blocks around units: one area of the cells around every unit in the range.
void unit_block_area(resolution_t& s, const info::skillinf_t& skill, const unit::unit_t& user,
                     std::vector<target_area_t>& areas)
{
    std::vector<grid_rect_t> rects;
    if (user.owner)
        for (const auto& [serial, u] : user.owner->units)
            if (u)
                rects.push_back(unit_rect(*u));
    std::vector<grid_point_t> blocks;
    // The 3 by 3 blocks may reach past the range, and nothing clips them to the floor here.
    // One-cell units on (4,4) and (5,4) give 18 entries, 12 after duplicates are removed. The
    // blocks replace s.cells, so the caller receives them as the cells reached.
    for (const grid_point_t& c : s.cells)
        if (std::any_of(rects.begin(), rects.end(), [&](const grid_rect_t& r) { return rect_holds(r, c); }))
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    blocks.push_back({clamped_add(c.x, dx), clamped_add(c.y, dy)});
    sort_unique_cells(blocks);
    s.cells = blocks;
    std::vector<unit_ref_t> units = collect_target_units(s, s.cells, skill_relation_type(skill) != 0);
    if (skill.filter_names_player())
        drop_player(units);
    target_area_emplace(areas, s.origin, s.cells, std::move(units));
}

// Step 5, a random cell or unit: one area of one cell drawn from the area's generator.
void random_cell_area(resolution_t& s, const seeded_range_t& area, std::vector<target_area_t>& areas)
{
    // Sorting fixes the order, so the same generator state and the same cells lead to the same
    // pick.
    sort_unique_cells(s.cells);
    if (s.area_id == range_random_unit && s.cells.size() > 1) {
        std::vector<unit_ref_t> units = collect_target_units(s, s.cells, false);
        std::vector<unit_ref_t> unmarked;
        for (const unit_ref_t& u : units)
            if (!unit_record_marked(*u))
                unmarked.push_back(u);
        // Marked units are candidates only when there is no unmarked one. The later draw is over
        // cells, not units, so a unit that contributes four cells has four chances against one for
        // a unit that contributes a single cell.
        const std::vector<unit_ref_t>& chosen_units = unmarked.empty() ? units : unmarked;
        std::vector<grid_point_t> cells;
        for (const unit_ref_t& u : chosen_units)
            append_rect_cells_in_list(s, *u, cells);
        sort_unique_cells(cells);
        s.cells = cells;
    }
    if (s.cells.size() > 1) {
        // Drawing from a copy leaves the caller's generator as it was, so resolving again with the
        // same area and cells repeats the pick. With one cell or none nothing is drawn.
        xorshift64_t g = area.rng;
        g.discard(4);
        const grid_point_t keep = s.cells[xorshift64_below(g, uint32_t(s.cells.size()))];
        s.cells = {keep};
    }
    if (!s.cells.empty())
        s.origin = cell_rect(s.cells.front());
    target_area_emplace(areas, s.origin, s.cells, collect_target_units(s, s.cells, false));
}

// Step 5, a shaped area that is not a single cell: the areas at the pick, at every cell or on
// the chosen origin.
void shaped_areas(resolution_t& s, bool keep_empty, bool plain_area, std::vector<target_area_t>& areas)
{
    // This case and the plain one return early, so an empty result there is left to the default
    // area at the end of resolve_action_targets.
    if (s.area_id == range_units_at_pick) {
        std::vector<unit_ref_t> units = collect_target_units(s, s.cells, false);
        keep_units_in_area(units, pick_target_cell(s));
        areas_for_units(s, std::move(units), areas);
        return;
    }
    if (plain_area) {
        areas_for_units(s, collect_target_units(s, s.cells, false), areas);
        return;
    }
    if (!s.chosen) {
        for (const grid_point_t& c : s.cells)
            area_for_cell(s, c, areas);
    } else {
        // The shape is laid on the chosen origin instead of on every reached cell. Origin cell
        // (4,4) with shape (0,0), (1,0) and extra (0,1) covers (4,4), (5,4) and (4,5).
        for (const grid_point_t& c : rect_cells_sorted(s.origin)) {
            std::vector<grid_point_t> cells;
            for (const grid_point_t& o : s.shape)
                cells.push_back({clamped_add(c.x, o.x), clamped_add(c.y, o.y)});
            for (const grid_point_t& o : s.extra)
                cells.push_back({clamped_add(c.x, o.x), clamped_add(c.y, o.y)});
            std::vector<unit_ref_t> units = collect_target_units(s, cells, false);
            // When empty areas are unwanted, an area id other than the default one counts a cell
            // only if a collected unit stands on it; a unit elsewhere in the shape is not enough.
            if (!keep_empty && s.area_id != range_default_area &&
                std::none_of(units.begin(), units.end(),
                             [&](const unit_ref_t& u) { return rect_holds(unit_rect(*u), c); }))
                continue;
            areas.emplace_back(c, std::move(cells), std::move(units));
        }
    }
    if (areas.empty() && keep_empty) {
        // Works on a copy so that moving the origin to the pick does not disturb s; the resulting
        // area holds cells and no units.
        resolution_t at = s;
        at.origin = pick_target_cell(s);
        std::vector<grid_point_t> cells;
        shape_cells(at, cells);
        areas.emplace_back(at.origin, std::move(cells), std::vector<unit_ref_t>{});
    }
}

// Step 5, the single-cell mode of a confused user: the cells it faces, one area each.
void single_cell_areas(resolution_t& s, const range_request_t& req, const unit::unit_t& user,
                       std::vector<target_area_t>& areas)
{
    if (!is_one_of(req.id, {range_every_cell, range_every_cell_but_user, range_unit_positions, range_unit_blocks,
                            range_unit_positions_and_player, range_listed_units})) {
        float cx, cy;
        rect_centre(unit_rect(user), cx, cy);
        // If no cell lies in the facing direction the list is left whole, not emptied.
        const size_t facing = keep_cells_in_facing(s.cells, cx, cy, user);
        if (facing != 0)
            s.cells.resize(facing);
    }
    if ((s.area_id == 0 || s.area_id == range_default_area || s.area_id == range_units_at_pick) && s.extra.empty()) {
        // A unit is taken once even if it is collected more than once, and its area is its whole
        // rectangle.
        std::set<const unit::unit_t*> seen;
        for (const unit_ref_t& u : collect_target_units(s, s.cells, false))
            if (seen.insert(u.get()).second)
                target_area_emplace_rect(areas, unit_rect(*u), {u});
    } else {
        for (const grid_point_t& c : s.cells) {
            std::vector<grid_point_t> cells;
            for (const grid_point_t& o : s.shape)
                cells.push_back({clamped_add(c.x, o.x), clamped_add(c.y, o.y)});
            std::vector<unit_ref_t> units = collect_target_units(s, cells, false);
            areas.emplace_back(c, std::move(cells), std::move(units));
        }
    }
}

} // namespace

// Runs one resolution in a fixed order: lay the request's cells, apply the area replacement, build
// the areas, then fall back to a default area if there is none and keep_empty is set. The steps
// share the local resolution_t, where cells, origin, chosen and the area id are updated in turn,
// so a step sees what the earlier ones decided. out receives its flags and areas on the way and
// the cells at the end.
void resolve_action_targets(action_targets_t& out, const info::skillinf_t& skill, const range_request_t& request,
                            bool refine, unit::unit_t& user, int direction, bool keep_empty, bool wide_search,
                            bool view_filter, const seeded_range_t& area)
{
    out.clear();
    resolution_t s(user, skill);
    s.refine = refine;
    s.keep_empty = keep_empty;
    s.wide_search = wide_search;
    s.direction = direction;
    s.origin = unit_rect(user);
    s.area_id = area.id;
    // Holds for a confused user, and only when the caller sets both keep_empty and wide_search.
    const bool single_cell = keep_empty && wide_search && user.has_passive(info::passive::confusion);
    std::shared_ptr<relation_context_t> context; // held for the rest of the resolution

    // Id 0 stands for no explicit request and has the range derived from the skill and the user's
    // passives.
    const range_request_t req = request.id != 0 ? request : derived_request(skill, user);
    lay_request_cells(s, out, req, skill, user, direction, keep_empty, context);
    // Placed after the cells are laid: pick_one_unit has compared the caller's area id, while
    // everything from here on uses the replaced one.
    const int area_variant = area_variant_of(s, skill, user);

    // Step 5: the areas.
    std::vector<target_area_t>& areas = out.areas;
    if (s.area_id == range_every_cell || s.area_id == range_object_centre) {
        every_cell_area(s, skill, user, refine, view_filter, areas);
    } else if (s.area_id == range_unit_blocks) {
        unit_block_area(s, skill, user, areas);
    } else if (s.area_id == range_random_cell || s.area_id == range_random_unit) {
        random_cell_area(s, area, areas);
    } else {
        // An area id of 0 borrows the default shape but stays 0 in s, which is why the tests for a
        // plain area name both values.
        range_cells_of_id(s.area_id == 0 ? uint32_t(range_default_area) : s.area_id, s.shape, area_variant, direction);
        if ((user.is_player() || skill_aims_freely(skill)) &&
            s.area_id != range_units_at_pick)
            s.extra = kind59_offsets(user);
        const bool plain_area = (s.area_id == 0 || s.area_id == range_default_area) && s.extra.empty();
        // A picked or walked range keeps the shaped areas even for a confused user, so its cells
        // are not narrowed by facing.
        if (!single_cell || s.picked || s.walked)
            shaped_areas(s, keep_empty, plain_area, areas);
        else
            single_cell_areas(s, req, user, areas);
    }

    // Step 6.
    if (areas.empty() && keep_empty)
        push_default_area(areas, s.origin);
    out.cells = std::move(s.cells);
}

// With wide_search false the confused single-cell mode cannot arise here, and keep_empty asks for
// an area even with nobody in reach. The view filter is on, but takes effect only for a skill that
// refines its targets.
action_targets_t& skill_target_cells(action_targets_t& out, const info::skillinf_t& record, unit::unit_t& user,
                                     int direction)
{
    seeded_range_t area;
    area.id = effective_area_range_id(record);
    if (area.id == 0)
        area.rng.set_state(0);
    resolve_action_targets(out, record, range_request_t{}, record.refines_targets(), user, direction, true, false,
                           true, area);
    return out;
}

// The caller supplies the area id and its generator. The view filter is off, so an every-cell area
// is not narrowed by view, and the confused single-cell mode is possible when both flags are true.
action_targets_t& ai_target_cells(action_targets_t& out, const info::skillinf_t& record, const seeded_range_t& area,
                                  unit::unit_t& user, int direction, bool keep_empty, bool wide_search)
{
    resolve_action_targets(out, record, range_request_t{}, record.refines_targets(), user, direction, keep_empty,
                           wide_search, false, area);
    return out;
}

} // namespace tovel::battle::logic
