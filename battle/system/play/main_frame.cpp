// The battle main object's frame: the input latches, the follow-up actions the rules queued, the
// phase steps, the end of the battle, the key states and the commands read from them.
#include <climits>
#include <memory>
#include <string>

#include "battle/logic/action_context.h"
#include "battle/logic/rule_records.h"
#include "battle/system/play/console_hook.h"
#include "battle/system/play/main_object.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "data/game_state.h"
#include "foundation/log/debug_log.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"

namespace tovel::battle {

namespace {

// Phase steps one frame runs at most: a turn that never settles cannot hold the frame.
constexpr int max_phase_steps = 256;

// Only the high bit tells that a key or button is down; the lower bits are ignored.
bool held(uint8_t b)
{
    return (b & 0x80) != 0;
}

} // namespace

void main_t::clear_latches()
{
    move_latch.clear(0);
    menu_latch.clear(0);
    cell_latch.clear(-1);
    shortcut_latch.clear(0);
    command_latch.clear(0);
    latched = false;
}

// Stores presses with their time, even while the battle is busy, so that a command reader can take
// them later, as read_move_command does with move_latch.
void main_t::latch_inputs(inputter::state_t& record)
{
    // Presses stored before a menu opened or input was disabled are dropped, so they cannot act as
    // commands afterwards. The latched flag spares clearing on every such frame.
    if (!open_menus.empty() || !record.input_enabled) {
        if (latched)
            clear_latches();
        return;
    }
    if (latch_suppressed && !is_busy())
        latch_suppressed = false;
    const double now = main_clock();
    const bool pad_ok = ::input::input_device_mode() == 0;
    if (keycfg->slot(1).test_binding({true, pad_ok}, false).fired) {
        move_latch.set(1, now);
        latched = true;
    }
    auto keep = [&](timed_value_t<int32_t>& latch, const key_read_t& read) {
        if (read.value == 0)
            return;
        // Suppression swallows one repeat read and then ends; a fresh press is latched regardless
        // and leaves it on.
        if (read.repeat && latch_suppressed) {
            latch_suppressed = false;
            return;
        }
        latch.set(read.value, now);
        latched = true;
    };
    const key_read_t menu = read_menu_key(record, true);
    if (menu.value != 0) {
        if (menu.repeat && latch_suppressed) {
            latch_suppressed = false;
        } else {
            // Handled outside keep because that lambda takes 32-bit latches, while this value is
            // narrowed to 16 bits.
            menu_latch.set(int16_t(menu.value), now);
            latched = true;
        }
    }
    keep(shortcut_latch, read_shortcut_key(record, true));
    keep(command_latch, read_skill_key(record, true));
}

// Steps 3 to 8 of the frame: the queued follow-up actions, the walk, the phase steps. True when
// the frame goes straight on to its result checks.
bool main_t::follow_ups(inputter::state_t& record)
{
    // While the battle is busy the queue is left as it is and tried again next frame. Without a
    // player the actions cannot run, so they are dropped.
    if (!system->follow_ups.empty()) {
        if (is_busy())
            return true;
        if (system->get_player()) {
            run_player_action(record);
            return true;
        }
        system->follow_ups.clear();
    }
    // The busy test comes before the pop, so a waiting entry is not lost. An entry without a
    // record, or popped while there is no player, is discarded and the next one tried; the first
    // that starts ends the follow-ups.
    while (!system->handovers.empty()) {
        if (is_busy())
            return true;
        std::unique_ptr<system_t::handover_entry_t> entry = system->pop_handover();
        auto player = system->get_player();
        if (entry && entry->record && player) {
            note("handover " + id_text(logic::skill_word(*entry->record, 0)) + " priority " +
                 std::to_string(entry->priority));
            logic::action_context_t context = logic::action_context_init(entry->record, 0, nullptr, 0);
            context.reaction_flag = entry->reaction_flag;
            context.reaction_value = entry->reaction_value;
            start_player_action(player, record, context);
            return true;
        }
    }
    if (auto_walk) {
        if (is_busy())
            return true;
        auto player = system->get_player();
        // With remaining at 2, two frames that are not busy advance the turn, and the third drops
        // the walk, runs one phase and goes on to the phase steps. The trail grows only when the
        // player's cell has changed.
        if (auto_walk->remaining > 0 && player) {
            --auto_walk->remaining;
            if (player->x != auto_walk->last_x || player->z != auto_walk->last_y) {
                auto_walk->last_x = player->x;
                auto_walk->last_y = player->z;
                const auto r = player->rect();
                trail.push_back({r.x0, r.y0, r.x1, r.y1, 0});
            }
            // read_facing_key measures from this time before a held direction may turn the player,
            // and a leftover step_record would make it turn them too.
            last_walk_time = main_clock();
            step_record.reset();
            act::order_list_t orders;
            advance_turn(orders, player, false, record, player->dir);
            return true;
        }
        auto_walk.reset();
        run_phase();
    }
    if (record.input_enabled) {
        int steps = 0;
        while (needs_step()) {
            // The 256th step still runs; the 257th pass leaves the loop. The message is logged
            // once per program run, not per battle.
            if (++steps > max_phase_steps) {
                static bool logged = false;
                if (!logged)
                    debug_printf("battle: the phase steps did not settle in %d steps; the frame goes on", steps - 1);
                logged = true;
                break;
            }
            run_phase();
        }
        // Lowered even when the cap ended the loop, but left alone while input is disabled or
        // after an early return above.
        system->npc_wake_pending = false;
    }
    return false;
}

bool main_t::input(inputter::state_t& record)
{
    // Keeps this object alive through the frame: a command may end the battle.
    std::shared_ptr<main_t> keep = self.lock();
    // Latching comes first so that presses are kept even when the follow-ups start an action in
    // this frame.
    latch_inputs(record);
    follow_ups(record);

    // The gains of the last turn, each kind while the battle can still take a command.
    if (record.input_enabled && is_ready()) {
        bool go = true;
        for (bool (*step)(system_t&) : {present_captures, present_youkon, present_kotodama}) {
            if (!go)
                break;
            // A step with nothing to show lets the next kind follow at once. After one that showed
            // something, the next runs only if a command is still possible; otherwise its list
            // stays filled for a later frame.
            go = !step(*system) || can_command(record);
        }
    }
    refresh(record);
    if (command_phase && system->warning_seen_turns != system->ex_turns)
        system->check_turn_warnings(false);

    // The console may already have set the result and removed this object, so the frame must end
    // before the result test below.
    if (battle_debug_console(*this, record))
        return true;
    if (command_phase && data::latest_result().get().result != -1) {
        remove_self();
        return false;
    }
    // The local pointer keeps the memory alive, but an object that has left the battle must not
    // read commands.
    if (!owned())
        return false;

    // Key states.
    const auto& s = ::input::GetInputState();
    const bool pad_ok = ::input::input_device_mode() == 0;
    // These three flags must be set before read_commands: the held menu key stops walking and
    // turns the player in place instead, and the view key lets only odd directions through, so 1
    // passes and 2 does not.
    menu_key_held = keycfg->slot(5).is_key_held() || (pad_ok && keycfg->slot(5).is_code_held(2, keycfg->slot(5).pad)) ||
                    held(s.mouseNow.buttons[3]);
    // Lasts for one read: read_facing_key clears it and, if no other direction was asked for,
    // picks a facing through cancel_facing.
    cancel_key = menu_key_held && (keycfg->slot(6).is_key_pressed() || (pad_ok && keycfg->slot(6).is_pad_pressed()));
    view_key_held = keycfg->slot(4).is_key_held();
    read_commands(record);
    return false;
}

void main_t::read_commands(inputter::state_t& record)
{
    bool handled = false;
    const move_command_t command = read_move_command(record);
    if (command.kind != 0) {
        static const char* const kinds[] = {"none", "step", "wait", "attack"};
        note(std::string("command ") + kinds[command.kind & 3] + " " + std::to_string(command.value) +
             (command.flag ? " blocked" : ""));
        handled = run_move_command(record, command);
    }
    // A move may have ended the battle, so ownership is tested again before more input is read.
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
        // Shortcut values start at 1 because 0 means no key; the menu gets them from 0, so
        // shortcut 3 passes 2.
        open_camp_menu(record, 10, shortcut.value - 1);
    }
    if (command_phase && undecided && record.accept_input)
        radar_step(record);
    const int32_t facing = read_facing_key(record);
    if (facing >= 0) {
        auto player = system->get_player();
        if (player && player->dir != facing && !cancel_key && menu_key_held)
            keycfg->slot(5).consume_held_both(data::KEYCFG::make_enables(true));
        if (!player || player->dir != facing)
            note("command face " + std::to_string(facing));
        // Called even when the player already faces that way, since it also restarts the walk time
        // and drops step_record.
        face_direction(facing);
    }
}

void main_t::radar_step(inputter::state_t& record)
{
    const auto& s = ::input::GetInputState();
    int32_t amount = 0;
    // Counts only on the frame the button goes down, so holding it steps once. Inputs add up: the
    // button with slot 8 cancels to 0, with slot 9 it gives 2.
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
    data::set_signed_value(5, mode);
    note("radar " + std::to_string(mode));
    // When the mode comes out unchanged, the click is left for others and nothing is redrawn.
    // Otherwise suppression keeps a repeat of a held key from being latched while the battle is
    // busy.
    if (mode != before) {
        consume_click(record, true);
        mark_battle_dirty(true, false, false);
        latch_suppressed = true;
    }
}

} // namespace tovel::battle
