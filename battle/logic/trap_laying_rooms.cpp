// The trap-laying effects that cover the rooms (kind 63) and the chosen area (kind 90).
#include <climits>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/trap_laying.h"
#include "battle/system/system.h"
#include "battle/unit/names.h"
#include "battle/unit/npc.h"
#include "data/formulas.h"
#include "data/battle_message.h"
#include "data/info_records.h"
#include "data/numeric.h"

namespace tovel::battle::logic {

namespace {

const info::unitinf_t* trap_record(int32_t id)
{
    const info::unitinf_t* r = id != 0 ? tables::btUnit.find(id) : nullptr;
    return r && r->id == id ? r : nullptr;
}

stratum::grid_point_t cell_of(int32_t index, int32_t width, int32_t height)
{
    if (width <= 0 || index < 0 || index >= width * height)
        return {INT_MIN, INT_MIN};
    return {index % width, index / width};
}

// The counter's discard, then the text (0: none) naming the acting unit.
void finish_laying(act::action_t& order, const std::shared_ptr<int32_t>& counter, int32_t text,
                   const unit::unit_t& acting)
{
    auto discard = std::make_unique<act::discard_object_t<4>>();
    discard->object = counter;
    order.suborders.push_back(std::move(discard));
    if (text == 0)
        return;
    data::battle_message_t m = data::expand_text_tags(uint32_t(text), 0);
    unit::tagged_name(m, acting);
    shared_wstring line = make_shared_wstring(m.text);
    act::push_show_log<5>(order, line);
}

// The rectangle of the room (0-based) as the bounds of its cells; empty for -1.
stratum::grid_rect_t room_bounds(const floor_cells_t& floor, int32_t room)
{
    stratum::grid_rect_t r{0, 0, 0, 0};
    if (room < 0)
        return r;
    bool any = false;
    for (int32_t y = 0; y < floor.height(); ++y)
        for (int32_t x = 0; x < floor.width(); ++x) {
            if (floor.cell({x, y}).room != room + 1)
                continue;
            if (!any) {
                r = {x, y, x + 1, y + 1};
                any = true;
            }
            r.x0 = std::min(r.x0, x);
            r.y0 = std::min(r.y0, y);
            r.x1 = std::max(r.x1, x + 1);
            r.y1 = std::max(r.y1, y + 1);
        }
    return r;
}

} // namespace

bool add_trap_fr_t::compute(snapshot_list_t&)
{
    unit::unit_t* acting = user->unit;
    const info::unitinf_t* record = trap_record(effect->laid_trap_id());
    if (!acting || !dynamic_cast<unit::npc_unit_t*>(acting) || !record || !system)
        return true;
    system_t& battle = *system;
    xorshift64_t copy = battle.generators.rtrap;
    battle.generators.rtrap.discard(1);
    room_cells_t cells = room_cells(battle, copy, record->kind != 12);
    const float hidden_share =
        data::difficulty_reveals_floor(battle.difficulty) ? 0.0f : effect->hidden_share();
    const float revealed_share = effect->revealed_share();
    const floor_cells_t* floor = battle.floor_view.cells;
    const int32_t w = floor ? floor->width() : 0, h = floor ? floor->height() : 0;
    auto counter = std::make_shared<int32_t>(0);
    for (const auto& [share, reveal] : {std::pair{hidden_share, 0}, std::pair{revealed_share, 1}}) {
        const float wanted = data::round_half_even(float(cells.total) * share);
        for (int32_t n = 0; float(n) < wanted && !cells.cells.empty(); ++n) {
            battle.add_trap(*record, cell_of(cells.cells.back(), w, h), 0, reveal, callback_held_by(counter));
            cells.cells.pop_back();
        }
    }
    finish_laying(*order, counter, effect->laying_text_id(), *acting);
    return true;
}

bool add_trap_eff_t::compute(snapshot_list_t&)
{
    unit::unit_t* acting = user->unit;
    const info::unitinf_t* record = trap_record(effect->laid_trap_id());
    if (!acting || !record || !system)
        return true;
    system_t& battle = *system;
    const floor_cells_t* floor = battle.floor_view.cells;
    const stratum::grid_rect_t room =
        floor ? room_bounds(*floor, room_index_at(*floor, {acting->x, acting->z})) : stratum::grid_rect_t{0, 0, 0, 0};
    auto counter = std::make_shared<int32_t>(0);
    for (const stratum::grid_point_t& c : order->area_cells) {
        const bool inside = c.x >= room.x0 && c.x < room.x1 && c.y >= room.y0 && c.y < room.y1;
        battle.add_trap(*record, c, 0, inside ? 1 : 0, callback_held_by(counter));
    }
    finish_laying(*order, counter, effect->laying_text_id(), *acting);
    return true;
}

} // namespace tovel::battle::logic
