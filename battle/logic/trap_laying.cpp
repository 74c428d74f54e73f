/*
 * Lays traps on the battle floor in two ways: in rings around the acting npc, or scattered over a
 * share of the free room cells. Both first settle the cells, then draw a kind by weight for each
 * one and hand it to the battle. The callbacks of one order's traps share a counter, which a
 * discard suborder also holds. All draws come from a copy of a stored generator; the ring form
 * leaves the original where it was, the room form moves it one step.
 */
#include "battle/logic/trap_laying.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "data/battle_message.h"
#include "data/bt_param.h"
#include "data/info_records.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace {

// The suborder takes its own share of the counter, which therefore outlives the compute call that
// made it.
void push_discard(act::action_t& order, const std::shared_ptr<int32_t>& counter)
{
    auto discard = std::make_unique<act::discard_object_t<4>>();
    discard->object = counter;
    order.suborders.push_back(std::move(discard));
}

// The cell must be on the floor. Both callers ensure that, one by bounds tests and the other by
// deriving x and y from a floor index.
bool object_at(system_t& battle, int32_t x, int32_t y)
{
    return battle.cell_index.any_at(uint32_t(system_t::cell_number(x, y)));
}

} // namespace

// Room numbers start at 1, so cells with room 0 are left out. Without a floor the result is empty.
room_cells_t room_cells(system_t& battle, xorshift64_t& engine, bool free_only)
{
    room_cells_t out;
    const floor_cells_t* floor = battle.floor_view.cells;
    if (!floor)
        return out;
    const std::shared_ptr<unit::player_unit_t> player = battle.get_player();
    const int32_t w = floor->width();
    int32_t rooms = 0;
    for (int32_t i = 0; i < w * floor->height(); ++i)
        rooms = std::max(rooms, floor->cell_at_index(i).room);
    for (int32_t room = 1; room <= rooms; ++room)
        for (int32_t i = 0; i < w * floor->height(); ++i) {
            const floor_cell_t c = floor->cell_at_index(i);
            if (c.room != room || !c.passable)
                continue;
            // Counted before the free test, so total covers every passable room cell while cells
            // may hold fewer.
            ++out.total;
            const int32_t x = i % w, y = i / w;
            if (free_only && ((player && player->x == x && player->z == y) || object_at(battle, x, y)))
                continue;
            out.cells.push_back(i);
        }
    // Shuffling the whole list lets a caller cut it to any length and still have a random sample.
    shuffle_ints_xorshift64(engine, out.cells);
    return out;
}

// Having no kinds to lay still returns true, but then no counter or log line is added.
bool add_trap_t::compute(snapshot_list_t&)
{
    auto* npc = dynamic_cast<unit::npc_unit_t*>(user->unit);
    if (!npc || !system)
        return true;
    system_t& battle = *system;
    xorshift64_t copy = get_ai(*npc).rng[2];
    const unit::unit_t& u = *user->unit;
    const floor_cells_t* floor = battle.floor_view.cells;
    std::vector<int> rings[4];
    for (int32_t y = u.z - 4; y < u.z_end + 4; ++y)
        for (int32_t x = u.x - 4; x < u.x_end + 4; ++x) {
            if (x >= u.x && x < u.x_end && y >= u.z && y < u.z_end)
                continue;
            // A cell belongs to the innermost ring with a positive count that reaches it. If ring
            // 0 has count 0 and ring 1 has 2, the cells next to the unit fall to ring 1.
            for (int32_t i = 0; i < 4; ++i) {
                const int8_t count = effect->trap_count(size_t(i));
                if (count <= 0)
                    continue;
                // Ring i reaches i + 1 cells out: for a unit covering only x = 5, ring 0 accepts x
                // from 4 to 6.
                if (x < u.x - 1 - i || x >= u.x_end + 1 + i || y < u.z - 1 - i || y >= u.z_end + 1 + i)
                    continue;
                if (floor && x >= 0 && y >= 0 && x < floor->width() && y < floor->height() &&
                    floor->cell({x, y}).passable && !object_at(battle, x, y))
                    rings[i].push_back(x + y * floor->width());
                // Leaving here even when the cell was unusable keeps a blocked cell from being
                // offered to an outer ring.
                break;
            }
        }
    // Chance thins a ring first and the count caps what is left: of 10 cells 6 may pass, and a
    // count of 4 keeps 4 of those. A chance of 1 or more draws nothing.
    for (int32_t i = 0; i < 4; ++i) {
        std::vector<int>& list = rings[i];
        if (list.empty())
            continue;
        const float chance = effect->trap_chance(size_t(i));
        if (chance < 1.0f) {
            std::vector<int> kept;
            for (int c : list)
                if (bernoulli_xorshift64(copy, chance))
                    kept.push_back(c);
            list.swap(kept);
        }
        const size_t c = size_t(std::max<int8_t>(effect->trap_count(size_t(i)), 0));
        if (list.size() > c) {
            shuffle_ints_xorshift64(copy, list);
            list.resize(c);
        }
    }
    std::vector<weighted_entry_t> kinds;
    std::vector<const info::unitinf_t*> records;
    double total = 0.0;
    for (uint32_t k = 0;; ++k) {
        const int32_t id = tuning::laid_trap_id(int32_t(k));
        if (id == 0)
            break;
        const info::unitinf_t* r = tables::btUnit.find(id);
        if (!r || r->id != id)
            continue;
        const double weight = tuning::laid_trap_weight(int32_t(k));
        // The entry stores the position in records, not k, because ids without a record are
        // skipped. The total likewise sums only the kept weights.
        kinds.push_back({weight, int(records.size())});
        records.push_back(r);
        total += weight;
    }
    if (kinds.empty())
        return true;
    auto counter = std::make_shared<int32_t>(0);
    // Without a floor the rings are empty, so the fallback width is never used to place a trap.
    const int32_t w = floor ? floor->width() : 1;
    for (const std::vector<int>& list : rings)
        for (int c : list) {
            const int picked = weighted_pick_xorshift64_total(copy, kinds, total);
            battle.add_trap(*records[size_t(picked)], {c % w, c / w}, 0, 0, callback_held_by(counter));
        }
    push_discard(*order, counter);
    const int16_t text = effect->ring_laying_text_id();
    if (text != 0) {
        // The cast through uint16_t stops sign extension: a stored -1 becomes 65535, not
        // 4294967295.
        data::battle_message_t m = data::expand_text_tags(uint32_t(uint16_t(text)), 0);
        const std::wstring name = u.lookup_name();
        const wchar_t* colour = first_flag_byte(u) ? L"[80ffff]" : second_flag_byte(u) ? L"[ff8000]" : L"[]";
        data::replace_text_tag(m, data::tag_unit, name.c_str(), colour);
        shared_wstring line = make_shared_wstring(m.text);
        act::push_show_log<5>(*order, line);
    }
    return true;
}

bool add_trap_ex_t::compute(snapshot_list_t&)
{
    unit::unit_t* acting = user->unit;
    if (!acting || acting->is_player() || !system)
        return false;
    auto* npc = dynamic_cast<unit::npc_unit_t*>(acting);
    if (!npc)
        return false;
    ai_t& ai = get_ai(*npc);
    // The mask clears bit 23, so two effect ids that differ only there read the same entry.
    const packed_value_t& entry = data::find_bt_param(int32_t(uint32_t(effect->id) & 0xFF7FFFFFu));
    const data::weighted_unit_list_t kinds = data::resolve_unit_entries(entry, uint32_t(ai.trap_ex_index));
    // Advances before the checks below, so a call that ends up laying nothing still uses up an
    // index.
    ai.trap_ex_index += 1;
    if (kinds.entries.empty())
        return false;
    system_t& battle = *system;
    xorshift64_t copy = battle.generators.rtrap;
    // The stored generator moves one step however many draws the copy makes, so its state does not
    // depend on the number of cells or traps.
    battle.generators.rtrap.discard(1);
    const double ratio = data::param_number(entry, "area-ratio", 0.25);
    room_cells_t cells = room_cells(battle, copy, true);
    // Halves round to even: 10 free cells at 0.25 give 2.5 and so 2 traps, while 30 give 7.5 and
    // so 8. A ratio of 1 or more keeps all the cells.
    const double k = round_half_even_double(double(cells.cells.size()) * ratio);
    if (k < double(cells.cells.size()))
        cells.cells.resize(k < 0.0 ? 0 : size_t(k));
    if (cells.cells.empty())
        return false;
    std::vector<weighted_entry_t> entries;
    for (size_t i = 0; i < kinds.entries.size(); ++i)
        entries.push_back({kinds.entries[i].weight, int(i)});
    auto counter = std::make_shared<int32_t>(0);
    const int32_t w = battle.floor_view.cells ? battle.floor_view.cells->width() : 1;
    while (!cells.cells.empty()) {
        const int picked = weighted_pick_xorshift64_total(copy, entries, kinds.total);
        const int c = cells.cells.back();
        cells.cells.pop_back();
        battle.add_trap(*kinds.entries[size_t(picked)].unit, {c % w, c / w}, 0, 0, callback_held_by(counter));
    }
    push_discard(*order, counter);
    return true;
}

} // namespace tovel::battle::logic
