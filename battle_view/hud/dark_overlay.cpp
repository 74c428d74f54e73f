// The dark overlay's timing and the field lighting of the darkest live dark.
#include "battle_view/hud/dark_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphic/shared_values.h"

namespace tovel::Interface {

namespace {
// Scales each colour channel by 1 - d, rounds to nearest and keeps the alpha byte. Channel 128
// with d = 0.3 gives 89.6, then 90. The clamp keeps a d above 1 from turning negative before the
// unsigned cast.
std::uint32_t dimmed(std::uint32_t colour, double d)
{
    auto channel = [d](std::uint32_t c) {
        const double v = std::trunc(double(c) * (1.0 - d) + 0.5);
        return std::uint32_t(std::clamp(v, 0.0, 255.0));
    };
    return (colour & 0xFF000000u) | (channel((colour >> 16) & 0xFF) << 16) | (channel((colour >> 8) & 0xFF) << 8) |
           channel(colour & 0xFF);
}
} // namespace

double applied_darkness(const dark_t& dark)
{
    // A disabled dark counts as 0, and apply picks a dark only above 0, so it cannot win.
    if (!dark.enabled)
        return 0.0;
    const float f = dark.field ? dark.field->factor : 1.0f;
    return f != 1.0f ? dark.level * double(f) : dark.level;
}

dark_t::dark_t(dark_field_t* field_, double target) : target_level(target), field(field_)
{
    // The field keeps a raw pointer, which the destructor takes out again. The field must
    // therefore outlive its darks.
    if (field)
        field->live.push_back(this);
}

dark_t::~dark_t()
{
    if (!field)
        return;
    release_light();
    auto& live = field->live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void dark_t::release_light()
{
    if (light_index >= 0 && field && field->layer)
        field->layer->scene.env.lightEnable[light_index] = 0;
    // The reset to -1 makes a second call do nothing and lets apply ask for a new slot later.
    light_index = -1;
}

void dark_t::apply_level()
{
    if (enabled && field)
        field->apply();
}

void dark_field_t::apply()
{
    dark_t* darkest = nullptr;
    double d = 0.0;
    for (dark_t* dark : live) {
        const double level = applied_darkness(*dark);
        // The strict comparison means that the earlier dark in `live` wins a tie, and that no dark
        // is chosen when all are at 0.
        if (level > d) {
            d = level;
            darkest = dark;
        }
    }
    // The other darks give up their slots before a free one is sought below.
    for (dark_t* dark : live)
        if (dark != darkest)
            dark->release_light();
    if (!layer)
        return;
    auto& env = layer->scene.env;
    if (!darkest) {
        env.ambient = layer->scene.env_loaded.ambient;
        return;
    }
    // If no slot is free the index stays negative: the light is skipped and just the ambient
    // colour is dimmed.
    if (darkest->light_index < 0)
        darkest->light_index = layer->find_free_light();
    if (darkest->light_index >= 0) {
        const auto& camera = env.camera;
        const graphic::vec3_t orbit = graphic::orbit_vector(camera.yaw, camera.pitch, -camera.distance);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        const float v = float(-d);
        light.Diffuse = {v, v, v, 0.0f};
        light.Ambient = {v, v, v, 0.0f};
        light.Direction = {(camera.x + orbit.x) - camera.x, (camera.y + orbit.y) - camera.y,
                           (camera.z + orbit.z) - camera.z};
        if (std::memcmp(&light, &darkest->light, sizeof light) != 0) {
            darkest->light = light;
            layer->set_light(darkest->light_index, light);
        }
        env.lightEnable[darkest->light_index] = 1;
    }
    env.ambient = dimmed(layer->scene.env_loaded.ambient, d);
}

bool dark_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    elapsed += record.advance_time;
    if (state == fading_in) {
        if (!hold) {
            // Released while fading in: fade out from the level reached, not from the target,
            // so the field does not flash to full darkness first.
            state = fading_out;
            // Picks the fade-out time that matches the present level. With target 0.8 and level
            // 0.4 it is 1.5 x 0.5 = 0.75 s, and the fade-out formula below gives 0.4 again. A
            // target of 0 ends the fade at once.
            elapsed = target_level > 0.0 ? 1.5 * (1.0 - std::min(1.0, level / target_level)) : 1.5;
        } else if (elapsed < 0.75) {
            level = target_level * elapsed / 0.75;
        } else {
            elapsed = 0.0;
            state = holding;
            level = target_level;
        }
    } else if (state == holding) {
        if (!hold) {
            elapsed = 0.0;
            state = fading_out;
        }
    } else if (state == done) {
        // The level 0 was applied in the call that set `done`, so the node leaves in a later one.
        suicide();
        return true;
    }
    // Not part of the chain above, so a dark released in this call starts its fade-out without
    // waiting for the next.
    if (state == fading_out) {
        if (elapsed < 1.5) {
            level = target_level * (1.0 - elapsed / 1.5);
        } else {
            elapsed = 0.0;
            level = 0.0;
            state = done;
        }
    }
    apply_level();
    return true;
}

void dark_t::on_suicide(bool)
{
    level = 0.0;
    apply_level();
    release_light();
    enabled = false;
    // Called directly because apply_level does nothing once `enabled` is false. The remaining
    // darks now decide the lighting.
    if (field)
        field->apply();
}

} // namespace tovel::Interface
