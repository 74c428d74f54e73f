// Pop-up curves, their projection over cells, unit and element icons, and the exclamation.
#include "battle_view/hud/popups.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle_view/actor/actor_info.h"
#include "battle_view/actor/overlay_place.h"
#include "battle/floor/grid_types.h"
#include "data/info_records.h"
#include "data/tuning.h"
#include "engine/core/core.h"
#include "engine/core/rendered_camera.h"
#include "input_audio/sound/sound_play.h"
#include "ui/widget/image_box.h"

namespace tovel::Interface {

namespace POP_ANY {

namespace {
// Shows short-lived pictures above floor cells and retires each when its time runs out. A pop-up
// fixes its world anchor once; then each step that moves time adds to its age, projects the anchor
// through the camera, reads offset, scale and alpha from its curve and passes them to its shape.
// make_pop_any registers the pop-up and poses it at age 0, before its first step. The exclamation
// takes a similar path with fixed timing of its own.
constexpr curve_t curves[5] = {
    {0.5, 2.17, 2.5, 1.4, -75.0f, -75.0f, 0.6, 0.25f, 1.0f},
    {0.5, 0.92, 1.25, 0.9, -75.0f, -75.0f, 0.6, 0.25f, 1.0f},
    {0.0, 0.37, 0.7, 0.4, -75.0f, -75.0f, 0.6, 0.66f, 0.66f},
    {0.5, 2.17, 2.5, 1.4, -75.0f, -100.0f, 0.6, 0.25f, 1.0f},
    {0.5, 2.17, 2.5, 1.4, -40.0f, -100.0f, 0.6, 0.25f, 1.0f},
};
static_assert(sizeof(curves) / sizeof(curves[0]) == 5, "five pop-up curves");

float cell_axis(std::int32_t v, std::uint32_t n, bool flip)
{
    return v == INT_MIN ? std::nanf("") : stratum::grid_axis_to_world(float(v), std::int32_t(n), flip);
}
} // namespace

// The result lives in a static table, so a pop-up can keep its address for life.
const curve_t& pop_curve(std::int32_t kind) { return kind >= 0 && kind < 5 ? curves[kind] : curves[1]; }

// Offsets are negative because screen y grows downwards. The power 0.2 puts most of the move
// early: curve 0 starts at -75, is near -140 after 0.7 of its 1.4 seconds and stops at -150.
pose_t pose_at(const curve_t& c, double t)
{
    pose_t pose{};
    const double p = c.rise_time == 0.0 ? 1.0 : std::clamp(t / c.rise_time, 0.0, 1.0);
    pose.y = c.y_offset + float(std::pow(p, 0.2)) * c.rise;
    pose.scale = std::nanf("");
    // Equal scales leave NaN, which tells update not to touch the size. Otherwise the straight
    // line between the two is clamped before the power: curve 0 at 0.3 seconds has 0.625, shown as
    // about 0.91.
    if (c.start_scale != c.end_scale) {
        const double q = c.scale_time == 0.0 ? 1.0 : t / c.scale_time;
        const double lo = std::min(c.start_scale, c.end_scale), hi = std::max(c.start_scale, c.end_scale);
        const double s = std::clamp(double(c.start_scale) + double(c.end_scale - c.start_scale) * q, lo, hi);
        pose.scale = float(std::pow(s, 0.2));
    }
    // Curve 2 has no fade-in, so age 0 fails this test and nothing is divided by zero. The
    // fade-out is not clamped and falls below 0 past the end, so callers stop before it.
    if (t < c.fade_in_end)
        pose.alpha = std::pow(t / c.fade_in_end, 0.2);
    else if (t < c.hold_end)
        pose.alpha = 1.0;
    else
        pose.alpha = c.end == c.hold_end ? 0.0 : 1.0 - (t - c.hold_end) / (c.end - c.hold_end);
    return pose;
}

image_shape_t::image_shape_t(core::core_t* core, std::int32_t value)
{
    image = std::make_shared<widget::image_box_t>(value, widget::vector2_t{0, 0}, 1.0f, 1.0);
    image->order = hud_order::popups;
    image->sub_order = 1.0f;
    image->set_round(false);
    if (core)
        core->draw_nodes().push(std::shared_ptr<draw::node_t>(image));
}

void image_shape_t::set_position(float x, float y) { image->set_position(x, y); }
void image_shape_t::set_size(float scale) { image->set_scale(scale); }
void image_shape_t::set_alpha(double alpha) { image->set_alpha(alpha); }

shape_ex::shape_ex(std::shared_ptr<shape_t> puppet_, float factor_) : puppet(std::move(puppet_)), factor(factor_) {}

// Undoes the last step of project_to_logical: with a picture scale of 1.5 and a left edge of 240,
// logical x 640 becomes 1200.
void shape_ex::set_position(float x, float y)
{
    const screen_fit_t fit = screen_fit();
    puppet->set_position(float(x * fit.scale + fit.left), float(y * fit.scale + fit.top));
}

void shape_ex::set_size(float scale) { puppet->set_size(scale * factor); }
void shape_ex::set_alpha(double alpha) { puppet->set_alpha(alpha); }

float shape_ex_factor(const actorinf_t& record)
{
    return record.scale * record.picture_scale * float(screen_fit().scale) * float(tuning::hud_puppet_scale());
}

std::shared_ptr<shape_ex> make_shape_ex(core::core_t* core, const actorinf_t& record)
{
    // A model or sprite body of the record, in front of the HUD's panels.
    std::shared_ptr<shape_t> puppet = make_unit_shape(core, record, 2);
    // shape_ex calls its puppet without a check, so a missing one has to stop here.
    if (!puppet)
        return nullptr;
    return std::make_shared<shape_ex>(std::move(puppet), shape_ex_factor(record));
}

point2_t project_to_logical(float x, float y, float z)
{
    const float nan = std::nanf("");
    // NaN input is answered before the projection; a NaN from the projection itself survives the
    // arithmetic below, so callers need one test for both.
    if (std::isnan(x) || std::isnan(y) || std::isnan(z))
        return {nan, nan};
    const auto q = graphic::project_point(graphic::rendered_camera(), x, y, z);
    const screen_fit_t fit = screen_fit();
    return {float((q.x - fit.left) / fit.scale), float((q.y - fit.top) / fit.scale)};
}

pop_any_t::pop_any_t(core::core_t* core, std::int32_t cell_x, std::int32_t cell_y, const curve_t* curve_,
                     std::unique_ptr<pending_effect_t> effect_, std::shared_ptr<shape_t> shape_)
    : anchor{cell_axis(cell_x, stratum::floor_grid_width, false), 0.0f,
             cell_axis(cell_y, stratum::floor_grid_height, true)},
      curve(curve_), shape(std::move(shape_)), effect(std::move(effect_))
{
    // A constant scale is set once, without the 0.2 power, so curve 2 shows at 0.66. Neither the
    // curve nor the shape may be null.
    if (curve->start_scale == curve->end_scale)
        shape->set_size(curve->end_scale);
}

void pop_any_t::update(double t)
{
    const point2_t at = project_to_logical(anchor[0], anchor[1], anchor[2]);
    const pose_t pose = pose_at(*curve, t);
    if (std::isnan(at.x) || std::isnan(at.y)) {
        shape->set_alpha(0.0);
    } else {
        shape->set_position(at.x, at.y + pose.y);
        if (!std::isnan(pose.scale))
            shape->set_size(pose.scale);
        shape->set_alpha(pose.alpha);
    }
    // Stands outside the visibility test, so a hidden pop-up fires too. With curve 0 and an offset
    // of -0.3 the first update from 2.2 seconds on fires it.
    if (effect && t >= curve->end + effect->offset) {
        // Taking the effect out first means it fires once even if the callback leads back into
        // update.
        auto fired = std::move(effect);
        if (fired->fire)
            fired->fire();
    }
}

bool pop_any_t::advance(advancer::state_t& record)
{
    // The negated comparison drops a NaN step as well as zero and negative ones.
    if (!record.running || !(record.advance_time > 0.0))
        return true;
    age += record.advance_time;
    if (age < curve->end)
        update(age);
    else
        suicide();
    return true;
}

std::shared_ptr<pop_any_t> make_pop_any(core::core_t* core, std::int32_t cell_x, std::int32_t cell_y,
                                        const curve_t* curve, std::unique_ptr<pending_effect_t> effect,
                                        std::shared_ptr<shape_t> shape)
{
    auto pop = std::make_shared<pop_any_t>(core, cell_x, cell_y, curve, std::move(effect), std::move(shape));
    register_panel(core, nullptr, pop, pop);
    pop->update(0.0);
    return pop;
}

std::shared_ptr<pop_any_t> make_pop_image(core::core_t* core, std::int32_t cell_x, std::int32_t cell_y,
                                          std::shared_ptr<shape_t> shape)
{
    return make_pop_any(core, cell_x, cell_y, &pop_curve(0), nullptr, std::move(shape));
}

std::shared_ptr<pop_any_t> make_pop_shape(core::core_t* core, std::int32_t cell_x, std::int32_t cell_y,
                                          std::shared_ptr<shape_t> shape)
{
    return make_pop_any(core, cell_x, cell_y, &pop_curve(3), nullptr, std::move(shape));
}

// For 0x00300000, bits 20 to 23 hold 3 and the icon is 1018; results stay within 1015 to 1030.
std::int32_t element_icon(std::uint32_t value) { return 1015 + std::int32_t((value >> 20) & 15u); }

bool unit_icon_image(std::int32_t unit_info_id, std::int32_t& image)
{
    const info::unitinf_t* record = tables::btUnit.find(unit_info_id);
    if (!record)
        return false;
    // Icon 0 is kept apart because the OR would make it non-zero. Without a record, image is left
    // as it was.
    image = record->base_id == 0 ? 0 : (record->base_id | 0x200000);
    return true;
}

} // namespace POP_ANY

pop_exclamation_t::pop_exclamation_t(core::core_t* core, std::int32_t x, std::int32_t y) : cell_x(x), cell_y(y)
{
    image = std::make_shared<widget::image_box_t>(1011, widget::vector2_t{0, 0}, base_scale, 1.0);
    image->order = hud_order::exclamation;
    image->sub_order = 1.0f;
    if (core)
        core->draw_nodes().push(std::shared_ptr<draw::node_t>(image));
    update(0.0);
    sound::play(L"sc701", 1.0f, 0.0f);
}

// Gives 0.05 at age 0, 0.525 at 0.075, 1 at 0.15, 0.95 at 0.25 and 1 from 0.35 on.
float pop_exclamation_t::stretch(double t)
{
    if (t < 0.15)
        return float(std::clamp(0.05 + 0.95 * t / 0.15, 0.05, 1.0));
    if (t < 0.25)
        return float(std::clamp(1.0 - 0.05 * (t - 0.15) / 0.1, 0.95, 1.0));
    return float(std::clamp(0.95 + 0.05 * (t - 0.25) / 0.1, 0.95, 1.0));
}

void pop_exclamation_t::update(double t)
{
    const float x = cell_x == INT_MIN ? std::nanf("")
                                      : stratum::grid_axis_to_world(float(cell_x), std::int32_t(stratum::floor_grid_width), false);
    const float z = cell_y == INT_MIN ? std::nanf("")
                                      : stratum::grid_axis_to_world(float(cell_y), std::int32_t(stratum::floor_grid_height), true);
    const point2_t at = POP_ANY::project_to_logical(x, 0.0f, z);
    double alpha = t < 0.1 ? t / 0.1 : t > 0.9 ? 1.0 - (t - 0.9) / 0.1 : 1.0;
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (std::isnan(at.x) || std::isnan(at.y))
        alpha = 0.0;
    else
        image->set_position(at.x, at.y - 100.0f);
    image->set_alpha(alpha);
    image->set_scale(widget::vector2_t{base_scale, base_scale * stretch(t)});
}

bool pop_exclamation_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    age += record.advance_time;
    if (age < 1.0) {
        update(age);
    } else {
        // update uses the image without a check, so it must not be called after this.
        image.reset();
        suicide();
    }
    return true;
}

} // namespace tovel::Interface
