// The camera-facing turn.
#include "effect/visual2/camera_turn.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"

#include <cmath>
#include <cstring>

// Builds a rotation from the cross product of up and the view direction, whose length is the sine
// of the angle between them, and applies such a block to points.
void CameraFacingTurn(float turn[9])
{
    const CEffectDrawContext& c = EffectDrawContext();
    const effect_math::Vec3 v{c.viewDir.x, c.viewDir.y, c.viewDir.z};
    const effect_math::Vec3 axis = effect_math::Cross({0.0f, 1.0f, 0.0f}, v);
    const float length = effect_math::Length(axis);
    D3DMATRIX m = effect_math::Identity();
    // Near the up axis the cross product has no usable direction, so the identity is kept.
    if (length >= 0.000001f) {
        // Rounding can push the length just above 1, where the arcsine is undefined.
        float angle = static_cast<float>(std::asin(static_cast<double>(length < 1.0f ? length : 1.0f)));
        // The sine cannot tell an angle from its supplement: 0.5 means 30 degrees for a view
        // pointing up and 150 for one pointing down.
        if (v.y < 0.0f)
            angle = 3.1415927f - angle;
        m = effect_math::RotationAxis(axis, angle);
    }
    const float rows[9] = {m._11, m._12, m._13, m._21, m._22, m._23, m._31, m._32, m._33};
    std::memcpy(turn, rows, sizeof rows);
}

void TurnBy(float out[3], const float turn[9], const float p[3])
{
    // Copied first, so out and p may be the same array.
    const float x = p[0], y = p[1], z = p[2];
    for (int c = 0; c < 3; ++c)
        out[c] = x * turn[c] + y * turn[3 + c] + z * turn[6 + c];
}
