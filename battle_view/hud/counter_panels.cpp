// MP pips and flashes, the satiety and the floor number.
#include "battle_view/hud/counter_panels.h"

#include <algorithm>
#include <cmath>

#include "data/tuning.h"
#include "engine/core/core.h"
#include "ui/widget/image_box.h"
#include "ui/widget/image_text.h"

namespace tovel::Interface {

namespace {
// Raising the upper bound to at least 0 keeps the bounds ordered, which std::clamp requires. A
// negative maximum therefore gives 0.
std::int32_t clamp_count(std::int32_t value, std::int32_t maximum) { return std::clamp(value, 0, std::max(0, maximum)); }
} // namespace

// The row zigzags: an odd index sits 11 to the right of and 12 below the even one before it, and
// each pair starts 22 further right. Index 3 gives (109 + 22 + 11, 9 + 12) = (142, 21).
point2_t mp_pip_position(std::int32_t i)
{
    return {float(109 + 22 * (i / 2) + 11 * (i % 2)), float(9 + 12 * (i % 2))};
}

mp_drawer_t::mp_drawer_t(core::core_t* core_, std::int32_t current_, std::int32_t maximum_, bool show)
    : widgets_drawer_t(core_, hud_order::mp_panel)
{
    // The maximum is settled first because the current count is clamped against it.
    maximum = std::max(0, maximum_);
    current = clamp_count(current_, maximum);
    mp.set(current, true);
    frame = push_child(children, std::make_shared<widget::image_box_t>(1101, widget::vector2_t{0, 0}, 1.0f, 0.0));
    number = push_child(children, std::make_shared<widget::image_text_t>(11, widget::vector2_t{82, 23}, 0.0, 1.0f));
    number->set_align(0, 1);
    set_bone(280.0f, 10.0f);
    // Without `show` the frame stays at alpha 0 and the row stays empty until set_mp sees a
    // changed count and calls build_pips.
    if (show) {
        number->set_number(shown_number(mp));
        build_pips();
    }
}

// Rebuilds the whole row from `current` and `maximum`, so both must be set before the call. With 3
// of 5, pips 0 to 2 take image 1004 and pips 3 and 4 take 1003.
void mp_drawer_t::build_pips()
{
    frame->set_alpha(1.0);
    // The child list holds the pips weakly: dropping them takes them off the panel.
    pips.clear();
    for (std::int32_t i = 0; i < maximum; ++i) {
        const point2_t p = mp_pip_position(i);
        auto pip = std::make_shared<widget::image_box_t>(i < current ? 1004 : 1003, widget::vector2_t{p.x, p.y},
                                                         1.0f, alpha);
        pips.push_back(push_child(children, pip));
    }
    number->set_alpha(alpha);
}

void mp_drawer_t::set_mp(std::int32_t current_, std::int32_t maximum_, bool immediate)
{
    const std::int32_t m = std::max(0, maximum_);
    const std::int32_t c = clamp_count(current_, m);
    // The comparison uses the clamped values: asking for 7 of 5 while the panel holds 5 of 5
    // rebuilds nothing.
    if (c != current || m != maximum) {
        current = c;
        maximum = m;
        if (mp.set(c, immediate))
            number->set_number(shown_number(mp));
        build_pips();
    } else if (mp.set(c, immediate)) {
        number->set_number(shown_number(mp));
    }
}

// Recolours the existing pips without a rebuild. A flashing pip is not in `pips`, so its own fade
// is left alone.
void mp_drawer_t::update_loss()
{
    for (const auto& pip : pips)
        pip->set_alpha(alpha);
    number->set_alpha(alpha);
}

bool mp_drawer_t::advance(advancer::state_t& record)
{
    if (record.running && mp.roll(record.advance_time))
        number->set_number(shown_number(mp));
    return true;
}

// The flashing pip joins the child list but not `pips`, so build_pips does not remove it. The
// flasher is what keeps it alive.
void mp_drawer_t::mp_flash(std::int32_t index, core::core_t* core_)
{
    const point2_t p = mp_pip_position(index);
    auto pip = push_child(children, std::make_shared<widget::image_box_t>(1004, widget::vector2_t{p.x, p.y}, 1.0f, 1.0));
    auto flasher = std::make_shared<mp_flasher_t>(pip);
    register_panel(core_, nullptr, flasher, flasher);
}

mp_flasher_t::mp_flasher_t(std::shared_ptr<widget::image_box_t> pip_) : pip(std::move(pip_)) {}

bool mp_flasher_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    elapsed += record.advance_time;
    if (elapsed < duration) {
        // The square root makes the change quick at first and slow at the end. At 0.1875 of 0.75 s
        // the ratio is 0.25 and its root 0.5, giving scale 2.5 and alpha 0.5.
        const double p = std::sqrt(elapsed / duration);
        pip->set_scale(float(1.0 + 3.0 * p)).set_alpha(1.0 - p);
        return true;
    }
    // Releasing the flasher releases its pip: the panel's child list holds it only weakly.
    suicide();
    return true;
}

tp_drawer_t::tp_drawer_t(core::core_t* core_, std::int32_t current, std::int32_t maximum, bool show)
    : widgets_drawer_t(core_, hud_order::panels)
{
    satiety.set(clamp_count(current, maximum), false);
    frame = push_child(children, std::make_shared<widget::image_box_t>(1103, widget::vector2_t{0, 0}, 1.0f, 0.0));
    number = push_child(children, std::make_shared<widget::image_text_t>(5, widget::vector2_t{-38, 24}, 0.0, 1.0f));
    number->set_align(1, 1);
    set_bone(1280.0f, 10.0f);
    if (show) {
        number->set_number(shown_number(satiety));
        refresh();
    }
}

void tp_drawer_t::set_satiety(std::int32_t current, std::int32_t maximum)
{
    // The old target is read before set replaces it. The text is not written here: advance writes
    // it as the number rolls.
    const std::int32_t before = satiety.target;
    satiety.set(clamp_count(current, maximum), false);
    if (before != satiety.target)
        refresh();
}

// The frame is shown in full, while the number follows the panel's `alpha`.
void tp_drawer_t::refresh()
{
    frame->set_alpha(1.0);
    number->set_alpha(alpha);
}

bool tp_drawer_t::advance(advancer::state_t& record)
{
    if (record.running && satiety.roll(record.advance_time))
        number->set_number(shown_number(satiety));
    return true;
}

floor_drawer_t::floor_drawer_t(core::core_t* core_, std::int32_t floor_, bool show)
    : widgets_drawer_t(core_, hud_order::panels), floor(std::max(1, floor_))
{
    frame = push_child(children, std::make_shared<widget::image_box_t>(1105, widget::vector2_t{0, 0}, 1.0f, 0.0));
    const float x = tuning::floor_number_x();
    number = push_child(children, std::make_shared<widget::image_text_t>(6, widget::vector2_t{x, 24}, 0.0, 1.0f));
    number->set_align(1, 1);
    set_bone(1280.0f, 50.0f);
    if (show) {
        frame->set_alpha(1.0);
        // The constructor has raised the floor to at least 1, so the unsigned cast cannot wrap.
        number->set_alpha(1.0).set_number(std::uint32_t(floor));
    }
}

} // namespace tovel::Interface
