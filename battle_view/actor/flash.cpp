// The white screen flash.
#include "battle_view/actor/flash.h"

#include <algorithm>

#include "engine/core/core.h"
#include "ui/widget/primitives.h"

namespace tovel::Interface {

namespace {

// Runs a full-screen white box through fade-in, hold and fade-out on the core's advance.
// start_screen_flash builds the node and hands it to the core for advancing and owning; from then
// on advance() alone drives the box from phase to phase and ends with suicide(). The speed picks
// the fade-in and hold times, while the fade-out time comes from the caller.
struct flash_times_t {
    double fade_in, hold;
};

flash_times_t times_of(ScreenFlashSpeed speed)
{
    switch (speed) {
    case flash_slow: return {0.1, 0.3};
    case flash_fast: return {0.1, 0.1};
    default: return {0.0, 0.0};
    }
}

} // namespace

white_t::white_t(core::core_t& core, ScreenFlashSpeed speed_, double fade_out_) : speed(speed_), fade_out(fade_out_)
{
    box = std::make_shared<widget::solid_box_t>(widget::rect_t{0.0f, 0.0f, 1280.0f, 720.0f}, 0xFFFFFFFFu, 0.0);
    if (box->order != 2147483644 || box->sub_order != 1.0f) {
        box->order = 2147483644;
        box->sub_order = 1.0f;
        auto& counter = draw::detail::container_t::change_counter();
        counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
    }
    core.draw_nodes().push(std::shared_ptr<draw::node_t>(box));
}

white_t::~white_t() = default;

bool white_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    elapsed += record.advance_time;
    const flash_times_t t = times_of(speed);
    auto set_opacity = [this](double value) { box->set_alpha(std::clamp(value, 0.0, 1.0)); };
    // The tick that starts the flash does not count: elapsed goes back to 0, so a long first frame
    // cannot eat the fade-in. Phases fall through within one call, so zero-length ones pass at
    // once.
    if (phase == 0) {
        phase = 1;
        phase_time = t.fade_in;
        elapsed = 0.0;
    }
    if (phase == 1) {
        set_opacity(phase_time == 0.0 ? 1.0 : elapsed / phase_time);
        if (elapsed < phase_time)
            return true;
        phase = 2;
        phase_time = t.hold;
        elapsed = 0.0;
    }
    if (phase == 2) {
        if (elapsed < phase_time)
            return true;
        phase = 3;
        phase_time = fade_out;
        elapsed = 0.0;
    }
    if (phase == 3) {
        // With fade_out 0.5 and 0.2 seconds elapsed the opacity is 1 - 0.2 / 0.5 = 0.6. A zero
        // length takes the other branch and avoids the division.
        set_opacity(phase_time == 0.0 ? 0.0 : 1.0 - elapsed / phase_time);
        if (elapsed < phase_time)
            return true;
        phase = 4;
        elapsed = 0.0;
    }
    suicide();
    return true;
}

std::shared_ptr<white_t> start_screen_flash(core::core_t& core, ScreenFlashSpeed speed, double fade_out)
{
    auto node = std::make_shared<white_t>(core, speed, fade_out);
    core.advance_nodes().push(std::shared_ptr<advancer::node_t>(node));
    core::own(core.owned(), node);
    return node;
}

void playScreenFlash(core::core_t& core, ScreenFlashSpeed speed, double fade_out)
{
    start_screen_flash(core, speed, fade_out);
}

} // namespace tovel::Interface
