// Round shadows: the soft discs under characters standing on the field. The puppet layer keeps
// one shadow object for all its puppets and registers it once with the core's 3D layer (which
// keeps only a weak reference); every frame each puppet adds its disc, and the 3D layer draws
// them all with one call at the field's shadow pass. A shadow darkens what is drawn (reverse
// subtraction) and fades with linear fog so distant shadows disappear with the ground.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/render_context.h"
#include "engine/graphic/file_texture.h"

namespace tovel::core {

namespace SHADOW {
class shadow_t {
public:
    virtual void draw(const render_context_t& context) = 0;
    virtual ~shadow_t() = default;
};
} // namespace SHADOW

namespace ROUND_SHADOW {

// Position, diffuse (ARGB), texture coordinates: 24 bytes, FVF 0x142.
struct vertex_t {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(vertex_t) == 24, "24-byte textured vertex");
constexpr std::uint32_t vertex_fvf = 0x142;

class shadow_t : public SHADOW::shadow_t {
public:
    explicit shadow_t(graphic::texture_holder_t texture = {}) : texture(std::move(texture)) {}
    void draw(const render_context_t& context) override;

    // Counts draw calls from -1: the generation puppets compare before adding their discs.
    std::int32_t draws = -1;
    std::vector<vertex_t> vertices;
    std::vector<std::uint16_t> indices;
    graphic::texture_holder_t texture;
    std::int32_t last_frame = INT32_MIN;
    std::vector<vertex_t> faded;
};

// The fog fade: each vertex keeps its colour and its alpha times (end - d) / (end - start), rounded,
// where d is its distance from the eye; the fade never raises alpha and never goes below 0.
void fade_by_fog(std::vector<vertex_t>& out, const std::vector<vertex_t>& in, const float eye[3], float fog_start,
                 float fog_end);

} // namespace ROUND_SHADOW

using shadow_list_t = std::vector<std::weak_ptr<SHADOW::shadow_t>>;

// DrawIndexedPrimitiveUP of a triangle list with 16-bit indices and 24-byte vertices.
void draw_indexed(const std::vector<ROUND_SHADOW::vertex_t>& vertices, const std::vector<std::uint16_t>& indices);
// The shadow pass: blend and state guards, then every live shadow of the list in order; dead
// entries are erased as the walk meets them.
void draw_round_shadows(shadow_list_t& shadows, const render_context_t& context);

} // namespace tovel::core
