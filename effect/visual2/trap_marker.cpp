// Trap markers.
#include "effect/visual2/trap_marker.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/healing.h"

#include <algorithm>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Keeps a ground marker visible by spawning short-lived pieces again and again on fixed beats.
// Each step Update reads the marker's current scale, colour and alpha, folds the two alphas into
// one value A and hands it to the builders. Pieces already spawned are not touched again here, so
// a change made by the owner shows in new pieces while the older ones run out. The glow switch
// chooses between domes and pulses with motes; the sparkle switch adds crosses to either.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// Makes a flat piece facing straight up, with the fade shared by shadows and pulses. It returns
// null when the piece could not be adopted, so a caller that adds tweens must check.
CPrimitive* ground(int kind, const float* at, float size, std::uint32_t colour, double life, const wchar_t* texture)
{
    const BillboardParams p = Params(at, size, size, colour);
    auto* piece = static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, kind, false, kUp, 0, life), texture));
    if (piece)
        Fade(piece, 0.1f, 0.7f);
    return piece;
}

} // namespace

namespace efEffect {

CTrap::CTrap(const float* position, std::uint32_t colour, bool sparkle, bool glow, float scale)
    : CPointEffect(kEffectUpdateOnlyGroup, position, scale, colour, 1), m_sparkle(sparkle), m_glow(glow)
{
    m_resources.AddTexture(L"ball_03");
    // The kind is settled here once: 0x80000000 becomes kind 6 with colour 0x80FFFFFF. Update does
    // not look at the RGB again, so recolouring to black later does not change the kind.
    if ((colour & 0x00FFFFFFu) == 0) {
        m_kind = 6;
        m_colour = colour | 0x00FFFFFFu;
    }
}

// For A = 100 and f = 0.6 the alpha is 60. With A at most 255 and f at most 1 the result fits one
// byte.
std::uint32_t CTrap::Faded(std::uint32_t A, float f) const
{
    return WithAlpha(m_colour, static_cast<std::uint32_t>(static_cast<float>(A) * f));
}

void CTrap::Domes(std::uint32_t A)
{
    for (int j = 0; j < 2; ++j) {
        EffectModelParams mp{};
        std::memcpy(mp.position, m_position, sizeof mp.position);
        mp.scale[0] = mp.scale[2] = 0.9f * m_scale;
        mp.scale[1] = 1.8f * m_scale;
        mp.firstColor = mp.lastColor = Faded(A, 0.6f);
        mp.uv[2] = 1.0f;
        mp.uv[3] = 3.0f;
        auto* dome = new CEffectModel(&mp, m_kind, 1.0);
        // A model whose mesh fails is deleted at once, and the loop still tries the other dome.
        if (!dome->m_model.CreateSphereBand(16, 16, 0.0f, 0.6f * kPi)) {
            delete dome;
            continue;
        }
        LoadEffectTexture(dome->m_texture, L"effect06");
        // The two domes share place and size; their textures scroll at 1.0 and 1.4, so they slide
        // against each other.
        const float v = 1.0f + 0.4f * static_cast<float>(j);
        const float rate[4] = {0.1f, v, 0.1f, v};
        dome->m_tweens[kModelTweenUV].Set(TweenVelocityVec4, EaseLinear, rate, 4);
        const float rise = 0.2f, fall = 0.7f;
        dome->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
        // Clearing the alpha of one row colour but not its RGB lets the dome fade out toward that
        // edge without changing hue.
        dome->m_start.lastColor &= 0x00FFFFFFu;
    }
}

void CTrap::Mote(std::uint32_t A)
{
    const float k = m_scale;
    const float a = kTwoPi * DrawTurn();
    // The radius is drawn evenly, not by area, so motes gather toward the centre.
    const float r = k * DrawUnit();
    float s = (0.2f + 0.2f * DrawUnit()) * k;
    if (m_tallMotes)
        s *= 1.5f;
    const float at[3] = {m_position[0] + r * Cos(a), m_position[1], m_position[2] + r * Sin(a)};
    // A tall mote starts four times as high as wide and shrinks to a square as it rises; with s =
    // 0.45 it goes from 1.8 to 0.45 high.
    const float h = m_tallMotes ? 4.0f * s : 2.0f * s;
    CBillboard* mote = SpawnChildBillboard(m_kind, Params(at, s, h, Faded(A, 0.6f)), 1.4,
                                           m_kind == 6 ? L"ball_03" : L"ball_02");
    if (!mote)
        return;
    const float to[3] = {at[0], at[1] + (2.0f + 0.5f * DrawUnit()) * k, at[2]};
    MoveTo(mote, EaseLinear, to);
    if (m_tallMotes) {
        Grow(mote, EaseSqrt, s, s);
        Fade(mote, 0.2f, 0.8f);
    } else {
        Fade(mote, 0.1f, 0.7f);
    }
}

void CTrap::Twinkle(std::uint32_t A)
{
    const float k = m_scale;
    const double life = static_cast<double>(0.5f + 0.3f * DrawUnit()) * 2.2;
    const float size = (0.3f + 0.3f * DrawUnit()) * k;
    const float angle = kTwoPi * DrawUnit();
    const float a = kTwoPi * DrawTurn();
    const float r = k * DrawUnit();
    const float at[3] = {m_position[0] + r * Cos(a), m_position[1], m_position[2] + r * Sin(a)};
    // The crosses keep a fixed grey and kind 5 whatever the trap's colour; only A reaches them,
    // through the peak below.
    CBillboard* cross = SpawnChildBillboard(5, Params(at, size, size, 0x00505050u, angle), life, L"cross_00");
    if (!cross)
        return;
    const float to[3] = {at[0], at[1] + (2.0f + 0.5f * DrawUnit()) * k, at[2]};
    MoveTo(cross, EaseLinear, to);
    // The end angle lies within one full turn either way of the start, so crosses spin in both
    // directions.
    const float turned = angle + 2.0f * kTwoPi * DrawUnit() - kTwoPi;
    cross->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
    const std::uint32_t x = xorshift128_next() % 127u;
    // The multiplication comes before the integer division to keep precision. At A = 255 the peak
    // lies between 128/255 and 254/255.
    const float peak = static_cast<float>((128u + x) * A / 255u) / 255.0f;
    cross->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseBlink, &peak, 1);
}

bool CTrap::Update(double dt)
{
    if (m_alpha == 0)
        return true;
    const float k = m_scale;
    // The clamp keeps a negative alpha from wrapping to a huge unsigned value. A colour alpha of
    // 128 with m_alpha 128 gives 64.
    const auto A = static_cast<std::uint32_t>((m_colour >> 24) * static_cast<std::uint32_t>(std::clamp(m_alpha, 0, 255)) / 255);
    for (std::uint64_t n = Every(0.2, dt); n > 0; --n)
        ground(2, m_position, 1.2f * k, m_kind == 6 ? 0x3C000000u : 0x78000000u, 0.5, L"circle_02");
    // Counted once and used twice, so rings and motes come on the same beat.
    const std::uint64_t tenths = Every(0.1, dt);
    for (std::uint64_t n = tenths; n > 0; --n) {
        const auto e = static_cast<float>(m_elapsed);
        const BillboardParams p = Params(m_position, 0.9f * k, 0.9f * k, Faded(A, m_glow ? 0.3f : 0.6f), e);
        auto* ring = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, m_kind, false, kUp, 0, 0.5), L"s_ring0"));
        if (!ring)
            continue;
        // Each ring starts at the angle of the clock and turns 0.2 further: one born at 1.0 s goes
        // from 1.0 to 1.2, the next from 1.1 to 1.3. With a life of 0.5 s they overlap into one
        // turning ring.
        const float turned = e + 0.2f;
        ring->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
        Fade(ring, 0.1f, 0.7f);
    }
    if (m_glow) {
        std::uint64_t times = Every(0.5, dt);
        // On the very first step the clock equals dt exactly, and one extra pair is made so that
        // the glow does not wait half a second to appear.
        if (m_elapsed > 0.0 && m_elapsed == dt)
            ++times;
        for (; times > 0; --times)
            Domes(A);
    } else {
        for (std::uint64_t n = Every(0.6, dt); n > 0; --n)
            if (CPrimitive* pulse = ground(m_kind, m_position, 0.0f, Faded(A, 0.7f), 1.6, L"circle_04"))
                Grow(pulse, EaseSqrt, 1.4f * k, 1.4f * k);
        for (std::uint64_t n = tenths; n > 0; --n)
            Mote(A);
    }
    if (m_sparkle)
        for (std::uint64_t n = Every(0.25, dt); n > 0; --n)
            Twinkle(A);
    return true;
}

} // namespace efEffect
