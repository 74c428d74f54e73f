// The click wait: presses of the frame, confirm before cancel, the timeout and the completion.
#include "battle_view/hud/click_wait.h"

#include "battle_view/hud/alerts.h"
#include "engine/core/core.h"
#include "input_audio/input/input_state.h"

namespace tovel::Interface {

click_press_reader_t& click_press_reader()
{
    static click_press_reader_t reader;
    return reader;
}

click_presses_t read_click_presses()
{
    if (const auto& reader = click_press_reader())
        return reader();
    // New presses against the previous poll's bytes: a wait opened by a key still held (F2 opens
    // the guide and also closes it) sees that key as held, not as pressed again.
    click_presses_t out;
    const ::input::InputState& s = ::input::GetInputState();
    auto fresh = [&](int vk) { return (s.keys[vk] & 0x80) != 0 && (s.prevKeys[vk] & 0x80) == 0; };
    out.enter = fresh(0x0D);
    out.key_c3 = fresh(0xC3);
    out.escape = fresh(0x1B);
    out.backspace = fresh(0x08);
    out.space = fresh(0x20);
    out.f2 = fresh(0x71);
    out.yes_key = fresh(0x59);
    out.no_key = fresh(0x4E);
    out.mouse_left = s.mouseNow.buttons[0] != 0 && s.mousePrev.buttons[0] == 0;
    out.mouse_right = s.mouseNow.buttons[1] != 0 && s.mousePrev.buttons[1] == 0;
    out.device_mode = input::input_device_mode();
    if (const DIApplication* pads = DIApplication::Get())
        for (int i = 0; i < 4; ++i)
            out.pad[i] = pads->pad_went_down(i);
    return out;
}

click_wait_t::click_wait_t(const std::shared_ptr<click_wait_t>& self, core::core_t* core_,
                           std::function<void()> on_done_, std::function<bool(inputter::state_t&)> keep_waiting_,
                           double timeout_)
    : enable_pre_shared_from_this<click_wait_t>(self), core(core_), on_done(std::move(on_done_)), keep_waiting(std::move(keep_waiting_)), timeout(timeout_)
{
    inputter::node_t::priority = static_cast<std::int32_t>(0x80000003u);
}

bool click_wait_t::is_confirm_pressed(const click_presses_t& p)
{
    const bool pad = p.device_mode == 0 && (p.pad[0] || p.pad[3]);
    return p.enter || p.key_c3 || p.mouse_left || pad;
}

bool click_wait_t::is_cancel_pressed(const click_presses_t& p)
{
    const bool pad = p.device_mode == 0 && (p.pad[1] || p.pad[2]);
    return p.escape || p.backspace || p.space || p.mouse_right || pad;
}

bool click_wait_t::input(inputter::state_t& state)
{
    if (keep_waiting && !keep_waiting(state)) {
        on_done = nullptr;
        suicide();
        return true;
    }
    if (!state.accept_input)
        return true;
    const click_presses_t presses = read_click_presses();
    const bool confirm = is_confirm_pressed(presses);
    if (!confirm && !is_cancel_pressed(presses))
        return true;
    // The frame's input ends here.
    if (core)
        core->hold_input();
    state.accept_input = 0;
    play_hud_sound(confirm ? L"se001" : L"se002");
    if (core && confirm)
        core->release_next_frame(enable_pre_shared_from_this<click_wait_t>::shared_from_this());
    suicide();
    return true;
}

bool click_wait_t::advance(advancer::state_t& record)
{
    if (record.running)
        timeout -= record.time;
    // Time runs out only on a frame that takes input: not while the battle is paused or behind
    // another process.
    if (record.input_enabled && timeout <= 0.0)
        suicide();
    return true;
}

void click_wait_t::on_suicide(bool quiet)
{
    if (quiet || !on_done)
        return;
    if (core)
        core->release_next_frame(enable_pre_shared_from_this<click_wait_t>::shared_from_this());
    auto done = std::move(on_done);
    on_done = nullptr;
    done();
}

// Made through the pre-shared factory; the constructor cannot register a half-made node, so the
// maker does.
std::shared_ptr<click_wait_t> make_click_wait(core::core_t* core, std::function<void()> on_done,
                                              std::function<bool(inputter::state_t&)> keep_waiting, double timeout)
{
    auto wait = pre_shared::make<click_wait_t>(core, std::move(on_done), std::move(keep_waiting), timeout);
    if (core) {
        core->input_nodes().push(std::shared_ptr<inputter::node_t>(wait));
        core->advance_nodes().push(std::shared_ptr<advancer::node_t>(wait));
        suicider::add_to_owner(core->owned(), std::shared_ptr<suicider::node_t>(wait));
    }
    return wait;
}

} // namespace tovel::Interface
