// The thrust hit, the spark swirl and the thrust recipes.
#include "effect/visual2/thrust.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/body_kit.h"
#include "effect/visual2/tube_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace efEffect {

using namespace kit;

// Builds a thrust impact from short-lived tubes and rings that run on their own tweens once
// spawned. Update drives it: the effect's clock decides which pieces fall due in a step, and the
// builders read the position, direction, scale and colour switch stored at construction. A builder
// returns false when its tube gets no mesh, and Update passes that on, which ends the effect
// early. The free functions create the effect, set its clock back for a delay and add sounds,
// extra rings or the spark swirl, which needs no effect object of its own.
CHitThrust3::CHitThrust3(const float* position, const float* direction, bool variant, float scale)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_scale(scale), m_variant(variant)
{
    // Both arrays are copied, three floats each, so a caller may pass a local array, as
    // SpawnHitThrust3AtAngle does.
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_direction, direction, sizeof m_direction);
    for (const wchar_t* name : {L"ball_02", L"explo_00", L"circle_11", L"effect06", L"effect09"})
        m_resources.AddTexture(name);
}

bool CHitThrust3::Cones()
{
    const float* d = m_direction;
    // The direction is used here as given, while AimTube normalises its own copy, so it must have
    // length 1 for the cones to start 2.25 units back. This offset does not follow m_scale.
    const float at[3] = {m_position[0] - 2.25f * d[0], m_position[1] - 2.25f * d[1], m_position[2] - 2.25f * d[2]};
    for (int i = 0; i < 2; ++i) {
        TubeSpec spec{at, {0.0f, 3.0f, 0.0f}, 0.0f, m_variant ? 0xFF87CDEBu : 0xFFFF6446u, {0.0f, 0.01f, 2.0f, 1.0f},
                      16, 0.1f, 1.4f, L"effect06", 0.3};
        CEffectModel* cone = MakeTube(spec);
        if (!cone)
            return false;
        AimTube(*cone, d);
        // The cones start with zero width and open to 2 * m_scale; their length stays 3 at any
        // scale.
        const float grown[3] = {2.0f * m_scale, 3.0f, 2.0f * m_scale};
        cone->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, grown, 3);
        const float turn = DrawUnit() * kPi / 4.0f;
        // The second cone turns the opposite way, by its own random amount.
        const float to = i == 0 ? turn : -turn;
        cone->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &to, 1);
        TubeFade(*cone, 0.3f, 0.4f);
        TubeGradient(*cone, 0x00FFFFFFu, m_variant ? 0x003232C8u : 0x00C83232u, 100, 100);
    }
    return true;
}

// The later a ring is born, the further forward and the narrower it is. At 0.126 s f is 0.36, so
// it starts 1.08 * m_scale ahead and grows to sqrt(0.64) * 2 = 1.6 * m_scale. Rings due in the
// same step share one place and differ in angle.
bool CHitThrust3::RunningRing()
{
    // The last step can run past 0.35 s; without the limit g would go negative and the square root
    // below would give NaN.
    const float f = static_cast<float>(std::min(1.0, m_elapsed / 0.35));
    const float g = 1.0f - f;
    const float angle = DrawUnit() * kTwoPi;
    const float* d = m_direction;
    const float k = 3.0f * m_scale * f;
    const float at[3] = {m_position[0] + k * d[0], m_position[1] + k * d[1], m_position[2] + k * d[2]};
    TubeSpec spec{at, {0.0f, 2.0f, 0.0f}, angle, m_variant ? 0x006464C8u : 0x00C86432u, {0.0f, 0.01f, 6.0f, 1.0f},
                  20, 0.4f, 1.0f, L"effect06", 0.225};
    CEffectModel* ring = MakeTube(spec);
    if (!ring)
        return false;
    AimTube(*ring, d);
    const float wide = std::sqrt(g) * 2.0f * m_scale;
    const float grown[3] = {wide, 2.0f * m_scale, wide};
    ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, grown, 3);
    TubeFade(*ring, 0.35f, 0.4f);
    TubeGradient(*ring, 0x00FFFFFFu, m_variant ? 0x001E91FFu : 0x00FF6446u, 150, 100);
    return true;
}

bool CHitThrust3::Beam()
{
    const float angle = DrawUnit() * kTwoPi;
    TubeSpec spec{m_position, {m_scale, 0.0f, m_scale}, angle, m_variant ? 0xFF87CDEBu : 0xFFFF6446u,
                  {0.0f, 0.01f, 3.0f, 0.8f}, 16, 1.0f, 1.0f, L"effect01", 0.2};
    CEffectModel* beam = MakeTube(spec);
    if (!beam)
        return false;
    AimTube(*beam, m_direction);
    // The beam narrows from m_scale to nothing while its length shoots from 0 to 6 * m_scale.
    const float shot[3] = {0.0f, 6.0f * m_scale, 0.0f};
    beam->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, shot, 3);
    const float window[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    beam->m_tweens[kModelTweenUV].Set(TweenLerpVec4, EaseSqrt, window, 4);
    TubeFade(*beam, 0.3f, 0.6f);
    const std::uint32_t ends = m_variant ? 0x0087CDEBu : 0x00C85032u;
    TubeGradient(*beam, ends, ends, 50, 100);
    BillboardParams p = Params(m_position, 0.0f, 0.0f, m_variant ? 0x646464C8u : 0x64C89664u);
    auto* ring = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, true, m_direction, 0, 0.4), L"circle_11"));
    // A missing ring is tolerated; only a beam without a mesh makes this return false.
    if (ring) {
        Grow(ring, EaseSqrt, 1.3f * m_scale, 1.3f * m_scale);
        Fade(ring, 0.2f, 0.3f);
    }
    return true;
}

bool CHitThrust3::Update(double dt)
{
    if (OnceAt(0.005, dt) && !Cones())
        return false;
    for (std::uint64_t n = Every(0.045, dt); n > 0; --n)
        if (!RunningRing())
            return false;
    if (m_beams < 4) {
        // The limit is asked once a step: every beam due in this step is made.
        for (std::uint64_t n = Every(0.035, dt); n > 0; --n) {
            if (!Beam())
                return false;
            ++m_beams;
        }
    }
    // The pieces have lifetimes of their own, so those spawned late are still running when the
    // effect ends.
    return 0.35 > m_elapsed;
}

} // namespace efEffect

void SpawnSparkSwirl(const float* position, std::uint32_t colour, float scale)
{
    using namespace efEffect;
    // Only a colour of exactly 0 means white: 0xFF000000 has RGB 0 too, but gives black strokes.
    const std::uint32_t rgb = colour == 0 ? 0xFFFFFFu : colour & 0x00FFFFFFu;
    for (int i = 0; i < 24; ++i) {
        const double life = Random01() * 0.1 + 0.4;
        // With draws from 0 to 1 the length runs from 0.84 to 1.365 times scale, and the thickness
        // below from 0.2 % to 2 % of that length.
        const float length = (DrawUnit() * 0.99999988f + 1.6f) * 1.5f * 0.35f * scale;
        const float angle = DrawUnit() * kit::kTwoPi;
        const float thickness = (DrawUnit() * 0.018f + 0.002f) * length;
        // Alpha runs from 160 to 239, so it fits the top byte when shifted.
        const std::uint32_t alpha = 160 + xorshift128_next() % 80;
        const float pivot = DrawUnit() * 0.5f + 2.7f;
        if (CBillboard* stroke = SpawnSparkRay(position, alpha << 24 | rgb, life, length, thickness, angle, pivot))
            stroke->m_elapsed = -(Random01() * 0.2);
    }
}

void SpawnHitThrust3(const float* position, const float* direction, float scale, double delay)
{
    // The effect is built at half the scale asked for; the negative clock set next holds it back
    // until the delay has passed.
    auto* thrust = new efEffect::CHitThrust3(position, direction, false, 0.5f * scale);
    thrust->m_elapsed = -delay;
    PlayEffectSound(L"ef704", 100, delay);
    PlayEffectSound(L"ef044", 100, delay);
}

void SpawnHitThrust3AtAngle(const float* position, float scale, float angle)
{
    // Angle 0 points along +z and a quarter turn along +x.
    const float d[3] = {efEffect::kit::Sin(angle), 0.0f, efEffect::kit::Cos(angle)};
    SpawnHitThrust3(position, d, scale, 0.0);
}

void SpawnHitThrust3Blue(const float* position, const float* direction, float scale)
{
    // The second ring starts 0.08 s after the first.
    for (int i = 0; i < 2; ++i)
        if (CPrimitive* ring = SpawnPrimitive(L"circle_11", position, 0.4, 2.0f * scale, 0x646464C8u, direction))
            ring->m_elapsed = -0.08 * i;
    SpawnPrimitive(L"circle_04", position, 0.4, 4.0f * scale, 0x64FFFFFFu, direction);
    SpawnSparkSwirl(position, 0, scale);
    new efEffect::CHitThrust3(position, direction, true, 0.5f * scale);
    efEffect::kit::PlaySounds({L"ef704", L"ef933", L"ef061", L"ef806"});
}

void SpawnHitThrust3BlueAtAngle(const float* position, float scale, float angle)
{
    const float d[3] = {efEffect::kit::Sin(angle), 0.0f, efEffect::kit::Cos(angle)};
    SpawnHitThrust3Blue(position, d, scale);
}
