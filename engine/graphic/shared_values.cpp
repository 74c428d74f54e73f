// The shared graphic values, copy-on-write, world transform, strided copy and matrix helpers.
#include "engine/graphic/shared_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/host/host.h"
#include "engine/graphic/device_link.h"

namespace tovel::graphic {

namespace {

// The few matrix operations the engine needs, in float like the Direct3D helpers, so that the
// engine does not load the D3DX library for them.
vec3_t sub(vec3_t a, vec3_t b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(vec3_t a, vec3_t b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3_t cross(vec3_t a, vec3_t b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero-length vector comes back unchanged instead of being divided by zero, so look_at_lh gets
// zero axes rather than NaN when eye and target coincide.
vec3_t normal(vec3_t v)
{
    const float length = std::sqrt(dot(v, v));
    return length == 0.0f ? v : vec3_t{v.x / length, v.y / length, v.z / length};
}

// Left-handed look-at view matrix.
void look_at_lh(matrix_t& m, vec3_t eye, vec3_t at, vec3_t up)
{
    const vec3_t z = normal(sub(at, eye));
    const vec3_t x = normal(cross(up, z));
    // Needs `up` not parallel to z, since the cross product is then zero. y needs no normalising,
    // because z and x are already perpendicular unit vectors.
    const vec3_t y = cross(z, x);
    // The axes go into the columns because points are row vectors. The last row moves the eye to
    // the origin after the rotation.
    m = {{{x.x, y.x, z.x, 0.0f}, {x.y, y.y, z.y, 0.0f}, {x.z, y.z, z.z, 0.0f},
          {-dot(x, eye), -dot(y, eye), -dot(z, eye), 1.0f}}};
}

// Left-handed perspective projection with a vertical field of view.
void perspective_fov_lh(matrix_t& m, float fov, float aspect, float zn, float zf)
{
    const float y_scale = 1.0f / std::tan(fov / 2.0f);
    const float x_scale = y_scale / aspect;
    // The 1 in the third row copies view z into w for the perspective divide. Depth zn maps to 0
    // and zf to 1: with 1 and 2000, z = 1 gives 1.0005 - 1.0005 = 0.
    m = {{{x_scale, 0.0f, 0.0f, 0.0f}, {0.0f, y_scale, 0.0f, 0.0f}, {0.0f, 0.0f, zf / (zf - zn), 1.0f},
          {0.0f, 0.0f, -zn * zf / (zf - zn), 0.0f}}};
}

void multiply(matrix_t& out, const matrix_t& a, const matrix_t& b)
{
    // Built in a local so that `out` may be one of the operands, as translate_matrix and
    // scale_matrix call it.
    matrix_t r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    out = r;
}

template <class T> bool is_static_holder(const std::shared_ptr<T>& h)
{
    // The deleter type is the marker. get_deleter answers null for a holder made any other way,
    // and copies share the control block, so they are recognised too.
    return std::get_deleter<smart_ptr::no_deleter_t>(h) != nullptr;
}

// Leaves `holder` as the sole owner of a writable object. Other owners keep the old object and its
// value, because only this holder is redirected, once the copy is complete. An empty holder gets a
// new object set up by `fill_empty`.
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

    // The order matters: the view is computed from the camera, and the projection from the
    // perspective.
    start_up_values_t()
    {
        material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        const float eye[3] = {0.0f, 100.0f, -100.0f};
        const float target[3] = {0.0f, 0.0f, 0.0f};
        // The eye is 100 up and 100 back, which gives yaw 0, pitch 0.785 and distance 141.42.
        // camera_eye below turns these back into (0, 100, -100), up to rounding.
        camera = std::make_shared<raw_camera_t>(camera_from_eye(eye, target));
        perspective = std::make_shared<_FLDPERS>(_FLDPERS{0.7853982f, 1.0f, 1.0f, 2000.0f});

        view = std::make_shared<matrix_t>();
        float e[3];
        camera_eye(*camera, e);
        look_at_lh(*view, {e[0], e[1], e[2]}, {camera->x, camera->y, camera->z}, {0.0f, 1.0f, 0.0f});

        projection = std::make_shared<matrix_t>();
        perspective_fov_lh(*projection, perspective->fov, perspective->aspect, perspective->z_near,
                           perspective->z_far);
        // Taken by value because the loop also divides this element; a reference would change the
        // divisor halfway through. A value of 1 leaves the matrix as it is.
        const float w = projection->m[2][3];
        if (w != 0.0f && w != 1.0f) {
            for (auto& row : projection->m)
                for (float& v : row)
                    v /= w;
        }
        identity_copy = identity_matrix();
    }
};

// Built once, on the first call of any default_* accessor that goes through here. These holders
// have an ordinary deleter. What protects the defaults is the reference kept here: a caller's copy
// raises the count to at least 2, so cow_* copies before a change. Change a copy of the holder,
// not the object behind the returned reference.
start_up_values_t& start_up()
{
    static start_up_values_t values;
    return values;
}

} // namespace

// The address of this one object doubles as a quick identity mark: combined_matrix,
// decompose_matrix and choose_child_filter compare pointers with it before doing any arithmetic.
const matrix_holder_t& identity_matrix()
{
    static matrix_t identity = identity_value();
    static const matrix_holder_t holder(&identity, smart_ptr::no_deleter_t{});
    return holder;
}

bool is_identity(const matrix_t& m)
{
    static const matrix_t id = identity_value();
    // Compares bits, not numbers: a matrix holding -0.0 where identity has 0.0 is not reported as
    // identity.
    return std::memcmp(&m, &id, sizeof m) == 0;
}

const viewport_holder_t& default_viewport()
{
    // Runs once, so the size found at the first call stays for the life of the program, even if
    // the back buffer is resized later.
    static D3DVIEWPORT9 viewport = [] {
        int w = 1280, h = 720;
        if (!back_buffer_size(w, h)) {
            // Set again because the failed call may have written to w or h.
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
const matrix_holder_t& default_view_matrix() { return start_up().view; }
const matrix_holder_t& default_projection_matrix() { return start_up().projection; }

const D3DLIGHT9& default_light()
{
    static const D3DLIGHT9 light{};
    return light;
}

void cow_matrix(matrix_holder_t& holder)
{
    // The fill does nothing, so an empty holder ends up with the value-initialised matrix from
    // make_shared.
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
    // Done before the device check, so the cache is updated even while there is no device.
    cache_transform(D3DTS_WORLD, m);
    if (IDirect3DDevice9* device = current_device())
        device->SetTransform(D3DTS_WORLD, &m);
}

// Inverse of camera_eye. Yaw is 0 when looking along +z, and pitch is positive when the eye is
// above the target.
raw_camera_t camera_from_eye(const float eye[3], const float target[3])
{
    const float vx = target[0] - eye[0], vy = target[1] - eye[1], vz = target[2] - eye[2];
    const float distance = std::sqrt(vx * vx + vy * vy + vz * vz);
    raw_camera_t c{target[0], target[1], target[2], 0.0f, 0.0f, distance};
    c.yaw = std::atan2(vx, vz);
    // With eye and target at the same point the division would be 0 / 0, so a fixed pitch is used;
    // yaw is then atan2(0, 0) = 0.
    c.pitch = distance == 0.0f ? 1.5707964f : std::asin(-vy / distance);
    return c;
}

vec3_t orbit_vector(float yaw, float pitch, float distance)
{
    // (0, 0, d) about X by pitch: (0, -d sin p, d cos p); then about Y by yaw. A zero angle is
    // skipped, as the matrix product would skip an identity factor.
    vec3_t v{0.0f, 0.0f, distance};
    if (pitch != 0.0f) {
        const float s = std::sin(pitch), c = std::cos(pitch);
        v = {0.0f, -distance * s, distance * c};
    }
    if (yaw != 0.0f) {
        const float s = std::sin(yaw), c = std::cos(yaw);
        // For example, distance 10 with pitch 0 and a yaw of a quarter turn takes (0, 0, 10) to
        // about (10, 0, 0).
        v = {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
    }
    return v;
}

void camera_eye(const raw_camera_t& c, float eye[3])
{
    // The distance is negated because the eye sits behind the target, against the viewing
    // direction.
    const vec3_t offset = orbit_vector(c.yaw, c.pitch, -c.distance);
    eye[0] = c.x + offset.x;
    eye[1] = c.y + offset.y;
    eye[2] = c.z + offset.z;
}

namespace {
// 0 means not chosen yet, which works because both results are non-zero. reset_filter_2d puts it
// back to 0, so the next call reads the display scale again.
std::int32_t filter_2d_value = 0;
}

std::int32_t filter_2d()
{
    if (filter_2d_value == 0)
        filter_2d_value = host::record.display_scale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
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
    // Tightly packed arrays are moved as one block, and here the ranges may overlap. The record
    // loop below uses memcpy, so there a source record must not overlap its destination.
    if (destination_stride == element_size && source_stride == element_size) {
        std::memmove(d, s, count * element_size);
        return;
    }
    // `limit` is what is written per record and `n` what is copied. With element size 16,
    // destination stride 20 and source stride 12, 12 bytes are copied, 4 are zeroed and the last 4
    // of the stride stay untouched.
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
    // Returns before cow_matrix, so a shared holder stays shared when nothing changes.
    if (x == 0.0f && y == 0.0f)
        return;
    cow_matrix(holder);
    matrix_t t = *identity_matrix();
    t.m[3][0] = x;
    t.m[3][1] = y;
    // The translation is multiplied on the right, so it acts after what the matrix already does:
    // scaling by 2 and then translating by 10 takes x = 1 to 12.
    multiply(*holder, *holder, t);
}

matrix_holder_t translation_matrix(float x, float y)
{
    if (x == 0.0f && y == 0.0f)
        return identity_matrix();
    auto m = std::make_shared<matrix_t>(*identity_matrix());
    m->m[3][0] = x;
    m->m[3][1] = y;
    return m;
}

// Never returns an empty holder; two empty sides give the shared identity. The result may be one
// of the inputs, so make it private before changing it. Identity is tested by pointer only, so an
// equal matrix in its own storage is still multiplied.
matrix_holder_t combined_matrix(const matrix_holder_t& first, const matrix_holder_t& then)
{
    if (!then || then.get() == identity_matrix().get())
        return first ? first : identity_matrix();
    if (!first || first.get() == identity_matrix().get())
        return then;
    auto m = std::make_shared<matrix_t>();
    multiply(*m, *first, *then);
    return m;
}

void scale_matrix(matrix_holder_t& holder, float x, float y)
{
    if (x == 1.0f && y == 1.0f)
        return;
    cow_matrix(holder);
    matrix_t s = *identity_matrix();
    s.m[0][0] = x;
    s.m[1][1] = y;
    // Also on the right, so an existing translation is scaled too: an x offset of 10 becomes 20
    // for x = 2.
    multiply(*holder, *holder, s);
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
    const matrix_t& m = *holder;
    float rows[3][3];
    for (int i = 0; i < 3; ++i) {
        const vec3_t row{m.m[i][0], m.m[i][1], m.m[i][2]};
        scale[i] = std::sqrt(dot(row, row));
        // A zero row has no direction to normalise. On this failure `rotation` and `translation`
        // are left unwritten, and `scale` is filled only up to this row.
        if (scale[i] == 0.0f)
            return false;
        rows[i][0] = row.x / scale[i];
        rows[i][1] = row.y / scale[i];
        rows[i][2] = row.z / scale[i];
    }
    // A mirrored basis carries its sign in the first scale.
    const vec3_t r0{rows[0][0], rows[0][1], rows[0][2]}, r1{rows[1][0], rows[1][1], rows[1][2]},
        r2{rows[2][0], rows[2][1], rows[2][2]};
    // A quaternion cannot express a mirror, so negating the first row turns the basis into a pure
    // rotation. A mirror in y, diag(1, -1, 1), thus becomes scale (-1, 1, 1) with a half turn
    // about z.
    if (dot(cross(r0, r1), r2) < 0.0f) {
        scale[0] = -scale[0];
        for (float& v : rows[0])
            v = -v;
    }
    // Quaternion of the rotation rows (row-vector convention).
    const float trace = rows[0][0] + rows[1][1] + rows[2][2];
    float& x = rotation[0];
    float& y = rotation[1];
    float& z = rotation[2];
    float& w = rotation[3];
    // Each branch divides by four times the component it takes from the diagonal, chosen so that
    // the divisor stays well away from zero. Identity has trace 3, so s = 4 and w = 1; a half turn
    // about x has trace -1 and takes the next branch, giving x = 1 and w = 0.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        w = 0.25f * s;
        x = (rows[1][2] - rows[2][1]) / s;
        y = (rows[2][0] - rows[0][2]) / s;
        z = (rows[0][1] - rows[1][0]) / s;
    } else if (rows[0][0] > rows[1][1] && rows[0][0] > rows[2][2]) {
        const float s = std::sqrt(1.0f + rows[0][0] - rows[1][1] - rows[2][2]) * 2.0f;
        w = (rows[1][2] - rows[2][1]) / s;
        x = 0.25f * s;
        y = (rows[1][0] + rows[0][1]) / s;
        z = (rows[2][0] + rows[0][2]) / s;
    } else if (rows[1][1] > rows[2][2]) {
        const float s = std::sqrt(1.0f + rows[1][1] - rows[0][0] - rows[2][2]) * 2.0f;
        w = (rows[2][0] - rows[0][2]) / s;
        x = (rows[1][0] + rows[0][1]) / s;
        y = 0.25f * s;
        z = (rows[2][1] + rows[1][2]) / s;
    } else {
        const float s = std::sqrt(1.0f + rows[2][2] - rows[0][0] - rows[1][1]) * 2.0f;
        w = (rows[0][1] - rows[1][0]) / s;
        x = (rows[2][0] + rows[0][2]) / s;
        y = (rows[2][1] + rows[1][2]) / s;
        z = 0.25f * s;
    }
    translation[0] = m.m[3][0];
    translation[1] = m.m[3][1];
    translation[2] = m.m[3][2];
    return true;
}

// An explicit filter wins, then a parent filter above 1. Otherwise the child matrix decides: 1 if
// it only translates, 2 if it scales, mirrors, turns or cannot be decomposed.
std::int32_t choose_child_filter(std::int32_t parent_filter, std::int32_t explicit_filter, matrix_holder_t& child)
{
    if (explicit_filter != 0)
        return explicit_filter;
    if (parent_filter > 1)
        return parent_filter;
    if (!child || child.get() == identity_matrix().get())
        return 1;
    if (is_identity(*child)) {
        // Swaps an equal matrix for the shared identity, so later pointer tests on the caller's
        // holder succeed at once.
        child = identity_matrix();
        return 1;
    }
    float s[3], r[4], t[3];
    // The scales are read only after a successful decomposition and compared exactly, so even a
    // rounding difference from 1 selects 2.
    if (!decompose_matrix(child, s, r, t) || s[0] != 1.0f || s[1] != 1.0f || s[2] != 1.0f)
        return 2;
    float w = r[3];
    if (!(r[0] == 0.0f && r[1] == 0.0f && r[2] == 0.0f && w == 1.0f)) {
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + w * w);
        if (length != 0.0f)
            w /= length;
    }
    // Clamped because rounding can push w just past 1, where acos gives NaN.
    const float angle = 2.0f * std::acos(std::clamp(w, -1.0f, 1.0f));
    // w = -1 gives an angle of one full turn, which leaves the picture unrotated; the remainder is
    // then 0 and counts as no rotation.
    const float turns = std::fmod(angle, 6.2831855f);
    return (angle == 0.0f || turns == 0.0f) ? 1 : 2;
}

} // namespace tovel::graphic
