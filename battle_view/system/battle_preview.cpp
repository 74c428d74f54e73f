// The target previews of the battle's menus: the cells a skill reaches, what it aims at and the
// units it would hit, drawn by the loaded floor while the menu holds the handle.
#include "battle_view/system/battle_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "battle/floor/floor.h"
#include "battle_view/hud/arrow.h"
#include "battle_view/hud/interface.h"
#include "battle/logic/formation.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/player_skill_state.h"
#include "battle/logic/targeting.h"
#include "battle_view/system/battle_io.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "data/info_records.h"

namespace tovel::battle {

namespace {

using stratum::grid_point_t;
using points_t = std::vector<grid_point_t>;

// 327670 in decimal, used for both x and z, so all units moved aside share one cell.
constexpr std::int32_t far_away = 0x4FFF6;

// Leaves the list ordered by grid_point_less with each cell once. The binary search and the set
// difference in preview_cells rely on exactly this order, so a change of comparator here must be
// made there too.
void sort_points(points_t& p)
{
    std::sort(p.begin(), p.end(), stratum::grid_point_less);
    p.erase(std::unique(p.begin(), p.end(), [](const grid_point_t& a, const grid_point_t& b) { return a.x == b.x && a.y == b.y; }),
            p.end());
}

// The rectangle is half open: x1 and y1 are not part of it. With x0 3, x1 5, y0 2 and y1 3 it
// appends (3,2) and (4,2); a rectangle without width or height appends nothing. Cells already in
// the list are not looked for, so overlapping units leave duplicates until sort_points runs.
void append_rect_cells(points_t& out, const stratum::grid_rect_t& r)
{
    for (std::int32_t y = r.y0; y < r.y1; ++y)
        for (std::int32_t x = r.x0; x < r.x1; ++x)
            out.push_back({x, y});
}

// Units out of the player's sight stand far outside the floor while the targets are resolved,
// so the resolution does not see them; they are back at their cells on every exit.
class moved_aside_t {
public:
    moved_aside_t(system_t& battle, const unit::player_unit_t& player, const info::skillinf_t& skill,
                  const player_sight_t& sight)
    {
        // Two separate reasons to move units, and repositions() takes precedence:
        // previews_units_only() counts only for a skill that does not reposition.
        const bool out_of_sight = skill.repositions();
        const bool unflagged = !out_of_sight && skill.previews_units_only();
        // With nothing to move, saved_ stays empty and the destructor restores nothing.
        if (!sight.any || (!out_of_sight && !unflagged))
            return;
        for (const auto& [key, u] : battle.units) {
            if (!u || u.get() == &player)
                continue;
            // For a repositioning skill the units that go are those with hidden at 0 which the
            // player does not see; one with any hidden bit set stays. In the other mode sight
            // plays no part: every unit whose lowest hidden bit is clear goes, and only units with
            // that bit set remain to be resolved.
            const bool move = out_of_sight ? (u->hidden == 0 && !sight.sees(player, *u)) : (u->hidden & 0x01) == 0;
            if (!move)
                continue;
            // The cell is recorded before the move, since x and z are what the destructor needs to
            // put back. The shared pointer keeps the unit alive until then.
            saved_.push_back({u, u->x, u->z});
            u->move_to(far_away, far_away);
        }
    }
    ~moved_aside_t()
    {
        for (const saved_t& s : saved_)
            s.unit->move_to(s.x, s.z);
    }
    moved_aside_t(const moved_aside_t&) = delete;
    moved_aside_t& operator=(const moved_aside_t&) = delete;

private:
    struct saved_t {
        std::shared_ptr<unit::unit_t> unit;
        std::int32_t x, z;
    };
    std::vector<saved_t> saved_;
};

// Without floor cells no cell counts as reachable, so the reach of the area is left unmarked.
bool reachable_cell(const logic::floor_cells_t* floor, const grid_point_t& p)
{
    return floor && floor->cell(p).passable;
}

// A unit gets a box only if it is not hidden, its actor is not fading on the view, and the player
// sees it. Without a view the fading test is skipped.
bool shown(system_t& battle, const unit::player_unit_t& player, const unit::unit_t& u, const player_sight_t& sight)
{
    if (logic::unit_is_hidden(u))
        return false;
    if (battle.view_ref && battle.view_ref->is_actor_fading(Interface::UNIT_ID(u.serial)))
        return false;
    return sight.sees(player, u);
}

// The cells of every unit of every area (a skill reaching every cell by unit positions).
points_t object_cells(const info::skillinf_t& skill, const std::vector<logic::target_area_t>& areas)
{
    points_t v;
    const std::uint32_t first = std::uint32_t(logic::skill_base_id(skill));
    const bool by_units = first == logic::range_every_cell || first == 0x220000F5u;
    // Both conditions must hold: the skill's base id is one of the two accepted here, and its
    // effective area is the every-cell range. Otherwise the list stays empty and the caller marks
    // the area's own cells alone.
    if (!by_units || logic::effective_area_range_id(skill) != logic::range_every_cell)
        return v;
    for (const logic::target_area_t& area : areas)
        for (const auto& u : area.units)
            if (u)
                append_rect_cells(v, u->rect());
    // A unit may stand in several areas, and its cells would then be listed more than once.
    sort_points(v);
    return v;
}

// The special skill of a player with a fixed attack reaches what that attack reaches, as the action
// resolves it: the special-skill state's range request (the attack's, with its kind-86 boosts),
// over the skill's area.
logic::action_targets_t& special_targets(logic::action_targets_t& out, const info::skillinf_t& skill,
                                          unit::player_unit_t& player)
{
    logic::special_skill_state_t state;
    logic::special_skill_state(state, player, &skill);
    logic::range_request_t request;
    request.id = std::uint32_t(state.skill_id);
    // The boosts are moved out, so state.area_boosts must not be read after this line.
    request.boosts = std::move(state.area_boosts);
    request.flag = state.mark;
    logic::seeded_range_t area;
    area.id = logic::effective_area_range_id(skill);
    // With no area id the generator is put to the fixed state 0 before the targets are resolved.
    if (area.id == 0)
        area.rng.set_state(0);
    logic::resolve_action_targets(out, skill, request, skill.refines_targets(), player, player.dir, true, false,
                                  true, area);
    return out;
}

// A thrown item that bursts (kind 10 of the two bursting classes) shows its burst around the aimed
// unit: the area of the item's own skill, resolved from the throw's reach. None for another item.
const logic::target_area_t* burst_area(logic::action_targets_t& out, const info::skillinf_t& skill,
                                       const info::skillinf_t& item_skill, unit::player_unit_t& player)
{
    const info::unitinf_t* row = tables::btUnit.find(item_skill.id);
    // The id is compared again because a lookup may answer with another record than the one asked
    // for.
    if (!row || row->id != item_skill.id || row->kind != 10 ||
        (std::uint32_t(row->base_id) != 0x21000061u && std::uint32_t(row->base_id) != 0x21000065u))
        return nullptr;
    // An item whose area is absent (0) or one of these ranges shows no burst, and the preview
    // keeps to the aimed cell.
    const std::uint32_t r = logic::effective_area_range_id(item_skill);
    if (r == 0 || r == logic::range_every_cell || r == 0x220000F1u || r == 0x220000F5u || r == 0x220000F6u ||
        r == 0x220000F7u || r == 0x220000FDu)
        return nullptr;
    logic::range_request_t request;
    request.id = std::uint32_t(logic::skill_base_id(skill));
    request.boosts = player.kind86_passives(&skill);
    logic::seeded_range_t area;
    area.id = r;
    logic::resolve_action_targets(out, skill, request, skill.refines_targets(), player, player.dir, true, false,
                                  true, area);
    // Only a single area with cells counts as a burst. The returned pointer points into out, so
    // the caller must keep out alive as long as it reads the area.
    if (out.areas.size() != 1 || out.areas.front().cells.empty())
        return nullptr;
    return &out.areas.front();
}

// A linear scan, because the yellow list it is asked about has not been sorted yet at that point.
bool contains(const points_t& list, const grid_point_t& q)
{
    return std::any_of(list.begin(), list.end(), [&](const grid_point_t& p) { return p.x == q.x && p.y == q.y; });
}

// Collects into four lists: a becomes orange, b yellow, c the boxes, and p holds the reach of an
// aimed use. Orange is finally p without the cells of b, so no cell of the reach is drawn in both
// colours: a reach of (1,0), (2,0), (3,0) with the aim at (3,0) gives orange (1,0), (2,0) and
// yellow (3,0).
preview_cells_t preview_cells(system_t& battle, unit::player_unit_t& player, const info::skillinf_t& skill,
                              const info::skillinf_t* item_skill, bool aimed, const player_sight_t& sight)
{
    logic::action_targets_t targets;
    if (skill.is_special() && player.has_fixed_attack())
        special_targets(targets, skill, player);
    else
        logic::skill_target_cells(targets, skill, player, player.dir);
    const std::vector<logic::target_area_t>& areas = targets.areas;
    const points_t v = object_cells(skill, areas);
    points_t a, b, c, p;
    // The reach goes to p when aimed, to be split later, and straight to yellow otherwise.
    points_t& t = aimed ? p : b;
    const bool units_only = skill.previews_units_only();
    if (!units_only) {
        // The area's own cells are marked only when there is exactly one area; with several, only
        // the unit cells in v remain.
        if (areas.size() == 1 && !areas.front().cells.empty()) {
            const logic::target_area_t& area = areas.front();
            // A sorted copy for the binary search below; area.cells itself keeps its order.
            points_t area_cells = area.cells;
            sort_points(area_cells);
            // The aim: the cell of a unit in sight nearest the player, the first on ties.
            bool has_aim = false;
            grid_point_t aim{};
            if (aimed && !area.units.empty()) {
                std::int64_t best = 0;
                for (const auto& u : area.units) {
                    if (!u || !sight.sees(player, *u))
                        continue;
                    points_t own;
                    append_rect_cells(own, u->rect());
                    for (const grid_point_t& q : own) {
                        // A unit covering several cells can lie partly outside the area; only its
                        // cells inside can be the aim.
                        if (!std::binary_search(area_cells.begin(), area_cells.end(), q, stratum::grid_point_less))
                            continue;
                        // Widened to 64 bits before subtracting, so the squares do not overflow.
                        // From a player at (5,5), cell (8,5) gives 9 and (6,7) gives 5, so (6,7)
                        // becomes the aim.
                        const std::int64_t dx = std::int64_t(q.x) - player.x, dy = std::int64_t(q.y) - player.z;
                        const std::int64_t d = dx * dx + dy * dy;
                        if (!has_aim || d < best || (d == best && stratum::grid_point_less(q, aim))) {
                            has_aim = true;
                            best = d;
                            aim = q;
                        }
                    }
                }
            }
            for (const grid_point_t& q : area.cells)
                if (reachable_cell(battle.floor_view.cells, q))
                    t.push_back(q);
            if (!area.units.empty()) {
                if (has_aim)
                    b.push_back(aim);
                const std::vector<logic::unit_ref_t>* hit = &area.units;
                // Declared outside the if because hit may point into it until the boxes are
                // collected.
                logic::action_targets_t burst;
                if (item_skill)
                    if (const logic::target_area_t* around = burst_area(burst, skill, *item_skill, player)) {
                        // The burst replaces the aimed cell instead of joining it, and the boxes
                        // then go around the units in the burst rather than those in the throw's
                        // reach. This is reached only if the throw's own area holds a unit.
                        b = around->cells;
                        hit = &around->units;
                    }
                if (!skill.repositions())
                    for (const auto& u : *hit)
                        if (u && shown(battle, player, *u, sight))
                            append_rect_cells(c, u->rect());
            }
        }
        t.insert(t.end(), v.begin(), v.end());
    } else {
        // A units-only skill shows no reach: the unit cells are yellow, and p stays empty.
        b = v;
    }
    // A gathering skill marks where the companions would stand.
    if (logic::skill_effect_kind(skill) == 55) {
        points_t gathered;
        if (logic::kind55_cells(skill, player, gathered))
            for (const grid_point_t& q : gathered) {
                // Every gathering cell gets a box, but turns orange only where it is not yellow
                // already.
                c.push_back(q);
                if (!contains(b, q))
                    a.push_back(q);
            }
    }
    sort_points(p);
    sort_points(b);
    sort_points(c);
    // Both inputs must be sorted by this same comparator, which the calls just above ensure. The
    // result is appended, so gathering cells already in a are kept.
    std::set_difference(p.begin(), p.end(), b.begin(), b.end(), std::back_inserter(a), stratum::grid_point_less);
    preview_cells_t out;
    auto below = [&](const points_t& list) {
        // The unit's z is the grid's y. For a player on row 10, a mark on row 11 does not count
        // and one on row 12 does. Boxes are not tested.
        return std::any_of(list.begin(), list.end(), [&](const grid_point_t& q) { return q.y > player.z + 1; });
    };
    out.below = below(a) || below(b);
    out.orange = std::move(a);
    out.yellow = std::move(b);
    out.boxes = std::move(c);
    return out;
}

std::vector<stratum::grid_no> cell_numbers(const points_t& points)
{
    std::vector<stratum::grid_no> out;
    // Cells with a negative coordinate are dropped before the conversion to a cell number.
    for (const grid_point_t& p : points)
        if (p.x >= 0 && p.y >= 0)
            out.push_back(stratum::grid_cell_index(p));
    return out;
}

} // namespace

player_sight_t player_sight(system_t& battle, const unit::unit_t& player)
{
    player_sight_t s;
    // Without floor cells the room stays -1, and any then depends on the unlimited range alone.
    if (battle.floor_view.cells)
        s.room = logic::room_index_at(*battle.floor_view.cells, {player.x, player.z});
    const unit::range_limit_t limit = player.range_limit();
    s.range = {limit.value, limit.unlimited};
    s.any = s.room != -1 || limit.unlimited;
    return s;
}

preview_arrow_t throw_arrow(std::int32_t x, std::int32_t y, std::int32_t d, float reach, float s)
{
    const grid_point_t step = stratum::dir_offset(std::uint32_t(d));
    const bool short_throw = std::fabs(s) < 1.0f;
    float r = reach - (short_throw ? 0.9f : 0.15f);
    switch (d) {
    case 0: r = short_throw ? std::min(r, 4.0f) : r * 0.8f; break;
    case 1:
    case 7: r = short_throw ? std::min(r, 4.0f) : r; break;
    case 3:
    case 5: r = short_throw ? std::min(r, 3.75f) : r; break;
    case 4: r = short_throw ? std::min(r, 3.75f) : r * 1.2f; break;
    default: break;
    }
    preview_arrow_t arrow;
    arrow.start[0] = float(x) + 0.35f * float(step.x);
    arrow.start[1] = float(y) + 0.35f * float(step.y);
    arrow.start[2] = (short_throw ? 0.75f : 1.5f) * 5.0f;
    arrow.end[0] = float(x) + r * float(step.x);
    arrow.end[1] = float(y) + r * float(step.y);
    arrow.end[2] = 3.75f;
    // The lower bound keeps the arc above zero when s is 0.
    arrow.arc = std::max(std::pow(s, 0.8333334f), 0.01f);
    return arrow;
}

std::shared_ptr<preview_t> make_preview(system_t& battle, const info::skillinf_t& skill,
                                        const info::skillinf_t* item_skill, bool aimed)
{
    auto player = battle.get_player();
    if (!player)
        return nullptr;
    const player_sight_t sight = player_sight(battle, *player);
    auto preview = std::make_shared<preview_t>();
    {
        // The inner block ends the life of aside, so the units are back on their cells before the
        // arrow and the drawers are made.
        const moved_aside_t aside(battle, *player, skill, sight);
        preview->cells = preview_cells(battle, *player, skill, item_skill, aimed, sight);
    }
    if (aimed && logic::skill_effect_kind(skill) == 1) {
        preview->arrow = throw_arrow(player->x, player->z, player->dir, float(skill.throw_range()), skill.effect_value);
        preview->has_arrow = true;
        // Facing 3, 4 or 5 sets the flag whatever the marked cells say, since the arrow itself is
        // not part of that test.
        if (player->dir >= 3 && player->dir <= 5)
            preview->cells.below = true;
    }
    // Without a loaded floor the drawers stay null, while the cells and the below flag are still
    // filled in.
    if (stratum::implement_t* floor = battle.floor_view.floor) {
        preview->drawers[0] = floor->grid_lines();
        preview->drawers[1] = floor->grid_points(cell_numbers(preview->cells.orange), preview_orange);
        preview->drawers[2] = floor->grid_points(cell_numbers(preview->cells.yellow), preview_yellow);
        preview->drawers[3] = floor->grid_boxes(cell_numbers(preview->cells.boxes));
    }
    // The arrow's numbers are set even without a 3D layer; only its drawer is then missing.
    if (preview->has_arrow && battle.view_ref && battle.view_ref->view && battle.view_ref->view->layer3d) {
        const preview_arrow_t& a = preview->arrow;
        const stratum::world_point_t s0 = stratum::grid_float_to_world_at(a.start[0], a.start[1], a.start[2]);
        const stratum::world_point_t s1 = stratum::grid_float_to_world_at(a.end[0], a.end[1], a.end[2]);
        preview->arrow_drawer = Interface::make_arrow(battle.view_ref->view->layer3d, {s0.x, s0.y, s0.z},
                                                      {s1.x, s1.y, s1.z}, a.arc);
    }
    return preview;
}

} // namespace tovel::battle

// ---- the interface's preview slots

namespace tovel::battle {

// Marks just the player's own cell in yellow; an empty pair without a player or a floor.
std::pair<std::shared_ptr<const void>, std::int32_t> io_t::get_room_of_player()
{
    auto player = system->get_player();
    stratum::implement_t* floor = system->floor_view.floor;
    if (!player || !floor)
        return {};
    return {floor->grid_points({stratum::grid_cell_index(stratum::grid_point_t{player->x, player->z})}, preview_yellow),
            0};
}

// The plain preview, with the reach in yellow and no arrow. A null skill gives an empty record, as
// a missing player does.
camp::caption_record_t io_t::get_targets(const info::skillinf_t* skill)
{
    auto preview = skill ? make_preview(*system, *skill, nullptr, false) : nullptr;
    if (!preview)
        return {};
    return {preview, std::uint8_t(preview->cells.below ? 1 : 0)};
}

// The menus hand the item's own skill as the second record; the aimed preview reads the skill.
camp::caption_record_t io_t::get_targets_of(const info::skillinf_t* skill, const info::skillinf_t* const& item_skill)
{
    auto preview = skill ? make_preview(*system, *skill, item_skill, true) : nullptr;
    if (!preview)
        return {};
    return {preview, std::uint8_t(preview->cells.below ? 1 : 0)};
}

} // namespace tovel::battle
