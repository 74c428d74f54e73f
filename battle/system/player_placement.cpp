// Player placement: where the player stands when the script gives no cell.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <iterator>
#include <set>

#include "battle/floor/floor.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_add.h"
#include "battle/logic/effect.h"
#include "battle/logic/pipeline.h"
#include "battle/logic/range_floor.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"

namespace tovel::battle {

namespace {

// The rooms' rectangles: the loaded floor's own, else the bounding boxes of the rules' room
// cells (1-based room numbers in room order).
std::vector<stratum::grid_rect_t> room_rects(const floor_view_t& view)
{
    std::vector<stratum::grid_rect_t> rects;
    if (view.floor) {
        for (int32_t r = 0; r < view.floor->room_count(); ++r)
            rects.push_back(view.floor->room_rect(r));
        return rects;
    }
    if (!view.cells)
        return rects;
    const int32_t w = view.cells->width(), h = view.cells->height();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t room = view.cells->cell_at_index(x + y * w).room;
            if (room < 1)
                continue;
            if (rects.size() < size_t(room))
                rects.resize(size_t(room), stratum::grid_rect_t{INT_MAX, INT_MAX, INT_MIN, INT_MIN});
            stratum::grid_rect_t& r = rects[size_t(room - 1)];
            r.x0 = std::min(r.x0, x);
            r.y0 = std::min(r.y0, y);
            r.x1 = std::max(r.x1, x + 1);
            r.y1 = std::max(r.y1, y + 1);
        }
    for (stratum::grid_rect_t& r : rects)
        if (r.x0 == INT_MAX)
            r = {0, 0, 0, 0};
    return rects;
}

// The skill whose condition effects a run that is still being set up gives back to the player.
constexpr int32_t setup_condition_skill = 0x1000055;
// Persistent integer 22: above 0 while a run is being set up.
constexpr int32_t setup_run_index = 22;

// The level word of a condition effect for a unit's side: the third for a top unit, the second
// for any other unit of the other side, the first for the party.
int32_t effect_level_for(const info::skillinf_t& effect, const unit::unit_t& unit)
{
    const uint8_t side = second_flag_byte(unit);
    return effect.condition_duration((side & 0x02) ? 2 : side != 0 ? 1 : 0);
}

// The hold the previous player had on another unit passes to the new player, who took its link
// record over: the record is renamed to the new serial and completed while the held unit
// exists; otherwise the held unit is let go.
system_t::player_link_t carry_over_link(unit::player_unit_t& player, const unit::player_unit_t* previous)
{
    system_t::player_link_t link;
    std::shared_ptr<unit::hug_t> previous_link = previous ? previous->hug.owned : nullptr;
    if (player.hug.owned) {
        unit::serial_map_t serials;
        if (previous)
            serials[previous->serial] = player.serial;
        player.relink(serials);
        if (const std::shared_ptr<unit::hug_t>& kept = player.hug.owned) {
            link.holder = kept->first_serial;
            link.held = kept->second_serial;
            previous_link.reset();
        }
    }
    if (previous_link)
        link.released = previous_link->second_serial;
    return link;
}

} // namespace

stratum::grid_point_t system_t::player_start_cell(stratum::grid_point_t cell)
{
    if (cell.x != INT_MIN && cell.y != INT_MIN)
        return cell;
    const std::vector<stratum::grid_rect_t> rects = room_rects(floor_view);
    stratum::grid_rect_t room{0, 0, 0, 0};
    if (!rects.empty()) {
        // The room follows the next output of the placing generator, which is not advanced.
        Xorshift::xorshift_t<64> copy = generators.rlocate;
        const uint32_t k = copy() % uint32_t(rects.size());
        room = rects[k];
    } else {
        // A floor without rooms: its centre cell.
        const int32_t w = floor_view.cells ? floor_view.cells->width() : floor_view.floor ? floor_view.floor->width() : 0;
        const int32_t h = floor_view.cells ? floor_view.cells->height() : floor_view.floor ? floor_view.floor->height() : 0;
        room = {0, 0, w, h};
    }
    if (cell.x == INT_MIN)
        cell.x = room.x0 + (room.x1 - room.x0) / 2;
    if (cell.y == INT_MIN)
        cell.y = room.y0 + (room.y1 - room.y0) / 2;
    return cell;
}

std::shared_ptr<unit::player_unit_t> system_t::make_player_unit(int32_t id, stratum::grid_point_t cell,
                                                                int32_t direction, int32_t mode)
{
    const info::unitinf_t* row = tables::btUnit.find(id);
    if (!row)
        return nullptr;
    const std::shared_ptr<unit::player_unit_t> previous = get_player();
    const double previous_hp = previous ? previous->effective_hp() : DBL_MAX;
    unit::unit_init_t init;
    init.owner = this;
    init.serial = int32_t(take_serial(serial_counter));
    init.data = row;
    init.x = cell.x;
    init.z = cell.y;
    init.dir = direction;
    init.type = 0x01;
    seed_unit(init);
    if (previous)
        unit::take_over_from(init, *previous);
    auto player = std::make_shared<unit::player_unit_t>(init);
    const double own = player->effective_hp();
    player->set_hp(std::max(own <= previous_hp ? own : previous_hp, 1.0));
    player_cache = player;
    add_unit(player);
    const player_link_t link = carry_over_link(*player, previous.get());
    // Every other player unit leaves the battle.
    std::vector<unit_ptr> retired;
    ++units_revision;
    for (auto it = units.begin(); it != units.end();) {
        if (!it->second) {
            it = units.erase(it);
        } else if (it->second->is_player() && it->second != player) {
            retired.push_back(it->second);
            it = units.erase(it);
        } else {
            ++it;
        }
    }
    data::set_signed_value(0, id);
    if (placement_hooks.player_made)
        placement_hooks.player_made(player, mode, retired, link);
    return player;
}

system_t::placement_result_t system_t::set_player(int32_t id, stratum::grid_point_t cell, int32_t direction,
                                                  bool keep_hp)
{
    placement_result_t result;
    cell = player_start_cell(cell);
    if (direction == -1)
        direction = 4;
    result.player = make_player_unit(id, cell, direction, 5);
    if (!result.player)
        return result;
    const logic::floor_cells_t* floor = floor_view.cells;
    const bool inside = floor && uint32_t(cell.x) < uint32_t(floor->width()) && uint32_t(cell.y) < uint32_t(floor->height());
    last_player_cell = inside ? cell.x + cell.y * floor->width() : -1;
    // Listed active companions in id order, then active ids the list does not hold.
    const std::set<int32_t>& active = data::active_valets().get();
    std::vector<int32_t> order;
    for (const auto& [valet_id, record] : data::valets().get())
        if (active.count(valet_id))
            order.push_back(valet_id);
    for (int32_t valet_id : active)
        if (std::find(order.begin(), order.end(), valet_id) == order.end())
            order.push_back(valet_id);
    stratum::grid_point_t anchor{result.player->x, result.player->z};
    for (int32_t valet_id : order) {
        if (auto made = add_valet(valet_id, anchor, false, keep_hp, false)) {
            result.companions.push_back(made);
            anchor = {made->x, made->z};
        }
    }
    if (no_first_flag) {
        no_first_flag = false;
        if (placement_hooks.first_placement)
            placement_hooks.first_placement(result.player);
    }
    result.ok = true;
    return result;
}

std::shared_ptr<unit::player_unit_t> system_t::place_active_player(int32_t id)
{
    const std::shared_ptr<unit::player_unit_t> current = get_player();
    if (!current) {
        const placement_result_t placed = set_player(id, {INT_MIN, INT_MIN}, -1, false);
        return placed.ok ? placed.player : nullptr;
    }
    return make_player_unit(id, {current->x, current->z}, current->dir, 1);
}

system_t::condition_settlement_t system_t::place_unit_conditions(unit::unit_t& unit, bool player)
{
    condition_settlement_t settled;
    std::set<int32_t> removed;
    if (const data::condition_map_t* carried = unit.condition_map(); carried && !carried->empty()) {
        const std::vector<int32_t> before = logic::condition_ids(unit);
        if (data::remove_unkept_entries(unit.condition_map_mut()).changed) {
            const std::vector<int32_t> after = logic::condition_ids(unit);
            std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                                std::inserter(removed, removed.end()));
            settled.conditions_changed = true;
            unit.invalidate_cache();
            // The unit takes back the record it was made with (a form a lost condition gave it ends).
            settled.look_changed = unit.base_data && unit.set_data(unit.base_data, false, false, 0);
        }
    }
    const std::vector<int32_t>& values = data::signed_values();
    if (player && values.size() > size_t(setup_run_index) && values[setup_run_index] > 0) {
        data::set_signed_value(setup_run_index, -1);
        if (const info::skillinf_t* skill = tables::btSkill.find(setup_condition_skill)) {
            for (const info::skillinf_t* effect : logic::effect_records_of(*skill)) {
                if (logic::effect_kind(*effect) != 4)
                    continue;
                const int32_t id = effect->condition_id();
                const info::conditioninf_t* row = removed.count(id) ? tables::btCondition.find(id) : nullptr;
                if (!row)
                    continue;
                if (logic::add_condition_to_unit(unit, unit, *row, 0, effect_level_for(*effect, unit), 0).added)
                    settled.conditions_changed = true;
            }
        }
    }
    if ((settled.look_changed || settled.conditions_changed) && placement_hooks.conditions_settled)
        placement_hooks.conditions_settled(unit, settled);
    return settled;
}

void system_t::place_party()
{
    if (const std::shared_ptr<unit::player_unit_t> player = get_player())
        place_unit_conditions(*player, true);
    std::set<int32_t> present;
    logic::walk_units(ordered_units, walk_depth, [&](uint32_t, unit::unit_t& companion) {
        place_unit_conditions(companion, false);
        present.insert(companion.data_id());
        return false;
    });
    // Companions who are not in this battle carry no conditions into it.
    data::party_condition_part_t& party = data::party_condition();
    party.touch();
    for (auto& [id, record] : party.edit().valets) {
        if (present.count(id) || record.get().conditions.empty())
            continue;
        record.edit().conditions.clear();
    }
}

} // namespace tovel::battle
