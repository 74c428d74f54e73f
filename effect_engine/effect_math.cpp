// Effect engine maths.
#include "effect_engine/effect_math.h"

#include "effect_engine/spawn_request.h"

#include <cmath>

namespace effect_math {

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DMATRIX RotationAxis(const Vec3& axis, float angle)
{
    const float length = Length(axis);
    // Written as a negated comparison so that a NaN length also ends in the identity.
    if (!(length > 0))
        return Identity();
    const float x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    // Example: a quarter turn about y has c = 0, s = 1 and t = 1, so _31 = 1 and _13 = -1, and the
    // row vector (0, 0, 1) turns onto (1, 0, 0).
    const float t = 1.0f - c;
    D3DMATRIX m = Identity();
    // Row vectors: the transpose of the column-vector rotation.
    m._11 = t * x * x + c;
    m._12 = t * x * y + s * z;
    m._13 = t * x * z - s * y;
    m._21 = t * x * y - s * z;
    m._22 = t * y * y + c;
    m._23 = t * y * z + s * x;
    m._31 = t * x * z + s * y;
    m._32 = t * y * z - s * x;
    m._33 = t * z * z + c;
    return m;
}

void AxisAngleBetween(const Vec3& from, const Vec3& to, Vec3& axis, float& angle)
{
    axis = Cross(from, to);
    if (Length(axis) < 1e-6f) {
        // Parallel: any axis at right angles; half a turn when they point apart.
        axis = Cross(Vec3{0, 1, 0}, from);
        // When from itself lies along y the product with y vanishes too, so x serves as the second
        // helper; a unit direction cannot be parallel to both.
        if (Length(axis) < 1e-6f)
            axis = Cross(Vec3{1, 0, 0}, from);
        angle = 0.0f;
    } else {
        float s = Length(axis);
        // Rounding can lift the sine of two unit directions just above 1, where asin would return
        // NaN.
        if (s > 1.0f)
            s = 1.0f;
        angle = static_cast<float>(std::asin(static_cast<double>(s)));
    }
    // asin yields at most a quarter turn, so the sign of the dot product tells the obtuse case.
    // For directions 135 degrees apart the sine is about 0.707, asin gives 45 degrees, and pi
    // minus that restores 135.
    if (Dot(from, to) < 0)
        angle = 3.14159274f - angle;
}

D3DMATRIX RotationBetween(const Vec3& from, const Vec3& to)
{
    Vec3 axis;
    float angle;
    AxisAngleBetween(from, to, axis, angle);
    return RotationAxis(axis, angle);
}

Vec3 ProjectOnPlane(const Vec3& n, const Vec3& v, const Vec3& fallback)
{
    // With n = (0, 1, 0) and v = (3, 4, 0), d is 4, the remainder is (3, 0, 0) and the result (1,
    // 0, 0).
    const float d = Dot(n, v);
    return NormalizeOr({v.x - n.x * d, v.y - n.y * d, v.z - n.z * d}, fallback);
}

Vec3 TransformNormal(const Vec3& v, const D3DMATRIX& m)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
            v.x * m._13 + v.y * m._23 + v.z * m._33};
}

} // namespace effect_math

float* DirectionFromAngles(float out[3], float azimuth, float elevation)
{
    // The cosine of the elevation shrinks the horizontal circle, which keeps the result at unit
    // length. Both angles 0 point along +x, and an azimuth of a quarter turn points along +z.
    const float ca = static_cast<float>(std::cos(static_cast<double>(elevation)));
    out[0] = ca * static_cast<float>(std::cos(static_cast<double>(azimuth)));
    out[1] = static_cast<float>(std::sin(static_cast<double>(elevation)));
    out[2] = ca * static_cast<float>(std::sin(static_cast<double>(azimuth)));
    return out;
}

void AxisAngleBetween(float axis[3], float* angle, const float a[3], const float b[3])
{
    effect_math::Vec3 out;
    effect_math::AxisAngleBetween({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, out, *angle);
    axis[0] = out.x;
    axis[1] = out.y;
    axis[2] = out.z;
}
