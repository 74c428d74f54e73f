// The rendered camera: the record, its capture from the device and the projection of world points.
#include "engine/core/rendered_camera.h"

#include <d3d9.h>

#include <cmath>
#include <cstring>

#include "engine/graphic/device_link.h"
#include "graphics/d3d_app.h"

namespace tovel::graphic {

// Holds one camera record, refills it from the device's current transforms and projects world
// points with such a record. A capture compares the viewport and the combined matrix with the
// stored ones and leaves everything alone when both match. Projection reads just the record it is
// given, so the capture must follow the setting of the device transforms and precede any
// projection meant for that scene.
rendered_camera_t& rendered_camera()
{
    static rendered_camera_t camera;
    return camera;
}

namespace {

void normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of being divided by its length.
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

} // namespace

void capture_rendered_camera()
{
    IDirect3DDevice9* device = current_device();
    if (!device)
        return;
    D3DVIEWPORT9 vp{};
    D3DMATRIX view{}, projection{};
    if (FAILED(device->GetViewport(&vp)) || FAILED(device->GetTransform(D3DTS_VIEW, &view)) ||
        FAILED(device->GetTransform(D3DTS_PROJECTION, &projection)))
        return;
    // View comes first in the product because points are row vectors here, with the translation in
    // the fourth row; project_point relies on the same order.
    matrix_t combined{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += view.m[r][k] * projection.m[k][c];
            combined.m[r][c] = sum;
        }
    rendered_camera_t& camera = rendered_camera();
    const viewport_t viewport{vp.X, vp.Y, vp.Width, vp.Height, vp.MinZ, vp.MaxZ};
    // The matrix is compared byte by byte, so any change of bits counts, however small.
    if (viewport == camera.viewport && std::memcmp(&combined, &camera.combined, sizeof combined) == 0)
        return;
    camera.viewport = viewport;
    camera.combined = combined;
    std::memcpy(&camera.view, &view, sizeof view);
    std::memcpy(&camera.projection, &projection, sizeof projection);
    if (++camera.change_counter == 0)
        camera.change_counter = 1;
    // Without an application the matrices above are still renewed, while the fields below keep
    // their earlier values.
    if (const D3DApplication* app = D3D_GetApplication()) {
        camera.fov = app->fov;
        camera.aspect = app->aspect;
        camera.z_near = app->z_near;
        camera.z_far = app->z_far;
        const float eye[3] = {app->eye.x, app->eye.y, app->eye.z};
        const float target[3] = {app->at.x, app->at.y, app->at.z};
        const float up[3] = {app->up.x, app->up.y, app->up.z};
        std::memcpy(camera.eye, eye, sizeof eye);
        std::memcpy(camera.target, target, sizeof target);
        std::memcpy(camera.up, up, sizeof up);
        float v[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
        camera.distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        camera.yaw = std::atan2(v[0], v[2]);
        // Looking down gives a positive pitch: eye (0, 10, 0) and target (0, 0, 10) give asin(10 /
        // 14.14), about 0.785. When eye and target coincide the division is avoided and a quarter
        // turn is stored.
        camera.pitch = camera.distance == 0.0f ? 1.5707964f : std::asin(-v[1] / camera.distance);
        normalise(v);
        std::memcpy(camera.direction, v, sizeof v);
        float flat[3] = {v[0], 0.0f, v[2]};
        normalise(flat);
        std::memcpy(camera.flat_direction, flat, sizeof flat);
    }
}

screen_point_t project_point(const rendered_camera_t& camera, float x, float y, float z)
{
    const auto& m = camera.combined.m;
    const float cx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    const float cy = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    const float cz = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    const float cw = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    const viewport_t& v = camera.viewport;
    const float nx = cx / cw, ny = cy / cw, nz = cz / cw;
    // Y is flipped because screen rows grow downwards. In a 1280 x 720 viewport at the origin, nx
    // = ny = 0.5 gives x = 960 and y = 180.
    return {float(v.x) + float(v.width) * (1.0f + nx) * 0.5f, float(v.y) + float(v.height) * (1.0f - ny) * 0.5f,
            v.min_z + nz * (v.max_z - v.min_z)};
}

} // namespace tovel::graphic
