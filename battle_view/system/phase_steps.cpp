// The phase machine that settles a command: the floor objects under the player (phase 0), one
// of them treated per step (phase 1), the end of the player's turn with the other units' turns
// (phase 2), and the settling mark for the next autosave (phase 3; 4 is settled).
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "battle_view/act/execute.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/permissions.h"
#include "battle/logic/player_step.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/turn_flow.h"
#include "battle_view/system/main_object.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "engine/core/core.h"

namespace tovel::battle {

namespace {

// Moves a command towards its settled state, one run_phase call at a time. Phase 0 turns the
// player's trail into the pending_step queue, phase 1 works through that queue, and phase 2 calls
// finish_player_turn, which compares the turn counters with turn_ack and may start the other
// units' turn through run_turn_step. The texts for a treated object gather in a message_batch_t,
// which chains them behind the object's own action nodes. Without a view the rules still run, but
// no log lines are pushed and no orders executed.
bool map_revealed()
{
    return (data::dungeon_record().get().floor_flags & 1) != 0;
}

void refresh_markers(system_t& battle)
{
    if (battle.view_ref)
        battle.view_ref->view->refresh_markers_and_radar(map_revealed());
}

int32_t object_kind(const unit::object_t& object)
{
    return object.data ? object.data->kind : 0;
}

} // namespace

int32_t battle_text_variant_count(uint32_t id)
{
    data::ensure_battle_texts_loaded();
    int32_t n = 0;
    // The count stops at the first variant that is not found, so variants must be numbered from 0
    // without gaps: 0, 1 and 2 present give 3.
    while (data::get_battle_text_variant(2, id, uint32_t(n)))
        ++n;
    return n;
}

main_t::lowers_t::lowers_t(const std::vector<std::pair<std::shared_ptr<unit::lower_t>, uint8_t>>& list)
{
    // The entries must be locked before use, so an object can be gone by the time phase 1 reaches
    // it. During the sort below, the caller's list still owns the objects, which keeps the
    // unchecked lock() results valid.
    for (const auto& [object, stepped] : list)
        if (object)
            entries.push_back({object, stepped});
    // Larger kinds first; equal kinds keep their order.
    std::stable_sort(entries.begin(), entries.end(), [](const entry_t& a, const entry_t& b) {
        return object_kind(*a.object.lock()) > object_kind(*b.object.lock());
    });
}

// The serial is read once here, so the lines of one batch are logged under the same number even if
// the counter moves while the object is treated.
main_t::message_batch_t::message_batch_t(system_t& battle) : battle(&battle), serial(logic::order_serial()) {}

void main_t::message_batch_t::add_text(uint32_t id, const std::wstring& name, bool first)
{
    const int32_t n = battle_text_variant_count(id);
    for (int32_t v = 0; v < n; ++v) {
        data::battle_message_t m = data::expand_text_tags(id, uint32_t(v));
        data::replace_text_tag(m, data::tag_item, name.c_str(), nullptr);
        data::replace_text_tag(m, data::tag_trap, name.c_str(), nullptr);
        lines.push_back({m.text, first && lines.empty()});
    }
}

void main_t::message_batch_t::add_object_lines(const unit::lower_t& object)
{
    const int32_t kind = object_kind(object);
    // Kind 12 lies outside the 6 to 11 range and takes 115. Other kinds get no line, including 0,
    // which object_kind also gives for an object without data.
    const uint32_t id = (kind == 3 || kind == 5 || kind == 12) ? 115 : kind == 4 ? 116 : (kind >= 6 && kind <= 11) ? 114 : 0;
    if (id == 0)
        return;
    // Remembers where this object's lines begin, so its first line is marked even when the batch
    // already holds others. If the text has no variants, nothing was added and nothing is marked.
    const size_t before = lines.size();
    add_text(id, object.display_name(), false);
    if (lines.size() > before)
        lines[before].first = true;
}

std::shared_ptr<driver::node_t> main_t::message_batch_t::flush(std::shared_ptr<driver::node_t> after)
{
    if (lines.empty() || !battle->view_ref) {
        lines.clear();
        return after;
    }
    Interface::interface_t& view = *battle->view_ref;
    // Each line hangs on the node before it: with a node N and lines a and b the chain is N, a, b,
    // and b is returned so that the closing wait can follow it. Without a node the chain starts at
    // the view's shared state.
    driver::has_push_t* sequence = after ? static_cast<driver::has_push_t*>(after.get()) : view.get_shared_state();
    std::shared_ptr<driver::node_t> last = after;
    for (const line_t& line : lines) {
        last = sequence->push(view.log(serial, data::to_basic_wstring(line.text)));
        sequence = last.get();
    }
    wait_pending = true;
    lines.clear();
    return last;
}

void main_t::message_batch_t::close_with_wait(const std::shared_ptr<driver::node_t>& after)
{
    // flush sets wait_pending only when it pushed lines, so a silent treatment adds no pause, and
    // clearing it here keeps a second call from adding another.
    if (!wait_pending || !battle->view_ref)
        return;
    wait_pending = false;
    Interface::interface_t& view = *battle->view_ref;
    if (after)
        after->push(view.view->wait_time(0.5));
    else
        view.get_shared_state()->push(view.view->wait_time(0.5));
}

void main_t::run_phase()
{
    ++logic::rules_state().order_serial;
    system->npc_wake_pending = true;
    // Kept because the cases can change step_phase themselves, while the note at the end names the
    // phase the call began with.
    const int32_t step_phase_before = step_phase;
    bool advance = step_phase < 4;
    switch (step_phase) {
    case 0: {
        refresh_markers(*system);
        auto player = system->get_player();
        if (!player) {
            trail.clear();
            break;
        }
        const int32_t cell = system_t::cell_number(player->x, player->z);
        const auto r = player->rect();
        const trail_point_t here{r.x0, r.y0, r.x1, r.y1, 1};
        // The trail grows only when the player's cell has changed. A nonzero value 40 uses up one
        // such change without recording it, and an equal rectangle already in the trail is
        // replaced, not doubled.
        if (cell != system->last_player_cell) {
            system->last_player_cell = cell;
            if (data::signed_value_at(40) != 0) {
                data::set_signed_value(40, 0);
            } else {
                std::erase_if(trail, [&](const trail_point_t& t) {
                    return t.left == here.left && t.top == here.top && t.right == here.right && t.bottom == here.bottom;
                });
                trail.push_back(here);
            }
        }
        std::vector<std::pair<std::shared_ptr<unit::lower_t>, uint8_t>> found;
        for (const trail_point_t& t : trail)
            for (const auto& object : system->cell_index.objects_in_area({t.left, t.top, t.right, t.bottom}))
                if (auto lower = std::dynamic_pointer_cast<unit::lower_t>(object))
                    found.emplace_back(lower, t.stepped);
        trail.clear();
        if (found.empty())
            break;
        // Objects farther from the player's cell first; the same object at the same step once.
        const double cx = player->x + 0.5, cy = player->z + 0.5;
        // With the player at (5,5), an object at (8,9) is 5 away and sorts ahead of one at (5,6),
        // which is 1 away. The lowers_t constructor then sorts by kind, so distance decides only
        // among objects of equal kind.
        auto distance = [&](const std::shared_ptr<unit::lower_t>& o) {
            return std::hypot(double(o->x) + 0.5 - cx, double(o->z) + 0.5 - cy);
        };
        std::stable_sort(found.begin(), found.end(),
                         [&](const auto& a, const auto& b) { return distance(a.first) > distance(b.first); });
        found.erase(std::unique(found.begin(), found.end()), found.end());
        pending_step = std::make_shared<lowers_t>(found);
        if (pending_step->entries.empty())
            pending_step.reset();
        break;
    }
    case 1: {
        if (!pending_step)
            break;
        auto player = system->get_player();
        auto& entries = pending_step->entries;
        while (player && !entries.empty()) {
            // Copied, because erasing the front would leave a reference naming the next entry.
            // Taking it off the queue before treatment also means it is not treated again.
            const lowers_t::entry_t entry = entries.front();
            entries.erase(entries.begin());
            auto object = entry.object.lock();
            if (!object)
                continue;
                        auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(object);
            // A skipped entry is used up without costing a step, and the loop goes on to the next
            // one in the same call. While spawn_block is set, only traps of kind 3 pass.
            if ((object->data && object->data->never_treated()) || (trap && object_kind(*trap) != 3 && system->battle_state.spawn_block))
                continue;
            // Holds the machine in phase 1 once an object is taken up. With two such objects, the
            // first two calls treat one each, and the third finds no queue and moves on to phase
            // 2.
            advance = false;
            note("object " + id_text(object->data_id()) + (entry.stepped ? " stepped" : ""));
            message_batch_t batch(*system);
            batch.add_object_lines(*object);
            step_result_t result;
            auto item = std::dynamic_pointer_cast<unit::litem_t>(object);
            const int32_t kind = object_kind(*object);
            if (item) {
                if (entry.stepped && !core::is_skip_input_down())
                    result = pick_up_item(item, *player, batch);
            } else if (trap && (entry.stepped || kind == 4 || kind == 5)) {
                result = trigger_trap(trap, player, batch, !entry.stepped);
            }
            batch.close_with_wait(batch.flush(result.sequence));
            // Drops the rest of the queue and returns to phase 0. As advance is already false, the
            // next call really starts there.
            if (result.stop_all) {
                entries.clear();
                step_phase = 0;
            }
            break;
        }
        if (!player)
            entries.clear();
        if (entries.empty())
            pending_step.reset();
        break;
    }
    case 2:
    case 3:
        if (step_phase == 2) {
            finish_player_turn();
            if (pending_step)
                break;
            // finish_player_turn stores the counters in turn_ack, and run_turn_step moves them
            // past it, so a call that started a turn does not count as caught up.
            const bool caught_up = system->pc_turns == turn_ack[0] && system->en_turns == turn_ack[1];
            if (!caught_up && !is_busy())
                break;
            // When caught up, step_phase goes from 2 to 3 here, the settling below runs, and the
            // shared increment at the end makes it 4, all in one call.
            if (step_phase != 4)
                ++step_phase;
        }
        data::set_signed_value(40, 0);
        mark_battle_dirty(false, false, false);
        refresh_markers(*system);
        break;
    default:
        break;
    }
    const int32_t from = step_phase_before;
    if (advance)
        ++step_phase;
    note("phase " + std::to_string(from) + "->" + std::to_string(step_phase));
}

void main_t::finish_player_turn()
{
    auto player = system->get_player();
    const bool keep = player && player_keep_flag(*player);
    // The player's side is ahead, for example 5 against 4, so the other units' turn is due before
    // any round can be acknowledged. Without a player the counters stay as they are.
    if (uint32_t(system->pc_turns) > uint32_t(system->en_turns)) {
        if (player)
            run_turn_step(player, keep, true);
        return;
    }
    // A round ends when the counters move past an acknowledged round: the units' per-turn flags
    // clear, both sides' turn steps fall due again and the player's upkeep runs. The first
    // acknowledgement of a battle and a restored battle that was already caught up end no round.
    const bool round_ended =
        turn_ack[0] != 0 && (turn_ack[0] != system->pc_turns || turn_ack[1] != system->en_turns);
    // Stored only after round_ended is known. With an acknowledged 4, 4 and counters at 5, 5 the
    // round ends once; the next call compares 5, 5 with itself and ends none.
    turn_ack[0] = system->pc_turns;
    turn_ack[1] = system->en_turns;
    if (round_ended) {
        const act::order_list_t orders = logic::run_player_step(*system);
        if (system->view_ref && !orders.empty())
            act::execute_orders(*system->view_ref, orders);
    }
    if (!player)
        return;
    // A player who may not act lets the others take their turn at once; a slowed player who is
    // waiting out its slow turn does too.
    const int32_t reason = logic::unit_action_block_reason(*player);
    logic::log_t& controller = logic::get_controller(*player);
    // Clears a rest phase left over once the slowness passive is gone. This must come before
    // waiting is read, or the player would still count as waiting.
    if (controller.rest_phase != 0 && !player->has_passive(info::passive::slowness))
        controller.rest_phase = 0;
    const bool waiting = controller.rest_phase != 0;
    bool logged = false;
    if (waiting || player->check_kind28() == 0) {
        if (reason >= 3 && reason <= 5 && system->view_ref) {
            auto log_text = [&](uint32_t id) {
                data::battle_message_t m = data::expand_text_tags(id, 0);
                unit::tagged_name(m, *player);
                system->view_ref->get_shared_state()->push(
                    system->view_ref->log(logic::order_serial(), data::to_basic_wstring(m.text)));
            };
            // Reason 5 logs both texts, 130 and then 129, while 3 logs only 130 and 4 only 129.
            if (reason == 3 || reason == 5)
                log_text(130);
            if (reason == 4 || reason == 5)
                log_text(129);
            logged = true;
        }
    }
    // A player who is free to act and not waiting ends here, with the counters still equal to
    // turn_ack. One who is waiting also stops here if keep is set; any other reason than 0 lets
    // the turn run.
    if (!logged && reason == 0 && (!waiting || keep))
        return;
    run_turn_step(player, keep, false);
}

void main_t::run_turn_step(const std::shared_ptr<unit::player_unit_t>& player, bool keep, bool)
{
    repeat_latch = false;
    logic::reset_action_state(*system);
    ++logic::rules_state().order_serial;
    act::order_list_t orders;
    logic::run_turn(orders, player, {}, keep, false);
    // The other units caught up with the player.
    system->en_turns = system->pc_turns;
    // If the round was already acknowledged, both counters move on: 5, 5 with an acknowledged 5
    // becomes 6, 6, so the next finish_player_turn sees a round end. With 5 against an
    // acknowledged 4 no extra step is needed.
    if (system->pc_turns == turn_ack[0])
        ++system->pc_turns, ++system->en_turns;
    mark_battle_changed();
    // The rules have run and the counters have moved by now, so the turn counts even when there is
    // no view to execute its orders.
    if (system->view_ref && !orders.empty())
        act::execute_orders(*system->view_ref, orders);
    phase_mode = 5;
    step_phase = 0;
    system->boost_advance(0.1);
}

} // namespace tovel::battle
