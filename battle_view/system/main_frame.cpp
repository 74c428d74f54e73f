// The battle main object's frame: the input latches, the follow-up actions the rules queued, the
// phase steps, the end of the battle, the key states and the commands read from them.
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order_makers.h"
#include "battle_view/act/execute.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/direction.h"
#include "battle/logic/npc_act.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle_view/system/console_hook.h"
#include "battle_view/system/main_object.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/unit/decision_slots.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "foundation/log/debug_log.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"

namespace tovel::battle {

namespace {

// Phase steps one frame runs at most: a turn that never settles cannot hold the frame.
constexpr int max_phase_steps = 256;

// Input state bytes carry the pressed state in the top bit: 0x80 and 0x81 count as held, 0x01 does
// not.
bool held(uint8_t b)
{
    return (b & 0x80) != 0;
}

// Enemies came into sight and have shown: in a corridor the player is surprised, with the
// exclamation over its cell and the battle held for a moment.
void notice_encounters(main_t& main)
{
    system_t& battle = *main.system;
    // While notice_ref is still alive the set is kept, and the notice is tried again on a later
    // frame.
    if (battle.second_notice_set.empty() || !battle.notice_ref.expired())
        return;
    // Both sets are emptied before the corridor test, so an encounter inside a room is used up
    // without a surprise and cannot cause one later in a corridor.
    battle.second_notice_set.clear();
    battle.first_notice_set.clear();
    const std::shared_ptr<unit::player_unit_t> player = battle.get_player();
    if (!player)
        return;
    const stratum::grid_rect_t r = player->rect();
    if (!logic::cell_outside_rooms(logic::unit_floor(*player), {r.x0, r.y0}))
        return;
    if (Interface::interface_t* view = battle.view_ref)
        view->get_shared_state()->push(view->view->pop_exclamation(r.x0, r.y0));
    // The pause does not depend on the view: input is held for 0.8 seconds even when no
    // exclamation can be shown.
    main.hold_input(0.8);
}

} // namespace

// Works for any request type with record, target and slot. False means nothing was started, and
// the callers, which have already taken the request off its queue, go on to the next one.
template <class Request>
bool main_t::start_requested(const std::shared_ptr<Request>& request, const char* kind, inputter::state_t& record)
{
    if (!request || !request->record || !system->get_player())
        return false;
    note(std::string(kind) + " request " + id_text(request->record->id));
    return start_request(request->record, request->target, request->slot, record);
}

// The cell latch rests at -1 because 0 is a valid cell index; the other latches use 0 for nothing
// pressed.
void main_t::clear_latches()
{
    move_latch.clear(0);
    menu_latch.clear(0);
    cell_latch.clear(-1);
    shortcut_latch.clear(0);
    command_latch.clear(0);
    latched = false;
}

// Remembers presses together with their time, so that input made while the battle is busy can
// still be used by a later frame. An open menu or disabled input discards what was remembered, so
// that old presses do not act afterwards.
void main_t::latch_inputs(inputter::state_t& record)
{
    if (!open_menus.empty() || !record.input_enabled) {
        if (latched)
            clear_latches();
        return;
    }
    // The suppression is meant for a key still held from an earlier command; once the battle is
    // idle it is lifted.
    if (latch_suppressed && !is_busy())
        latch_suppressed = false;
    const double now = main_clock();
    const bool pad_ok = !debug_takes_keyboard() && ::input::input_device_mode() == 0;
    if (keycfg->slot(1).test_binding({true, pad_ok}, false).fired) {
        move_latch.set(1, now);
        latched = true;
    }
    // A click over the floor, or the left button held while it attacks, latches the cell.
    const auto& s = ::input::GetInputState();
    // True just on the frame the button goes down, unlike the held test below, which counts only
    // in phase mode 3.
    const bool left_new = held(s.mouseNow.buttons[0]) && !held(s.mousePrev.buttons[0]);
    if (pick.inside && (left_new || (held(s.mouseNow.buttons[0]) && phase_mode == 3))) {
        if (const int32_t cell = picked_cell_index(); cell >= 0) {
            cell_latch.set(cell, now);
            latched = true;
        }
    }
    // With suppression on, the first repeat reading is swallowed and lifts the suppression, so the
    // next repeat is latched. A fresh press is latched at once and leaves the suppression as it
    // was.
    auto keep = [&](timed_value_t<int32_t>& latch, const key_read_t& read) {
        if (read.value == 0)
            return;
        if (read.repeat && latch_suppressed) {
            latch_suppressed = false;
            return;
        }
        latch.set(read.value, now);
        latched = true;
    };
    // Follows the same rule as keep, written out because this latch stores an int16_t. The
    // suppression flag is shared, so a menu repeat that uses it up leaves none for the shortcut
    // and skill reads below.
    const key_read_t menu = read_menu_key(record, true);
    if (menu.value != 0) {
        if (menu.repeat && latch_suppressed) {
            latch_suppressed = false;
        } else {
            menu_latch.set(int16_t(menu.value), now);
            latched = true;
        }
    }
    keep(shortcut_latch, read_shortcut_key(record, true));
    keep(command_latch, read_skill_key(record, true));
}

// The queued follow-up actions, the walk, the requested actions, the phase steps and the waiting
// units' wake: whether the frame goes on, goes straight on to its result checks, or ends.
main_t::frame_go_t main_t::follow_ups(inputter::state_t& record)
{
    // The sources are served in a fixed order: follow-ups, handovers, the walk, then queued
    // actions. A busy battle leaves the queue as it is and tries again next frame. Follow-ups
    // without a player are dropped, or they would block everything behind them.
    if (!system->follow_ups.empty()) {
        if (is_busy())
            return frame_go_t::results;
        if (system->get_player()) {
            run_player_action(record);
            return frame_go_t::results;
        }
        system->follow_ups.clear();
    }
    while (!system->handovers.empty()) {
        if (is_busy())
            return frame_go_t::results;
        // Entries are popped before they are checked, so an unusable one is lost and the loop
        // moves on; the first usable one is started and ends the loop.
        std::unique_ptr<system_t::handover_entry_t> entry = system->pop_handover();
        if (!entry || !entry->record || !system->get_player())
            continue;
        note("handover " + id_text(entry->record->id) + " priority " +
             std::to_string(entry->priority));
        start_request(entry->record, entry->reaction_flag, entry->reaction_value, record);
        return frame_go_t::results;
    }
    if (auto_walk) {
        if (is_busy())
            return frame_go_t::results;
        walk_step(record);
        // walk_step may have ended the walk, in which case the frame continues with the work
        // below.
        if (auto_walk)
            return frame_go_t::results;
    }
    // Actions asked for from outside a command, as soon as the battle is free.
    while (!system->queued_actions.empty()) {
        if (is_busy())
            return frame_go_t::results;
        std::shared_ptr<system_t::action_request_t> request = system->queued_actions.front();
        system->queued_actions.pop_front();
        if (start_requested(request, "queued", record))
            return frame_go_t::results;
    }
    arrive_pending_valet();
    if (record.input_enabled) {
        int steps = 0;
        while (needs_step()) {
            // Allows 256 calls of run_phase; the 257th pass breaks out, and steps - 1 reports 256.
            // The static flag limits the log line to one for the whole program run, not one per
            // battle.
            if (++steps > max_phase_steps) {
                static bool logged = false;
                if (!logged)
                    debug_printf("battle: the phase steps did not settle in %d steps; the frame goes on", steps - 1);
                logged = true;
                break;
            }
            run_phase();
        }
        // Command requests wait until the battle can take a command; one starts a frame.
        if (!system->command_actions.empty()) {
            // The command state is refreshed before can_command reads it, and again after a start,
            // because the action has changed it. Requests behind the one that starts stay queued
            // for later frames.
            refresh(record);
            if (can_command(record)) {
                while (!system->command_actions.empty()) {
                    std::shared_ptr<system_t::action_request_t> request = system->command_actions.front();
                    system->command_actions.pop_front();
                    if (start_requested(request, "command", record)) {
                        refresh(record);
                        break;
                    }
                }
            }
        }
        if (system->npc_wake_pending) {
            // Lowered before the wake, so a new wake asked for by the deciding units is not erased
            // but kept for the next frame.
            system->npc_wake_pending = false;
            if (wake_waiting_units())
                return frame_go_t::end;
        }
    }
    return frame_go_t::on;
}

// One frame of a planned walk: a companion that makes way trades places with the player as the
// player is about to step onto its cell (it goes to its cell of the plan), then the player takes
// one step and the turn runs; with no steps left the companions still owed a move take their
// cells, the walk ends and the phase steps take over.
void main_t::walk_step(inputter::state_t& record)
{
    Interface::interface_t* view = system->view_ref;
    auto player = system->get_player();
    const bool stepping = auto_walk->steps > 0 && player;
    // The cell in front of the player: at (5, 7) with an offset of (1, 0) it is (6, 7). When no
    // step is due the value is a placeholder that is never compared.
    const stratum::grid_point_t ahead =
        stepping ? stratum::grid_point_t{player->x + stratum::dir_offset(uint32_t(player->dir)).x,
                                         player->z + stratum::dir_offset(uint32_t(player->dir)).y}
                 : stratum::grid_point_t{INT_MIN, INT_MIN};
    bool moved = false;
    for (auto it = auto_walk->moves.begin(); it != auto_walk->moves.end();) {
        // The entry is copied, not referenced, because serial and cell are still needed after
        // erase(it) below has destroyed it.
        const auto [serial, cell] = *it;
        const auto found = system->units.find(uint32_t(serial));
        if (found == system->units.end() || !found->second) {
            it = auto_walk->moves.erase(it);
            continue;
        }
        unit::unit_t& unit = *found->second;
        const auto r = unit.rect();
        // The rectangle excludes its far edges, so x0 = 6 and x1 = 7 cover just x = 6. With no
        // step due the whole condition is false, and every companion still in the plan is moved.
        if (stepping && !(ahead.x >= r.x0 && ahead.x < r.x1 && ahead.y >= r.y0 && ahead.y < r.y1)) {
            ++it;
            continue;
        }
        it = auto_walk->moves.erase(it);
        moved = true;
        // Must be worked out before move_to changes the unit's position. A negative result means
        // there is no direction, and the unit keeps the one it has.
        const int direction = logic::dir8_from_int_vector(cell.x - unit.x, cell.y - unit.z);
        if (direction >= 0)
            unit.dir = direction;
        unit.move_to(cell.x, cell.y);
        note("auto-walk moves " + id_text(serial) + " to " + std::to_string(cell.x) + "," + std::to_string(cell.y));
        if (view) {
            if (direction >= 0)
                view->get_shared_state()->push(
                    view->set_actor_direction(Interface::UNIT_ID(serial), uint32_t(direction), false, false));
            view->get_shared_state()->push(view->move_to_cell(Interface::UNIT_ID(serial), cell.x, cell.y));
        }
    }
    // The cached unit cells are dropped once after all the moves and before advance_turn, so the
    // turn does not work with old positions.
    if (moved)
        system->drop_unit_cells();
    if (stepping) {
        --auto_walk->steps;
        note("auto-walk step, " + std::to_string(auto_walk->steps) + " left");
        // The trail gets a new entry only when the player stands elsewhere than at the last
        // recorded step, so a blocked step adds no duplicate.
        if (player->x != auto_walk->last_x || player->z != auto_walk->last_y) {
            auto_walk->last_x = player->x;
            auto_walk->last_y = player->z;
            const auto r = player->rect();
            trail.push_back({r.x0, r.y0, r.x1, r.y1, 0});
        }
        last_walk_time = main_clock();
        step_record.reset();
        act::order_list_t orders;
        advance_turn(orders, player, player_keep_flag(*player), record, player->dir);
        return;
    }
    // The walk is cleared before the phase runs; follow_ups also reads the empty auto_walk as the
    // sign that it may go on with the frame.
    auto_walk.reset();
    note("auto-walk ends");
    run_phase();
}

// A companion call the dungeon holds (a companion that left with its points spent calls another of
// its list) is answered as soon as the battle is free: the companion arrives at once.
void main_t::arrive_pending_valet()
{
    auto& dungeon = data::dungeon_record();
    if (!dungeon.get().extra_block)
        return;
    // Copied first because the reset destroys the block. Clearing it before the answer means a
    // call that brings nobody is not repeated every frame.
    const std::array<int32_t, 8> request = *dungeon.get().extra_block;
    dungeon.edit().extra_block.reset();
    act::order_list_t orders;
    const unit::valet_unit_t* arrived = logic::add_valet_from_request(*system, orders, request);
    note(arrived ? "valet arrives " + id_text(arrived->data_id()) + " at " + std::to_string(arrived->x) + "," +
                       std::to_string(arrived->z)
                 : std::string("valet call unanswered"));
    if (system->view_ref && !orders.empty())
        act::execute_orders(*system->view_ref, orders);
}

void main_t::command_phase_upkeep(inputter::state_t& record)
{
    // The view's references to the last step's token expire.
    system->command_token.reset();
    // Compares turn counts so that the warnings are checked at most until they have been seen for
    // the current turn.
    if (system->warning_seen_turns != system->ex_turns)
        system->check_turn_warnings(false);
    if (system->first_round_wake) {
        // Lowered whatever the round, so the wake is lost rather than postponed if the first
        // command phase comes after round 1.
        system->first_round_wake = false;
        if (system->en_turns == 1)
            wake_waiting_units();
    }
    // The condition icons follow a quarter second after the turn count settled.
    if (system->refresh_stamp != system->ex_turns) {
        // A changed turn count restarts the delay. At 0.1 seconds a frame, the timer then reads
        // 0.1, 0.2 and 0.3, and the icons are refreshed on the third following frame.
        system->refresh_stamp = system->ex_turns;
        system->refresh_timer = 0.0;
        return;
    }
    system->refresh_timer += record.time;
    if (!(system->refresh_timer > 0.25))
        return;
    // Adding frame times to minus infinity leaves it there, so the refresh happens once and not
    // again until a new turn count sets the timer back to 0.
    system->refresh_timer = -std::numeric_limits<double>::infinity();
    act::order_list_t orders;
    for (const auto& [serial, unit] : system->units) {
        if (!unit || unit->hp() < 1.0)
            continue;
        std::vector<int32_t> conditions = unit->sorted_kind32_values();
        std::vector<act::aura_entry_t> auras = logic::aura_entries(*unit);
        orders.push_back(std::shared_ptr<act::order_t>(
            act::make_actor_condition_order(uint32_t(unit->serial), 0, conditions, auras)));
    }
    if (system->view_ref && !orders.empty())
        act::execute_orders(*system->view_ref, orders);
}

// Target and slot travel to the rules as reaction_flag and reaction_value, the same two values a
// handover supplies. True says the action was handed to start_player_action, not that it
// succeeded.
bool main_t::start_request(const info::skillinf_t* action, int32_t target, int32_t slot, inputter::state_t& record)
{
    auto player = system->get_player();
    if (!action || !player)
        return false;
    logic::action_context_t context = logic::action_context_init(action, 0, nullptr, 0);
    context.reaction_flag = target;
    context.reaction_value = slot;
    start_player_action(player, record, context);
    return true;
}

// Lets the units waiting for a step decide, and reports true only if that produced orders, which
// makes follow_ups end the frame. The orders are gathered in one list and shown together.
bool main_t::wake_waiting_units()
{
    auto player = system->get_player();
    // The vector holds its own shared pointers, so the units stay alive and the loop stays valid
    // even if a decision changes who is waiting.
    const std::vector<std::shared_ptr<unit::npc_unit_t>> waiting = unit::step_watchers();
    if (waiting.empty() || !player)
        return false;
    // This wake also answers the first-round one, so command_phase_upkeep does not wake the same
    // units a second time.
    system->first_round_wake = false;
    act::order_list_t orders;
    for (const std::shared_ptr<unit::npc_unit_t>& npc : waiting)
        unit::run_decision(*npc, player.get(), 1, &orders);
    if (orders.empty())
        return false;
    note("waiting units decide");
    if (system->view_ref)
        act::execute_orders(*system->view_ref, orders);
    return true;
}

void main_t::run_queued_decisions()
{
    const act::order_list_t orders = unit::run_queued_decisions(*system);
    if (orders.empty())
        return;
    note("queued decisions");
    if (system->view_ref)
        act::execute_orders(*system->view_ref, orders);
}

// Runs one frame: latches, queued work, presentation of gains, end checks, then commands. The
// return value is true only when the debug console took the frame; it does not say whether a
// command was carried out.
bool main_t::input(inputter::state_t& record)
{
    // Keeps this object alive through the frame: a command may end the battle.
    std::shared_ptr<main_t> keep = self.lock();
    ++input_frames;
    if (!std::isnan(busy_since))
        busy_frames.count(record);
    update_input_overrides(record);
    // Latched before follow_ups, which can end the frame early; otherwise a press made on such a
    // frame would be missed.
    latch_inputs(record);
    if (follow_ups(record) == frame_go_t::end)
        return false;

    // The gains of the last turn, each kind while the battle can still take a command.
    if (record.input_enabled && is_ready()) {
        bool go = true;
        for (bool (*step)(system_t&) : {present_captures, present_youkon, present_kotodama}) {
            if (!go)
                break;
            // The next kind is presented if this one showed nothing or the battle can still take a
            // command. If the captures leave it busy, the other two are not called this frame.
            go = !step(*system) || can_command(record);
        }
        system->first_notice_set.clear();
    }
    notice_encounters(*this);
    refresh(record);
    pick_cursor(record);
    if (command_phase)
        command_phase_upkeep(record);

    if (battle_debug_console(*this, record))
        return true;
    // A result other than -1 means the battle is decided, for example the 4 written by
    // finish_floor_exit. It is acted on only in the command phase, so a running turn is finished
    // first.
    if (command_phase && data::latest_result().get().result != -1) {
        remove_self();
        return false;
    }
    if (!owned())
        return false;

    // Key states.
    const auto& s = ::input::GetInputState();
    const bool pad_ok = ::input::input_device_mode() == 0;
    menu_key_held = keycfg->slot(5).is_key_held() || (pad_ok && keycfg->slot(5).is_code_held(2, keycfg->slot(5).pad)) ||
                    held(s.mouseNow.buttons[3]);
    // A chord: the menu key must be down while the slot 6 key is newly pressed.
    cancel_key = menu_key_held && (keycfg->slot(6).is_key_pressed() || (pad_ok && keycfg->slot(6).is_pad_pressed()));
    view_key_held = keycfg->slot(4).is_key_held();
    update_hover();
    if (command_phase && !system->waiting_units.empty())
        run_queued_decisions();
    // Taken before the commands so that a turn they spend shows up: going from 12 to 13 makes the
    // range preview refresh below.
    const int32_t turns_before = system->pc_turns;
    read_commands(record);
    // A command may have ended the battle, so ownership is asked again before the hover, guide and
    // preview are touched.
    if (owned()) {
        update_hover_markers();
        update_turn_guide();
        update_room_watch();
        update_range_preview(system->pc_turns != turns_before || !command_phase);
    }
    return false;
}

void main_t::read_commands(inputter::state_t& record)
{
    // Set when a move or skill took effect. A move that was handled keeps a skill key of the same
    // frame from acting as well.
    bool handled = false;
    const move_command_t command = read_move_command(record);
    if (command.kind != 0) {
        static const char* const kinds[] = {"none", "step", "wait", "attack"};
        // The mask keeps the index within the four names, so an unexpected kind cannot read past
        // the array.
        note(std::string("command ") + kinds[command.kind & 3] + " " + std::to_string(command.value) +
             (command.flag ? " blocked" : ""));
        handled = run_move_command(record, command);
    }
    if (!owned())
        return;
    const key_read_t skill = read_skill_key(record, false);
    if (skill.value != 0 && !handled) {
        note("command skill " + std::to_string(skill.value - 0x10000050));
        handled = use_skill_by_key(record, skill.value);
    }
    if (battle_changed() && command_phase && !handled)
        mark_battle_dirty(true, false, false);
    if (read_menu_key(record, false).value != 0) {
        note("command menu");
        open_battle_menu(record);
    }
    if (const key_read_t shortcut = read_shortcut_key(record, false); shortcut.value != 0) {
        note("command shortcut " + std::to_string(shortcut.value));
        repeat_latch = false;
        // Shortcuts are numbered from 1 because 0 means no key; shortcut 3 is passed on as 2.
        open_camp_menu(record, 10, shortcut.value - 1);
    }
    if (command_ready)
        scroll_step(record);
    if (command_phase && undecided && record.accept_input) {
        const auto& s = ::input::GetInputState();
        // Compares with the previous frame so that holding the key does not open the manual again
        // and again.
        if (held(s.keys[0x71]) && !held(s.prevKeys[0x71])) {
            note("command manual");
            open_manual(record);
        }
    }
    if (command_phase && undecided && record.accept_input)
        radar_step(record);
    const int32_t facing = read_facing_key(record);
    // Zero is a valid direction, so only a negative value means that no facing key was read.
    if (facing >= 0) {
        auto player = system->get_player();
        if (player && player->dir != facing && !cancel_key && menu_key_held)
            keycfg->slot(5).consume_held_both(data::KEYCFG::make_enables(true));
        if (!player || player->dir != facing)
            note("command face " + std::to_string(facing));
        face_direction(facing);
    }
}

// The wheel and the scroll keys open the battle log's history; a click while a stop's box closed
// quietly steps back one.
void main_t::scroll_step(inputter::state_t& record)
{
    if (!record.accept_input)
        return;
    int32_t amount = 0;
    // The quiet case answers with a single step back and reads neither the wheel nor the keys, so
    // the stored wheel position stays as it was.
    if (quiet) {
        amount = -1;
    } else {
        // The wheel turned away from the player scrolls back, toward the player forward.
        const int32_t position = record.logical ? record.logical->wheel_notches : wheel_position;
        // The size of the turn is ignored: from 4 to 6 gives -1, just like from 4 to 5. The scroll
        // keys are added on top, so a wheel step back and the slot 11 key cancel out and nothing
        // opens.
        amount = position > wheel_position ? -1 : position < wheel_position ? 1 : 0;
        wheel_position = position;
        if (keycfg->slot(10).is_key_pressed())
            --amount;
        if (keycfg->slot(11).is_key_pressed())
            ++amount;
    }
    if (amount != 0)
        open_log_scroll(record, amount);
}

// The middle button and the slot 9 key go one mode forward, the slot 8 key one back. Opposite
// presses in one frame add up to 0 and change nothing.
void main_t::radar_step(inputter::state_t& record)
{
    const auto& s = ::input::GetInputState();
    int32_t amount = 0;
    if (held(s.mouseNow.buttons[2]) && !held(s.mousePrev.buttons[2]))
        ++amount;
    if (keycfg->slot(8).is_key_pressed())
        --amount;
    if (keycfg->slot(9).is_key_pressed())
        ++amount;
    if (amount == 0)
        return;
    const int32_t before = stored_radar_mode();
    const int32_t mode = next_radar_mode(before, amount);
    // The chosen mode is stored even if the radar ends up showing the same one as before.
    data::set_signed_value(data::radar_mode, mode);
    const int32_t shown = show_radar_mode(*system, mode);
    note("radar " + std::to_string(mode));
    // Only a visible change uses up the click and marks the battle dirty. Suppressing the latch
    // then swallows the next repeat of a key still held while the battle is busy.
    if (shown != before) {
        consume_click(record, true);
        mark_battle_dirty(true, false, false);
        latch_suppressed = true;
    }
}

} // namespace tovel::battle
