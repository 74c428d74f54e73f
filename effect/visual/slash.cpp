// Poison bubbles, flare bodies, slash flashes and the builders of streaks, chips, flares, blood
// and slash hits.
#include "effect/visual/slash.h"

#include "effect_engine/effect_math.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/upper_hit.h"
#include "effect/visual2/impacts.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Each builder here turns a point and a few sizes into short-lived child sprites with random
// scatter, and sets their motion, growth and fade as they are made. Two classes, the bubble spray
// and the line flash, instead create sprites over several updates, turning elapsed ticks into a
// count. A negative m_elapsed is the shared way to start a sprite late. Most spawn calls can yield
// null, so results are tested before a tween is attached. The larger slash builders layer smaller
// ones, resolving a zero size first and passing the resolved value down.
float angle_draw() { return kTwoPi * efEffect::DrawTurn(); }

// A sprite-sheet child: kind 2, its cells played once over `life` and held.
CBBSprite* sheet_sprite(const float* at, float size, std::uint32_t colour, double life, const wchar_t* texture,
                        float cell, std::uint32_t columns, std::uint32_t rows)
{
    // The cell size and the grid have to agree: 0.25 goes with 4 by 4 and 0.5 with 2 by 2, so that
    // the cells span the texture exactly once. The frame count stays 4 for either grid.
    const BillboardParams p = Params(at, size, size, colour);
    auto* sprite = new CBBSprite(&p, 2, life);
    sprite->m_anim.mode = 2;
    sprite->m_anim.duration = life;
    sprite->m_anim.cellWidth = sprite->m_anim.cellHeight = cell;
    sprite->m_anim.columns = columns;
    sprite->m_anim.rows = rows;
    sprite->m_anim.frameCount = 4;
    sprite->m_anim.firstFrame = 0;
    return static_cast<CBBSprite*>(efEffect::AdoptChild(sprite, texture));
}

// The 24 white streaks around the point; b scales their length.
void radial_streaks(const float* p, float b)
{
    for (int i = 0; i < 24; ++i) {
        // Lifetimes run from 0.4 to 0.5 s.
        const double life = 0.4 + 0.09999999999999998 * Random01();
        // With b = 0.35 the lengths run from 0.84 to about 1.37; with b = 4.2, from a large slash
        // of size 12, from 10.08 to about 16.4.
        const float length = (1.6f + 0.99999988f * efEffect::DrawUnit()) * 1.5f * b;
        const float angle = kTwoPi * efEffect::DrawUnit();
        // Width is a fraction of the length, 0.2 to 2 percent, so streaks stay thin at any b.
        const float width = (0.002f + 0.018f * efEffect::DrawUnit()) * length;
        // The modulo keeps alpha between 160 and 239, so no streak is fully opaque.
        const std::uint32_t colour = WithAlpha(0xFFFFFFu, 160 + xorshift128_next() % 80);
        const float pivot = 2.7f + 0.5f * efEffect::DrawUnit();
        if (CBillboard* ray = SpawnSparkRay(p, colour, life, length, width, angle, pivot))
            ray->m_elapsed = -0.2 * Random01();
    }
}

// A blood sprite growing to twice its size.
void blood(const float* at, float size, const wchar_t* texture, double delay)
{
    CBBSprite* drop = sheet_sprite(at, size, 0xFFFFFFFFu, 0.7, texture, 0.25f, 4, 4);
    if (!drop)
        return;
    // Tweens are given the end size, not a factor, hence the doubling here.
    Grow(drop, EaseLinear, 2.0f * size, 2.0f * size);
    Fade(drop, 0.1f, 0.8f);
    drop->m_zEnable = false;
    drop->m_elapsed = -delay;
}


} // namespace

namespace efEffect {

// Copies the point and direction, so the caller's arrays need not outlive the call. The rotation
// is worked out once here because the direction stays fixed while Update uses it for every bubble.
CBubblePoison::CBubblePoison(const float* position, const float* direction, std::uint32_t colour, float reach)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_reach(reach), m_colour(colour)
{
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_direction, direction, sizeof m_direction);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    float axis[3], angle = 0.0f;
    AxisAngleBetween(axis, &angle, up, direction);
    const D3DMATRIX turn = effect_math::RotationAxis({axis[0], axis[1], axis[2]}, angle);
    std::memcpy(m_rotation, &turn, sizeof m_rotation);
    PlaySounds({L"ef807z", L"ef703", L"ef061"});
}

// Sprays bubbles inside a cone around the direction until m_elapsed reaches one second. A long
// step yields several ticks and makes all their bubbles in the same call.
bool CBubblePoison::Update(double dt)
{
    const std::uint64_t n = 10 * Every(0.1, dt);
    for (std::uint64_t i = 0; i < n; ++i) {
        const float w = 0.6f + 0.39999998f * DrawUnit();
        CBBSprite* bubble = sheet_sprite(m_position, w, m_colour, 0.7, L"bubble_00", 0.5f, 2, 2);
        if (!bubble)
            continue;
        const float g = angle_draw();
        // A point on the unit circle in the xz plane, perpendicular to the y axis. After the
        // rotation it is perpendicular to the direction instead, which makes it a pure sideways
        // offset.
        const float around[3] = {Cos(g), 0.0f, Sin(g)};
        D3DMATRIX turn;
        std::memcpy(&turn, m_rotation, sizeof turn);
        const effect_math::Vec4 side = effect_math::Transform(around, turn);
        const float spread = 0.6f * DrawUnit();
        const float distance = (0.8f + 0.40000004f * DrawUnit()) * m_reach;
        // The sideways part is at most 0.6 of the forward part for a unit direction, a half angle
        // of about 31 degrees. With a reach of 10, a bubble without spread stops 8 to 12 units
        // out. The direction is not normalised, so its length scales the forward distance.
        const float target[3] = {m_position[0] + distance * (m_direction[0] + spread * side.x),
                                 m_position[1] + distance * (m_direction[1] + spread * side.y),
                                 m_position[2] + distance * (m_direction[2] + spread * side.z)};
        MoveTo(bubble, EaseSqrt, target);
        Fade(bubble, 0.1f, 0.7f);
        bubble->m_zEnable = false;
    }
    return m_elapsed < 1.0;
}

CFlareBurst::CFlareBurst(const float* position, float pivotFactor, float scale, double life, double startTime)
    : CFrameEffect(kEffectUpdateOnlyGroup, 0)
{
    m_elapsed = startTime;
    BillboardParams p = Params(position, 1.4f * scale, 1.2f * scale, 0xFFFFFFFFu);
    p.pivot[0] = -0.6f * pivotFactor;
    m_body = MakeBody(p, life);
}

// The body belongs to this object alone; Update and AddScreenRects both accept that it may be
// null.
CFlareBurst::~CFlareBurst() { delete m_body; }

bool CFlareBurst::Update(double dt)
{
    if (!m_body)
        return false;
    // When the masks share no bit the body is still stepped, but by zero seconds: it does not age,
    // and its result still decides whether this effect goes on.
    const double step = (m_updateMask & g_effectUpdateMask) ? dt : 0.0;
    return StepBody(*m_body, step);
}

void CFlareBurst::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_body)
        AppendRect(*m_body, rects);
}

CTessalySkill1::CTessalySkill1(const float* position, float width, std::uint32_t colour, float angle)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_width(width), m_colour(colour), m_angle(angle)
{
    std::memcpy(m_position, position, sizeof m_position);
}

// Each flash starts with no width and a height of 3 and ends m_width wide with no height, which
// gives the upright stroke turning into a flat line.
bool CTessalySkill1::Update(double dt)
{
    const std::uint64_t ticks = Every(0.04, dt);
    for (std::uint64_t i = 0; i < ticks; ++i) {
        const BillboardParams p = Params(m_position, 0.0f, 3.0f, m_colour, m_angle);
        if (CBillboard* flash = SpawnChildBillboard(5, p, 0.2, L"ball_03")) {
            Grow(flash, EaseLinear, m_width, 0.0f);
            Fade(flash, 0.1f, 0.7f);
            flash->m_zEnable = false;
        }
        // The count rises even when no sprite was made, so failures cannot keep the effect alive.
        // Returning from inside the loop caps the series: if one long step brings five ticks, the
        // third ends it and the other two make nothing.
        if (++m_flashCount >= 3)
            return false;
    }
    return true;
}

} // namespace efEffect

void SpawnRadialStreaks(const EffectSpawnRequest& request)
{
    radial_streaks(request.position, 0.35f);
    PlaySounds({L"ef061", L"sb006"});
}

// Spreads the chips in the xy plane around the point, keeping z. At scale 2 they are 0.2 to 0.4 in
// size and stop 1.6 to 2.4 units away.
efEffect::CHitThrust2* SpawnIceChipThrust(const EffectSpawnRequest& request)
{
    const float* p = request.position;
    const float s = request.scale;
    for (int i = 0; i < 12; ++i) {
        const float q = (0.1f + 0.1f * efEffect::DrawUnit()) * s;
        const double life = 0.4 + 0.1 * Random01();
        const float angle = kTwoPi * efEffect::DrawUnit();
        CBillboard* chip = efEffect::SpawnChildBillboard(5, Params(p, q, q, 0xC86464C8u, angle), life, L"ice_01");
        if (!chip)
            continue;
        const float g = angle_draw();
        const float o = (0.8f + 0.40000004f * efEffect::DrawUnit()) * s;
        const float to[3] = {p[0] + o * Sin(g), p[1] + o * Cos(g), p[2]};
        MoveTo(chip, EaseSqrt, to);
        Fade(chip, 0.1f, 0.7f);
        chip->m_zEnable = false;
        chip->m_elapsed = -0.2 * Random01();
    }
    PlaySounds({L"ef703", L"ef095"});
    // This brings its own two sounds and a fixed streak length, so the request's scale affects the
    // chips and the thrust but not the streaks.
    SpawnRadialStreaks(request);
    const float direction[3] = {request.rotation[0], 0.0f, 0.0f};
    return new efEffect::CHitThrust2(p, direction, true, 0.5f * s);
}

void SpawnFlareFan(const EffectSpawnRequest& request)
{
    const float* p = request.position;
    const float s = request.scale;
    const float base[3] = {p[0], p[1] - s, p[2]};
    for (int i = 0; i < 20; ++i) {
        const double life = 0.4 + 0.1 * Random01();
        // Later flares are larger: at scale 1 the first has f between 0.9 and 1.1, the last (i =
        // 19) between about 1.76 and 2.15.
        const float f = (s + 0.05f * static_cast<float>(i)) * (0.9f + 0.20000005f * efEffect::DrawUnit());
        BillboardParams bp = Params(base, 0.5f * f, 0.0f, 0xC86464C8u);
        bp.pivot[1] = -1.0f;
        CBillboard* flare = efEffect::SpawnChildBillboard(5, bp, life, L"ball_02");
        if (!flare)
            continue;
        Grow(flare, EaseLinear, 1.25f * f, 5.0f * f);
        // Odd and even flares turn half a circle in opposite directions.
        const float turned = (i % 2) ? kPi : -kPi;
        flare->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseSqrt, &turned, 1);
        Fade(flare, 0.4f, 0.9f);
        flare->m_zEnable = false;
        // The last flare starts 0.95 s after the first.
        flare->m_elapsed = -0.05 * i;
    }
    // The second glow is twice the first: at scale 2 they end 5 by 10 and 10 by 20.
    for (float c : {2.5f * s, 5.0f * s}) {
        CBillboard* glow = efEffect::SpawnChildBillboard(5, Params(p, 0.0f, 0.0f, 0xFF6464C8u), 1.5, L"ball_03");
        if (!glow)
            continue;
        Grow(glow, EaseSqrt, c, 2.0f * c);
        Fade(glow, 0.1f, 0.8f);
        glow->m_zEnable = false;
    }
    PlaySounds({L"ef104"});
}

void SpawnBloodBurst(const float* position, float scale)
{
    // The factors below are thus sizes for a scale of 3, where h is 1.
    const float h = scale / 3.0f;
    for (int i = 0; i < 24; ++i) {
        const float elevation = angle_draw();
        const float azimuth = angle_draw();
        float b[3];
        DirectionFromAngles(b, azimuth, elevation);
        // The square root pushes drops outward: a draw of 0.25 already gives half the full
        // distance. At scale 3 the farthest lie 3.8 units away.
        const float d = std::sqrt(efEffect::DrawUnit()) * 3.8f * h;
        const float j = (0.5f + 0.5f * efEffect::DrawUnit()) * h;
        const float at[3] = {position[0] + d * b[0], position[1] + d * b[1], position[2] + d * b[2]};
        // The drops follow the central splash one by one, the last at 0.28 + 0.46 = 0.74 s.
        blood(at, j, L"blood_00", 0.28 + 0.02 * i);
    }
    blood(position, 2.8f * h, L"blood_00", 0.0);
    PlaySounds({L"ef098", L"sb022", L"sb023"});
}

void SpawnBloodBlot(const float* position, float scale)
{
    // The same size rule as the central splash of the burst: at scale 3 it starts at 2.8 and
    // doubles to 5.6.
    blood(position, 2.8f * scale / 3.0f, L"blood_01", 0.0);
    PlaySounds({L"se089"});
}

void SpawnSlashFlash(const float* position, float angle)
{
    SpawnHitPresetBlue(position, 6.0f, 0.0f);
    SpawnRingFlash(position, 0xC85A5AE6u, 6.0f, 2, 1.0f, 0.0);
    // The second flash starts 0.05 s after the first.
    for (int i = 0; i < 2; ++i)
        SpawnHitOneFlash(position, 12.0f, 0.05 * i);
    SpawnBallSparkle(position, 0xC8C86432u, 6.0f, 0, 0.0);
    new efEffect::CTessalySkill1(position, 70.0f, 0x786464C8u, angle);
}

// The two looks share the sparkle, the 32 flying balls and the closing line flash, differing there
// only in colour. Between them the variant adds a single spark burst, the plain look a stack of
// rings, streaks, flashes and balls. The size is used as given; the wrappers below replace zero
// before calling.
void SpawnSlashHitCore(const float* position, bool variant, float size, float width, float angle)
{
    const float* p = position;
    const float s = size;
    SpawnBallSparkle(p, variant ? 0xC8969632u : 0xC8C86432u, s, 0, 0.0);
    // This is the variant's colour; the plain branch overwrites it before the ball loop reads it.
    std::uint32_t spark = 0xC8969632u;
    if (variant) {
        SpawnSparkBallBurst(p, true, 0.5f * s, kSparkBallNoAngle, kSparkBallNoAngle, 3.0f, s, true, 4, 0.0);
    } else {
        spark = 0xC8C85032u;
        for (int i = 0; i < 3; ++i)
            if (CBillboard* b = SpawnBillboard(L"circle_30", p, 0.3, 1.5f * s, 0x64C86496u, 5))
                b->m_elapsed = -0.05 * i;
        SpawnHitStreaks(p, 0xC8C85032u, s, 16, 1.0f, 1.0, 0.0);
        SpawnHitFlashSet(p, 0x78DC4669u, s, 0.0f, 0xC8DC4669u, 2.0f, false, 0.0);
        SpawnBallBurst(p, 0x8CC86496u, 0.3f, 1.1f * s, 6, 0.6, 0.0);
        SpawnHitStreaks(p, 0xF0C83232u, 1.2f * s, 12, 0.5f, 0.8, 0.0);
        SpawnRingFlash(p, 0xC8C86432u, s, 2, 1.0f, 0.0);
    }
    for (int i = 0; i < 32; ++i) {
        const float elevation = angle_draw();
        const float azimuth = angle_draw();
        float b[3];
        DirectionFromAngles(b, azimuth, elevation);
        // At size 6 the distance d is at most 4.8, so the farthest ball flies from 2.4 to 4.32
        // units. Start and end share one direction, which keeps the path straight out from the
        // point.
        const float d = std::sqrt(efEffect::DrawUnit()) * s * 0.8f;
        // Ball size, 0.15 to 1.2, does not follow the hit's size; only the distances do.
        const float k = 0.15f + 1.0500001f * efEffect::DrawUnit();
        const float from[3] = {p[0] + 0.5f * d * b[0], p[1] + 0.5f * d * b[1], p[2] + 0.5f * d * b[2]};
        CBillboard* ball = efEffect::SpawnChildBillboard(5, Params(from, 0.5f * k, 0.5f * k, spark), 0.4, L"ball_02");
        if (!ball)
            continue;
        const float to[3] = {p[0] + 0.9f * d * b[0], p[1] + 0.9f * d * b[1], p[2] + 0.9f * d * b[2]};
        MoveTo(ball, EaseLinear, to);
        Grow(ball, EaseSqrt, k, k);
        Fade(ball, 0.1f, 0.7f);
        ball->m_elapsed = RandomRange(0.0, -0.2);
        ball->m_zEnable = false;
    }
    new efEffect::CTessalySkill1(p, width, variant ? 0x78969632u : 0x78C85032u, angle);
}

void SpawnSlashHitSmall(const float* position, bool variant, float size)
{
    SpawnSlashHitCore(position, variant, size == 0.0f ? 6.0f : size, 40.0f, -0.1f);
}

void SpawnSlashHitLarge(const float* position, bool variant, float size)
{
    // Everything below must use s, not size: a zero passed on would collapse the sprites to
    // nothing.
    const float s = size == 0.0f ? 12.0f : size;
    // The helper is silent, unlike SpawnRadialStreaks, so the same two sounds are played
    // separately below.
    radial_streaks(position, 0.35f * s);
    const std::uint32_t ring = variant ? 0x64969632u : 0x64C85032u;
    for (int i = 0; i < 2; ++i)
        if (CBillboard* b = SpawnBillboard(L"circle_11", position, 0.4, 2.0f * s, ring, 5))
            b->m_elapsed = -0.05 * i;
    SpawnBillboard(L"circle_04", position, 0.4, 4.0f * s, 0x64FFFFFFu, 5);
    PlaySounds({L"ef061", L"sb006"});
    SpawnSlashHitCore(position, variant, s, 80.0f, -0.1f);
}
