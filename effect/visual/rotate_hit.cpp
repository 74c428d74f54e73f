// Rotating hits, wave impacts, downward blows, directed impacts and their recipes.
#include "effect/visual/rotate_hit.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/impacts.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

const float kUp[3] = {0.0f, 1.0f, 0.0f};

float angle_draw() { return kTwoPi * efEffect::DrawTurn(); }

// Returns base up to base + modulus - 1, so 100 and 50 give 100 to 149. The modulus must not be 0,
// and the largest sum must stay within 255 to fit an alpha byte.
std::uint32_t alpha_jitter(std::uint32_t base, std::uint32_t modulus)
{
    return base + xorshift128_next() % modulus;
}

void offset(float out[3], const float* p, float x, float y, float z)
{
    out[0] = p[0] + x;
    out[1] = p[1] + y;
    out[2] = p[2] + z;
}


} // namespace

// Both sizes are absolute: the quad grows from startSize to size, and neither is scaled here. A
// null axis means straight up, and the result is null if the quad could not be made.
CPrimitive* SpawnWindPrimitive(const float* position, float size, float startSize, float angle,
                               std::uint32_t colour, const float* axis, double lifetime)
{
    BillboardParams p = Params(position, startSize, startSize, colour, angle);
    auto* wind = static_cast<CPrimitive*>(
        efEffect::AdoptChild(new CPrimitive(&p, 5, false, axis ? axis : kUp, 0, lifetime), L"wind_00"));
    if (!wind)
        return nullptr;
    Grow(wind, EaseSquare, size, size);
    Fade(wind, 0.3f, 0.7f);
    return wind;
}

// Moves and rescales one tube from the first pair of values to the second, both on the same
// square-root curve, so it starts fast and settles. The axis is copied as given, without being
// normalised. CDirImpact uses the returned pointer only to learn whether the cone was made.
CEffectModel* SpawnThrustCone(const float* from, const float* to, const float* scaleFrom, const float* scaleTo,
                              const float* axis, float bottomRadius, double lifetime, double delay)
{
    EffectModelParams mp{};
    std::memcpy(mp.position, from, sizeof mp.position);
    std::memcpy(mp.scale, scaleFrom, sizeof mp.scale);
    mp.firstColor = mp.lastColor = 0xFFFF6446u;
    mp.uv[2] = 3.0f;
    mp.uv[3] = 1.0f;
    auto* cone = new CEffectModel(&mp, 5, lifetime);
    if (!cone->m_model.CreateTube(32, 1.2f, bottomRadius)) {
        delete cone;
        return nullptr;
    }
    // Counting up from a negative time delays the start by that many seconds.
    cone->m_elapsed = -delay;
    LoadEffectTexture(cone->m_texture, L"effect06");
    const float first[4] = {1.0f, 0.9019608f, 0.7058824f, 0.0f};
    const float last[4] = {0.7843138f, 0.1960784f, 0.1960784f, 0.0f};
    cone->m_model.SetColorGradient(first, last, EaseLinear);
    // These replace the full alpha set in the parameters, so the tube runs from fully clear at one
    // end to 150 at the other.
    cone->m_start.firstColor = WithAlpha(cone->m_start.firstColor, 0);
    cone->m_start.lastColor = WithAlpha(cone->m_start.lastColor, 150);
    const float rise = 0.1f, fall = 0.7f;
    cone->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    std::memcpy(cone->m_axis, axis, sizeof cone->m_axis);
    cone->m_aim = true;
    cone->m_tweens[kModelTweenPosition].Set(TweenLerpVec3, EaseSqrt, to, 3);
    cone->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, scaleTo, 3);
    return cone;
}

namespace efEffect {

// The two rings are separate effects with their own 0.6 seconds, so they outlast a controller
// built with a lifetime of 0.3. The lifetime governs only how long Update goes on adding wind.
CRotateHit::CRotateHit(const float* position, float size, std::uint32_t colour, double lifetime)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size), m_colour(colour), m_lifetime(lifetime)
{
    std::memcpy(m_position, position, sizeof m_position);
    for (int i = 0; i < 2; ++i) {
        EffectModelParams mp{};
        std::memcpy(mp.position, position, sizeof mp.position);
        // Only the height is set at the start; the width grows from 0. At size 9 the ring stays
        // 1.35 tall and opens to 12.6.
        mp.scale[1] = 0.15f * size;
        // The alpha byte of the colour passed in is replaced at both ends, so only its RGB shows.
        mp.firstColor = WithAlpha(colour, 255);
        mp.lastColor = WithAlpha(colour, 50);
        mp.uv[1] = 0.01f;
        mp.uv[2] = 6.0f;
        mp.uv[3] = 1.0f;
        auto* ring = new CEffectModel(&mp, 5, 0.6);
        if (!ring->m_model.CreateTube(32, 1.2f, 0.65f))
            continue;  // kept bare until its life is over
        LoadEffectTexture(ring->m_texture, L"effect01");
        const float wide[3] = {1.4f * size, 0.15f * size, 1.4f * size};
        ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, wide, 3);
        // Equal and opposite rates make the two otherwise identical rings turn against each other.
        const float rate = i == 0 ? 0.9424779f : -0.9424779f;
        ring->m_tweens[kModelTweenAngle].Set(TweenVelocityFloat, EaseLinear, &rate, 1);
        const float rise = 0.0f, fall = 0.35f;
        ring->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    }
}

// Makes one wind quad for every 0.025 seconds passed, several in a slow frame, which comes to
// about 12 over a lifetime of 0.3. The life is checked after the loop, so the last frame still
// adds its share.
bool CRotateHit::Update(double dt)
{
    const std::uint64_t ticks = Every(0.025, dt);
    for (std::uint64_t i = 0; i < ticks; ++i) {
        float at[3];
        offset(at, m_position, 0.0f, 1.0f, 0.0f);
        const float size = (0.8f + 0.9f * DrawUnit()) * m_size;
        const float angle = DrawUnit() * kTwoPi;
        const std::uint32_t colour = WithAlpha(0x00FFFFFFu, alpha_jitter(100, 50));
        SpawnWindPrimitive(at, size, 1.0f, angle, colour, kUp, 0.35 + 0.15 * Random01());
    }
    return m_lifetime > m_elapsed;
}

// Makes no ring itself. The made argument is the starting count, which lets the caller allow for
// rings before the first Update.
CWaveImpact::CWaveImpact(const float* position, float size, double ringLife, double interval,
                         std::uint32_t colour1, std::uint32_t colour2, int limit, int made, int registerKind)
    : CFrameEffect(kEffectUpdateOnlyGroup, registerKind), m_ringLife(ringLife), m_interval(interval), m_size(size),
      m_colour1(colour1), m_colour2(colour2), m_limit(limit), m_made(made)
{
    std::memcpy(m_position, position, sizeof m_position);
}

// Leaves m_made alone, so whoever calls it must do the counting, as Update and SpawnWaveImpact do.
void CWaveImpact::Ring() const
{
    SpawnTubeEffectEx(m_position, m_colour1, m_size, m_colour2, 0, 1.0f, m_ringLife);
}

bool CWaveImpact::Update(double dt)
{
    // An interval of 0 means no rings from here, and the effect stays alive until its owner
    // removes it; it also keeps 0 from reaching Every.
    if (m_interval == 0.0)
        return true;
    const std::uint64_t ticks = Every(m_interval, dt);
    for (std::uint64_t i = 0; i < ticks; ++i) {
        Ring();
        // Reaching the limit ends the effect at once and drops any ticks left in the frame. Since
        // the count is raised after the ring, a limit at or below the starting count still allows
        // one ring.
        if (++m_made >= m_limit)
            return false;
    }
    return true;
}

// The tube, explosion, balls and sounds are all made here, once. A size of 2.5 or more adds two
// sounds and, through the same threshold in Update, the rising streaks; keep the two checks equal.
CDownHitEx::CDownHitEx(const float* position, float size) : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size)
{
    std::memcpy(m_position, position, sizeof m_position);
    SpawnTubeEffectEx(position, 0xA06464C8u, 13.0f * size, 0xC8C85032u, 0, 1.0f, 0.9);
    const float g = 1.4f * size;
    float centre[3];
    offset(centre, position, 0.0f, 0.5f * g, 0.0f);
    new CExplode(centre, g, 0.0f, 1.6f * g, false, 0x00C85032u, -1, true, 1.0);
    SpawnImpactBalls(position, size, 0.5f * size, 0xC86432u, 0.0f, 1.0f, true);
    PlaySounds({L"ef073", L"ef060", L"ef061"});
    if (size >= 2.5f)
        PlaySounds({L"ef803", L"ef078b"});
}

// A small hit ends on its first update, having nothing left to do. A large one throws about 100
// streaks a second for a quarter of a second, then idles until 0.5.
bool CDownHitEx::Update(double dt)
{
    if (m_size < 2.5f)
        return false;
    // Tests the start of the frame, so a first frame longer than 0.25 seconds still throws its
    // streaks.
    if (m_elapsed - dt < 0.25) {
        const std::uint64_t ticks = Every(0.01, dt);
        for (std::uint64_t i = 0; i < ticks; ++i) {
            const float k = (1.6f + 0.9999999f * DrawUnit()) * 1.6f;
            // Squaring the draw favours narrow streaks: a draw of 0.5 adds only a quarter of the
            // 0.3 range.
            const float v = DrawUnit();
            const float w = (0.45f + 0.3f * v * v) * k * 0.7f * m_size;
            const float h = (0.01f + 0.09f * DrawUnit()) * w;
            const float a = angle_draw();
            // The upward part is 5 to 10 against a sideways part of 1, so streaks lean only about
            // 6 to 11 degrees from vertical. The same angle places them on the circle below, which
            // makes them lean outwards.
            const float slant[3] = {Cos(a), 5.0f + 5.0f * DrawUnit(), Sin(a)};
            float direction[3];
            NormalizeOrUp(direction, slant);
            float at[3];
            offset(at, m_position, Cos(a) * m_size, 0.0f, Sin(a) * m_size);
            const std::uint32_t colour = WithAlpha(0xC84146u, alpha_jitter(160, 80));
            const float distance = (3.0f + 3.0f * DrawUnit()) * k;
            SpawnBallStreak(at, colour, w, h, direction, distance, 0.4 + 0.1 * Random01());
        }
    }
    return m_elapsed < 0.5;
}

// Makes the first cone, which shoots from half a size to two sizes ahead while thinning to
// nothing. The direction is used unnormalised as a distance factor here and in later frames, so it
// should have unit length.
CDirImpact::CDirImpact(const float* position, const float* direction, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size)
{
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_direction, direction, sizeof m_direction);
    const float* d = direction;
    const float s = size;
    float from[3], to[3];
    offset(from, position, 0.5f * s * d[0], 0.5f * s * d[1], 0.5f * s * d[2]);
    offset(to, position, 2.0f * s * d[0], 2.0f * s * d[1], 2.0f * s * d[2]);
    const float scale_from[3] = {0.3f * s, -0.5f * s, 0.3f * s};
    const float scale_to[3] = {0.0f, -2.0f * s, 0.0f};
    SpawnThrustCone(from, to, scale_from, scale_to, d, 0.0f, 0.56, 0.0);
    PlaySounds({L"ef073", L"ef044"});
}

// Returns false only when the tube cannot be made, which makes Update end the whole effect. A
// missing flat circle is tolerated.
bool CDirImpact::Ring()
{
    const float* d = m_direction;
    const float s = m_size, h = 0.5f * s;
    float q[3];
    offset(q, m_position, 0.2f * s * d[0], 0.2f * s * d[1], 0.2f * s * d[2]);
    EffectModelParams mp{};
    std::memcpy(mp.position, q, sizeof mp.position);
    // The tube starts with full width and no height, and ends with no width and six times h in
    // height, so it closes to a line as it shoots forward.
    mp.scale[0] = mp.scale[2] = h;
    mp.angle = angle_draw();
    mp.firstColor = mp.lastColor = 0xFF6464C8u;
    mp.uv[1] = 0.01f;
    mp.uv[2] = 3.0f;
    mp.uv[3] = 0.8f;
    auto* ring = new CEffectModel(&mp, 5, 0.4);
    if (!ring->m_model.CreateTube(16, 1.0f, 1.0f)) {
        delete ring;
        return false;
    }
    LoadEffectTexture(ring->m_texture, L"effect01");
    const float tall[3] = {0.0f, 6.0f * h, 0.0f};
    ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, tall, 3);
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ring->m_tweens[kModelTweenUV].Set(TweenLerpVec4, EaseSqrt, whole, 4);
    const float rise = 0.3f, fall = 0.6f;
    ring->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    const float tint[4] = {0.3921569f, 0.3921569f, 0.7843138f, 0.0f};
    ring->m_model.SetColorGradient(tint, tint, EaseLinear);
    ring->m_start.firstColor = WithAlpha(ring->m_start.firstColor, 30);
    ring->m_start.lastColor = WithAlpha(ring->m_start.lastColor, 60);
    std::memcpy(ring->m_axis, d, sizeof ring->m_axis);
    ring->m_aim = true;

    BillboardParams p = Params(q, 0.0f, 0.0f, 0x646464C8u);
    // The flat circle shares the tube's point, axis and 0.4 seconds, and opens while the tube
    // narrows.
    CBillboard* flat = AdoptChild(new CPrimitive(&p, 5, true, d, 0, 0.4), L"circle_11");
    if (flat) {
        Grow(flat, EaseSqrt, 1.3f * h, 1.3f * h);
        Fade(flat, 0.2f, 0.3f);
    }
    return true;
}

// Rings and cones run on separate clocks: four rings 0.07 apart, about 0.28 seconds, and eight
// cones 0.04 apart, about 0.32. The eighth cone ends the effect, so the rings normally finish
// first.
bool CDirImpact::Update(double dt)
{
    if (m_rings < 4) {
        const std::uint64_t ticks = Every(0.07, dt);
        for (std::uint64_t i = 0; i < ticks; ++i) {
            if (!Ring())
                return false;
            if (++m_rings >= 4)
                break;
        }
    }
    const std::uint64_t cones = Every(0.04, dt);
    const float* d = m_direction;
    const float s = m_size;
    for (std::uint64_t i = 0; i < cones; ++i) {
        const float k = static_cast<float>(m_cones);
        // Each cone starts farther out and is smaller: the first uses factor 1 at 0.25 of the
        // size, the eighth 5/12 at 1.125. The count must be raised after these values are worked
        // out.
        const float f = (12.0f - k) / 12.0f;
        const float reach = (k + 2.0f) * s / 8.0f;
        float from[3], to[3];
        offset(from, m_position, reach * d[0], reach * d[1], reach * d[2]);
        offset(to, from, 0.4f * s * d[0], 0.4f * s * d[1], 0.4f * s * d[2]);
        const float scale_from[3] = {0.2f * s * f, -8.0f * f, 0.2f * s * f};
        const float scale_to[3] = {1.2f * s * f, -2.0f * f, 1.2f * s * f};
        if (!SpawnThrustCone(from, to, scale_from, scale_to, d, 0.6f, 0.4, 0.0))
            return false;
        if (++m_cones >= 8)
            return false;
    }
    return true;
}

} // namespace efEffect

void SpawnRotateHit(const float* position)
{
    PlaySounds({L"ef073", L"ef810"});
    new efEffect::CRotateHit(position, 9.0f, 0xC8C83232u, 0.3);
}

// Two identical cones follow each other 0.1 seconds apart along one line. The direction may have
// any length because it is normalised here; the sound waits for the same delay as the first cone.
void SpawnThrustCones(const float* position, const float* direction, double delay)
{
    float d[3];
    NormalizeOrUp(d, direction);
    for (int i = 0; i < 2; ++i) {
        float from[3], to[3];
        offset(from, position, 7.5f * d[0], 7.5f * d[1], 7.5f * d[2]);
        offset(to, position, 30.0f * d[0], 30.0f * d[1], 30.0f * d[2]);
        const float scale_from[3] = {4.5f, -7.5f, 4.5f};
        const float scale_to[3] = {0.0f, -30.0f, 0.0f};
        SpawnThrustCone(from, to, scale_from, scale_to, d, 0.0f, 0.25, delay + 0.1 * i);
    }
    PlayEffectSound(L"ef044", 100, delay);
}

void SpawnRotateHitRing(const float* position, bool variant)
{
    // The points outline a square, not a circle: the corners lie about 7.07 from the centre and
    // the sides 5.
    static const float kOffsets[8][2] = {{5, 0}, {5, -5}, {0, -5}, {-5, -5}, {-5, 0}, {-5, 5}, {0, 5}, {5, 5}};
    for (int i = 0; i < 16; ++i) {
        float at[3];
        offset(at, position, kOffsets[i % 8][0], 0.0f, kOffsets[i % 8][1]);
        // Sixteen steps go round the eight points twice, so each point erupts again with a time
        // argument 0.16 lower than its first.
        SpawnEruption(at, false, 3.0f, 6.0f, variant, 0.3, -0.02 * i);
    }
    PlaySounds({L"ef060", L"ef061", L"ef073", L"ef810"});
    new efEffect::CRotateHit(position, 12.0f, variant ? 0xC8C86432u : 0xC86464C8u, 0.3);
}

// The heading is in radians in the ground plane, 0 for +z and a quarter turn for +x. All four
// cones take the same path, 0.08 seconds apart, widening and shortening as they go.
void SpawnFanThrust(const float* position, float heading)
{
    PlaySounds({L"ef073", L"ef810", L"ef703"});
    const float d[3] = {Sin(heading), 0.0f, Cos(heading)};
    for (int i = 0; i < 4; ++i) {
        float from[3], to[3];
        offset(from, position, 6.0f * d[0], 0.0f, 6.0f * d[2]);
        offset(to, position, 18.0f * d[0], 0.0f, 18.0f * d[2]);
        const float scale_from[3] = {0.0f, -24.0f, 0.0f};
        const float scale_to[3] = {3.6f, -6.0f, 3.6f};
        SpawnThrustCone(from, to, scale_from, scale_to, d, 0.0f, 0.3, 0.08 * i);
    }
    PlaySounds({L"ef044"});
    new efEffect::CRotateHit(position, 12.0f, 0xC8C83232u, 0.3);
}

// A size of exactly 0 stands for 6. Three rings of eight hits spread at one, two and three times
// the size, 0.15 seconds apart: 6, 12 and 18 for the default.
void SpawnDownHitRings(const float* position, float size)
{
    const float s = size == 0.0f ? 6.0f : size;
    for (int r = 1; r <= 3; ++r) {
        const double delay = 0.15 * r;
        const float radius = static_cast<float>(r) * s;
        // Turns the middle ring by half a step, 22.5 degrees, so its hits fall between those of
        // its neighbours.
        const float phase = r == 2 ? 0.3926991f : 0.0f;
        for (int k = 0; k < 8; ++k) {
            const float theta = static_cast<float>(k) * 0.7853982f + phase;
            float q[3];
            offset(q, position, Cos(theta) * radius, 0.0f, Sin(theta) * radius);
            const float f = 0.7f * s;
            SpawnHitFlashSet(q, 0xA0C85032u, f, 0.0f, 0xDCC85032u, 1.2f, true, delay);
            SpawnBallBurst(q, 0x8CC86432u, 0.15f, 1.1f * f, 8, 0.6, delay);
            SpawnHitStreaks(q, 0xF0C85032u, 1.2f * f, 12, 0.5f, 0.8, delay);
            SpawnRingFlash(q, 0xDCC85032u, f, 2, 1.0f, delay);
        }
    }
    SpawnHitFlashSet(position, 0xA0C85032u, s, 0.0f, 0xDCC85032u, 1.2f, true, 0.0);
    SpawnBallBurst(position, 0x8CC86432u, 0.15f, 1.1f * s, 8, 0.6, 0.0);
    SpawnHitStreaks(position, 0xF0C85032u, 1.2f * s, 12, 0.5f, 0.8, 0.0);
    SpawnRingFlash(position, 0xDCC85032u, s, 2, 1.0f, 0.0);
    // Half the size is passed on, so the rising streaks of CDownHitEx need a size of at least 5
    // here; the default of 6 passes 3 and gets them.
    new efEffect::CDownHitEx(position, 0.5f * s);
}

// Layers flashes, circles, balls and tubes at one point, staggering repeats through negative
// elapsed times. Each piece is checked by itself, so one that cannot be made leaves the others in
// place.
void SpawnHitSpark(const float* position, float size)
{
    const float s = size;
    for (int i = 0; i < 2; ++i)
        SpawnHitOneFlash(position, 2.0f * s, 0.05 * i);
    SpawnBallSparkle(position, 0xC8C86432u, s, 0, 0.0);
    for (int i = 0; i < 3; ++i) {
        CBillboard* circle = SpawnBillboard(L"circle_30", position, 0.3, 1.5f * s, 0x64C86496u, 5);
        if (circle)
            circle->m_elapsed = -0.05 * i;
    }
    SpawnHitBillboards(position, 0x64C86496u, 2.5f * s, 16, 1.0f, 1.2, 0.0);
    for (int i = 0; i < 32; ++i) {
        float d[3];
        RandomDirection(d);
        // The square root pushes the draws towards the outer edge: a draw of 0.25 already gives
        // half the full radius. Each ball then moves outwards from 0.5 to 0.9 of that distance.
        const float r = std::sqrt(efEffect::DrawUnit()) * s * 0.8f;
        const float c = 0.15f + 1.05f * efEffect::DrawUnit();
        float from[3], to[3];
        offset(from, position, 0.5f * r * d[0], 0.5f * r * d[1], 0.5f * r * d[2]);
        offset(to, position, 0.9f * r * d[0], 0.9f * r * d[1], 0.9f * r * d[2]);
        CBillboard* ball =
            efEffect::SpawnChildBillboard(5, Params(from, 0.5f * c, 0.5f * c, 0xC8C86496u), 0.4, L"ball_02");
        if (!ball)
            continue;
        MoveTo(ball, EaseLinear, to);
        Grow(ball, EaseSqrt, c, c);
        Fade(ball, 0.1f, 0.7f);
        // A random hold of up to 0.2 seconds keeps the 32 balls from appearing all at once.
        ball->m_elapsed = uniform_real_double({-0.2, 0.0});
        ball->m_zEnable = false;
    }
    for (int i = 0; i < 2; ++i) {
        CEffectModel* tube = SpawnTubeEffect(position, 0x32C86496u, 5.0f * s, 0x64C86496u, 0, 0.4f, 0.6);
        if (tube)
            tube->m_elapsed = -0.1 * i;
    }
    PlaySounds({L"ef061", L"sb006", L"sb023"});
}

// Draws the first ring at once instead of waiting for the first 0.1 second tick, then sets the
// count to 2. With a limit of 3, Update adds one more ring and ends, so two rings appear in all.
efEffect::CWaveImpact* SpawnWaveImpact(const float* position, float size)
{
    PlayEffectSound(L"ef073", 100, 0.0);
    auto* wave = new efEffect::CWaveImpact(position, size, 0.4, 0.1, 0x4B6464C8u, 0x5AC86432u, 3, 1, 5);
    wave->Ring();
    wave->m_made = 2;
    return wave;
}

// Throws 24 balls from a disc around the point and lets them fall back. Sideways pushes them along
// x only, upward scales the jump, and q scales ball size, speed and gravity.
void SpawnImpactBalls(const float* p, float startRadius, float q, std::uint32_t rgb, float sideways, float upward,
                      bool depthTest)
{
    for (int i = 0; i < 24; ++i) {
        const float a = kTwoPi * efEffect::DrawUnit();
        const float r = startRadius * efEffect::DrawUnit();
        const float at[3] = {p[0] + Cos(a) * r, p[1], p[2] + Sin(a) * r};
        const float size = (0.15f + 0.35f * efEffect::DrawUnit()) * q;
        // Alpha falls between 140 and 254, replacing any alpha in the colour passed in.
        const std::uint32_t colour = WithAlpha(rgb, 140 + xorshift128_next() % 115);
        const double life = 0.8 + 0.4 * Random01();
        CBillboard* ball = efEffect::SpawnChildBillboard(5, Params(at, size, size, colour), life, L"ball_02");
        if (!ball)
            continue;
        float w[3];
        RandomDirection(w);
        const float reach = 1.8f - 1.4f * efEffect::DrawUnit();
        for (float& c : w)
            c *= reach;
        const float k = (1.0f + efEffect::DrawUnit()) * q;
        const float lift = upward * (7.0f + 7.0f * efEffect::DrawUnit()) * q;
        // k and lift already contain q, so those terms grow with its square while gravity grows in
        // proportion: with upward 1, the lift part is 7 to 14 at q 1 and 28 to 56 at q 2.
        const float velocity[3] = {q * (sideways + k * w[0]), q * (lift + w[1]), q * k * w[2]};
        const float gravity[3] = {0.0f, -15.0f * q, 0.0f};
        Ballistic(ball, EaseLinear, velocity, gravity);
        Fade(ball, 0.0f, 0.7f);
        ball->m_zEnable = depthTest;
    }
}

void SpawnHitOneFlash(const float* position, float size, double delay)
{
    SpawnHitFlashIn(position, 0xA06464C8u, size, delay);
}

// The flash opens from nothing to its full size within 0.2 seconds, counted from the end of the
// delay. If the billboard cannot be made, nothing is shown and the caller is not told.
void SpawnHitFlashIn(const float* position, std::uint32_t colour, float size, double delay)
{
    CBillboard* flash = efEffect::SpawnChildBillboard(5, Params(position, 0.0f, 0.0f, colour), 0.2, L"hit1");
    if (!flash)
        return;
    Grow(flash, EaseSqrt, size, size);
    Fade(flash, 0.0f, 0.7f);
    flash->m_zEnable = false;
    flash->m_elapsed = -delay;
}
