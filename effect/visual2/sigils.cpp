// Ground sigils.
#include "effect/visual2/sigils.h"

#include "effect_engine/effect_math.h"
#include "effect_engine/primitive.h"
#include "effect/visual/builder_kit.h"

#include <cstring>

using namespace efEffect::kit;

namespace {

const float kUp[3] = {0.0f, 1.0f, 0.0f};
// Colour without alpha; the callers put their own alpha into the top byte with an OR, which works
// because that byte is zero here.
constexpr std::uint32_t kGrey = 0x808080u;

// A piece lying flat on the ground, with the usual 0.1 / 0.7 fade; null when refused.
CPrimitive* flat(int kind, const float* at, float size, std::uint32_t colour, double life, const wchar_t* texture,
                 float fadeIn = 0.1f, float fadeOut = 0.7f)
{
    // The size serves as both width and height. The fade is set after the piece has been adopted,
    // since a refused piece comes back as null and must not be touched; callers that go on to Grow
    // the piece need the same check.
    const BillboardParams p = Params(at, size, size, colour);
    auto* piece = static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, kind, false, kUp, 0, life), texture));
    if (piece)
        Fade(piece, fadeIn, fadeOut);
    return piece;
}

// A spark of width w rising from a random point of the disc of radius scale.
struct SparkPlace {
    float at[3];
    float w;
};
// The radius is a plain fraction of the scale, without a square root, so an even draw puts more
// sparks near the centre than an even covering of the disc would. The height stays that of the
// position.
SparkPlace spark_place(const float* position, float scale)
{
    const float th = kTwoPi * efEffect::DrawTurn();
    const float r = efEffect::DrawUnit() * scale;
    SparkPlace place{{position[0] + r * Cos(th), position[1], position[2] + r * Sin(th)}, 0.0f};
    // Drawn in its own statement after the angle and the radius, to keep the order of the random
    // draws. For draws from 0 to 1 the width lies between 0.2 and 0.4 of the scale.
    place.w = (0.2f * efEffect::DrawUnit() + 0.2f) * scale;
    return place;
}

// The spark's billboard, rising by `rise` times the scale (drawn after its texture).
void spark(const SparkPlace& place, float scale, int kind, std::uint32_t colour, const wchar_t* texture,
           float riseBase, float riseSpread)
{
    // The billboard is twice as high as it is wide. When it is refused, the draw for the rise
    // below is not made either.
    CBillboard* b = efEffect::SpawnChildBillboard(kind, Params(place.at, place.w, 2.0f * place.w, colour), 1.4, texture);
    if (!b)
        return;
    // The spark goes straight up. With a base of 2 and a spread of 0.5 it climbs 2 to 2.5 times
    // the scale; with 0 and 0.5 some sparks hardly leave the ground.
    const float to[3] = {place.at[0], place.at[1] + (riseBase + riseSpread * efEffect::DrawUnit()) * scale,
                         place.at[2]};
    MoveTo(b, EaseLinear, to);
    Fade(b, 0.1f, 0.7f);
}

// The fraction is cut off, not rounded: an alpha of 255 gives 76 for 0.3 and 178 for 0.7.
std::uint32_t scaled_alpha(std::uint32_t alpha, float f)
{
    return static_cast<std::uint32_t>(static_cast<float>(alpha) * f);
}

} // namespace

CPrimitive* SpawnSigilStreak(const float* position, float scale, std::uint32_t colour, int kind)
{
    const float w = (0.2f * efEffect::DrawUnit() + 0.2f) * scale;
    // The start radius lies between 0.81 and 0.9 of the scale, a narrow band that reads as a ring
    // and not as a filled disc.
    const float r = (0.9f + 0.1f * efEffect::DrawUnit()) * 0.9f * scale;
    const float th = kTwoPi * efEffect::DrawTurn();
    const float c = Cos(th), s = Sin(th);
    const float start[3] = {position[0] + r * c, position[1], position[2] + r * s};
    // A thin upright sliver, twenty times as high as it is wide.
    const BillboardParams p = Params(start, 0.1f * w, 2.0f * w, colour);
    auto* streak = static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, kind, false, kUp, 0, 1.2), L"ball_03"));
    if (!streak)
        return nullptr;
    // The end point lies an eighth farther out on the same ray and 0.9 to 1.35 of the scale
    // higher, so the streaks lean slightly outwards.
    const float to[3] = {position[0] + 1.125f * r * c, position[1] + (0.9f + 0.45f * efEffect::DrawUnit()) * scale,
                         position[2] + 1.125f * r * s};
    MoveTo(streak, EaseLinear, to);
    Fade(streak, 0.2f, 0.8f);
    // The streak is stretched along its actual flight, so the axis comes from the two end points
    // and must follow any change to them. Straight up is the fallback when they coincide, as with
    // a scale of zero.
    const effect_math::Vec3 d = effect_math::NormalizeOr({to[0] - start[0], to[1] - start[1], to[2] - start[2]},
                                                          {0.0f, 1.0f, 0.0f});
    streak->m_axis[0] = d.x;
    streak->m_axis[1] = d.y;
    streak->m_axis[2] = d.z;
    streak->m_alignToAxis = streak->m_faceCamera = true;
    return streak;
}

namespace efEffect {

CYinyang::CYinyang(const float* position, float scale) : CFrameEffect(kEffectUpdateOnlyGroup), m_scale(scale)
{
    std::memcpy(m_position, position, sizeof m_position);
}

// Every gives the number of periods that ended within this step, and each stream makes one piece
// for each of them, so a long frame catches up instead of thinning the effect.
bool CYinyang::Update(double dt)
{
    const float s = m_scale;
    // The elapsed time already includes dt, so this is the time at the start of the step, from
    // which the discs are spaced.
    const double before = m_elapsed - dt;
    const std::uint64_t discs = Every(0.03, dt);
    for (std::uint64_t i = 0; i < discs; ++i) {
        // New discs are laid at an angle that advances by 0.5 radians a second, 0.015 from one
        // disc to the next. Counting from the start of the step keeps several discs made in one
        // frame from falling on the same angle.
        const auto a = static_cast<float>(0.5 * (before + 0.03 * static_cast<double>(i)));
        const BillboardParams p = Params(m_position, 0.9f * s, 0.9f * s, 0x24FFFFFFu, a);
        auto* disc = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 2, false, kUp, 0, 0.5), L"yinyang"));
        if (!disc)
            continue;
        // Each disc also turns by 0.1 itself while it fades. A disc lives 0.5 s and one comes
        // every 0.03 s, so about 17 overlap, which is why their alpha is as low as 0x24.
        const float turned = a + 0.1f;
        disc->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
        Fade(disc, 0.3f, 0.7f);
    }
    for (std::uint64_t n = Every(0.7, dt); n > 0; --n) {
        // The toggle is a member so that the alternation carries on across frames. The first ring
        // has kind 6 and alpha 224, the next kind 5 and alpha 112; the toggle flips even when the
        // ring is refused.
        const bool second = m_ringToggle;
        m_ringToggle = !m_ringToggle;
        const std::uint32_t colour = (second ? 112u : 224u) << 24 | kGrey;
        if (CPrimitive* ring = flat(second ? 5 : 6, m_position, 0.8f * s, colour, 2.4, L"circle_04"))
            Grow(ring, EaseSqrt, 1.2f * s, 1.2f * s);
    }
    for (std::uint64_t n = Every(0.05, dt); n > 0; --n) {
        // The streak's own draws come before its toggle is read.
        const bool second = m_streakToggle;
        m_streakToggle = !m_streakToggle;
        SpawnSigilStreak(m_position, s, (second ? 96u : 240u) << 24 | kGrey, second ? 5 : 6);
    }
    // The place is drawn before the toggle picks the look: kind, alpha and texture change together
    // from one spark to the next.
    for (std::uint64_t n = Every(0.05, dt); n > 0; --n) {
        const SparkPlace place = spark_place(m_position, s);
        const bool second = m_sparkToggle;
        m_sparkToggle = !m_sparkToggle;
        spark(place, s, second ? 5 : 6, (second ? 60u : 90u) << 24 | kGrey, second ? L"ball_02" : L"ball_03", 2.0f,
              0.5f);
    }
    // It does not end by itself; whoever made it has to end it.
    return true;
}

CHeldSigil::CHeldSigil(const float* position, float scale, std::uint32_t colour, int registerKind)
    : CPointEffect(kEffectUpdateOnlyGroup, position, scale, colour, registerKind)
{
}

// Deliberately empty: the pieces keep the colour given at construction, whatever is set later.
void CHeldSigil::SetColor(std::uint32_t) {}
// Just zero or not zero matters; other alpha values do not dim the sigil.
void CHeldSigil::SetAlpha(int alpha) { m_hidden = alpha == 0; }
void CHeldSigil::SetFlag(std::uint32_t on, std::uint32_t) { m_switch = on != 0; }

CSquareTrap::CSquareTrap(const float* position, std::uint32_t colour, float scale)
    : CHeldSigil(position, scale, colour, 1)
{
}

// The hidden test comes before the switch test, so a sigil that is switched off can still be ended
// by an alpha of zero. Switched off but not hidden, it stays alive and makes nothing.
bool CSquareTrap::Update(double dt)
{
    if (m_hidden)
        return false;
    if (!m_switch)
        return true;
    const float s = m_scale;
    const std::uint32_t A = m_colour >> 24;
    // This mark is black and takes just the alpha from the colour. Multiplying before dividing
    // keeps the integer precision: an alpha of 255 gives 120, and 128 gives 60.
    for (std::uint64_t n = Every(0.2, dt); n > 0; --n)
        flat(2, m_position, 1.2f * s, (120u * A / 255u) << 24, 0.5, L"square01");
    for (std::uint64_t n = Every(0.1, dt); n > 0; --n)
        flat(5, m_position, 0.9f * s, WithAlpha(m_colour, scaled_alpha(A, 0.3f)), 0.5, L"square03");
    // The piece starts at size zero and grows to the scale during its 2.4 s. With one every 0.9 s,
    // up to three are visible inside one another.
    for (std::uint64_t n = Every(0.9, dt); n > 0; --n)
        if (CPrimitive* grow = flat(5, m_position, 0.0f, WithAlpha(m_colour, scaled_alpha(A, 0.7f)), 2.4, L"square02"))
            Grow(grow, EaseSqrt, s, s);
    return true;
}

// The base gets colour 0 because the update uses fixed yellow colours and never reads it.
CFlowerLight::CFlowerLight(const float* position, float scale) : CHeldSigil(position, scale, 0u, 5) {}

bool CFlowerLight::Update(double dt)
{
    if (m_hidden)
        return false;
    if (!m_switch)
        return true;
    const float s = m_scale;
    // Counted once and used by the glow, the streaks and the sparks, so that the three streams
    // stay in step.
    const std::uint64_t tenths = Every(0.1, dt);
    for (std::uint64_t n = tenths; n > 0; --n) {
        flat(5, m_position, 0.9f * s, 0x28969632u, 0.5, L"circle_02");
        // The glow is made twice, flat on the ground and as a billboard, with the same size and
        // colour. The billboard gets the 0.1 / 0.7 fade by hand because flat() sets it just for
        // its own pieces.
        if (CBillboard* b = SpawnChildBillboard(5, Params(m_position, 0.9f * s, 0.9f * s, 0x28969632u), 0.5, L"circle_02"))
            Fade(b, 0.1f, 0.7f);
    }
    for (std::uint64_t n = Every(0.9, dt); n > 0; --n) {
        if (CPrimitive* ring = flat(5, m_position, 0.0f, 0x3C969632u, 2.4, L"circle_11"))
            Grow(ring, EaseSqrt, 1.2f * s, 1.2f * s);
        if (CBillboard* b = SpawnChildBillboard(5, Params(m_position, 0.0f, 0.0f, 0x3C969632u), 2.4, L"circle_11")) {
            Grow(b, EaseSqrt, 1.2f * s, 1.2f * s);
            Fade(b, 0.1f, 0.7f);
        }
    }
    for (std::uint64_t n = tenths; n > 0; --n)
        SpawnSigilStreak(m_position, s, 0x78969632u, 5);
    // The place is an argument, so its draws are finished before the spark makes its own draw for
    // the rise, which here is at most half the scale.
    for (std::uint64_t n = tenths; n > 0; --n)
        spark(spark_place(m_position, s), s, 5, 0x5D969632u, L"ball_02", 0.0f, 0.5f);
    return true;
}

} // namespace efEffect
