// Strike and bubble bursts.
#include "effect/visual2/strike_burst.h"

#include "effect_engine/effect_math.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/upper_hit.h"
#include "effect/visual2/rotate_blow.h"
#include "effect/visual2/thrust.h"

#include <algorithm>
#include <cmath>

using namespace efEffect::kit;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

namespace {

// Builds short bursts out of primitives and billboards that are created in one go and then run by
// themselves. A typical recipe draws random sizes and places, spawns a particle, hangs growth,
// movement and fade tweens on it, and staggers it by setting m_elapsed below zero, so no timer is
// needed here. No state is kept between calls. A refused particle is skipped and the rest of the
// burst goes on. The helpers in the unnamed namespace handle placing and orienting, and the whirl
// and the thrust share the strike rings.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// A kind-5 primitive lying flat (direction up, both bytes clear), registered and textured; null
// when refused.
CPrimitive* flat_primitive(const BillboardParams& params, double lifetime, const wchar_t* texture)
{
    return static_cast<CPrimitive*>(
        efEffect::AdoptChild(new CPrimitive(&params, 5, false, nullptr, 0, lifetime), texture));
}

// Stands the primitive along the direction, turned to face the camera.
void stand_along(CPrimitive* p, const float* direction)
{
    for (int i = 0; i < 3; ++i)
        p->m_axis[i] = direction[i];
    p->m_alignToAxis = p->m_faceCamera = true;
}

// A point at rho from the centre in the ground plane, at the angle.
void on_ground_circle(float out[3], const float* centre, float rho, float theta)
{
    out[0] = centre[0] + rho * Cos(theta);
    out[1] = centre[1];
    out[2] = centre[2] + rho * Sin(theta);
}

// A random direction d (elevation drawn first) and the point dist back from the centre along it.
void fling_target(float out[3], float d[3], const float* centre, float dist)
{
    // Two separate statements fix the order of the draws; as arguments of one call their order
    // would be up to the compiler. DirectionFromAngles takes them the other way round, azimuth
    // first.
    const float elevation = kTwoPi * DrawTurn();
    const float azimuth = kTwoPi * DrawTurn();
    DirectionFromAngles(d, azimuth, elevation);
    // The target lies against d, so a particle sent there from the centre travels along -d. A
    // streak aligned with d still lies on its own line of flight.
    for (int i = 0; i < 3; ++i)
        out[i] = centre[i] - dist * d[i];
}

} // namespace

void SpawnStrikeRings(const float* point, float size, std::uint32_t colour, const float* axis)
{
    // k = 0 starts at once and k = 1 at -0.08, so with a life of 0.4 s the second ring is gone
    // 0.48 s after the call.
    for (int k = 0; k < 2; ++k)
        if (CPrimitive* ring = SpawnPrimitive(L"circle_11", point, 0.4, size, colour, axis))
            ring->m_elapsed = -0.08 * k;
    SpawnPrimitive(L"circle_04", point, 0.4, 2.0f * size, 0x64FFFFFFu, axis);
}

// Both loops share one pattern: pick a point on a ring round the centre, stand a thin primitive
// upright there and move it straight up. The particles are all made now; their negative start
// times spread the show over about a second.
void SpawnRotateBlowBurst(const float* point, float scale)
{
    const float s = scale;
    const float w = 3.75f * s;
    SpawnStrikeRings(point, w, 0x64C86432u, nullptr);
    new efEffect::CRotateBlow(point, false, 0.9, s / 3.0f, s);
    for (int i = 0; i < 40; ++i) {
        const float theta = kTwoPi * DrawTurn();
        // A draw of 0 gives the full radius s and a draw of 1 gives 0.5 s, so the middle of the
        // ring stays free of sparks.
        const float rho = s - 0.5f * s * DrawUnit();
        float at[3];
        on_ground_circle(at, point, rho, theta);
        CPrimitive* spark = flat_primitive(Params(at, 0.03f * s, s / 4.0f, 0xC8C83232u), 0.5, L"ball_03");
        if (!spark)
            continue;
        // The width target equals the starting width, so only the height changes, from s / 4 to s
        // / 2.
        Grow(spark, EaseLinear, 0.03f * s, s / 2.0f);
        const float top[3] = {at[0], at[1] + 6.0f * s, at[2]};
        MoveTo(spark, EaseLinear, top);
        Fade(spark, 0.2f, 0.7f);
        stand_along(spark, kUp);
        spark->m_zEnable = false;
        // Sparks start up to 0.8 s late and live 0.5 s, which puts the last one out 1.3 s after
        // the call at the latest.
        spark->m_elapsed = -0.8 * Random01();
    }
    for (int i = 0; i < 40; ++i) {
        const double life = 0.3 + 0.15 * Random01();
        // At scale 1 the width runs from 0.01 to 0.03 and the height from 0.4 to 0.8, so flames
        // are slivers that need stand_along to be seen upright.
        const float fw = (0.02f + 0.04f * DrawUnit()) * s / 2.0f;
        const float fh = (0.8f + 0.8f * DrawUnit()) * s / 2.0f;
        const float theta = kTwoPi * DrawTurn();
        const float rho = 1.4f * s - 0.7f * s * DrawUnit();
        const long a = std::lround(255.0f * (0.6f + 0.4f * DrawUnit()));
        // The alpha is shifted into the top byte below, so it must fit in 0 to 255. A draw of 0
        // gives 153 and a draw of 1 gives 255; the clamp catches rounding beyond that.
        const std::uint32_t alpha = static_cast<std::uint32_t>(std::clamp(a, 0L, 255L));
        float at[3];
        on_ground_circle(at, point, rho, theta);
        CPrimitive* flame = flat_primitive(Params(at, fw, fh, alpha << 24 | 0xC85032u), life, L"effect06");
        if (!flame)
            continue;
        // The climb is drawn only for a flame that was made, so a refusal also shifts the random
        // sequence for the flames after it.
        const float top[3] = {at[0], at[1] + (3.0f + 1.5f * DrawUnit()) * s, at[2]};
        MoveTo(flame, EaseLinear, top);
        Fade(flame, 0.2f, 0.8f);
        stand_along(flame, kUp);
        flame->m_elapsed = -0.8 * Random01();
    }
    PlaySounds({L"ef909", L"ef933", L"ef044", L"ef703", L"ef061", L"ef810"});
    // The same sound as the last one in the list above, repeated 0.3 s later.
    PlayEffectSound(L"ef810", 100, 0.3);
    PlaySounds({L"ef931", L"ef077"});
}

// Twelve stones leave a ring that stands across the facing, twelve more burst from the point
// itself, and rings, swirl and thrust hit go on top. Facing 0 means +z, as f is then (0, 0, 1).
void SpawnStoneThrust(const float* point, float scale, float facing)
{
    const float s = scale;
    const float f[3] = {Sin(facing), 0.0f, Cos(facing)};
    // Turns the up axis onto the facing. A circle laid out in the ground plane and put through
    // this matrix therefore stands upright, with the facing as its axis.
    const D3DMATRIX turn = effect_math::RotationBetween({0, 1, 0}, {f[0], f[1], f[2]});
    for (int i = 0; i < 12; ++i) {
        const float z = (0.05f - 0.03f * DrawUnit()) * s;
        const double life = 0.4 + 0.1 * Random01();
        const float theta = kTwoPi * DrawTurn();
        const float psi = kTwoPi * DrawUnit();
        // The offset is 0.6 s long before and after the turn, because a rotation keeps lengths.
        // TransformNormal applies no translation, so the point is added separately below.
        const effect_math::Vec3 o =
            effect_math::TransformNormal({0.6f * s * Cos(theta), 0.0f, 0.6f * s * Sin(theta)}, turn);
        const float at[3] = {point[0] + o.x, point[1] + o.y, point[2] + o.z};
        CBillboard* stone = efEffect::SpawnChildBillboard(5, Params(at, z, z, 0xC8F08C46u, psi), life, L"stone_01");
        if (!stone)
            continue;
        // Stones travel between 1.2 s and 2.4 s, each parallel to the facing, so the ring keeps
        // its radius while it flies apart in depth.
        const float reach = (1.2f + 1.2f * DrawUnit()) * s;
        const float to[3] = {at[0] + reach * f[0], at[1] + reach * f[1], at[2] + reach * f[2]};
        MoveTo(stone, EaseSqrt, to);
        Fade(stone, 0.1f, 0.7f);
        stone->m_zEnable = false;
        stone->m_elapsed = -0.2 * Random01();
    }
    for (int i = 0; i < 12; ++i) {
        const float z = (0.07f + 0.13f * DrawUnit()) * s;
        const double life = 0.4 + 0.1 * Random01();
        const float psi = kTwoPi * DrawUnit();
        CBillboard* stone = efEffect::SpawnChildBillboard(5, Params(point, z, z, 0xC8F08C46u, psi), life, L"stone_01");
        if (!stone)
            continue;
        const float theta = kTwoPi * DrawTurn();
        const float m = (0.8f + 0.4f * DrawUnit()) * s;
        // This burst spreads in the world x-y plane: z stays that of the point and the facing
        // plays no part in it.
        const float to[3] = {point[0] + m * Sin(theta), point[1] + m * Cos(theta), point[2]};
        MoveTo(stone, EaseSqrt, to);
        Fade(stone, 0.1f, 0.7f);
        stone->m_zEnable = false;
        stone->m_elapsed = -0.2 * Random01();
    }
    // Passing f as the axis stands the rings across the thrust; the whirl passes null instead.
    SpawnStrikeRings(point, 2.0f * s, 0x64C86432u, f);
    SpawnSparkSwirl(point, 0, s);
    new efEffect::CHitThrust2(point, f, false, 0.5f * s);
    PlaySounds({L"ef703", L"ef095", L"ef704", L"ef933", L"ef061", L"ef806", L"ef060", L"ef073", L"ef803"});
}

// The puffs for the whole duration are allocated in this one call and wait their turn through
// negative start times, so the cost comes at once, however long the fountain lasts.
void SpawnSmokeFountain(const float* point, float scale, double duration)
{
    const float s = scale;
    // A duration of 0.55 s gives 5 puffs, starting at 0, 0.1, 0.2, 0.3 and 0.4 s. The cap of 10000
    // is reached at 1000 s and bounds what a huge duration can allocate.
    const std::uint64_t puffs = std::min<std::uint64_t>(TruncatedCount(duration / 0.1), kFountainSmokeCap);
    // The start time comes from i, so a refused puff leaves a gap and the later ones keep their
    // times.
    for (std::uint64_t i = 0; i < puffs; ++i)
        if (CPrimitive* smoke = SpawnWindSmoke(point, 0xA06464C8u, 0.8, 0.1f * s, 1.2f * s, 5))
            smoke->m_elapsed = -0.1 * static_cast<double>(i);
    for (int i = 0; i < 20; ++i) {
        // Spark size ignores the scale; only the speeds below grow with it.
        const float k = 0.1f + 0.4f * DrawUnit();
        // The remainder is 0 to 114, so the alpha built from it is 140 to 254 and cannot overflow
        // the top byte.
        const std::uint32_t a = xorshift128_next() % 115;
        const double life = 0.6 + 0.3 * Random01();
        CBillboard* spark = efEffect::SpawnChildBillboard(5, Params(point, k, k, (140 + a) << 24 | 0x6464C8u), life,
                                                          L"ball_03");
        if (!spark)
            continue;
        const float elevation = kTwoPi * DrawTurn();
        const float azimuth = kTwoPi * DrawTurn();
        float d[3];
        DirectionFromAngles(d, azimuth, elevation);
        const float q = 5.0f - 4.0f * DrawUnit();
        const float m = (1.0f + DrawUnit()) * s / 8.0f;
        const float l = (15.0f + 15.0f * DrawUnit()) * s / 8.0f;
        // Only l, the upward part, is sure to lift the spark. At scale 8 it is 15 to 30 against at
        // most 5 from q * d[1], so sparks start upward; at scale 1 it is 1.875 to 3.75 and some
        // may start downward.
        const float velocity[3] = {q * m * d[0], q * d[1] + l, q * m * d[2]};
        const float fall[3] = {0.0f, -30.0f, 0.0f};
        Ballistic(spark, EaseLinear, velocity, fall);
        Fade(spark, 0.0f, 0.7f);
    }
    PlayEffectSound(L"ef600", 100, 0.0);
}

// The swing follows raw time while the climb follows the ease, so a different ease does not alter
// the wobble. The duration must not be zero, and both blocks of the slot need three components.
bool TweenBubbleRise(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const double x = elapsed / duration;
    const double k = slot.ease ? slot.ease(x) : x;
    // One and a half sine waves of growing width: about 0.33 of the wobble at x = 1/6, -0.6 at 1/2
    // and 0.87 at 5/6. The sine is zero at both ends, so the bubble starts and finishes exactly on
    // the straight path.
    const double swing = (0.2 + 0.8 * x) * std::sin(3.0 * 3.141592653589793 * x);
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(start[i] + (slot.p1[i] - start[i]) * k + swing * slot.p2[i]);
    return true;
}

CBillboard* SpawnBubble(const float* point, float scale)
{
    const float s = scale;
    const float z = (0.4f + 0.2f * DrawUnit()) * s;
    const BillboardParams params = Params(point, 0.2f * z, 0.2f * z, 0xC8C86496u);
    auto* bubble = new CBBSprite(&params, 5, 1.8);
    bubble->m_anim.mode = 2;
    bubble->m_anim.duration = 1.8;
    // Cells of half the texture in two columns and two rows cover it exactly and make the four
    // frames below. Change these numbers together, and keep the animation's duration equal to the
    // sprite's life of 1.8 s.
    bubble->m_anim.cellWidth = bubble->m_anim.cellHeight = 0.5f;
    bubble->m_anim.columns = bubble->m_anim.rows = 2;
    bubble->m_anim.frameCount = 4;
    bubble->m_anim.firstFrame = 0;
    bubble->m_anim.ease = EaseLinear;
    // After a refusal the pointer is not touched again, which is why the tweens are set only below
    // this test.
    if (!efEffect::AdoptChild(bubble, L"bubble_00"))
        return nullptr;
    // The parity of the draw picks the side of the first swing, so neighbouring bubbles need not
    // sway in step.
    const bool even = rand_range_int(0, 2147483647) % 2 == 0;
    float v = (0.6f + 0.4f * DrawUnit()) * s;
    if (even)
        v = -v;
    const float top[3] = {point[0], point[1] + 4.0f * s, point[2]};
    const float wobble[3] = {v, 0.0f, 0.0f};
    // The order of the two blocks is what TweenBubbleRise relies on: end point first, wobble
    // second.
    bubble->m_tweens[kTweenPosition].Set(TweenBubbleRise, EaseLinear, top, 3, wobble, 3);
    Grow(bubble, EaseLinear, z, z);
    return bubble;
}

// Four layers run side by side and are over within about 0.56 s: flashes for 0.2 s, streaks to
// 0.24 s, rings to 0.45 s and bubbles to 0.56 s at most.
void SpawnBubbleSplash(const EffectSpawnRequest& request)
{
    const float* p = request.position;
    const float s = request.scale;
    struct Flash {
        const wchar_t* texture;
        float size;
    };
    for (const Flash flash : {Flash{L"ball_02", 0.4f}, Flash{L"ball_02", 0.9f}, Flash{L"hit1", 1.2f}}) {
        CBillboard* b = efEffect::SpawnChildBillboard(5, Params(p, 0.0f, 0.0f, 0xDC3232C8u), 0.2, flash.texture);
        if (!b)
            continue;
        Grow(b, EaseSqrt, flash.size * s, flash.size * s);
        Fade(b, 0.0f, 0.7f);
        b->m_zEnable = false;
    }
    for (int i = 0; i < 8; ++i) {
        const float psi = kTwoPi * DrawUnit();
        // The width is 0.105 to 0.1575 at any scale, while the length follows the scale. The
        // streak starts with no length and thins to half its width as it stretches.
        const float wd = 0.075f * (1.4f + 0.7f * DrawUnit());
        const float len = 1.87f * s * (0.4f + 0.2f * DrawUnit());
        CPrimitive* streak = flat_primitive(Params(p, wd, 0.0f, 0x8C6464C8u, psi), 0.21, L"ball_03");
        if (!streak)
            continue;
        Grow(streak, EaseLinear, wd / 2.0f, len);
        float to[3], d[3];
        fling_target(to, d, p, (1.2f + 0.6f * DrawUnit()) * 1.1f * s);
        MoveTo(streak, EaseLinear, to);
        Fade(streak, 0.0f, 0.8f);
        streak->m_zEnable = false;
        streak->m_elapsed = -0.03 * Random01();
        stand_along(streak, d);
    }
    for (int k = 0; k < 2; ++k)
        if (CBillboard* ring = SpawnBillboard(L"circle_11", p, 0.4, 1.5f * s, 0x646464C8u, 5))
            ring->m_elapsed = -0.05 * k;
    for (int i = 0; i < 20; ++i) {
        // The first ten bubbles are full size, 0.28 to 0.42, and the last ten half that. No growth
        // tween is set, so they keep it.
        const float g = i < 10 ? 1.0f : 0.5f;
        const float b = 0.2f * g * (1.4f + 0.7f * DrawUnit());
        CBillboard* bubble = efEffect::SpawnChildBillboard(5, Params(p, b, b, 0xA0FFFFFFu), 0.49, L"Bubble_add");
        if (!bubble)
            continue;
        float to[3], d[3];
        fling_target(to, d, p, (1.2f + 0.6f * DrawUnit()) * 1.4f * s);
        MoveTo(bubble, EaseSqrt, to);
        Fade(bubble, 0.0f, 0.9f);
        bubble->m_zEnable = false;
        bubble->m_elapsed = -0.07 * Random01();
    }
    PlaySounds({L"sb002", L"sb005"});
}
