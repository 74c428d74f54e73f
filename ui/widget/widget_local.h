// What the node widgets share in their drawing: device vertices, the transform of stored
// positions by the context matrix, pixel snapping and the half-pixel offset, and the draw calls
// of coloured and textured fans under saved device states. Folder-private.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphic/file_texture.h"
#include "ui/widget/base.h"

namespace tovel::widget::detail {

using widget::xyz_t;

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20 bytes.
struct colour_vertex_t {
    float x, y, z, rhw;
    std::uint32_t colour;
};
static_assert(sizeof(colour_vertex_t) == 20, "XYZRHW | DIFFUSE");

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28 bytes.
struct texture_vertex_t {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(texture_vertex_t) == 28, "XYZRHW | DIFFUSE | TEX1");

constexpr std::uint32_t fvf_colour = 0x44;
constexpr std::uint32_t fvf_texture = 0x144;

// A point through the context matrix (row vector times matrix, divided by w).
xyz_t transform_point(const graphic::matrix_t& m, const xyz_t& p);
// Screen positions of stored positions under the context: transformed unless the context is the
// identity, rounded half to even when snap is set, then moved by -0.5 for the pixel centres.
void place_vertices(const draw::context_t& context, const xyz_t* positions, int count, bool snap, float* xyz_out,
                    std::size_t out_stride);

// Draws a fan of count coloured vertices (4 or 6) with the stage-0 texture taken off and the
// vertex format restored afterwards. Nothing without a device.
void draw_colour_fan(const colour_vertex_t* vertices, int count);
// Draws a textured quad (4 vertices) with the file texture bound (loaded on first use) and, when
// linear is set, linear stage-0 filters; every state is put back afterwards.
void draw_texture_quad(const texture_vertex_t* vertices, graphic::file_texture_t* texture, bool linear);

// A shared file texture of a path, loaded through the toolkit's picture loader.
std::shared_ptr<graphic::file_texture_t> make_file_texture(const std::wstring& path);
// Loads it when it has no texture yet; the loaded texture, or null.
D3DTexture* loaded_texture(graphic::file_texture_t* texture);

} // namespace tovel::widget::detail
