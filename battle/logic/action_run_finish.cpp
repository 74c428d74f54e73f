/*
 * Closes one action run: finish_run takes the run_t the earlier stages filled and turns its
 * outcome into lasting results. It first hands out a planned walk, settles captures, uncovers what
 * the action passed over and lands a thrown item. If nothing was committed and the order has no
 * subjects, it stops there with 0. Otherwise it charges costs, uses up the item and appends the
 * order to the caller's list. Only then do npcs decide, so the orders their decisions append come
 * after this one.
 */
#include "battle/logic/action_run_local.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/act/order_makers.h"
#include "battle/act/suborders.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/action_costs.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/action_flights.h"
#include "battle/logic/controllers.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/identify_items.h"
#include "battle/logic/movement_effects.h"
#include "battle/logic/pipeline_geometry.h"
#include "battle/logic/pipeline_support.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/valet_arrival.h"
#include "battle/logic/warping.h"
#include "battle/unit/names.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/battle_record.h"
#include "data/passives.h"

namespace tovel::battle::logic {

using namespace action_run_local;

namespace {

// A hidden trap on a cell the action passed over is uncovered: it ignites in view and the log
// names it.
void reveal_trap(act::action_t& order, unit::object_t& object)
{
    auto* trap = dynamic_cast<unit::ltrap_t*>(&object);
    if (!trap || !trap->ext)
        return;
    // A zero ext is what marks the trap as uncovered, so a second visit to the same trap ends at
    // the test above and neither ignites nor logs it again.
    trap->ext = 0;
    auto so = std::make_unique<act::ignite_actor_t>();
    so->unit = uint32_t(trap->serial);
    so->fade_in = true;
    so->with_sound = true;
    order.suborders.push_back(std::move(so));
    data::battle_message_t m = data::expand_text_tags(128, 0);
    unit::object_display_name(m, *trap);
    tovel::shared_wstring line = make_shared_wstring(m.text);
    if (!line.empty())
        act::push_show_log<8>(order, line);
}

// The cells an action passes over: the chosen area, or for an attack that flies along a path to
// an area more than one cell away, the cells on the way there (the user's own left out).
std::vector<grid_point_t> attack_path_cells(const run_t& r)
{
    const grid_rect_t user = r.user.rect();
    // The area's cells alone are the answer unless all three hold: effect kind 2, the 0x40 flag,
    // and a gap of more than one cell to the area.
    if (effect_kind(*r.display) != 2 || !(r.display->attack_flags(2) & 0x40) ||
        rect_distance(user, r.area.rect) <= 1)
        return r.area.cells;
    std::vector<grid_point_t> path;
    const bool one_cell = r.area.cells.size() == 1;
    const int32_t dx = one_cell ? r.area.cells[0].x - user.x0 : 0;
    const int32_t dy = one_cell ? r.area.cells[0].y - user.y0 : 0;
    // A one-cell user aiming at one cell in a straight or diagonal line gets exact cells. From
    // (5,5) to (8,2), dx is 3 and dy is -3, so three steps with sx 1 and sy -1 give (6,4), (7,3)
    // and (8,2).
    if (r.user.data && r.user.data->size == 1 && one_cell && (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy))) {
        const int steps = std::max(std::abs(dx), std::abs(dy));
        const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
        for (int i = 1; i <= steps; ++i)
            path.push_back({user.x0 + sx * i, user.y0 + sy * i});
    } else {
        const auto from = stratum::grid_cell_centre(user);
        for (const grid_point_t& c : r.area.cells) {
            const double tx = c.x - from.x, ty = c.y - from.y;
            const double length = std::sqrt(tx * tx + ty * ty);
            // Any other line is sampled every quarter cell, ends left out: a length of 5 gives
            // steps 1 to 19, with d from 0.05 to 0.95. The loop body never runs for a zero length,
            // so the division is sound. Neighbouring samples often fall in one cell, and the
            // caller removes the repeats.
            for (int step = 1; step * 0.25 < length; ++step) {
                const double d = step * 0.25 / length;
                path.push_back(stratum::float_to_grid_point(float(from.x + tx * d), float(from.y + ty * d)));
            }
        }
    }
    // The x1 and y1 edges are exclusive. This runs before the area is appended, so a cell of the
    // chosen area that lies under the user is kept.
    path.erase(std::remove_if(path.begin(), path.end(),
                              [&](const grid_point_t& c) {
                                  return c.x >= user.x0 && c.x < user.x1 && c.y >= user.y0 && c.y < user.y1;
                              }),
               path.end());
    path.insert(path.end(), r.area.cells.begin(), r.area.cells.end());
    return path;
}

// Stage 4 steps 2 to 5: revealed cells, appraisal, throw line and flight.
void reveal_and_fly(run_t& r, bool did_something)
{
    const bool throw_live = is_throw(r) && !r.context.user.expired();
    // A throw whose item still exists uncovers cells only if it has subjects and the run is in
    // phase 2; a throw that merely lands uncovers nothing.
    if (r.is_player && did_something && r.display->reveals_path() && r.area.chosen &&
        (!throw_live || (!r.order.subjects.empty() && r.phase == 2))) {
        std::vector<grid_point_t> cells = attack_path_cells(r);
        // std::unique drops only neighbouring duplicates, so equal cells must be brought together
        // first. The sort also makes traps ignite row by row, whatever order the path was built
        // in.
        std::sort(cells.begin(), cells.end(), [](const grid_point_t& a, const grid_point_t& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        cells.erase(std::unique(cells.begin(), cells.end(),
                                [](const grid_point_t& a, const grid_point_t& b) { return a.x == b.x && a.y == b.y; }),
                    cells.end());
        for (const grid_point_t& c : cells)
            for (const auto& o : r.battle->cell_index.objects_at_cell(uint32_t(stratum::grid_cell_index(c))))
                reveal_trap(r.order, *o);
        std::vector<int32_t> indices;
        for (const grid_point_t& c : cells)
            indices.push_back(int32_t(stratum::grid_cell_index(c)));
        act::push_touch_ladar(r.order, indices);
    }
    // An item used or thrown is appraised when it reached something.
    if (r.context.item_copy && r.context.subject_id != 0 &&
        ((r.committed && !is_throw(r)) || !r.order.subjects.empty())) {
        const int32_t id = r.context.subject_id;
        if (appraise_and_check_kind(id) || bag_holds_item(id))
            r.shared.appraise_ids.insert(id);
    }
    // Tested apart from the block above, so ids that were already in the shared set are appraised
    // even when this run's item added none.
    if (!r.shared.appraise_ids.empty())
        appraise_ids_now(*r.battle, r.order, r.shared.appraise_ids);
    // From here on only throws matter. did_something is not asked, because a throw without
    // subjects still needs a landing place.
    if (!throw_live || !r.context.record)
        return;
    // This pointer keeps the thrown item alive to the end of the function, even after the cell
    // index has let go of it.
    auto item = std::dynamic_pointer_cast<unit::litem_t>(r.context.user.lock());
    if (!item)
        return;
    if (r.throw_line) {
        const int32_t text = r.context.record->throw_text_id();
        if (text != 0) {
            data::battle_message_t m = data::expand_text_tags(uint32_t(text), 0);
            data::replace_item_tag(m, item->item);
            unit::tagged_name(m, r.user);
            log_line(r.order, finish(m));
        }
    }
    auto rec = std::make_unique<act::action_t::throw_record_t>();
    rec->item = uint32_t(item->serial);
    rec->strong_throw = r.user.has_passive(info::passive::strong_throw);
    rec->params[0] = r.context.record->effect_value;
    rec->params[1] = r.context.record->effect_value2;
    // The flight starts from the rectangle the order recorded in rect_before, not from where the
    // user stands now.
    const auto centre = stratum::grid_cell_centre(r.order.user.rect_before);
    rec->start = stratum::float_to_grid_point(centre.x, centre.y);
    const auto aim = choose_aim_cell(r.order, rec->start, centre, r.user);
    rec->target = stratum::float_to_grid_point(aim.x, aim.y);
    rec->angle = std::atan2(aim.y - centre.y, aim.x - centre.x);
    // INT32_MIN in x means that no landing cell has been found yet.
    grid_point_t landing{INT32_MIN, INT32_MIN};
    // Code 1 is a throw with subjects in phase 2, 2 one without a free cell, 3 a breakable item
    // that broke. An item that lands whole sets no code, and the steps below read 0 as that case.
    if (!r.order.subjects.empty() && r.phase == 2) {
        rec->code = 1;
    } else {
        const int32_t size = item->data && item->data->size > 0 ? item->data->size : 1;
        const int32_t kind = item->data ? item->data->kind : 6;
        const int32_t id = item->data ? item->data->id : 0;
        // The thrown item itself never blocks its own landing.
        const unit::object_t* self = item.get();
        // The item leaves the cell index only at the end, so it may still be listed on the very
        // cell being tested.
        auto others = [self](const std::shared_ptr<unit::object_t>& o) { return o.get() != self; };
        auto free = [&](const grid_point_t& c) { return cell_enterable(*r.battle, c, id, size, kind, false, others); };
        if (item->position_ref() && item->position_ref()->x == rec->target.x && item->position_ref()->z == rec->target.y &&
            free(rec->target)) {
            landing = rec->target;
        } else {
            // The search spreads out from the target; if it finds nothing, the thrower's starting
            // cell is tried, and if that is taken too, landing keeps INT32_MIN and the code
            // becomes 2.
            const cell_search_t found = nearest_passable_neighbour(
                rec->target, r.user.dir, [](int i, int d) { return spiral_offset(i, d); }, free, 0, nullptr);
            if (found.found)
                landing = found.point;
            else if (free(rec->start))
                landing = rec->start;
        }
        if (landing.x == INT32_MIN)
            rec->code = 2;
        else if (item_breakable(*item) && broken_item_count(1) == 1)
            rec->code = 3;
    }
    const int32_t range = r.context.record->throw_range();
    if (r.context.record->effect_value > 0.01f && range > 0) {
        // Landing may still hold INT32_MIN for the other codes, so they measure to the target
        // instead. The flight is the longer axis distance as a share of the range, at most 1: 3
        // cells of a range of 10 give 0.3, 12 cells give 1.0.
        const grid_point_t to = rec->code == 0 ? landing : rec->target;
        const double d = std::max(std::fabs(double(to.x) - centre.x), std::fabs(double(to.y) - centre.y));
        rec->flight = std::min(1.0, d / range);
    }
    if (rec->code == 0) {
        rec->landing = landing;
        // Grid y is the item's z. Both are written before the item is put back into the index, so
        // that it is entered at its new place.
        item->x = landing.x;
        item->z = landing.y;
        r.battle->cell_index.erase_serial(item->serial);
        r.battle->cell_index.add(item);
    } else {
        if (rec->code == 3) {
            data::battle_message_t m = data::expand_text_tags(250, 0);
            data::replace_item_tag(m, item->item);
            log_line(r.order, finish(m));
        }
        r.battle->cell_index.erase_serial(item->serial);
    }
    r.order.throw_record = std::move(rec);
}

// The walk a walk effect planned goes out to the caller, which walks it.
void hand_out_walk(run_t& r)
{
    const std::shared_ptr<move_plan_t>& plan = r.user_snapshot.move_plan;
    if (!r.options.walk_out || !plan || !plan->active)
        return;
    auto_walk_t& walk = *r.options.walk_out;
    walk.steps = plan->steps;
    walk.active = plan->active;
    walk.last_x = plan->origin_x;
    walk.last_y = plan->origin_y;
    walk.moves = plan->displaced_cells;
}

} // namespace

int32_t action_run_local::finish_run(run_t& r)
{
    // Done before the early return below, so a planned walk reaches the caller even when the run
    // returns 0.
    hand_out_walk(r);
    // Settled once here for both the reveal and the early return; what the steps in between do to
    // the order no longer changes it.
    const bool did_something = r.committed || !r.order.subjects.empty();
    if (r.battle)
        settle_captures(*r.battle, r.order, r.targets);
    if (r.battle)
        reveal_and_fly(r, did_something);
    if (!did_something)
        return 0;
    // An outcome of 2 or more always costs. Below that the run is free only if the displayed skill
    // costs on effect alone.
    const bool charged = r.order.outcome >= 2 || !r.display->costs_only_on_effect();
    // The guard passive is looked up on the player, although the companion pays; without a player
    // nothing waives the charge.
    if (r.is_companion && charged && !is_first_of_two(r.flags) && (!r.player || !r.player->has_passive(info::passive::satiety_cost_guard)))
        if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&r.user))
            charge_companion_satiety(r.order, *valet, r.context.record ? *r.context.record : *r.display);
    if (r.context.record && r.context.record->aims_at_foes() && r.context.record->plans_move()) {
        data::battle_record_t& plans = data::battle_record();
        // Without a floor view the cell is -1, which the casts below turn into 0xFFFFFFFF.
        const int32_t cell = r.battle && r.battle->floor_view.cells
                                 ? r.battle->floor_view.cells->index_of({r.user.x, r.user.z})
                                 : -1;
        if (r.is_player)
            data::record_choice(plans, uint32_t(cell), r.user.dir);
        else if (r.is_companion)
            data::set_choice_entry(plans.choices, r.user.data_id(), uint32_t(cell), r.user.dir);
    }
    if (r.is_player && charged && !is_first_of_two(r.flags)) {
        if (auto* p = dynamic_cast<unit::player_unit_t*>(&r.user))
            charge_player_costs(r.order, *p, r.context.record ? *r.context.record : *r.display,
                                r.battle ? r.battle->cost_waivers : uint8_t(0));
        if (r.context.subject_id != 0 && (r.context.item_copy || !r.context.user.expired())) {
            if (!r.order.consumed_items)
                r.order.consumed_items = std::make_shared<std::vector<int32_t>>();
            // INT_MIN means no bag selection, so the item is taken from the floor. A thrown item
            // is left out there because reveal_and_fly has already placed or removed it.
            if (r.context.selection != INT_MIN) {
                consume_bag_item(r.order, r.context.subject_id, r.context.selection);
            } else if (auto item = std::dynamic_pointer_cast<unit::litem_t>(r.context.user.lock());
                       item && !is_throw(r)) {
                r.order.consumed_items->push_back(item->data_id());
                // A pile of 3 becomes 2 and stays on the floor; a single item leaves the index and
                // gets an erase suborder.
                if (item->item.count > 1) {
                    --item->item.count;
                } else if (r.battle) {
                    r.battle->cell_index.erase_serial(item->serial);
                    auto so = std::make_unique<act::erase_actor_t>();
                    so->unit = uint32_t(item->serial);
                    r.order.suborders.push_back(std::move(so));
                }
            }
        }
    }
    if (r.display->shows_misses_unaffected())
        for (auto& [serial, s] : r.order.subjects)
            if (s && s->hit_state < 2)
                s->shown_unaffected = true;
    if (r.options.warping) {
        // restore() is called whoever the user is, while the stamps below are for npcs only. A
        // located player sets just the first stamp, even if its 0x02 flag is set as well.
        r.options.warping->restore();
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&r.user))
            if (auto located = r.options.warping->located()) {
                ai_t& ai = get_ai(*npc);
                if (located->is_player())
                    ai.session_stamp_a = data::battle_record().step_counter;
                else if (first_flag_byte(*located) & 2)
                    ai.session_stamp_b = data::battle_record().action_counter;
            }
    }
    if (r.options.on_entries) {
        // These are borrowed pointers, good only as long as the order keeps its subjects.
        std::vector<act::subject_t*> entries;
        for (auto& [serial, s] : r.order.subjects)
            if (s)
                entries.push_back(s.get());
        r.options.on_entries(entries);
    }
    hand_projectile(r.order, r.context.moved);
    r.orders.push_back(r.order_ref);
    // The test for empty keeps the caller's value from being overwritten when nothing was
    // consumed.
    if (!r.user_snapshot.changes.consumed.empty() && r.options.consumed_out)
        *r.options.consumed_out = std::move(r.user_snapshot.changes.consumed);
    const bool moved = r.user.x != r.x0 || r.user.z != r.y0;
    if (r.battle && any_friendly(r.user) && (moved || r.display->hands_over_to_move())) {
        // Watchers are gathered before any of them decides, so a decision that changes the list
        // cannot upset this loop, and the shared pointers keep them alive meanwhile. Entries that
        // are gone or are not npcs are dropped from the list.
        std::vector<std::shared_ptr<unit::npc_unit_t>> watchers;
        auto& list = r.battle->move_watchers;
        for (auto it = list.begin(); it != list.end();) {
            auto u = std::dynamic_pointer_cast<unit::npc_unit_t>(it->lock());
            if (!u) {
                it = list.erase(it);
                continue;
            }
            watchers.push_back(u);
            ++it;
        }
        for (const auto& u : watchers)
            if (u->hp() >= 1.0)
                unit::run_decision(*u, &r.order, 0, &r.orders);
    } else if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&r.user); npc && !any_friendly(r.user)) {
        unit::run_decision(*npc, nullptr, 0, &r.orders);
    }
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&r.user); npc && r.context.record) {
        ai_t& ai = get_ai(*npc);
        // The id is added after the decisions above, which therefore do not yet find this use in
        // the set.
        if (ai.used_skills_tracked)
            ai.used_skills.insert(r.context.record->id);
    }
    return r.result;
}

} // namespace tovel::battle::logic
