// The command keys: the menu key (also Escape and a right click over the field), the ten shortcut keys (and the pad's modifier
// buttons), the skill keys A to C, and the commands a movement read starts. Each reader is asked
// twice a frame: sampling the devices into its latch, then, in the command phase, taking the latch.
#include <memory>

#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle_view/hud/msgbox.h"
#include "battle_view/hud/tokens.h"
#include "battle/logic/action_context.h"
#include "battle/logic/permissions.h"
#include "battle/logic/rules_state.h"
#include "battle_view/system/battle_io.h"
#include "battle_view/system/main_object.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "data/btText.h"
#include "data/info_records.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"
#include "input_audio/sound/sound_play.h"

namespace tovel::battle {

namespace {

// The high bit of a state byte means the key is down, so this holds only for the frame of the
// press: 0x80 after 0x00 passes, 0x80 after 0x80 (still held) does not.
bool pressed(uint8_t now, uint8_t before)
{
    return (now & 0x80) != 0 && (before & 0x80) == 0;
}

constexpr int32_t menu_slot = 7;
// Skills take slots 12 to 14 and shortcuts 15 to 24. The ranges touch, so a fourth skill key would
// need the shortcuts moved.
constexpr int32_t first_skill_slot = 12;
constexpr int32_t first_shortcut_slot = 15;
constexpr int32_t skill_key_ids[3] = {0x10000050, 0x10000051, 0x10000052};

} // namespace

key_read_t main_t::read_menu_key(inputter::state_t& record, bool sample)
{
    const auto& s = ::input::GetInputState();
    const bool right_held = (s.mouseNow.buttons[1] & 0x80) != 0;
    // The value is kept from before the clearing below, because the release frame has to know that
    // a press was pending.
    const bool was_latched = repeat_latch;
    bool cleared_now = false;
    // The latch drops as soon as the button is up, on either kind of call and wherever the pointer
    // is. A release outside the field therefore ends the pending click without opening the menu.
    if (repeat_latch && !right_held) {
        repeat_latch = false;
        cleared_now = true;
    }
    if (!sample) {
        // Until all three conditions hold the latch is left alone, so a press sampled early waits
        // for a later taking call.
        if (command_phase && undecided && record.accept_input)
            return {take_latch<int16_t>(menu_latch, 0), false};
        return {};
    }
    // A right click over the field: the press latches, the release opens the menu.
    bool extra = false;
    // On the press frame repeat_latch becomes true; while the button is held nothing changes; on
    // release cleared_now is true and the previous state still shows the button down, so extra is
    // set. A command that clears repeat_latch in between cancels the menu, because the release
    // then finds was_latched false.
    if (pick.inside) {
        if (!was_latched)
            repeat_latch = pressed(s.mouseNow.buttons[1], s.mousePrev.buttons[1]);
        else if (cleared_now && (s.mousePrev.buttons[1] & 0x80) != 0)
            extra = true;
    }
    if (pressed(s.keys[0x1B], s.prevKeys[0x1B]))
        extra = true;
    const bool console_closed = !debug_takes_keyboard();
    const auto result = keycfg->slot(menu_slot).test_binding(
        {console_closed, console_closed && ::input::input_device_mode() == 0}, extra);
    if (!result.fired)
        return {};
    // While menu_key_held is set, a fired binding yields 0, the same number as no press, but its
    // linked flag still goes out.
    return {menu_key_held ? 0 : 1, result.linked};
}

key_read_t main_t::read_shortcut_key(inputter::state_t& record, bool sample)
{
    if (!sample) {
        if (command_phase && undecided && record.accept_input)
            return {take_latch<int32_t>(shortcut_latch, 0), false};
        return {};
    }
    // The lowest slot that fired wins. Numbers start at 1 so that 0 can mean no key: slot 15 gives
    // 1, slot 24 gives 10.
    for (int i = 0; i < 10; ++i) {
        const auto result = keycfg->slot(first_shortcut_slot + i).test_binding({true, true}, false);
        if (result.fired)
            return {i + 1, result.linked};
    }
    const int mode = ::input::input_device_mode();
    if (mode == 1 || mode == 2) {
        const auto& s = ::input::GetInputState();
        // Mode 1 covers shortcuts 1 to 5 and mode 2 covers 6 to 10. Buttons 0 to 3 give the first
        // four numbers and buttons 4 and 5 share the fifth: in mode 2, button 2 gives 8 and button
        // 5 gives 10. The pad is reached only when no bound slot fired.
        const int base = mode == 1 ? 0 : 5;
        for (int b = 0; b < 6; ++b)
            if (pressed(s.pad.rgbButtons[b], s.padPrev.rgbButtons[b]))
                return {base + (b < 4 ? b + 1 : 5), false};
    }
    return {};
}

key_read_t main_t::read_skill_key(inputter::state_t& record, bool sample)
{
    if (!sample) {
        if (command_phase && undecided && record.accept_input)
            return {take_latch<int32_t>(command_latch, 0), false};
        return {};
    }
    const bool console_closed = !debug_takes_keyboard();
    // Slot and skill id run in step, so slot 13 gives 0x10000051. When two fire together the
    // earlier one is returned.
    for (int i = 0; i < 3; ++i) {
        const auto result = keycfg->slot(first_skill_slot + i)
                                .test_binding({console_closed, console_closed && ::input::input_device_mode() == 0}, false);
        if (result.fired)
            return {skill_key_ids[i], result.linked};
    }
    return {};
}

// An id without a table record and a refused skill end the same way, with the refusal sound and
// false, and leave accept_input as it was.
bool main_t::use_skill_by_key(inputter::state_t& record, int32_t skill_id)
{
    repeat_latch = false;
    const info::skillinf_t* skill = tables::btSkill.find(skill_id);
    if (skill) {
        // The key asks what the skill menu asks: a sealed or refused skill does not start. (The
        // interface raises the order serial as it is made.)
        io_t io(*system, self);
        // use_skill has effects, so it must stay behind can_use_skill; the short circuit keeps it
        // from running for a skill that is not allowed.
        if (io.can_use_skill(skill) && io.use_skill(skill, record) != camp::io_t::refused) {
            note("skill key " + id_text(skill_id) + " runs");
            latch_suppressed = true;
            // With accept_input at 0, the key readers above hand out no latch for this record, so
            // a second command cannot start from them.
            record.accept_input = 0;
            return true;
        }
    }
    note("skill key " + id_text(skill_id) + " refused");
    sound::play(L"se003", 1.0f, 0.0f);
    return false;
}

// A null node returns before anything changes, so the click stays unconsumed. Otherwise open_menus
// shares ownership of the node.
bool main_t::open_modal_from_click(inputter::state_t& record, const std::shared_ptr<void>& node)
{
    if (!node)
        return false;
    open_menus.push_back(node);
    consume_click(record, true);
    latch_suppressed = true;
    return true;
}

Interface::cockpit_t* main_t::cockpit() const
{
    // The result is a borrowed pointer, null when any link of the chain is gone; callers test it
    // before use.
    Interface::interface_t* view = system->view_ref;
    return view && view->view ? view->view->cockpit.get() : nullptr;
}

bool main_t::open_manual(inputter::state_t& record)
{
    repeat_latch = false;
    Interface::cockpit_t* hud = cockpit();
    std::shared_ptr<void> manual = hud ? std::shared_ptr<void>(hud->open_guide({}).lock()) : nullptr;
    note(manual ? "manual opens" : "manual missing");
    return open_modal_from_click(record, manual);
}

bool main_t::open_log_scroll(inputter::state_t& record, int32_t amount)
{
    repeat_latch = false;
    quiet = false;
    Interface::cockpit_t* hud = cockpit();
    // Scrolled forward, the history opens at its oldest line; back, at the newest.
    std::shared_ptr<void> history =
        hud ? std::shared_ptr<void>(hud->open_log_history(amount > 0 ? amount : 0, {}).lock()) : nullptr;
    note("scroll " + std::to_string(amount) + (history ? ": the log history opens" : ": nothing to show"));
    return open_modal_from_click(record, history);
}

// True means a command was started, and only then is latch_suppressed raised. A missing player, an
// unknown kind or a refusal gives false.
bool main_t::run_move_command(inputter::state_t& record, const move_command_t& command)
{
    repeat_latch = false;
    auto player = system->get_player();
    if (!player)
        return false;
    act::order_list_t orders;
    switch (command.kind) {
    case 1:
        if (!logic::unit_free_to_act(*player)) {
            const uint32_t text = player->has_passive_id(0x24000007) ? 143 : 142;
            if (system->view_ref)
                open_modal(Interface::make_notice_msgbox_by_id(system, text, {}), true);
            return false;
        }
        last_walk_time = main_clock();
        step_record.reset();
        // The battle holds its step token until the next command phase; the view lists it when
        // its command comes up.
        if (!system->command_token)
            system->command_token = std::make_shared<int32_t>(0);
        if (system->view_ref) {
            // The queued callback holds the token weakly, so waiting in the sequence does not keep
            // it alive once the battle lets go of it.
            std::weak_ptr<const void> token = system->command_token;
            system->view_ref->get_shared_state()->push(
                system->view_ref->view->callback([token] { Interface::list_token(token); }));
        }
        advance_turn(orders, player, player_keep_flag(*player), record, command.value);
        break;
    case 2:
        run_turn_with_target(orders, player, player_keep_flag(*player), record, command.value);
        break;
    case 3:
        // Unlike the step above, this refusal opens no notice.
        if (!logic::unit_passive56_allows(*player))
            return false;
        use_special_skill(player, player_keep_flag(*player), record);
        break;
    default:
        return false;
    }
    latch_suppressed = true;
    return true;
}

} // namespace tovel::battle
