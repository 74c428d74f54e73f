// The miasma fog and the loss overlay with the HUD hide tokens.
#include "battle_view/hud/overlays.h"

#include <algorithm>
#include <cmath>

#include "battle_view/hud/hud.h"
#include "data/tuning.h"
#include "engine/core/core.h"
#include "ui/widget/image_box.h"

namespace tovel::Interface {

// ---- miasma

miasma_t::miasma_t(core::core_t* core)
{
    opacity.set(0, false);
    image = std::make_shared<widget::image_box_t>(1301, widget::vector2_t{640.0f, 360.0f}, 1.0f, 0.0);
    image->order = 3;
    image->sub_order = 1.0f;
    if (core)
        core->draw_nodes().push(std::shared_ptr<draw::node_t>(image));
}

void miasma_t::set_level(std::uint32_t level, bool immediate)
{
    const std::int32_t n = tuning::warning_level_count();
    const std::uint32_t last = std::uint32_t(std::max(n - 1, 0));
    const std::uint32_t k = std::min(level, last);
    const double value = tuning::miasma_opacity(std::int32_t(k));
    opacity.set(std::int32_t(value * 255.0), immediate);
    changing = true;
    if (immediate)
        apply();
}

bool miasma_t::advance(advancer::state_t& record)
{
    if (changing && record.running) {
        opacity.roll(0.2 * record.advance_time);
        apply();
    }
    return true;
}

void miasma_t::apply()
{
    const std::int32_t shown = std::int32_t(std::trunc(opacity.shown));
    image->set_alpha(double(shown) / 255.0);
    changing = shown != opacity.target;
}

// ---- hide tokens

std::vector<std::weak_ptr<int>>& hud_hide_tokens()
{
    static std::vector<std::weak_ptr<int>> tokens;
    return tokens;
}

bool hud_hidden()
{
    for (const auto& t : hud_hide_tokens())
        if (!t.expired())
            return true;
    return false;
}

void reset_hud_hide_tokens() { hud_hide_tokens().clear(); }

// ---- loss

loss_t::loss_t(hud_t* owner_) : owner(owner_) {}

void loss_t::set(bool show, bool immediate)
{
    if (show) {
        hide_token.reset();
    } else if (!hide_token) {
        hide_token = std::make_shared<int>(0);
        auto& tokens = hud_hide_tokens();
        while (!tokens.empty() && tokens.back().expired())
            tokens.pop_back();
        tokens.push_back(hide_token);
        if (owner && owner->hold_footers)
            owner->hold_footers(std::weak_ptr<void>(hide_token));
    }
    if (immediate)
        alpha = show ? std::nextafter(1.0, 0.0) : std::nextafter(0.0, 1.0);
    update_panels();
}

bool loss_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    const double dt = record.advance_time;
    if (hide_token) {
        if (alpha > 0.0) {
            alpha = std::max(0.0, alpha - 2.0 * dt);
            update_panels();
        }
    } else {
        // Shown again: fade in, and go once at full alpha (also when it never faded).
        if (alpha < 1.0)
            alpha += 2.0 * dt;
        if (alpha >= 1.0) {
            alpha = 1.0;
            update_panels();
            suicide();
        }
    }
    return true;
}

void loss_t::update_panels()
{
    if (!owner)
        return;
    auto fade = [this](has_update_loss_t* panel) {
        if (!panel)
            return;
        panel->alpha = alpha;
        panel->update_loss();
    };
    fade(owner->pc.get());
    fade(owner->mp.get());
    fade(owner->tp.get());
    fade(owner->dp.lock().get());
    for (const auto& [character, weak] : owner->valets_by_character)
        fade(weak.lock().get());
}

} // namespace tovel::Interface
