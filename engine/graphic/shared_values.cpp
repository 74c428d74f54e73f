// The shared graphic values, copy-on-write, world transform, strided copy and matrix helpers.
#include "engine/graphic/shared_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <d3dx9.h>

#include "app/shell_state.h"
#include "engine/graphic/device_link.h"

namespace tovel::graphic {

namespace {

D3DXMATRIX* as_d3dx(matrix_t* m) { return reinterpret_cast<D3DXMATRIX*>(m); }

template <class T> bool is_static_holder(const std::shared_ptr<T>& h)
{
    return std::get_deleter<smart_ptr::no_deleter_t>(h) != nullptr;
}

template <class T, class Fill> void make_private(std::shared_ptr<T>& holder, Fill&& fill_empty)
{
    if (holder && holder.use_count() == 1 && !is_static_holder(holder))
        return;
    std::shared_ptr<T> copy = std::make_shared<T>();
    if (holder)
        *copy = *holder;
    else
        fill_empty(*copy);
    holder = std::move(copy);
}

matrix_t identity_value()
{
    matrix_t m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// The static values and the holders made at start-up, in the order the program needs them.
struct start_up_values_t {
    D3DMATERIAL9 material{};
    camera_holder_t camera;
    perspective_holder_t perspective;
    matrix_holder_t view;
    matrix_holder_t projection;
    matrix_holder_t identity_copy;

    start_up_values_t()
    {
        material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        const float eye[3] = {0.0f, 100.0f, -100.0f};
        const float target[3] = {0.0f, 0.0f, 0.0f};
        camera = std::make_shared<raw_camera_t>(camera_from_eye(eye, target));
        perspective = std::make_shared<_FLDPERS>(_FLDPERS{0.7853982f, 1.0f, 1.0f, 2000.0f});

        view = std::make_shared<matrix_t>();
        float e[3];
        camera_eye(*camera, e);
        const D3DXVECTOR3 eye_v(e[0], e[1], e[2]);
        const D3DXVECTOR3 at(camera->x, camera->y, camera->z);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(as_d3dx(view.get()), &eye_v, &at, &up);

        projection = std::make_shared<matrix_t>();
        D3DXMatrixPerspectiveFovLH(as_d3dx(projection.get()), perspective->fov, perspective->aspect,
                                   perspective->z_near, perspective->z_far);
        const float w = projection->m[2][3];
        if (w != 0.0f && w != 1.0f) {
            for (auto& row : projection->m)
                for (float& v : row)
                    v /= w;
        }
        identity_copy = identity_matrix();
    }
};

start_up_values_t& start_up()
{
    static start_up_values_t values;
    return values;
}

} // namespace

const matrix_holder_t& identity_matrix()
{
    static matrix_t identity = identity_value();
    static const matrix_holder_t holder(&identity, smart_ptr::no_deleter_t{});
    return holder;
}

bool is_identity(const matrix_t& m)
{
    static const matrix_t id = identity_value();
    return std::memcmp(&m, &id, sizeof m) == 0;
}

const viewport_holder_t& default_viewport()
{
    static D3DVIEWPORT9 viewport = [] {
        int w = 1280, h = 720;
        if (!back_buffer_size(w, h)) {
            w = 1280;
            h = 720;
        }
        return D3DVIEWPORT9{0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0.0f, 1.0f};
    }();
    static const viewport_holder_t holder(&viewport, smart_ptr::no_deleter_t{});
    return holder;
}

const camera_holder_t& default_camera() { return start_up().camera; }
const perspective_holder_t& default_perspective() { return start_up().perspective; }
const D3DMATERIAL9& default_material() { return start_up().material; }
const matrix_holder_t& default_view_matrix() { return start_up().view; }
const matrix_holder_t& default_projection_matrix() { return start_up().projection; }

const D3DLIGHT9& default_light()
{
    static const D3DLIGHT9 light{};
    return light;
}

void cow_matrix(matrix_holder_t& holder)
{
    make_private(holder, [](matrix_t&) {});
}
void cow_viewport(viewport_holder_t& holder)
{
    make_private(holder, [](D3DVIEWPORT9& v) { v = {}; });
}
void cow_camera(camera_holder_t& holder)
{
    make_private(holder, [](raw_camera_t& c) { c = {}; });
}
void cow_light(light_holder_t& holder)
{
    make_private(holder, [](D3DLIGHT9& l) { l = {}; });
}

void apply_world_transform(const matrix_t& matrix)
{
    const auto& m = reinterpret_cast<const D3DMATRIX&>(matrix);
    cache_transform(D3DTS_WORLD, m);
    if (IDirect3DDevice9* device = current_device())
        device->SetTransform(D3DTS_WORLD, &m);
}

raw_camera_t camera_from_eye(const float eye[3], const float target[3])
{
    const float vx = target[0] - eye[0], vy = target[1] - eye[1], vz = target[2] - eye[2];
    const float distance = std::sqrt(vx * vx + vy * vy + vz * vz);
    raw_camera_t c{target[0], target[1], target[2], 0.0f, 0.0f, distance};
    c.yaw = std::atan2(vx, vz);
    c.pitch = distance == 0.0f ? 1.5707964f : std::asin(-vy / distance);
    return c;
}

void camera_eye(const raw_camera_t& c, float eye[3])
{
    // (0, 0, -d) about X by pitch: (0, d sin p, -d cos p); then about Y by yaw.
    const float y = c.distance * std::sin(c.pitch);
    const float z = -c.distance * std::cos(c.pitch);
    eye[0] = c.x + z * std::sin(c.yaw);
    eye[1] = c.y + y;
    eye[2] = c.z + z * std::cos(c.yaw);
}

namespace {
std::int32_t filter_2d_value = 0;
}

std::int32_t filter_2d()
{
    if (filter_2d_value == 0)
        filter_2d_value = shell::display_scale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    return filter_2d_value;
}

void reset_filter_2d() { filter_2d_value = 0; }

void copy_strided(void* destination, const void* source, std::size_t count, std::size_t destination_stride,
                  std::size_t source_stride, std::size_t element_size)
{
    if (destination == source || count == 0)
        return;
    auto* d = static_cast<unsigned char*>(destination);
    const auto* s = static_cast<const unsigned char*>(source);
    if (destination_stride == element_size && source_stride == element_size) {
        std::memmove(d, s, count * element_size);
        return;
    }
    const std::size_t limit = std::min(destination_stride, element_size);
    const std::size_t n = std::min(source_stride, limit);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(d, s, n);
        if (n < limit)
            std::memset(d + n, 0, limit - n);
        d += destination_stride;
        s += source_stride;
    }
}

void translate_matrix(matrix_holder_t& holder, float x, float y)
{
    if (x == 0.0f && y == 0.0f)
        return;
    cow_matrix(holder);
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, x, y, 0.0f);
    D3DXMatrixMultiply(as_d3dx(holder.get()), as_d3dx(holder.get()), &t);
}

void scale_matrix(matrix_holder_t& holder, float x, float y)
{
    if (x == 1.0f && y == 1.0f)
        return;
    cow_matrix(holder);
    D3DXMATRIX s;
    D3DXMatrixScaling(&s, x, y, 1.0f);
    D3DXMatrixMultiply(as_d3dx(holder.get()), as_d3dx(holder.get()), &s);
}

bool decompose_matrix(const matrix_holder_t& holder, float scale[3], float rotation[4], float translation[3])
{
    if (!holder || holder.get() == identity_matrix().get()) {
        scale[0] = scale[1] = scale[2] = 1.0f;
        rotation[0] = rotation[1] = rotation[2] = 0.0f;
        rotation[3] = 1.0f;
        translation[0] = translation[1] = translation[2] = 0.0f;
        return true;
    }
    D3DXVECTOR3 s, t;
    D3DXQUATERNION q;
    if (FAILED(D3DXMatrixDecompose(&s, &q, &t, as_d3dx(holder.get()))))
        return false;
    scale[0] = s.x, scale[1] = s.y, scale[2] = s.z;
    rotation[0] = q.x, rotation[1] = q.y, rotation[2] = q.z, rotation[3] = q.w;
    translation[0] = t.x, translation[1] = t.y, translation[2] = t.z;
    return true;
}

std::int32_t choose_child_filter(std::int32_t parent_filter, std::int32_t explicit_filter, matrix_holder_t& child)
{
    if (explicit_filter != 0)
        return explicit_filter;
    if (parent_filter > 1)
        return parent_filter;
    if (!child || child.get() == identity_matrix().get())
        return 1;
    if (is_identity(*child)) {
        child = identity_matrix();
        return 1;
    }
    float s[3], r[4], t[3];
    if (!decompose_matrix(child, s, r, t) || s[0] != 1.0f || s[1] != 1.0f || s[2] != 1.0f)
        return 2;
    D3DXQUATERNION q(r[0], r[1], r[2], r[3]);
    if (!(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f))
        D3DXQuaternionNormalize(&q, &q);
    D3DXVECTOR3 axis;
    float angle = 0.0f;
    D3DXQuaternionToAxisAngle(&q, &axis, &angle);
    const float turns = std::fmod(angle, 6.2831855f);
    return (angle == 0.0f || turns == 0.0f) ? 1 : 2;
}

} // namespace tovel::graphic
