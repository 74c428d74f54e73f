// The cockpit-wide overlays as the HUD holder starts and ends them.
#include <algorithm>

#include "battle_view/hud/hud.h"
#include "engine/core/core.h"

namespace tovel::Interface {

// Starts, changes and releases the overlays through weak pointers, while registration with the
// core keeps them running. Loss and miasma reuse a live overlay, whereas a dark or a scope of
// another kind is let go and a new one registered beside it.
void hud_t::show_loss(bool hide, bool immediate)
{
    auto running = loss.lock();
    if (running && !running->owned())
        running.reset();
    // Only hiding creates an overlay; a request to show with none running does nothing.
    if (hide && !running) {
        running = std::make_shared<loss_t>(this);
        register_panel(core, nullptr, running, running);
        loss = running;
    }
    if (running)
        running->set(!hide, immediate);
}

void hud_t::set_dark(float level, std::int32_t key)
{
    if (level > 0.0f)
        dark_levels[key] = level;
    else
        dark_levels.erase(key);
    // With keys at 0.5 and 0.8 the dark is 0.8; erasing the second key brings a new one at 0.5.
    float highest = 0.0f;
    for (const auto& [k, v] : dark_levels)
        highest = std::max(highest, v);
    auto current = dark.lock();
    // Letting go comes before the weak pointer is replaced below, as the old dark is out of reach
    // afterwards.
    if (current && current->owned())
        current->hold = false;
    if (highest > 0.0f) {
        auto fresh = std::make_shared<dark_t>(&dark_field, double(highest));
        register_panel(core, nullptr, fresh, fresh);
        dark = fresh;
    }
}

hud_t::dark_light_t hud_t::dark_light_state() const
{
    const auto current = dark.lock();
    // Without an enabled dark, a valid light index and a layer, the default state reports inactive
    // with index -1.
    if (!current || !current->enabled || current->light_index < 0 || !dark_field.layer)
        return {};
    return {true, current->light_index, dark_field.layer->scene.env_loaded.ambient};
}

void hud_t::set_miasma(std::uint32_t level, bool immediate)
{
    auto fog = miasma.lock();
    if (!fog) {
        fog = std::make_shared<miasma_t>(core);
        register_panel(core, nullptr, fog, fog);
        miasma = fog;
    }
    fog->set_level(level, immediate);
}

void hud_t::show_scope(std::int32_t kind, const std::weak_ptr<void>& owner, bool show_at_once)
{
    auto current = scope.lock();
    // The running scope keeps its state here, so show_at_once has no effect.
    if (current && current->kind == kind) {
        current->owners.push_back(owner);
        return;
    }
    if (current)
        current->owners.clear();
    auto fresh = std::make_shared<scope_t>(scope_target, kind, show_at_once);
    register_panel(core, fresh, fresh, fresh);
    scope = fresh;
    // Added after registration, since the new scope starts without the caller's owner.
    fresh->owners.push_back(owner);
}

void hud_t::pop_unit_icon(std::int32_t unit_info_id, std::int32_t x, std::int32_t y, std::int32_t kind,
                          std::function<void()> effect)
{
    std::int32_t image = 0;
    if (!POP_ANY::unit_icon_image(unit_info_id, image))
        return;
    // Stays null without an effect, so the pop-up gets nothing to fire.
    std::unique_ptr<POP_ANY::pending_effect_t> pending;
    if (effect)
        pending.reset(new POP_ANY::pending_effect_t{std::move(effect), -0.3});
    POP_ANY::make_pop_any(core, x, y, &POP_ANY::pop_curve(kind), std::move(pending),
                          std::make_shared<POP_ANY::image_shape_t>(core, image));
}

void hud_t::pop_exclamation(std::int32_t x, std::int32_t y)
{
    auto pop = std::make_shared<pop_exclamation_t>(core, x, y);
    register_panel(core, nullptr, pop, pop);
}

} // namespace tovel::Interface
