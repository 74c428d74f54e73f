// The facade's singly effect and pop-up methods: where above a unit a pop-up appears.
#include <cmath>

#include "battle_view/actor/singly.h"
#include "battle_view/hud/interface.h"

namespace tovel::Interface {

namespace {

// The field position of a rectangle's centre, raised by a height unless it is NaN.
void raised_centre(const grid_rect_t& r, float height, float out[3])
{
    // Grid columns and rows become the field's x and z, so y comes from the height alone. A NaN
    // height puts the pop-up on the ground instead of passing NaN into the position.
    const auto w = stratum::grid_to_world(r);
    out[0] = w.x;
    out[1] = std::isnan(height) ? 0.0f : height;
    out[2] = w.z;
}

} // namespace

node_ptr interface_t::play_singly_effect(std::int32_t singly_id, const grid_rect_t* origin, UNIT_ID unit,
                                         const grid_rect_t* area)
{
    // The callback holds this facade by plain pointer, so the facade must outlive whatever keeps
    // the callback.
    const volume_callback_t volume = [this](rs_volume_t& out, UNIT_ID u) { return volume_of_unit(*this, out, u); };
    return make_singly_effect_command(view, singly_id, origin, 1, &unit, 0, area, 0, volume);
}

// The unit's height is read while the command is built, so a later change of height doesn't move
// the pop-up.
node_ptr interface_t::pop_levelup(const grid_rect_t& target, UNIT_ID unit, bool sound)
{
    float at[3];
    raised_centre(target, get_actor_volume(unit, 0.0f).second, at);
    return make_levelup_popup_command(view, at, sound);
}

node_ptr interface_t::pop_number(const grid_rect_t& target, UNIT_ID unit, double value, bool negative)
{
    float at[3];
    raised_centre(target, get_actor_volume(unit, 0.0f).second, at);
    return make_hp_popup_command(view, at, value, negative);
}

node_ptr interface_t::pop_subject(const grid_rect_t& target, UNIT_ID unit, float height_offset)
{
    float at[3];
    // The offset goes into the volume query and isn't added afterwards, so a NaN result still ends
    // at 0.
    raised_centre(target, get_actor_volume(unit, height_offset).second, at);
    return make_effect_popup_command(view, at, unit);
}

node_ptr interface_t::pop_number_between(const grid_rect_t& target, const grid_rect_t& other, UNIT_ID unit,
                                         double value, bool negative)
{
    // The midpoint is a fractional grid position, which raised_centre can't take, so its NaN rule
    // is repeated here.
    const auto mid = stratum::grid_rects_midpoint(target, other);
    const auto w = stratum::grid_float_to_world(mid.x, mid.y);
    const float h = get_actor_volume(unit, 0.0f).second;
    const float at[3] = {w.x, std::isnan(h) ? 0.0f : h, w.z};
    return make_hp_popup_command(view, at, value, negative);
}

} // namespace tovel::Interface
