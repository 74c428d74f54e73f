// Wind vortex and talisman seal recipes.
#include "effect/visual2/vortex_seal.h"

#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"

#include <algorithm>

using namespace efEffect::kit;

// p1 holds the size at the end of the first stage, p2[0] that stage's share of the duration, and
// p2[1] one final value used for both axes. The ease runs afresh in each stage. With a duration of
// 0.6 and p2[0] = 0.2 the switch comes at 0.12, so a linear ease at 0.06 gives half the way from
// start to p1.
bool TweenVec2TwoStage(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const float tm = slot.p2[0] * static_cast<float>(duration);
    const auto ease = [&](double x) { return slot.ease ? slot.ease(x) : static_cast<float>(x); };
    if (elapsed < tm) {
        const float k = ease(elapsed / tm);
        for (int i = 0; i < 2; ++i)
            out[i] = start[i] + (slot.p1[i] - start[i]) * k;
    } else {
        const double rest = duration - tm;
        // If the first stage leaves no time over, the factor is 1 and the final size is written at
        // once, which also avoids a division by zero.
        const float k = rest > 0.0 ? ease((elapsed - tm) / rest) : 1.0f;
        for (int i = 0; i < 2; ++i)
            out[i] = slot.p1[i] + (slot.p2[1] - slot.p1[i]) * k;
    }
    return true;
}

bool TweenScalarEarly(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const float tb = slot.p2[0] * static_cast<float>(duration);
    // The min pins x at 1 once tb has passed, and that is what holds the value at p1. With a
    // duration of 0.6 and a fraction of 0.2, x is 0.5 at 0.06 and stays 1 from 0.12 on. A fraction
    // of 0 goes straight to p1.
    const double x = tb > 0.0f ? std::min(elapsed, static_cast<double>(tb)) / tb : 1.0;
    const float k = slot.ease ? slot.ease(x) : static_cast<float>(x);
    out[0] = start[0] + (slot.p1[0] - start[0]) * k;
    return true;
}

namespace {

// A vortex child: a billboard, or a primitive lying flat facing up.
CBillboard* vortex_child(bool flat, const float* point, float size, float angle, std::uint32_t colour)
{
    const BillboardParams params = Params(point, size, size, colour, angle);
    CBillboard* child = flat ? new CPrimitive(&params, 5, false, nullptr, 0, 0.6) : new CBillboard(&params, 5, 0.6);
    // AdoptChild can give back null, so its result replaces the pointer and callers test it before
    // setting tweens.
    child = efEffect::AdoptChild(child, L"wind_00");
    if (child)
        child->m_zEnable = false;
    return child;
}

// The 0.12 s lag of the copy and the flash is the swirl's first stage, 0.2 of its 0.6 s life. Both
// start at size 2s and angle -1.3 pi, just where the swirl stops swelling and turning, so these
// numbers must change together.
void vortex_round(bool flat, const float* point, float s, std::uint32_t colour, std::uint32_t trail, float flash,
                  double delay)
{
    if (CBillboard* swirl = vortex_child(flat, point, s, -0.4f * kPi, colour)) {
        const float middle[2] = {2.0f * s, 2.0f * s};
        // The second value equals the middle size, so the second stage moves from 2s to 2s and the
        // swirl holds its size.
        const float stage[2] = {0.2f, 2.0f * s};
        swirl->m_tweens[kTweenSize].Set(TweenVec2TwoStage, EaseLinear, middle, 2, stage, 2);
        const float turn = -1.3f * kPi, fraction = 0.2f;
        swirl->m_tweens[kTweenAngle].Set(TweenScalarEarly, EaseLinear, &turn, 1, &fraction, 1);
        Fade(swirl, 0.1f, 0.7f);
        // A negative elapsed time is the start delay; the child has to count up to zero first.
        swirl->m_elapsed = -delay;
    }
    if (CBillboard* copy = vortex_child(flat, point, 2.0f * s, -1.3f * kPi, trail)) {
        Grow(copy, EaseLinear, 3.2f * s, 3.2f * s);
        Fade(copy, 0.0f, 0.5f);
        copy->m_elapsed = -(delay + 0.12);
    }
    if (flash > 0.0f)
        if (CBillboard* ring = vortex_child(flat, point, 2.0f * s, -1.3f * kPi, 0x50FFFFFFu)) {
            // The flash factor multiplies the ring's own starting size: 1 keeps it at 2s, 1.5
            // takes it to 3s.
            Grow(ring, EaseSqrt, 2.0f * s * flash, 2.0f * s * flash);
            Fade(ring, 0.0f, 0.5f);
            ring->m_elapsed = -(delay + 0.12);
        }
}

} // namespace

void SpawnWindVortex(const float* point, std::uint32_t colour, float size, int rounds, float flash)
{
    // The trail has 0.4 of the colour's alpha, cut to a whole number: 0xC8 (200) gives 80, or
    // 0x50.
    const std::uint32_t trail = WithAlpha(colour, static_cast<std::uint32_t>(0.4f * static_cast<float>(colour >> 24)));
    for (int i = 0; i < rounds; ++i)
        vortex_round(false, point, size, colour, trail, flash, 0.05 * i);
}

void SpawnWindVortexFlat(const float* point, float size, float flash)
{
    // The two colours are written out here but keep the same 0.4 alpha ratio that SpawnWindVortex
    // works out, 0xC8 against 0x50.
    for (int i = 0; i < 3; ++i)
        vortex_round(true, point, size, 0xC8C85032u, 0x50C85032u, flash, 0.05 * i);
}

std::uint32_t TalismanColour(std::int32_t variant)
{
    static const std::uint32_t kColours[7] = {0xFFFA5A32u, 0xFF5A5AFFu, 0xFF6EDC6Eu, 0xFFF0F032u,
                                              0xFF7832F0u, 0xFFFAA032u, 0xFF64B4FAu};
    // The range test comes before the lookup because variants count from 1 and the table from 0;
    // 0, 8 or a negative number never reaches the table.
    return variant >= 1 && variant <= 7 ? kColours[variant - 1] : 0xFFFFFFFFu;
}

namespace {

CBillboard* seal_child(const float* point, float w, float h, float angle, std::uint32_t colour, double life,
                       double delay)
{
    CBillboard* b = efEffect::SpawnChildBillboard(2, Params(point, w, h, colour, angle), life, L"fuda");
    if (!b)
        return nullptr;
    b->m_zEnable = false;
    b->m_elapsed = -delay;
    return b;
}

} // namespace

// The two stages are joined by time alone: the spinning seal lives 0.7 s from `delay`, and the
// rest is made now but held back until `second`. A delay of 0.3 gives 1.0. That time is returned
// even if no billboard could be made.
double SpawnTalismanSeal(const float* point, std::int32_t variant, float size, bool flash, double delay)
{
    const float s = size;
    const std::uint32_t c = TalismanColour(variant);
    const std::uint32_t glow = WithAlpha(c, 0x80);
    const double second = 0.7 + delay;
    // The seal shrinks from 1.5s by 3s to 0.5s by s, keeping its 1:2 shape, and turns from 2.75 pi
    // to -pi/4, one and a half turns. The second-stage seals start with exactly that size and
    // angle, so the change of billboard does not show as a jump.
    if (CBillboard* spin = seal_child(point, 1.5f * s, 3.0f * s, 2.75f * kPi, c, 0.7, delay)) {
        Grow(spin, EaseLinear, 0.5f * s, s);
        const float back = -kPi / 4.0f;
        spin->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &back, 1);
        Fade(spin, 0.1f, 1.0f);
    }
    if (flash) {
        if (CBillboard* seal = seal_child(point, 0.5f * s, s, -kPi / 4.0f, c, 0.7, second))
            Fade(seal, 0.0f, 0.7f);
        // The halo is the same seal at half alpha, spreading to 1.4 times its size over the steady
        // one.
        if (CBillboard* halo = seal_child(point, 0.5f * s, s, -kPi / 4.0f, glow, 0.7, second)) {
            Grow(halo, EaseSqrt, 0.7f * s, 1.4f * s);
            Fade(halo, 0.0f, 0.7f);
        }
        for (int n = 0; n < 2; ++n)
            if (CBillboard* cross = SpawnBillboard(L"cross_01", point, 0.4, 3.0f * s, glow, 5))
                cross->m_elapsed = -(second + 0.08 * n);
    } else if (CBillboard* drop = seal_child(point, 0.5f * s, s, -kPi / 4.0f, c, 0.8, second)) {
        // The drop sinks one and a half seal heights while it tips a further eighth of a turn,
        // from -pi/4 to -pi/2.
        const float low[3] = {point[0], point[1] - 1.5f * s, point[2]};
        MoveTo(drop, EaseSquare, low);
        const float tipped = -kPi / 2.0f;
        drop->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &tipped, 1);
        Fade(drop, 0.0f, 0.7f);
    }
    return second;
}
