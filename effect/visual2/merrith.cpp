// Merrith's skill 7 thrust.
#include "effect/visual2/merrith.h"

#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual2/tube_kit.h"

#include <cmath>
#include <cstring>

namespace efEffect {

using namespace kit;

namespace {

// A tube of the thrust: orange-red, 32 segments, the top half-transparent fading to the bottom,
// aimed along the direction and drawn over everything; null when its mesh cannot be built.
CEffectModel* thrust_tube(const float* at, const float* scale, float top, float bottom, double lifetime,
                          const float* direction)
{
    TubeSpec spec{at, {scale[0], scale[1], scale[2]}, 0.0f, 0xFFFF6446u, {0.0f, 0.0f, 3.0f, 1.0f}, 32, top, bottom,
                  L"effect06", lifetime};
    // A failed mesh must return here, because the helpers below dereference the tube. Callers have
    // to test the result as well.
    CEffectModel* tube = MakeTube(spec);
    if (!tube)
        return nullptr;
    TubeFade(*tube, 0.1f, 0.7f);
    TubeGradient(*tube, 0x00FFE6B4u, 0x00C83232u, 0, 0x96);
    AimTube(*tube, direction);
    tube->m_zEnable = false;
    return tube;
}

effect_math::Vec3 turned(const float m[4][4], const effect_math::Vec3& v)
{
    // The matrix is held as a plain float array in the class and copied into the type the maths
    // helper takes; both are sixteen floats. Only directions go through here, so positions must be
    // added by the caller.
    D3DMATRIX r;
    std::memcpy(&r, m, sizeof r);
    return effect_math::TransformNormal(v, r);
}

} // namespace

// Prepares the fixed frame of the thrust and launches the spear. Position and direction are copied
// because Update runs long after the caller's arrays may be gone; SpawnMerrithSkill7 passes a
// local one. The direction is used as given and multiplies the distances along the line, so it
// should be a unit vector.
CMerrithSkill7::CMerrithSkill7(const float* position, const float* direction, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size)
{
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_direction, direction, sizeof m_direction);
    const D3DMATRIX r = effect_math::RotationBetween({0, 1, 0}, {direction[0], direction[1], direction[2]});
    std::memcpy(m_rotation, &r, sizeof m_rotation);
    const float s = size;
    const float* d = m_direction;
    const float tip[3] = {position[0] + 0.5f * s * d[0], position[1] + 0.5f * s * d[1], position[2] + 0.5f * s * d[2]};
    // Bottom radius 0 makes the tube a cone, and the negative height flips it along its axis.
    const float scale[3] = {0.3f * s, -0.5f * s, 0.3f * s};
    if (CEffectModel* spear = thrust_tube(tip, scale, 1.2f, 0.0f, 0.56, d)) {
        const float ahead[3] = {position[0] + 2.0f * s * d[0], position[1] + 2.0f * s * d[1],
                                position[2] + 2.0f * s * d[2]};
        spear->m_tweens[kModelTweenPosition].Set(TweenLerpVec3, EaseSqrt, ahead, 3);
        // The width shrinks to nothing while the length grows fourfold, so the spear thins out as
        // it flies. At size 30 its centre moves from 15 to 60 units ahead and its length scale
        // goes from 15 to 60.
        const float thin[3] = {0.0f, -2.0f * s, 0.0f};
        spear->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, thin, 3);
    }
    PlaySounds({L"ef073", L"ef044", L"ef082", L"ef703", L"ef810", L"ef933"});
}

void CMerrithSkill7::Streak() const
{
    const float s = m_size;
    // Between 0.12 and 0.18 s, so streaks vanish quickly although a new one is due every 0.01 s.
    const double life = 0.3 * (0.4 + 0.2 * Random01());
    const float width = 0.3f * s * (0.02f + 0.04f * DrawUnit());
    const float height = 0.3f * s * (0.8f + 0.8f * DrawUnit());
    const float k = 1.0f + 0.2f * DrawUnit();
    const float theta = kTwoPi * DrawTurn();
    // The random angle lies in the XZ plane, and turning it puts the start on a ring square to the
    // thrust, 0.3 to 0.36 of the size from the axis.
    const effect_math::Vec3 v = turned(m_rotation, {Cos(theta), 0.0f, Sin(theta)});
    const float at[3] = {m_position[0] + 0.3f * s * k * v.x, m_position[1] + 0.3f * s * k * v.y,
                         m_position[2] + 0.3f * s * k * v.z};
    const BillboardParams params = Params(at, width, height, 0x78C86432u);
    auto* streak =
        static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&params, 5, false, nullptr, 0, life), L"effect06"));
    if (!streak)
        return;
    const effect_math::Vec3 ahead = turned(m_rotation, {0.0f, 1.0f, 0.0f});
    // Travel of 0.6 to 0.9 of the size, parallel to the thrust, so streaks keep their distance
    // from the axis.
    const float reach = 0.15f * (4.0f + 2.0f * DrawUnit()) * s;
    const float to[3] = {at[0] + reach * ahead.x, at[1] + reach * ahead.y, at[2] + reach * ahead.z};
    MoveTo(streak, EaseLinear, to);
    // The streak is aligned to its own travel, so the axis is taken from the two end points and
    // normalised.
    const float along[3] = {to[0] - at[0], to[1] - at[1], to[2] - at[2]};
    NormalizeOrUp(streak->m_axis, along);
    Fade(streak, 0.2f, 0.8f);
    streak->m_alignToAxis = streak->m_faceCamera = true;
}

bool CMerrithSkill7::Update(double dt)
{
    // Every yields how many intervals fell due in this step, so a slow frame catches up: a dt of
    // 0.05 gives about five streaks, and the density does not depend on the frame rate.
    for (std::uint64_t n = Every(0.01, dt); n > 0; --n)
        Streak();
    const float s = m_size;
    const float* d = m_direction;
    for (std::uint64_t n = Every(0.02, dt); n > 0; --n) {
        // Marks run from 0.2 of the size at the first step to 1.1 at the tenth; at size 30 that is
        // 6 to 33 units ahead.
        const float reach = static_cast<float>(m_ringSteps + 2) * s / 10.0f;
        const float mark[3] = {m_position[0] + reach * d[0], m_position[1] + reach * d[1], m_position[2] + reach * d[2]};
        for (float w : {0.7f, 0.35f}) {
            // Each ring starts 0.4 of the size beyond its mark and slides back to it while
            // widening sixfold, so it seems to be pushed open by the thrust.
            const float from[3] = {mark[0] + 0.4f * s * d[0], mark[1] + 0.4f * s * d[1], mark[2] + 0.4f * s * d[2]};
            const float scale[3] = {0.2f * s * w, -8.0f * w, 0.2f * s * w};
            CEffectModel* ring = thrust_tube(from, scale, 1.2f, 0.6f, 0.4, d);
            if (!ring)
                return false;
            ring->m_tweens[kModelTweenPosition].Set(TweenLerpVec3, EaseSqrt, mark, 3);
            const float wide[3] = {1.2f * s * w, -2.0f * w, 1.2f * s * w};
            ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, wide, 3);
        }
        // Counted after both rings of the pair are made. Reaching ten ends the effect at once,
        // even if more steps were due in this call.
        if (++m_ringSteps >= 10)
            return false;
    }
    return true;
}

} // namespace efEffect

using namespace efEffect::kit;

void SpawnMerrithSkill7(const float* point, bool smoke, float facing, float size)
{
    // Facing 0 points along +z. Sine and cosine already give a unit vector, as CMerrithSkill7
    // needs.
    const float d[3] = {Sin(facing), 0.0f, Cos(facing)};
    const float s = size == 0.0f ? 6.0f : size;
    const float r = 3.0f * s;
    for (int i = 0; i < 2; ++i)
        if (CPrimitive* flare = SpawnPrimitive(L"circle_11", point, 0.4, r, 0x64FF6446u, d))
            flare->m_elapsed = -0.08 * i;
    SpawnPrimitive(L"circle_04", point, 0.4, 2.0f * r, 0x64FFFFFFu, d);
    for (int i = 0; i < 256; ++i) {
        const float f = static_cast<float>(i) / 256.0f;
        // Walks the trail evenly from the point to almost 5 s ahead; at size 6 the spark with i =
        // 128 is centred 15 units along.
        const float b[3] = {point[0] + 5.0f * s * f * d[0], point[1], point[2] + 5.0f * s * f * d[2]};
        const float e1 = kTwoPi * efEffect::DrawTurn();
        const float e2 = kTwoPi * efEffect::DrawTurn();
        float e[3];
        DirectionFromAngles(e, e2, e1);
        // The square root pushes sparks outwards, so they do not crowd on the centre line; the
        // limit is 1.7 s.
        const float rho = 1.7f * s * std::sqrt(efEffect::DrawUnit());
        const float g = 0.5f + 1.5f * efEffect::DrawUnit();
        const float at[3] = {b[0] + rho * e[0], b[1] + rho * e[1], b[2] + rho * e[2]};
        if (CBillboard* spark =
                efEffect::SpawnChildBillboard(5, Params(at, 0.5f * g, 0.5f * g, 0xC8C83232u), 0.3, L"ball_02")) {
            const float h = (0.6f + 1.8f * efEffect::DrawUnit()) * g;
            const float phi = kTwoPi * efEffect::DrawTurn();
            const float spread = 2.0f * efEffect::DrawUnit();
            const double lead = RandomRange(0.0, -0.1);
            const float to[3] = {at[0] + spread * Cos(phi), at[1] + h, at[2] + spread * Sin(phi)};
            MoveTo(spark, EaseLinear, to);
            Grow(spark, EaseSqrt, g, g);
            Fade(spark, 0.1f, 0.7f);
            // The delay grows with the distance along the trail, so the sparks run forward in 0.2
            // s. The random lead adds up to 0.1 s: halfway along, a spark waits between 0.1 and
            // 0.2 s.
            spark->m_elapsed = lead - 0.2 * f;
            spark->m_zEnable = false;
        }
        if (smoke && i % 8 == 0)
            if (CBillboard* puff = SpawnFireSmoke(at, 0xC8C85032u, s, 0.4, 0.0, 5.0f, 5, false))
                puff->m_elapsed = -0.2 * f;
    }
    // Five times the size is also the length of the spark trail, so thrust and trail share one
    // scale: size 6 gives 30.
    new efEffect::CMerrithSkill7(point, d, 5.0f * s);
}
