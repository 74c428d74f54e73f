// The rendered camera: one program-wide record of the viewport and the view x projection matrix
// the 3D scene was last drawn with. Its change counter moves only when they change, so drawers
// that project points to the screen can keep their projections until it moves. Main thread only.
#pragma once

#include <cstdint>

#include "engine/node/draw_context.h"

namespace tovel::graphic {

struct viewport_t {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float min_z = 0.0f, max_z = 1.0f;
    friend bool operator==(const viewport_t&, const viewport_t&) = default;
};

struct rendered_camera_t {
    std::int32_t change_counter = 1; // never 0
    viewport_t viewport;
    matrix_t combined{}; // view x projection
    matrix_t view{}, projection{};
    // The application's perspective and camera when the counter last moved.
    float fov = 0, aspect = 0, z_near = 0, z_far = 0;
    float eye[3] = {}, target[3] = {}, up[3] = {};
    float yaw = 0, pitch = 0, distance = 0;
    // Normalised view direction, and the same with y = 0.
    float direction[3] = {}, flat_direction[3] = {};
};

rendered_camera_t& rendered_camera();
// Reads the device's viewport, view and projection; moves the counter when anything changed, and
// then also copies the application's perspective, eye, target and up.
void capture_rendered_camera();

// A world point on the screen by the camera (x, y in pixels, z in the viewport's depth range).
struct screen_point_t {
    float x, y, z;
};
screen_point_t project_point(const rendered_camera_t& camera, float x, float y, float z);

} // namespace tovel::graphic
