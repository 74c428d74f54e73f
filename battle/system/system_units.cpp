// The battle's unit registry: the walks and queries over its unit maps and the cached cell lists.
#include <algorithm>
#include <climits>

#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "data/info_records.h"

namespace tovel::battle {

using logic::walk_scope_t;
using logic::walk_units;
using unit::unit_t;

namespace {

bool qualifies(const unit_t& u, bool alive)
{
    return !alive || is_alive(u);
}

} // namespace

// The units map holds the owning reference; units_by_id is weak and keeps only the newest unit of
// each id. The ordered walks do not see the unit until register_unit is called as well.
void system_t::add_unit(const unit_ptr& unit)
{
    if (!unit)
        return;
    units[uint32_t(unit->serial)] = unit;
    // Lets every_unit_map notice a change that leaves the number of units the same, such as one
    // removed and one added.
    ++units_revision;
    if (unit->data)
        units_by_id[unit->data->id] = unit;
    // Inert units are what unit_cells lists, so its cache is dropped when one comes or goes.
    if (unit->data && unit->data->inert())
        drop_unit_cells();
}

void system_t::register_unit(const unit_ptr& unit, uint32_t order_key)
{
    if (unit)
        ordered_units[order_key] = unit;
}

void system_t::remove_unit(uint32_t serial)
{
    auto it = units.find(serial);
    if (it == units.end())
        return;
    // Has to come before the erase, which may destroy the unit being read. Weak entries in the
    // other maps stay behind, so their readers must cope with a failed lock.
    if (it->second->data && it->second->data->inert())
        drop_unit_cells();
    units.erase(it);
    ++units_revision;
}

logic::unit_map_t<unit_t>& system_t::every_unit_map()
{
    every_unit_cache_t& c = every_unit_cache;
    // Rebuilt only when no walk over this map is running, since clearing it would break the walk's
    // iterators. A nested caller gets the map as it was when the outer walk began.
    if (every_unit_walk_depth == 0 &&
        (!c.made || c.revision != units_revision || c.unit_count != units.size())) {
        c.units.clear();
        for (const auto& [serial, u] : units)
            if (u)
                c.units.emplace(serial, u);
        c.revision = units_revision;
        c.unit_count = units.size();
        c.made = true;
    }
    return c.units;
}

// The cache is weak and does not keep the player alive. When it is empty or has expired the units
// are searched again, so a battle without a player pays for the search on each call.
std::shared_ptr<unit::player_unit_t> system_t::get_player()
{
    if (auto cached = player_cache.lock())
        return cached;
    std::shared_ptr<unit::player_unit_t> found;
    for (const auto& [serial, u] : units)
        if (u->is_player()) {
            found = std::dynamic_pointer_cast<unit::player_unit_t>(u);
            break;
        }
    player_cache = found;
    return found;
}

unit::action_list_t system_t::player_voice_lines(int32_t situation)
{
    unit::action_list_t lines;
    if (const std::shared_ptr<unit::player_unit_t> player = get_player(); player && player->can_act(situation))
        player->offer_action(lines, situation);
    return lines;
}

// The result is sorted because rect_hits_cell_set uses a binary search on it. Each unit or object
// adds only the cell of its own position, not its whole area, and an object without a position
// adds -1.
std::vector<int32_t> system_t::sorted_cells(bool objects)
{
    std::vector<int32_t> cells;
    if (objects) {
        cell_index.refresh();
        for (const auto& e : cell_index.entries()) {
            const int32_t id = e.object->data ? e.object->data->id : 0;
            if (id != 1015 && id != 1016)
                continue;
            const unit::cell_pos_t* p = e.object->position_ref();
            cells.push_back(p ? cell_number(p->x, p->z) : -1);
        }
    } else {
        for (const auto& [serial, u] : units)
            if (u->data && u->data->inert())
                cells.push_back(cell_number(u->x, u->z));
    }
    std::sort(cells.begin(), cells.end());
    return cells;
}

const std::vector<int32_t>& system_t::unit_cells()
{
    if (!unit_cells_cache)
        unit_cells_cache = std::make_unique<std::vector<int32_t>>(sorted_cells(false));
    // The reference is good only until drop_unit_cells runs; special_object_cells hands out a copy
    // instead.
    return *unit_cells_cache;
}

std::vector<int32_t> system_t::special_object_cells()
{
    if (!object_cells_cache)
        object_cells_cache = std::make_unique<std::vector<int32_t>>(sorted_cells(true));
    return *object_cells_cache;
}

bool system_t::rect_hits_cell_set(const stratum::grid_rect_t& rect)
{
    if (!object_cells_cache)
        special_object_cells();
    const std::vector<int32_t>& cells = *object_cells_cache;
    // A floor without such objects (most of them) has nothing to look for under any unit.
    if (cells.empty())
        return false;
    for (int64_t y = rect.y0; y < rect.y1; ++y)
        for (int64_t x = rect.x0; x < rect.x1; ++x)
            if (std::binary_search(cells.begin(), cells.end(), cell_number(int32_t(x), int32_t(y))))
                return true;
    return false;
}

// Returns the preset unchanged when no trap fits. Otherwise its word and byte are carried over and
// the trap and code are replaced.
system_t::special_trap_t system_t::find_special_trap(const special_trap_t& preset)
{
    special_trap_t picked = preset;
    bool taken = false;
    cell_index.refresh();
    for (const auto& e : cell_index.entries()) {
        if (!e.object->data || e.object->data->trap.subkind != 2)
            continue;
        auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(e.object);
        if (!trap)
            continue;
        const int32_t code = trap->no;
        const bool final_code = code == INT_MIN + 3 || code == INT_MIN + 5 || code == INT_MIN + 7;
        // INT_MIN + 2 outranks INT_MIN + 1, and among equals the later trap wins: +1 then +2 gives
        // +2, and +2 then +1 stays +2. A final code beats both and ends the search. The taken flag
        // keeps a +2 that came with the preset from shutting out a +1 found here.
        const bool take = final_code || code == INT_MIN + 2 || (code == INT_MIN + 1 && !(taken && picked.code == INT_MIN + 2));
        if (!take)
            continue;
        picked = {trap, 4, code, preset.word, preset.byte};
        taken = true;
        if (final_code)
            break;
    }
    return picked;
}

// Counts only registered units; one that was merely passed to add_unit is not seen. The callback
// returns false to keep the walk going to the end.
int32_t system_t::count_live_units()
{
    int32_t n = 0;
    walk_units(ordered_units, walk_depth, [&](uint32_t, unit_t& u) {
        n += is_alive(u) ? 1 : 0;
        return false;
    });
    return n;
}

bool system_t::has_any_unit(bool alive)
{
    return walk_units(ordered_units, walk_depth, [&](uint32_t, unit_t& u) { return qualifies(u, alive); });
}

system_t::unit_ptr system_t::unit_by_id(int32_t id, bool alive)
{
    // An id of 0 stands for no unit, although add_unit would file a record with that id.
    if (id == 0)
        return nullptr;
    auto it = units_by_id.find(id);
    if (it == units_by_id.end())
        return nullptr;
    unit_ptr u = it->second.lock();
    return u && qualifies(*u, alive) ? u : nullptr;
}

bool system_t::has_unit(int32_t id, bool alive)
{
    return unit_by_id(id, alive) != nullptr;
}

// Meant to be compared as pairs: a unit with bit 0 in its first flag byte comes before any stored
// key that is not negative, and one with no side or no stored key gets INT_MAX and goes to the
// end.
std::pair<int32_t, int32_t> system_t::turn_order_key(const unit_t& unit) const
{
    const uint8_t side = first_flag_byte(unit);
    if (side & 0x01)
        return {-1, 0};
    if (side != 0) {
        auto it = turn_keys.find(uint32_t(unit.serial));
        if (it != turn_keys.end())
            return it->second;
    }
    return {INT_MAX, 0};
}

std::vector<system_t::unit_ptr> system_t::find_units(bool alive)
{
    std::vector<unit_ptr> out;
    walk_units(ordered_units, walk_depth, [&](uint32_t, unit_t& u) {
        // Units with the darkness passive are left out here, though count_live_units and
        // first_unit still see them.
        if (qualifies(u, alive) && !u.has_passive(info::passive::darkness))
            out.push_back(std::static_pointer_cast<unit_t>(u.shared_from_this()));
        return false;
    });
    return out;
}

system_t::unit_ptr system_t::first_unit(bool alive)
{
    unit_ptr found;
    walk_units(ordered_units, walk_depth, [&](uint32_t, unit_t& u) {
        if (!qualifies(u, alive))
            return false;
        found = std::static_pointer_cast<unit_t>(u.shared_from_this());
        return true;
    });
    return found;
}

system_t::unit_ptr system_t::last_live_unit()
{
    unit_ptr found;
    walk_units(ordered_units, walk_depth, [&](uint32_t, unit_t& u) {
        // Overwritten at each live unit, so the one with the highest key remains. The player is
        // the answer only when no registered unit is alive.
        if (is_alive(u))
            found = std::static_pointer_cast<unit_t>(u.shared_from_this());
        return false;
    });
    if (found)
        return found;
    unit_ptr player = get_player();
    return player && is_alive(*player) ? player : nullptr;
}

// Tries the given key first and falls back to a search by identity, so an outdated key still finds
// the unit.
logic::unit_map_t<unit_t>::iterator system_t::find_ordered(const unit_t& unit, uint32_t order_key)
{
    auto it = ordered_units.find(order_key);
    if (it != ordered_units.end() && it->second.lock().get() == &unit)
        return it;
    for (it = ordered_units.begin(); it != ordered_units.end(); ++it)
        if (it->second.lock().get() == &unit)
            return it;
    return ordered_units.end();
}

system_t::unit_ptr system_t::previous_unit(const unit_t& unit, uint32_t order_key, bool alive)
{
    {
        walk_scope_t scope(walk_depth);
        // For a unit that is not registered this is end(), and the walk back then starts at the
        // last entry. With no fitting unit before it, the player is returned if it qualifies.
        auto it = find_ordered(unit, order_key);
        // Down to the first entry, no wrapping; nested walks leave expired entries in place.
        while (it != ordered_units.begin()) {
            --it;
            unit_ptr u = it->second.lock();
            if (u && qualifies(*u, alive))
                return u;
        }
    }
    unit_ptr player = get_player();
    return player && qualifies(*player, alive) ? player : nullptr;
}

// The key itself need not exist: with keys 0, 2 and 5, both 2 and 3 lead to the unit at 5, and 5
// leads to null. There is no wrap and no fallback to the player, unlike in previous_unit.
system_t::unit_ptr system_t::next_unit(uint32_t order_key, bool alive)
{
    walk_scope_t scope(walk_depth);
    for (auto it = ordered_units.upper_bound(order_key); it != ordered_units.end(); ++it) {
        unit_ptr u = it->second.lock();
        if (u && qualifies(*u, alive))
            return u;
    }
    return nullptr;
}

// Any failure gives an empty candidate, so callers test its record. With alive false, a fallen
// unit of this id that still exists is enough to refuse.
system_t::summon_candidate_t system_t::summon_candidate(int32_t id, bool alive)
{
    if (has_unit(id, alive))
        return {};
    auto player = get_player();
    if (!player)
        return {};
    const info::unitinf_t* record = tables::btUnit.find(id);
    if (!record)
        return {};
    return {0, player, record};
}

bool system_t::can_summon(int32_t id)
{
    // Says nothing about room on the floor: add_valet can still return null when it finds no free
    // cell.
    return summon_candidate(id, true).record != nullptr;
}

// Changes the list while it looks: dead or expired units are removed from the back until a live
// one is met. Dead ones in front of that one stay until it falls too.
bool system_t::has_live_top()
{
    while (!top_units.empty()) {
        unit_ptr u = top_units.back().lock();
        if (u && is_alive(*u))
            return true;
        top_units.pop_back();
    }
    return false;
}

} // namespace tovel::battle
