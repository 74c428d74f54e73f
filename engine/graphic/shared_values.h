// The shared graphic values every drawer starts from (identity, default camera, perspective,
// view and projection matrices, viewport, material and light), held by shared pointers with
// copy-on-write: a caller makes its holder private (cow_*) before it changes the value. Static
// values are held with `smart_ptr::no_deleter_t`, so every copy of such a holder shares the one
// static object and the first change always copies.
#pragma once

#include <cstdint>
#include <memory>

#include <d3d9.h>

#include "engine/node/draw_context.h"

namespace tovel {
namespace smart_ptr {
// Deleter of holders of static values: never frees.
struct no_deleter_t {
    template <class T> void operator()(T*) const {}
};
} // namespace smart_ptr

namespace graphic {

static_assert(sizeof(matrix_t) == sizeof(D3DMATRIX), "matrix_t must match D3DMATRIX");

// Target x, y, z, yaw, pitch, distance. Also used for six per-component smoothing factors.
struct raw_camera_t {
    float x, y, z, yaw, pitch, distance;
};
static_assert(sizeof(raw_camera_t) == 24, "six float32");

using matrix_holder_t = std::shared_ptr<matrix_t>;
using viewport_holder_t = std::shared_ptr<D3DVIEWPORT9>;
using camera_holder_t = std::shared_ptr<raw_camera_t>;
using light_holder_t = std::shared_ptr<D3DLIGHT9>;

const matrix_holder_t& identity_matrix();
bool is_identity(const matrix_t& m);
const viewport_holder_t& default_viewport();
const camera_holder_t& default_camera();
const D3DLIGHT9& default_light();
const matrix_holder_t& default_view_matrix();
const matrix_holder_t& default_projection_matrix();

void cow_matrix(matrix_holder_t& holder);
void cow_viewport(viewport_holder_t& holder);
void cow_camera(camera_holder_t& holder);
void cow_light(light_holder_t& holder);

// Copies the matrix into the application's cached world matrix and sets the device world
// transform.
void apply_world_transform(const matrix_t& matrix);
inline void apply_world_transform(const matrix_holder_t& holder) { apply_world_transform(*holder); }

// Camera from an eye and the point it looks at.
raw_camera_t camera_from_eye(const float eye[3], const float target[3]);
// The offset of a point orbiting the origin: (0, 0, distance) turned by pitch about X, then by yaw
// about Y (row vectors, as D3DX). A distance of 0 gives the origin.
struct vec3_t {
    float x, y, z;
};
vec3_t orbit_vector(float yaw, float pitch, float distance);
// Eye of a camera: target plus orbit_vector(yaw, pitch, -distance).
void camera_eye(const raw_camera_t& camera, float eye[3]);

// 1 (point) when the display scale is exactly 1.0, else 2 (linear); fixed at the first call.
std::int32_t filter_2d();
// Copies count records between arrays of different strides, zero-filling short records.
void copy_strided(void* destination, const void* source, std::size_t count, std::size_t destination_stride,
                  std::size_t source_stride, std::size_t element_size);

// In-place matrix operations of draw nodes; each makes the holder private first and does nothing
// for a neutral argument.
void translate_matrix(matrix_holder_t& holder, float x, float y);
// A shared matrix translating by (x, y, 0); the shared identity for (0, 0).
matrix_holder_t translation_matrix(float x, float y);
// first x then (row vectors: a point goes through `first`, then through `then`); an identity or
// empty side hands the other holder back.
matrix_holder_t combined_matrix(const matrix_holder_t& first, const matrix_holder_t& then);
void scale_matrix(matrix_holder_t& holder, float x, float y);
// Scale, rotation quaternion (x, y, z, w) and translation; the shared identity answers without
// computing.
bool decompose_matrix(const matrix_holder_t& holder, float scale[3], float rotation[4], float translation[3]);
// Texture filter for a child drawn with `child` under a parent filter (see the draw scopes).
std::int32_t choose_child_filter(std::int32_t parent_filter, std::int32_t explicit_filter, matrix_holder_t& child);

// Forgets the first-call 2D filter value (tests).
void reset_filter_2d();

} // namespace graphic
} // namespace tovel

// Vertical field of view, aspect ratio, near and far plane.
struct _FLDPERS {
    float fov, aspect, z_near, z_far;
};
static_assert(sizeof(_FLDPERS) == 16, "four float32");

namespace tovel::graphic {
using perspective_holder_t = std::shared_ptr<_FLDPERS>;
const perspective_holder_t& default_perspective();
} // namespace tovel::graphic
