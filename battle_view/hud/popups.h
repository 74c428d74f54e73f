// Pop-ups over floor cells: a shape (an image, or an actor's HUD puppet) shows above a cell,
// rises, grows and fades along one of five curves while the camera's projection keeps it over the
// cell (`pop_any_t`), optionally firing an effect shortly before it ends; and the cockpit's
// one-second exclamation with its squash and stretch (`pop_exclamation_t`). Positions are logical
// pixels of the 1280 x 720 screen. A cell whose centre does not project (NaN) hides the shape for
// that frame. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle_view/actor/shapes.h"
#include "battle_view/hud/panel_base.h"

namespace tovel::widget {
class image_box_t;
}

namespace tovel::Interface {

struct actorinf_t;

namespace POP_ANY {

struct curve_t {
    double fade_in_end, hold_end, end, rise_time;
    float y_offset, rise;
    double scale_time;
    float start_scale, end_scale;
};
// Kinds 0-4; any other kind uses curve 1.
const curve_t& pop_curve(std::int32_t kind);

// What the curve gives at an age: the offset above the projected point, the scale (NaN: not
// eased) and the alpha.
struct pose_t {
    float y;
    float scale;
    double alpha;
};
pose_t pose_at(const curve_t& curve, double age);

// An image widget as a pop-up shape (draw key 0x7FFF8006, no pixel rounding).
class image_shape_t : public shape_t {
public:
    image_shape_t(core::core_t* core, std::int32_t image);
    void set_position(float x, float y) override;
    void set_size(float scale) override;
    void set_alpha(double alpha) override;
    std::shared_ptr<widget::image_box_t> image;
};

// An actor's HUD puppet as a pop-up shape: a logical point becomes a back-buffer point
// (x x picture scale + picture left, likewise y), and a scale is multiplied by the factor.
class shape_ex : public shape_t {
public:
    shape_ex(std::shared_ptr<shape_t> puppet, float factor);
    void set_position(float x, float y) override;
    void set_size(float scale) override;
    void set_alpha(double alpha) override;
    std::shared_ptr<shape_t> puppet;
    float factor;
};
// The factor of a record's pop-up: its two sizes (scale, picture scale) x the picture scale x
// btConfig 82 (0.5 when the table lacks it).
float shape_ex_factor(const actorinf_t& record);
// The HUD puppet of a record in a shape_ex: a model for a model record, a sprite drawn with the
// pop-ups for a sprite record; null for any other kind.
std::shared_ptr<shape_ex> make_shape_ex(core::core_t* core, const actorinf_t& record);

// Fired once when the age reaches the curve's end plus the offset (-0.3 s for unit icons).
struct pending_effect_t {
    std::function<void()> fire;
    double offset = -0.3;
};

// The screen point of a world point in logical pixels; NaN when it does not project.
point2_t project_to_logical(float x, float y, float z);

class pop_any_t : public advancer::node_t, public suicider::node_t {
public:
    // cell: grid coordinates (INT_MIN: unset, NaN anchor).
    pop_any_t(core::core_t* core, std::int32_t cell_x, std::int32_t cell_y, const curve_t* curve,
              std::unique_ptr<pending_effect_t> effect, std::shared_ptr<shape_t> shape);
    bool advance(advancer::state_t& record) override;
    void update(double age);

    float anchor[3];
    const curve_t* curve;
    std::shared_ptr<shape_t> shape;
    std::unique_ptr<pending_effect_t> effect;
    double age = 0.0;
};

std::shared_ptr<pop_any_t> make_pop_any(core::core_t* core, std::int32_t cell_x, std::int32_t cell_y,
                                        const curve_t* curve, std::unique_ptr<pending_effect_t> effect,
                                        std::shared_ptr<shape_t> shape);
// Curve 0, no effect.
std::shared_ptr<pop_any_t> make_pop_image(core::core_t* core, std::int32_t cell_x, std::int32_t cell_y,
                                          std::shared_ptr<shape_t> shape);
// Curve 3, no effect.
std::shared_ptr<pop_any_t> make_pop_shape(core::core_t* core, std::int32_t cell_x, std::int32_t cell_y,
                                          std::shared_ptr<shape_t> shape);

// The element icon of a value: 1015 + ((value >> 20) & 15).
std::int32_t element_icon(std::uint32_t value);
// The image value of a unit kind's icon (its record's icon OR 0x200000, 0 for icon 0); false
// without a record.
bool unit_icon_image(std::int32_t unit_info_id, std::int32_t& image);

} // namespace POP_ANY

class pop_exclamation_t : public suicider::node_t, public advancer::node_t {
public:
    pop_exclamation_t(core::core_t* core, std::int32_t cell_x, std::int32_t cell_y);
    bool advance(advancer::state_t& record) override;
    void update(double age);
    // The vertical stretch at an age (0.05 -> 1, a dip to 0.95, back to 1).
    static float stretch(double age);

    std::shared_ptr<widget::image_box_t> image;
    float base_scale = 0.25f;
    std::int32_t cell_x, cell_y;
    double age = 0.0;
};

} // namespace tovel::Interface
