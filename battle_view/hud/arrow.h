// The direction arrow (`arrow_t`): a red, half-transparent ribbon arcing over a parabola from a
// start to an end point in the 3D scene, with a wide head and a dark outline. Its cross-sections
// are built on the screen and projected back, so the ribbon keeps its width on screen from the
// camera of the moment it is made; the geometry stays fixed in the world afterwards.
//
// The maker keeps the arrow alive; the 3D layer's render container holds it weakly. Game thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/hud/view.h"
#include "engine/core/has_3d.h"
#include "engine/node/nodes.h"
#include "ui/widget/primitives.h"

namespace tovel::graphic {
struct rendered_camera_t;
}

namespace tovel::Interface {

struct arrow_vertex_t {
    float x, y, z;
    std::uint32_t colour;
};

struct arrow_geometry_t {
    std::vector<arrow_vertex_t> front, back;
    std::vector<std::uint16_t> indices;
    std::vector<vec3> outline;
    // The head spans n samples; K = 30 - n is the sample of the head's base.
    std::int32_t head_samples = 0;
    std::int32_t head_base = 0;
};

// The ribbon for the camera, or nothing for a start and end closer than a hundredth of a unit.
arrow_geometry_t build_arrow_geometry(std::uint32_t colour, const vec3& start, const vec3& end, float height,
                                      const graphic::rendered_camera_t& camera, float display_scale);

// The outline's antialiased line (it follows device resets). The arrow draws in the 3D layer's
// last render layer only, over the field and its effects.
class arrow_t : public core::render_layer_node_t, private widget::aa_line_drawer_t {
public:
    arrow_t(std::uint32_t colour, const vec3& start, const vec3& end, float height);
    void draw(render::context_t& context) override;

    float scale = 1.0f;
    arrow_geometry_t geometry;
    std::uint32_t outline_colour;
};

// A red arrow in the layer's 3D scene while the result is held.
std::shared_ptr<arrow_t> make_arrow(core::has_3d_t* layer, const vec3& start, const vec3& end, float height);

} // namespace tovel::Interface
