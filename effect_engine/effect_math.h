// Small vector and matrix arithmetic of the effect engine (row vectors, left-handed, y up, the
// layout of D3DMATRIX). Everything is single precision like the device's own maths; no state.
#pragma once

#include <d3d9.h>

#include <cmath>

namespace effect_math {

struct Vec3 {
    float x, y, z;
};
struct Vec4 {
    float x, y, z, w;
};

// (p, 1) x m. Inline, as is the product below: a quad built each frame from a product of two
// turns reads only the entries it transforms its corners by, and the compiler drops the rest.
inline Vec4 Transform(const float p[3], const D3DMATRIX& m)
{
    return {p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41, p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42,
            p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43, p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + m._44};
}
// a x b, each entry summed from the first column's product on, as D3DX sums it.
inline D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    return out;
}
D3DMATRIX Identity();
// The rotation by angle radians about an axis (normalised here; a zero axis gives identity).
D3DMATRIX RotationAxis(const Vec3& axis, float angle);
// The axis (from x to, not normalised) and angle of the shortest turn from one unit direction
// onto another; parallel directions give an axis at right angles to `from` and the angle 0, or pi
// when they point apart.
void AxisAngleBetween(const Vec3& from, const Vec3& to, Vec3& axis, float& angle);
// The shortest rotation that turns the unit direction `from` onto `to`. Parallel directions
// turn about an axis at right angles to `from`: by nothing when they agree, by half a turn
// when they point apart.
D3DMATRIX RotationBetween(const Vec3& from, const Vec3& to);
// v without its part along the unit normal n, normalised; `fallback` when that is shorter than
// 1e-6.
Vec3 ProjectOnPlane(const Vec3& n, const Vec3& v, const Vec3& fallback);
// The direction turned by the rotation part of m.
Vec3 TransformNormal(const Vec3& v, const D3DMATRIX& m);
// Inline, as the products above: every streak that faces the camera runs them each frame.
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }
// v / |v|, or `fallback` when v is shorter than 1e-6 or not finite.
inline Vec3 NormalizeOr(const Vec3& v, const Vec3& fallback)
{
    const float length = Length(v);
    if (!(length >= 1e-6f) || !std::isfinite(length))
        return fallback;
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace effect_math
