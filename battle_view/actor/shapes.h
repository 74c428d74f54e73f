// Actor shapes: a unit shown as a picture rather than as a body on the field, for the HUD's panels
// and the camp's menus. A sprite shape draws the unit's 2D sprite ("unit\chNNN", or the breathing
// "unit\chNNNs" that pulses slowly); a model shape draws the unit's 3D model at a screen point,
// facing the camera and tilted by its height on the screen, through the field renderer's passes;
// `puppet_ex` places a shape at a screen point and lets floating units bob. The maker's caller
// owns the shapes; the core's containers hold them weakly.
//
// A sprite that cannot be loaded leaves the shape without a sprite: it draws nothing and its
// setters do nothing. A model that cannot be loaded leaves the shape without a model: it is not
// registered and shows nothing.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/node/nodes.h"

class ISprite;
class CModel;

namespace tovel::core {
class core_t;
}

namespace tovel::Interface {

struct actorinf_t;

class shape_t {
public:
    virtual void set_position(float x, float y) = 0;
    virtual void set_size(float size) = 0;
    virtual void set_alpha(double alpha) = 0;
    virtual ~shape_t() = default;
};

// trunc(a x 255 + 0.5) within 0..255 (NaN gives 0).
std::uint32_t shape_alpha_byte(double alpha);

class sprite_shape_t : public draw::node_t, public shape_t, public advancer::node_t {
public:
    // Kind 3 makes a breathing shape.
    sprite_shape_t(const actorinf_t& record, core::core_t* core, std::int32_t kind);
    ~sprite_shape_t() override;

    void draw(draw::context_t& context) override;
    bool advance(advancer::state_t& record) override;
    void set_position(float x, float y) override;
    void set_size(float size) override;
    void set_alpha(double alpha) override;

    std::unique_ptr<double> breathing;
    ISprite* sprite = nullptr;
    float base = 0.575f;
    float current[2] = {0.575f, 0.575f};
    float size = 1.0f;

private:
    void apply_scale();
};

class model_shape_t : public render::node_t, public shape_t {
public:
    // Mode 1 frames the model closer (factor 1.4 instead of 2.15).
    model_shape_t(const actorinf_t& record, std::int32_t mode, core::core_t* core);
    ~model_shape_t() override;

    // Places the model for the frame: sets its world matrix and alpha when they changed and lets
    // the field renderer draw it from then on.
    void prepare(const graphic::rendered_camera_t& camera) override;
    void draw(draw::context_t&) override {}
    void set_position(float x, float y) override;
    void set_size(float size) override;
    void set_alpha(double alpha) override;

    CModel* model = nullptr;
    float x = 0.0f, y = 0.0f;
    // Radians: -35 degrees at the top of the picture, -5 degrees at its bottom.
    float tilt = 0.0f;
    float size = 1.0f;
    float base = 0.75f;
    std::int32_t requested_alpha = 255;
    std::int32_t applied_alpha = 255;
    float world[16] = {};
    std::int32_t mode = 0;
};

// The Interface's picture holder.
class puppet_t {
public:
    virtual ~puppet_t() = default;
    virtual void set_alpha(double alpha);
    std::shared_ptr<shape_t> shape;
};

class puppet_ex : public advancer::node_t, public puppet_t {
public:
    puppet_ex(core::core_t* core, const actorinf_t& record, float x, float y, float size,
              std::shared_ptr<shape_t> shape, double alpha);
    bool advance(advancer::state_t& record) override;
    float point[2] = {0, 0};
    double timer = 0.0;
};

// A sprite shape registered in the core, with its draw order key.
std::shared_ptr<sprite_shape_t> make_sprite_shape(core::core_t* core, const actorinf_t& record, std::int32_t kind,
                                                  std::int32_t order_key);
// A model shape registered in the core's 3D layer (only when its model loaded).
std::shared_ptr<model_shape_t> make_model_shape(core::core_t* core, const actorinf_t& record, std::int32_t mode);
// The HUD's shape of a unit: a model for body kind 'M', a sprite for 'S', none for other kinds.
std::shared_ptr<shape_t> make_unit_shape(core::core_t* core, const actorinf_t& record, std::int32_t mode);
// The camp's unit picture at a point of the logical screen; empty without a record of that id.
std::shared_ptr<puppet_t> make_unit_picture(core::core_t* core, std::int32_t info_id, float x, float y, float size,
                                            double alpha);

} // namespace tovel::Interface
