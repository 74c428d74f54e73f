// Resonance rings and short flashes.
#include "effect/visual2/resonance.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual2/spark_ball.h"
#include "effect/visual2/tube_kit.h"

#include <cmath>
#include <cstring>

namespace {

// Pulsing colour rings plus two independent flashes built from short-lived billboards and tubes.
// CResonance steps through this table: its update counts beats, and each beat makes one flat ring
// and one tube band in the current colour, then moves the index on. The index is both the colour
// and the progress, so the table must hold exactly kResonanceColours entries. SpawnResonance
// starts that object and adds the white rings and sounds; the two flash functions spawn everything
// in one call and stagger it with negative clocks.
const std::uint32_t kCycle[kResonanceColours] = {0xC8C83232u, 0xC8C86432u, 0xC8969632u, 0xC832C832u,
                                                 0xC86464C8u, 0xC83232C8u, 0xC8643296u};

// The colour as the four floats of a colour tween.
void colour_floats(float out[4], std::uint32_t colour)
{
    const EffectColor c = EffectColor::FromARGB(colour);
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

} // namespace

// The result is clamped to 0..255 before it is shifted back, so a large or negative factor cannot
// spill into the colour bits. For 0xC8C83232 and 0.625, alpha 200 becomes 125 and the colour
// 0x7DC83232.
std::uint32_t ScaleAlpha(std::uint32_t colour, float factor)
{
    const float a = static_cast<float>(colour >> 24) / 255.0f * factor;
    const long alpha = std::lround(a * 255.0f);
    return (colour & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24;
}

namespace efEffect {

using namespace kit;

CResonance::CResonance(const float* position, float scale) : CFrameEffect(kEffectUpdateOnlyGroup, 5), m_scale(scale)
{
    std::memcpy(m_position, position, sizeof m_position);
}

// Reads the colour index but leaves it alone; Update advances it afterwards. The index must be
// below kResonanceColours on entry. The following colour wraps round, so the seventh pulse heads
// back to the first entry.
void CResonance::Pulse()
{
    const float s = m_scale;
    const std::uint32_t c = kCycle[m_colourIndex];
    const std::uint32_t n = kCycle[(m_colourIndex + 1) % kResonanceColours];
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    const BillboardParams flat = Params(m_position, 0.64f * s, 0.64f * s, c);
    CBillboard* ring = AdoptChild(new CPrimitive(&flat, 5, false, kUp, 0, 0.4), L"circle_18");
    if (ring) {
        Grow(ring, EaseLinear, 3.2f * s, 3.2f * s);
        Fade(ring, 0.0f, 0.7f);
        float next[4];
        colour_floats(next, n);
        ring->m_tweens[kTweenColor].Set(TweenLerpColor, EaseLinear, next, 4);
    }
    // A fresh random angle for each pulse keeps the bands from lining up.
    const float a = kTwoPi * DrawUnit();
    TubeSpec spec{m_position, {0.4f * s, 0.3f * s, 0.4f * s}, a, ScaleAlpha(c, 0.625f), {0.0f, 0.0f, 4.0f, 1.0f},
                  24, 1.3f, 1.0f, L"effect01", 0.4};
    spec.keepBare = true;
    CEffectModel* band = MakeTube(spec);
    if (!band)
        return;
    band->m_start.firstColor &= 0x00FFFFFFu;
    // The band widens from 0.4 to 2.0 times the scale while its height sinks from 0.3 to 0.1. That
    // is the same fivefold linear growth as the ring's 0.64 to 3.2.
    const float flat2[3] = {2.0f * s, 0.1f * s, 2.0f * s};
    band->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, flat2, 3);
    const float turned = a + kPi / 20.0f;
    band->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
    const float rise = 0.2f, fall = 0.6f;
    band->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseSquare, &rise, 1, &fall, 1);
    if (ring) {
        float next[4];
        colour_floats(next, ScaleAlpha(n, 0.625f));
        ring->m_tweens[kTweenColor].Set(TweenLerpColor, EaseLinear, next, 4);
    }
}

bool CResonance::Update(double dt)
{
    // One long step can cover several 0.09 s beats, so the loop makes up each missed pulse. The
    // index test stops it at the seventh, where Pulse would otherwise read past the table.
    for (std::uint64_t k = Every(0.09, dt); k > 0 && m_colourIndex < kResonanceColours; --k) {
        Pulse();
        ++m_colourIndex;
    }
    return m_colourIndex < kResonanceColours;
}

} // namespace efEffect

using namespace efEffect::kit;

void SpawnResonance(const EffectSpawnRequest& request)
{
    const float s = request.scale;
    // The constructor registers the effect, so the pointer is not kept here.
    new efEffect::CResonance(request.position, s);
    for (int n = 0; n < 2; ++n)
        if (CPrimitive* ring = SpawnPrimitive(L"circle_11", request.position, 0.4, 4.0f * s, 0x64FFFFFFu, nullptr))
            ring->m_elapsed = -0.08 * n;
    PlaySounds({L"ef109", L"ef805", L"se910", L"se911", L"ef060", L"ef073"});
}

void SpawnRingFlicker(const float* point, float size)
{
    struct Ring {
        const wchar_t* texture;
        std::uint32_t colour;
        double lead;
    };
    for (int i = 0; i < 3; ++i)
        for (const Ring ring : {Ring{L"circle_02", 0xFFFFFFFFu, 0.0}, Ring{L"circle_11", 0xA0FFFFFFu, 0.104}}) {
            CBillboard* b = efEffect::SpawnChildBillboard(5, Params(point, size, size, ring.colour), 0.13, ring.texture);
            if (!b)
                continue;
            b->m_zEnable = false;
            Fade(b, 0.2f, 0.9f);
            // The copies are a third of the 0.13 s life apart. The first texture starts at 0,
            // 0.043 and 0.087 s, the second at 0.104, 0.147 and 0.191 s, and the last one ends at
            // about 0.32 s.
            b->m_elapsed = -(ring.lead + 0.043333 * i);
        }
}

void SpawnBurstFlash(const float* point, float scale, double delay)
{
    const float s = scale;
    // The common start of all the parts: with a delay of 0.5 the tubes start at 0.6 and 0.67 s and
    // the flares at 0.6 and 0.65 s.
    const double d = delay + 0.1;
    for (int n = 0; n < 2; ++n)
        if (CEffectModel* tube = SpawnTubeEffect(point, 0x506464C8u, 2.0f * s, 0x64969632u, 0, 1.0f, 0.4))
            tube->m_elapsed = -(d + 0.07 * n);
    for (int n = 0; n < 2; ++n) {
        CBillboard* flare = efEffect::SpawnChildBillboard(5, Params(point, 0.0f, 0.0f, 0xC8A0A032u), 0.2, L"hit1");
        if (!flare)
            continue;
        Grow(flare, EaseSqrt, 1.4f * s, 1.4f * s);
        flare->m_zEnable = false;
        Fade(flare, 0.0f, 0.7f);
        flare->m_elapsed = -(d + 0.05 * n);
    }
    SpawnHitBurst(point, 0xC8FFD700u, 0.1f, 1.0f, 0, 1.0, d);
    SpawnSparkLightning(point, 0.6f * s, d, 0.1);
    PlaySounds({L"ef044", L"ef048"}, d);
}
