// Combo bursts and chant streaks.
#include "effect/visual/combo.h"

#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Builds combo bursts and arias out of short-lived pieces that animate through their own tweens.
// Both classes hold parameters and timing: an Update asks Every how many intervals its step
// covered and spawns pieces for that count, so the density doesn't hang on the frame rate.
// SpawnComboRing and SpawnAriaStreak build single pieces for them and can also be called alone.
// CreateAria turns a type number into the three colours of a CAria.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// The colour's alpha byte scaled by f (truncated).
std::uint32_t scaled_alpha(std::uint32_t colour, float f)
{
    // 0xFF scaled by 0.8 gives 204, by 0.625 it gives 159. f has to stay within 0..1 for the
    // result to fit a byte, and a colour passed without an alpha byte yields 0.
    return WithAlpha(colour, static_cast<std::uint32_t>(f * static_cast<float>(colour >> 24)));
}

struct aria_colours_t {
    std::uint32_t c1, c2, c3;
};

// Entry 0 is the white fallback for types outside 1..7. The entries carry no alpha because CAria
// puts its own on the pieces.
const aria_colours_t kAriaColours[8] = {
    {0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu}, {0xFF6446u, 0xC83232u, 0xC86432u}, {0x6464C8u, 0x3232C8u, 0x643296u},
    {0x64F064u, 0x64F064u, 0x32C832u}, {0x969632u, 0xC89664u, 0x3C3C14u}, {0xC86496u, 0x643296u, 0x28143Cu},
    {0xC86432u, 0x502814u, 0x502814u}, {0x5FBEFFu, 0x6464C8u, 0x3232C8u}};

} // namespace

CPrimitive* SpawnComboRing(const float* position, double life, float startSize, float endSize, std::uint32_t colour,
                           std::int32_t kind)
{
    BillboardParams p = Params(position, startSize, startSize, colour);
    // The cast back holds because the object handed to AdoptChild is created as a CPrimitive right
    // here.
    auto* ring =
        static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, kind, false, kUp, 0, life), L"circle_18"));
    if (!ring)
        return nullptr;
    Grow(ring, EaseLinear, endSize, endSize);
    Fade(ring, 0.0f, 0.7f);
    return ring;
}

CBillboard* SpawnAriaStreak(const float* position, std::uint32_t colour, float width, float height, float angle,
                            float pivotY, double life)
{
    BillboardParams p = Params(position, width, height, colour, angle);
    p.pivot[1] = pivotY;
    p.uv[0] = 0.0f;
    p.uv[1] = 1.0f;
    p.uv[2] = 0.25f;
    p.uv[3] = 0.0f;
    CBillboard* streak = efEffect::SpawnChildBillboard(5, p, life, L"spark_ball");
    if (!streak)
        return nullptr;
    // The streak ends at 0.4 of its starting size while its pivot moves from pivotY to 0.4. CAria
    // passes a pivotY of 1.8 to 2.4, so the two tweens together pull the ray in toward the point.
    Grow(streak, EaseSqrt, 0.4f * width, 0.4f * height);
    const float pivot[2] = {0.0f, 0.4f};
    streak->m_tweens[kTweenPivot].Set(TweenLerpVec2, EaseSquare, pivot, 2);
    Fade(streak, 0.2f, 0.9f);
    streak->m_zEnable = false;
    return streak;
}

namespace efEffect {

CCombo::CCombo(const float* position, float scale, std::uint32_t colour1, std::uint32_t colour2, bool sound,
               std::int32_t pieceGroup)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_scale(scale), m_colour1(colour1), m_colour2(colour2),
      m_pieceGroup(pieceGroup), m_sound(sound)
{
    m_position[0] = position[0];
    // The lift is a fixed 0.3 and doesn't grow with the scale.
    m_position[1] = position[1] + 0.3f;
    m_position[2] = position[2];
}

// A spark starts at radius k * s from the centre and ends at 1.25 times that radius, 2 s to 3 s
// higher. With s = 1 and k = 0.8 it drifts outward from 0.8 to 1.0 as it rises.
void CCombo::Spark()
{
    const float s = m_scale;
    const double life = (0.4 + 0.2 * Random01()) * m_duration;
    const float width = (0.02f + 0.04f * DrawUnit()) * s;
    const float height = (0.8f + 0.8f * DrawUnit()) * s;
    const float k = 0.7f + 0.2f * DrawUnit();
    const float a = kTwoPi * DrawUnit();
    const float c = Cos(a), n = Sin(a);
    const float start[3] = {m_position[0] + k * s * c, m_position[1], m_position[2] + k * s * n};
    // The alpha of m_colour2 is replaced by a random 153 to 255, so the caller's alpha has no
    // effect on sparks, though it does scale the second series of tubes.
    const std::uint32_t colour =
        WithAlpha(m_colour2, static_cast<std::uint32_t>((0.6f + 0.4f * DrawUnit()) * 255.0f));
    BillboardParams p = Params(start, width, height, colour);
    auto* spark =
        static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, m_pieceGroup, false, kUp, 0, life), L"effect06"));
    if (!spark)
        return;
    const float end[3] = {m_position[0] + 1.25f * k * s * c, m_position[1] + (2.0f + DrawUnit()) * s,
                          m_position[2] + 1.25f * k * s * n};
    MoveTo(spark, EaseLinear, end);
    Fade(spark, 0.2f, 0.8f);
    // The quad is aligned with its flight, so the axis has to come from the finished end point.
    // The path climbs by 2 s or more, which makes this vector zero just for a scale of 0.
    const float along[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    NormalizeOrUp(spark->m_axis, along);
    spark->m_alignToAxis = true;
    spark->m_faceCamera = true;
}

bool CCombo::Update(double dt)
{
    const float s = m_scale;
    // The flag ties the disc and the sound to the first update, however long that step is. The
    // disc lives twice m_duration, 0.7 s by default, and so outlasts the effect.
    if (!m_started) {
        m_started = true;
        BillboardParams p = Params(m_position, 2.0f * s, 2.0f * s, WithAlpha(m_colour1, 255));
        CBillboard* disc = AdoptChild(new CPrimitive(&p, m_pieceGroup, false, kUp, 0, 2.0 * m_duration), L"circle_02");
        if (disc)
            Fade(disc, 0.1f, 0.7f);
        if (m_sound)
            PlaySounds({L"ef802"});
    }
    const std::uint64_t sparks = Every(0.02, dt);
    for (std::uint64_t i = 0; i < sparks; ++i)
        Spark();
    if (m_ringCount < 4) {
        const std::uint64_t ticks = Every(0.1, dt);
        // A long step can bring more ticks than rings are left, hence the second test: with two
        // rings made and three ticks due, two more appear and the count stops at 4.
        for (std::uint64_t i = 0; i < ticks && m_ringCount < 4; ++i) {
            SpawnPrimitiveQuickGrow(L"circle_18", m_position, m_duration, 1.6f * s, m_colour1, m_pieceGroup);
            // The two triples are the start and end scale: the tube widens from 0.7 s to s while
            // its height drops from 4 s to 0.
            FlatteningTube tube{m_position, {0.7f * s, 4.0f * s, 0.7f * s}, {s, 0.0f, s},
                                scaled_alpha(m_colour1, 0.8f)};
            tube.top = 1.5f;
            tube.bottom = 1.0f;
            tube.group = m_pieceGroup;
            tube.angle = kTwoPi * DrawUnit();
            tube.lifetime = m_duration;
            tube.keepBare = true;
            SpawnFlatteningTube(tube);
            ++m_ringCount;
        }
    }
    if (m_ring2Count < 3) {
        // The second series spreads wider: its rings grow from 1.248 s to 4.16 s across, its tubes
        // from 0.78 s to 2.6 s, and these keep a height of 0.5 s at the end.
        const float big = 2.6f * s;
        const std::uint64_t ticks = Every(0.07, dt);
        for (std::uint64_t i = 0; i < ticks && m_ring2Count < 3; ++i) {
            SpawnComboRing(m_position, m_duration, 0.3f * big * 1.6f, big * 1.6f, m_colour2, m_pieceGroup);
            FlatteningTube tube{m_position, {0.3f * big, 2.0f * s, 0.3f * big}, {big, 0.5f * s, big},
                                scaled_alpha(m_colour2, 0.625f)};
            tube.segments = 24;
            tube.top = 1.3f;
            tube.bottom = 1.0f;
            tube.uMax = 4.0f;
            tube.group = m_pieceGroup;
            tube.angle = kTwoPi * DrawUnit();
            tube.lifetime = m_duration;
            tube.keepBare = true;
            SpawnFlatteningTube(tube);
            ++m_ring2Count;
        }
    }
    // The first series alone decides the end. The second needs about 0.21 s against 0.4 s, and it
    // runs before this test, so a single long step still gives it its ticks.
    return m_ringCount < 4;
}

CAria::CAria(const float* position, float scale, std::uint32_t colour1, std::uint32_t colour2,
             std::uint32_t colour3, double duration)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_baseSize(0.75f * scale),
      m_colour1(colour1 & 0x00FFFFFFu), m_colour2(colour2 & 0x00FFFFFFu), m_colour3(colour3 & 0x00FFFFFFu)
{
    // The colours were masked to RGB above because Update ORs an alpha into their top byte, where
    // leftover bits would mix with it.
    m_position[0] = position[0];
    m_position[1] = position[1];
    m_position[2] = position[2] - 1.0f;
    PlaySounds({L"ef805"});
}

// The constructor's z offset of -1 isn't applied again, so an owner that moves the aria has to
// include it to keep the same depth.
void CAria::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }

// Replaces the factor on top of m_baseSize; streaks and rings already spawned keep their size.
void CAria::SetScale(float scale) { m_sizeFactor = scale; }

void CAria::SetAlpha(int alpha) { m_alpha = alpha; }

void CAria::SetFlag(std::uint32_t on, std::uint32_t) { m_ringsOn = on != 0; }

bool CAria::Update(double dt)
{
    const double t = m_elapsed;
    // SetAlpha stores its value unchecked, so the clamp here keeps the shift by 24 within the
    // colour's top byte.
    const std::uint32_t alpha = static_cast<std::uint32_t>(m_alpha < 0 ? 0 : m_alpha > 255 ? 255 : m_alpha);
    const float size = m_sizeFactor * m_baseSize;
    const std::uint64_t pulses = Every(0.2, dt);
    // Rings keep clear of both ends: with a duration of 1.2 they appear between 0.3 and 1.1 s, and
    // a duration below 0.4 gets none.
    if (m_ringsOn && t > 0.3 && t < m_duration - 0.1 && pulses >= 1) {
        const BillboardParams p = Params(m_position, 0.0f, 0.0f, alpha << 24 | m_colour1);
        if (CBillboard* ring = SpawnChildBillboard(5, p, 0.6, L"circle_17")) {
            const float r = 1.2f * size;
            Grow(ring, EaseSquare, 2.0f * r, 2.0f * r);
            Fade(ring, 0.0f, 0.7f);
            ring->m_zEnable = false;
        }
    }
    const std::uint64_t ticks = Every(0.03, dt);
    for (std::uint64_t i = 0; i < ticks; ++i) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t q = 160 + xorshift128_next() % 95;
            // Multiplying before dividing keeps the integer result from collapsing to 0. At alpha
            // 255 the streaks get 160 to 254, at 128 they get 80 to 127.
            const std::uint32_t a = q * alpha / 255;
            const float angle = kTwoPi * DrawUnit();
            const float pivot = 1.8f + 0.6f * DrawUnit();
            const double life = 0.5 + 0.1 * Random01();
            // The first colour makes long needles, 3 to 4 units by at most a hundredth of that;
            // the other two make rays of 1.6 to 2.6 units that are about ten times wider in
            // proportion.
            const float length = (k == 0 ? 3.0f : 1.6f) + DrawUnit();
            const float l = length * size;
            const float width = k == 0 ? (0.005f + 0.005f * DrawUnit()) * l : (0.05f + 0.05f * DrawUnit()) * l;
            const std::uint32_t rgb = k == 0 ? m_colour1 : k == 1 ? m_colour2 : m_colour3;
            SpawnAriaStreak(m_position, a << 24 | rgb, width, l, angle, pivot, life);
        }
    }
    return m_duration > t;
}

} // namespace efEffect

efEffect::CAria* CreateAria(const float* position, std::int32_t type, float scale, double duration)
{
    // The range test also guards the table index, so any integer is accepted.
    const aria_colours_t& c = kAriaColours[type >= 1 && type <= 7 ? type : 0];
    return new efEffect::CAria(position, scale, c.c1, c.c2, c.c3, duration);
}

efEffect::CAria* CreateAriaFromRequest(const EffectSpawnRequest& request)
{
    // The range is tested before the cast because converting a NaN or an oversized float to an
    // integer is undefined. The cast truncates: 3.9 picks type 3, and -0.5 picks 0.
    const float p1 = request.param1;
    // Only 1..7 choose colours: anything outside (or not a number) is white.
    const std::int32_t type = std::isfinite(p1) && p1 > -1.0f && p1 < 8.0f ? static_cast<std::int32_t>(p1) : 0;
    const double duration = request.param2 == 0.0f ? 1.2 : static_cast<double>(request.param2);
    return CreateAria(request.position, type, request.scale, duration);
}
