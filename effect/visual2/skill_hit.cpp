// Skill hits and the ball spark.
#include "effect/visual2/skill_hit.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/tube_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect;
using namespace efEffect::kit;

// The top byte of the colour is ignored and a random alpha used instead, so callers can pass a
// plain RGB value. The random draws run in a fixed order: alpha, texture, distance, direction.
CBillboard* SpawnBallSpark(const float* point, std::uint32_t colour, double lifetime, float reach, float size,
                           bool depthTest)
{
    // Gives 128 to 254, which always fits the top byte.
    const std::uint32_t alpha = 128 + xorshift128_next() % 127;
    const std::uint32_t rgb = colour & 0x00FFFFFFu;
    const BillboardParams p = Params(point, size, size, alpha << 24 | rgb);
    auto* spark = new CBillboard(&p, 5, lifetime);
    const bool second = (xorshift128_next() & 1u) != 0;
    if (!AdoptChild(spark, second ? L"ball_05" : L"ball_03"))
        return nullptr;
    // The spark ends between 0.8 and 1.2 times the reach, so it can fly a fifth beyond it.
    const float r = (0.8f + 0.4f * DrawUnit()) * reach;
    float d[3];
    RandomDirection(d);
    const float to[3] = {point[0] + r * d[0], point[1] + r * d[1], point[2] + r * d[2]};
    MoveTo(spark, EaseSqrt, to);
    spark->m_zEnable = depthTest;
    Fade(spark, 0.4f, 0.65f);
    // The parameters carried the drawn alpha; clearing it in the current colour lets the spark
    // begin invisible, in keeping with its fade-in.
    spark->m_current.color = rgb;
    return spark;
}

namespace {

// Along the direction: P + k D.
void along(float* out, const float* p, const float* d, float k)
{
    for (int i = 0; i < 3; ++i)
        out[i] = p[i] + k * d[i];
}

// Made with zero width and height, so the caller has to Grow it to make it show. Null when
// refused.
CPrimitive* facing_primitive(const float* at, std::uint32_t colour, float angle, double life, const float* direction,
                             const wchar_t* texture)
{
    const BillboardParams p = Params(at, 0.0f, 0.0f, colour, angle);
    return static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, true, direction, 0, life), texture));
}

// The blue ring tube rising along the axis and its ground ring (stage 4 and the pillar recipe).
CEffectModel* rising_tube(const float* at, const float* scale, float angle, const float* axis, EaseFn scaleEase,
                          const float* to, double life)
{
    // The tube goes from one scale to the other, while its texture window changes from 3 by 0.8 to
    // the whole texture once. The caller's two scales decide whether it shoots up or collapses.
    TubeSpec spec{at, {scale[0], scale[1], scale[2]}, angle, 0x3287CDEBu, {0.0f, 0.0f, 3.0f, 0.8f}, 16, 1.0f, 1.0f,
                  L"effect01", life};
    CEffectModel* tube = MakeTube(spec);
    if (!tube)
        return nullptr;
    tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, scaleEase, to, 3);
    const float window[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    tube->m_tweens[kModelTweenUV].Set(TweenLerpVec4, EaseSqrt, window, 4);
    TubeFade(*tube, 0.3f, 0.6f);
    TubeGradient(*tube, 0xFFC85032u, 0xFF87CDEBu, 50, 100);
    AimTube(*tube, axis);
    return tube;
}

} // namespace

// The length is the unit for the travel and for most widths. The sounds are left to Bells, so that
// a hit delayed by a negative elapsed time stays silent until it begins.
CSkillHit10::CSkillHit10(const float* position, const float* direction, bool sound, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_length(12.0f * size), m_size(size), m_sound(sound)
{
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_direction, direction, sizeof m_direction);
}

// Runs once, at the start of the hit. A refused bell is skipped and the sounds still play.
void CSkillHit10::Bells()
{
    float at[3];
    // The offset is a fixed 0.8 units and does not grow with the size of the hit.
    along(at, m_position, m_direction, 0.8f);
    for (int j = 0; j < 2; ++j) {
        TubeSpec spec{at, {0.0f, -2.0f, 0.0f}, 0.0f, 0x64C83232u, {0.0f, 0.0f, 4.0f, 1.0f}, 16, 1.4f, 0.1f,
                      L"effect06", 0.42};
        CEffectModel* bell = MakeTube(spec);
        if (!bell)
            continue;
        // The bell opens from nothing to its full width across the axis, while its extent along
        // the axis stays at -2.
        const float open[3] = {m_length, -2.0f, m_length};
        bell->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, open, 3);
        // Up to an eighth of a turn, drawn anew for each bell; the second turns the opposite way
        // to the first.
        const float turn = DrawUnit() * kPi / 4.0f;
        const float to = j == 0 ? turn : -turn;
        bell->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &to, 1);
        TubeFade(*bell, 0.3f, 0.4f);
        TubeGradient(*bell, 0xFFC83232u, 0xFFFFFFFFu, 100, 50);
        AimTube(*bell, m_direction);
    }
    if (m_sound)
        PlaySounds({L"se910", L"se911", L"ef060", L"ef073", L"ef704"});
}

// A ring for time t on the path. Its position runs out to 0.9 of the length in 0.35 s while its
// final width shrinks with the square root of the time left: at 0.175 s it is 0.45 of the length
// out and opens to 0.71 of it. False means the tube was refused.
bool CSkillHit10::RunningRing(double t)
{
    // The limit at 0.35 keeps g from going below zero, where the square roots further down would
    // fail.
    const float f = static_cast<float>(std::min(0.35, t) / 0.35), g = 1.0f - f;
    const float l = m_length;
    float at[3];
    along(at, m_position, m_direction, 0.9f * l * f);
    const float angle = kTwoPi * DrawUnit();
    TubeSpec spec{at, {0.0f, -1.0f, 0.0f}, angle, 0x641E91FFu, {0.0f, 0.0f, 6.0f, 1.0f}, 16, 1.0f, 0.4f,
                  L"effect06", 0.37};
    CEffectModel* ring = MakeTube(spec);
    if (!ring)
        return false;
    const float wide = std::sqrt(g) * l;
    const float to[3] = {wide, -1.0f, wide};
    ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, to, 3);
    TubeFade(*ring, 0.35f, 0.4f);
    TubeGradient(*ring, 0xFF1E91FFu, 0xFFFFFFFFu, 100, 150);
    AimTube(*ring, m_direction);
    // The flat ring sits slightly behind the tube, and its full size of 7.2 times the size is 0.6
    // of the length. If it is refused the hit goes on, since the tube alone decides the result.
    float base[3];
    along(base, at, m_direction, -0.2f * m_size);
    if (CPrimitive* flat = facing_primitive(base, 0xC83232C8u, 0.0f, 0.37, m_direction, L"circle_11")) {
        const float z = 7.2f * m_size * std::sqrt(g);
        Grow(flat, EaseSqrt, z, z);
        Fade(flat, 0.35f, 0.4f);
    }
    return true;
}

void CSkillHit10::Swirl(double t)
{
    const float f = static_cast<float>(std::min(0.35, t) / 0.35), g = 1.0f - f;
    const float a = kTwoPi * DrawUnit();
    const double r = Random01();
    // Swirls made late on the path live shorter, down to no time at all at its end, while their
    // size stays the same. The alpha lies between 100 and 149.
    const double life = (0.3 + 0.7 * r) * std::sqrt(static_cast<double>(g));
    const std::uint32_t alpha = 100 + xorshift128_next() % 50;
    float at[3];
    along(at, m_position, m_direction, 0.9f * m_length * f);
    if (CPrimitive* wind = facing_primitive(at, alpha << 24 | 0xC83232u, a, life, m_direction, L"wind_00")) {
        Grow(wind, EaseSqrt, 0.75f * m_length, 0.75f * m_length);
        Fade(wind, 0.2f, 0.45f);
    }
}

// Stays at the starting point while the others travel. The tube begins flat and 0.35 of the length
// wide, and narrows to nothing as it stretches to twice the length.
bool CSkillHit10::RisingRing()
{
    const float l = m_length;
    const float scale[3] = {0.35f * l, 0.0f, 0.35f * l};
    const float to[3] = {0.0f, 2.0f * l, 0.0f};
    if (!rising_tube(m_position, scale, kTwoPi * DrawUnit(), m_direction, EaseSqrt, to, 0.29))
        return false;
    if (CPrimitive* flat = facing_primitive(m_position, 0x64C89664u, 0.0f, 0.29, m_direction, L"Circle_11")) {
        Grow(flat, EaseSqrt, 0.4f * l, 0.4f * l);
        Fade(flat, 0.2f, 0.3f);
    }
    return true;
}

// Eight sparks from the current place on the path. Their reach follows the length, but their size
// of 0.25 to 0.35 is absolute.
void CSkillHit10::Sparks(double t)
{
    const float f = static_cast<float>(std::min(0.35, t) / 0.35);
    float at[3];
    along(at, m_position, m_direction, 0.9f * m_length * f);
    for (int i = 0; i < 8; ++i) {
        const double r = Random01();
        const float u = DrawUnit();
        SpawnBallSpark(at, 0xC86432u, 0.2 + 0.15 * r, 0.5f * m_length, 0.25f + 0.1f * u, true);
    }
}

// A refused tube, from either kind of ring, ends the whole hit at once; refused flat rings, swirls
// and sparks do not.
bool CSkillHit10::Update(double dt)
{
    // The time at the start of this step. The rings made in one long frame are placed from it at
    // 0.08 s intervals along the path instead of piling up at one spot.
    const double prev = m_elapsed - dt;
    if (OnceAt(0.01, dt))
        Bells();
    const std::uint64_t rings = Every(0.08, dt);
    for (std::uint64_t k = 0; k < rings; ++k)
        if (!RunningRing(prev + 0.08 * static_cast<double>(k)))
            return false;
    const std::uint64_t swirls = Every(0.015, dt);
    for (std::uint64_t k = 0; k < swirls; ++k)
        Swirl(prev + 0.01 * static_cast<double>(k));
    // No rising ring starts after 0.3 s, while the rest runs on until the path ends at 0.35 s.
    if (m_elapsed < 0.3) {
        for (std::uint64_t n = Every(0.08, dt); n > 0; --n)
            if (!RisingRing())
                return false;
    }
    const std::uint64_t bursts = Every(0.045, dt);
    for (std::uint64_t k = 0; k < bursts; ++k)
        Sparks(prev + 0.08 * static_cast<double>(k));
    return 0.35 > m_elapsed;
}

CSkillHit1::CSkillHit1(const float* position, float scale)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_radius(7.0f * scale)
{
    std::memcpy(m_position, position, sizeof m_position);
    // The large flash starts with construction, ahead of the first update; a scale of exactly 2.5
    // already gets it.
    if (scale >= 2.5f)
        SpawnTubeEffect(m_position, 0xA06464C8u, 30.0f * scale, 0xC8C86432u, 0, 1.0f, 0.7);
}

bool CSkillHit1::Update(double)
{
    const float r = m_radius;
    const EffectViewCamera camera = CurrentEffectCamera();
    // From the eye to the point looked at, taken once in this update: the tubes open along the
    // line of sight of that moment. It is not normalised here.
    const float view[3] = {camera.at.x - camera.eye.x, camera.at.y - camera.eye.y, camera.at.z - camera.eye.z};
    for (int i = 0; i < 2; ++i) {
        const float a = DrawUnit() * kTwoPi;
        TubeSpec spec{m_position, {0.3f * r, 0.0f, 0.3f * r}, a, m_colourA, {0.0f, 0.0f, 5.0f, 0.75f}, 16, 1.0f, 0.3f,
                      L"effect06", 0.25};
        CEffectModel* tube = MakeTube(spec);
        // The tubes come first, and a refusal here ends the flash without the ring, sparks and
        // rays.
        if (!tube)
            return false;
        const float open[3] = {r, 0.0f, r};
        tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, open, 3);
        // This is a rate of turn and not an end angle, which is why the velocity tween is used.
        // The signs make the two tubes turn against each other.
        const float rate = (i == 0 ? -0.1f : 0.1f) * kPi;
        tube->m_tweens[kModelTweenAngle].Set(TweenVelocityFloat, EaseLinear, &rate, 1);
        TubeFade(*tube, 0.2f, 0.6f);
        // Clears the alpha kept as the last colour, in keeping with the fade-in that follows.
        tube->m_start.lastColor &= 0x00FFFFFFu;
        AimTube(*tube, view);
        tube->m_zEnable = false;
    }
    if (CBillboard* ring = SpawnChildBillboard(5, Params(m_position, 0.0f, 0.0f, m_colourA), 0.25, L"circle_18")) {
        Grow(ring, EaseRoot4, 0.6f * r, 0.6f * r);
        Fade(ring, 0.2f, 0.65f);
        ring->m_zEnable = false;
    }
    // Each spark lives 0.4 to 0.5 s and flies about one radius. The zero alpha of m_colourB does
    // not matter, as the spark draws its own.
    for (int i = 0; i < 10; ++i) {
        const double life = Random01() * 0.1 + 0.4;
        const float size = DrawUnit() * 0.2f + 0.3f;
        SpawnBallSpark(m_position, m_colourB, life, r, size, false);
    }
    // One random angle for the whole star, so the five rays stay evenly 0.4 pi, or 72 degrees,
    // apart and the star is turned as a unit.
    const float b = DrawUnit() * kTwoPi;
    for (int i = 0; i < 5; ++i) {
        // The OR forces full alpha on the rays. They start with no length and grow to 1.1 times
        // the radius, 7.7 for a scale of 1, at a constant width of 0.3.
        BillboardParams p = Params(m_position, 0.3f, 0.0f, m_colourA | 0xFF000000u, b + static_cast<float>(i) * 0.4f * kPi);
        // The pivot moves from 0.8 to 1.2 along the ray with the same easing as its growth, so the
        // ray slides along its own length while it stretches.
        p.pivot[1] = 0.8f;
        CBillboard* ray = SpawnChildBillboard(5, p, 0.3, L"ball_05");
        if (!ray)
            continue;
        Grow(ray, EaseSquare, 0.3f, 1.1f * r);
        const float pivot[2] = {0.0f, 1.2f};
        ray->m_tweens[kTweenPivot].Set(TweenLerpVec2, EaseSquare, pivot, 2);
        Fade(ray, 0.0f, 0.7f);
        ray->m_zEnable = false;
    }
    // Everything is made in one go, so the effect ends here.
    return false;
}

// The hit is made with a tenth of the scale, which gives it a length of 1.2 times the scale. The
// delay becomes a negative elapsed time on the rings and on the hit, so all of them, sounds
// included, wait for it.
void SpawnSkillHit10(const float* point, float scale, double delay)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 2; ++i)
        if (CPrimitive* ring = SpawnPrimitive(L"circle_04", point, 0.4, 2.0f * scale, 0x64FFFFFFu, nullptr))
            ring->m_elapsed = -(delay + 0.08 * i);
    auto* hit = new CSkillHit10(point, kUp, true, 0.1f * scale);
    hit->m_elapsed = -delay;
}

void SpawnSkillHitRings(const float* point, float scale)
{
    for (int i = 0; i < 2; ++i)
        if (CPrimitive* ring = SpawnPrimitive(L"circle_11", point, 0.4, 2.0f * scale, 0x64C86432u, nullptr))
            ring->m_elapsed = -0.08 * i;
    SpawnPrimitive(L"circle_04", point, 0.4, 4.0f * scale, 0x64FFFFFFu, nullptr);
}

// Six smaller hits stand 60 degrees apart on a circle of radius scale and start 0.3 s after the
// middle one. The second set of sounds carries the same 0.3 s to go with them.
void SpawnSkillHit10Ring(const float* point, float scale)
{
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * kPi / 3.0f;
        const float at[3] = {point[0] + scale * Cos(a), point[1], point[2] + scale * Sin(a)};
        SpawnSkillHit10(at, 0.7f * scale, 0.3);
    }
    SpawnSkillHit10(point, scale, 0.0);
    PlayEffectSound(L"ef933", 100, 0.0);
    PlaySounds({L"ef933", L"ef073", L"ef704"}, 0.3);
    SpawnSkillHitRings(point, scale);
}

// Pairs of hits to both sides along x, 0.15, 0.3 and 0.45 s after the middle one and smaller with
// each step. They are built directly, without the "circle_04" rings that SpawnSkillHit10 adds.
void SpawnSkillHit10Row(const float* point, float scale)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    SpawnSkillHit10(point, scale, 0.0);
    const float factors[3] = {0.8f, 0.7f, 0.6f};
    for (int i = 1; i <= 3; ++i)
        for (float side : {1.0f, -1.0f}) {
            // The spacing is a fixed 5 units whatever the scale, so the outermost hits stand 15
            // units away.
            const float at[3] = {point[0] + side * 5.0f * static_cast<float>(i), point[1], point[2]};
            // Just the nearest pair plays the hit sounds; the outer two pairs are silent.
            auto* hit = new CSkillHit10(at, kUp, i == 1, 0.1f * scale * factors[i - 1]);
            hit->m_elapsed = -0.15 * i;
        }
    PlayEffectSound(L"ef933", 100, 0.0);
}

void SpawnSkillHitPillar(const float* point, float scale)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            // Two groups of three, starting at 0, 0.05 and 0.1 s and again at 0.2, 0.25 and 0.3 s.
            const double delay = 0.05 * i + 0.2 * j;
            // The reverse of the travelling hit's rising ring: the tube starts 1.6 of the scale
            // tall with no width, and sinks to 0.2 while it widens to 0.4.
            const float from[3] = {0.0f, 1.6f * scale, 0.0f};
            const float to[3] = {0.4f * scale, 0.2f * scale, 0.4f * scale};
            if (CEffectModel* tube = rising_tube(point, from, kTwoPi * DrawUnit(), kUp, EaseLinear, to, 0.4))
                tube->m_elapsed = -delay;
            // Made whether or not the tube was, with the same delay so that the two stay together.
            if (CPrimitive* flat = facing_primitive(point, 0x64C89664u, 0.0f, 0.29, kUp, L"Circle_11")) {
                Grow(flat, EaseSqrt, 0.5f * scale, 0.5f * scale);
                Fade(flat, 0.2f, 0.3f);
                flat->m_elapsed = -delay;
            }
        }
    for (int i = 0; i < 2; ++i)
        if (CEffectModel* tube = SpawnTubeEffectEx(point, 0x506464C8u, 1.5f * scale, 0x64C85032u, 0, 1.0f, 0.7))
            tube->m_elapsed = -0.07 * i;
    // The smoke starts a sixteenth of the scale above the ground.
    const float raised[3] = {point[0], point[1] + 0.0625f * scale, point[2]};
    for (int i = 0; i < 2; ++i) {
        auto* smoke = new CSmoke(raised, 0.5f * scale, 0x78F0F0F0u, nullptr, 0.012, 1.0f, 0.0f);
        // A positive elapsed time is the opposite of a delay: the smoke begins as if 0.2 s had
        // already passed.
        smoke->m_elapsed = 0.2;
    }
    PlaySounds({L"se910", L"ef060", L"ef073"});
}
