// Great slash, burst waves and slash eruptions.
#include "effect/visual2/great_slash.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/impacts.h"
#include "effect/visual2/knife.h"

#include <cmath>

using namespace efEffect::kit;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

namespace {

// Two "circle_04" ring flashes 0.08 s apart, after the delay.
void ring_pair(const float* point, float size, std::uint32_t colour, double delay)
{
    // A negative m_elapsed is the time still to wait, so with a delay of 0.1 the clocks start at
    // -0.1 and -0.18. SpawnBillboard can return null; that ring is then skipped and the other is
    // still tried.
    for (int i = 0; i < 2; ++i)
        if (CBillboard* ring = SpawnBillboard(L"circle_04", point, 0.4, size, colour, 5))
            ring->m_elapsed = -(delay + 0.08 * i);
}

void concentrate(const float* point, std::uint32_t colour, float length, double delay)
{
    auto* flare = new efEffect::CConcentrate(point, colour, 0, 5, 0.15, 0.005, length, 0.2f);
    flare->m_elapsed = -delay;
}

// Only an exact 0 is replaced; small or negative scales pass through unchanged.
float scale_or_seven(float scale) { return scale == 0.0f ? 7.0f : scale; }

} // namespace

void SpawnGreatSlash(const float* point, bool doubled, float size, bool vertical)
{
    const float s = size;
    // n doubles the circle_30 rings, the sparks and the blades; the first ring pair, the flare and
    // the sparkle are made once either way.
    const int n = doubled ? 2 : 1;
    ring_pair(point, 5.2f * s, 0x50FFFFFFu, 0.0);
    concentrate(point, 0x78C85032u, 7.0f * s, 0.0);
    SpawnBallSparkle(point, 0xC8C86432u, s, 0, 0.0);
    // Ring sets start at 0, 0.05 and 0.1 s. When doubled, both rings of a set coincide, each at
    // alpha 75 instead of 100, so the overlap comes out less than twice as strong.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < n; ++k)
            if (CBillboard* ring =
                    SpawnBillboard(L"circle_30", point, 0.3, 1.6f * s, doubled ? 0x4BC86496u : 0x64C86496u, 5))
                ring->m_elapsed = -0.05 * i;
    for (int i = 0; i < 32 * n; ++i) {
        const float e = kTwoPi * DrawTurn();
        const float a = kTwoPi * DrawTurn();
        // The square root pushes sparks towards the outer part of the 0.8 s reach: a draw of 0.25
        // already gives half of it, 0.4 s.
        const float r = 0.8f * s * std::sqrt(DrawUnit());
        // The spark's final size, 0.15 to 1.2, does not follow the effect's size; it is born at
        // half of k and grows to k.
        const float k = 0.15f + 1.05f * DrawUnit();
        float v[3];
        DirectionFromAngles(v, a, e);
        const float at[3] = {point[0] + 0.5f * r * v[0], point[1] + 0.5f * r * v[1], point[2] + 0.5f * r * v[2]};
        CBillboard* spark =
            efEffect::SpawnChildBillboard(5, Params(at, 0.5f * k, 0.5f * k, 0xC8C85032u), 0.4, L"ball_02");
        if (!spark)
            continue;
        // Start and end lie on the same ray from the point, at 0.5 r and 0.9 r, so each spark
        // flies straight outwards.
        const float to[3] = {point[0] + 0.9f * r * v[0], point[1] + 0.9f * r * v[1], point[2] + 0.9f * r * v[2]};
        MoveTo(spark, EaseLinear, to);
        Grow(spark, EaseSqrt, k, k);
        Fade(spark, 0.1f, 0.7f);
        spark->m_elapsed = RandomRange(0.0, -0.2);
        spark->m_zEnable = false;
    }
    // At size 7 a blade reaches 52.5, or 70 when doubled; its starting thickness is a twentieth of
    // that, 2.625 or 3.5.
    const float length = doubled ? 10.0f * s : 7.5f * s;
    const float w = length / 20.0f;
    const std::uint32_t colour = doubled ? 0x5AC85032u : 0x78C85032u;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < n; ++k) {
            CBillboard* blade = efEffect::SpawnChildBillboard(
                5, Params(point, vertical ? w : 0.0f, vertical ? 0.0f : w, colour, -0.1f), 0.2, L"ball_03");
            if (!blade)
                continue;
            // The long side grows from 0 to the full length while the thin side shrinks from w to
            // 0, so the blade stretches out and vanishes into a line. Both calls must swap the
            // sides together for `vertical`.
            Grow(blade, EaseLinear, vertical ? 0.0f : length, vertical ? length : 0.0f);
            Fade(blade, 0.1f, 0.7f);
            blade->m_zEnable = false;
            // The first blade already waits 0.04 s and the last 0.12 s.
            blade->m_elapsed = -0.04 * (i + 1);
        }
    PlaySounds({L"ef909", L"ef933", L"ef044", L"ef703", L"sb022"});
}

void SpawnGreatSlashSingle(const float* point, float scale)
{
    SpawnGreatSlash(point, false, scale_or_seven(scale), false);
}

void SpawnGreatSlashDouble(const float* point, float scale, bool vertical)
{
    // The 0 must be resolved here: the extra layers below use s, and SpawnGreatSlash takes its
    // size literally, so a 0 passed on would give blades of no length.
    const float s = scale_or_seven(scale);
    ring_pair(point, 3.8f * s, 0x50FF6446u, 0.0);
    concentrate(point, 0x78FFFFFFu, 9.0f * s, 0.0);
    SpawnHitStreaks(point, 0xF0502814u, 1.5f * s, 16, 0.7f, 0.8, 0.0);
    SpawnHitStreaks(point, 0xF0502814u, 2.1f * s, 16, 0.7f, 0.8, 0.0);
    SpawnGreatSlash(point, true, s, vertical);
}

void SpawnBurstWave(const float* point, float size, double delay)
{
    const float s = size;
    // The small blue ring and the large white one of each pass share a start time, so they open
    // together.
    for (int i = 0; i < 2; ++i) {
        if (CBillboard* ring = SpawnBillboard(L"circle_04", point, 0.4, 3.8f * s, 0x5087CDEBu, 5))
            ring->m_elapsed = -(delay + 0.08 * i);
        if (CBillboard* ring = SpawnBillboard(L"circle_04", point, 0.4, 5.2f * s, 0x50FFFFFFu, 5))
            ring->m_elapsed = -(delay + 0.08 * i);
    }
    concentrate(point, 0x783232C8u, 7.0f * s, delay);
    concentrate(point, 0x78FFFFFFu, 9.0f * s, delay);
    for (int i = 0; i < 16; ++i) {
        const float a = (1.5f + 0.6f * DrawUnit()) * s;
        const float theta = kTwoPi * DrawUnit();
        // At size 1, a lies between 1.5 and 2.1 and the length between 0.8 a and 1.2 a, so streaks
        // measure about 1.2 to 2.5.
        const float length = (0.8f + 0.4f * DrawUnit()) * a;
        const BillboardParams params = Params(point, 0.147f * length, 0.0f, 0xF03232C8u, theta);
        auto* streak = static_cast<CPrimitive*>(
            efEffect::AdoptChild(new CPrimitive(&params, 5, false, nullptr, 0, 0.28), L"hit2"));
        if (!streak)
            continue;
        // The streak starts with no length and thins to a third of its first width, 0.147 to 0.049
        // of its length, as it shoots out.
        Grow(streak, EaseLinear, 0.049f * length, length);
        const float r = (1.2f + 0.6f * DrawUnit()) * a;
        const float along[3] = {Sin(theta), Cos(theta), 0.0f};
        // The target lies opposite to `along`: theta 0 gives (0, 1, 0) and a flight straight down.
        // As theta covers the full circle, the burst still goes out on all sides, and z stays that
        // of the point.
        const float to[3] = {point[0] - r * along[0], point[1] - r * along[1], point[2]};
        MoveTo(streak, EaseLinear, to);
        Fade(streak, 0.0f, 0.7f);
        streak->m_zEnable = false;
        for (int c = 0; c < 3; ++c)
            streak->m_axis[c] = along[c];
        streak->m_alignToAxis = streak->m_faceCamera = true;
        streak->m_elapsed = -(delay + 0.04 * Random01());
    }
}

void SpawnBurstWaves(const float* point, bool extraSound, float size)
{
    // All eight waves are created in this one call, up to 22 objects each, and wait on negative
    // clocks of up to about 0.7 s; the sounds play once, not per wave.
    for (int i = 0; i < 8; ++i)
        SpawnBurstWave(point, size, 0.1 * i);
    PlayEffectSound(L"ef026", 95, 0.0);
    if (extraSound)
        PlayEffectSound(L"ef300", 100, 0.0);
}

void SpawnSlashEruptionSquare(const float* point, float scale)
{
    SpawnKnifeRingSlash(point, 0xDCC85032u, 0.6f * scale, kPi / 2.0f);
    // q makes the layout proportional: at scale 10 the eruptions stand 5 units apart with sizes 4
    // and 8.
    const float q = scale / 10.0f;
    for (int k = -1; k <= 1; ++k)
        for (int m = -1; m <= 1; ++m) {
            const float at[3] = {point[0] + 5.0f * static_cast<float>(m) * q, point[1],
                                 point[2] + 5.0f * static_cast<float>(k) * q};
            // The last argument is -0.18, -0.2 and -0.22 for k = -1, 0 and 1, which staggers the
            // rows along z.
            SpawnEruption(at, false, 4.0f * q, 8.0f * q, false, 0.3, -0.2 - 0.02 * k);
        }
    auto* hit = new efEffect::CRotateHit(point, 1.2f * scale, 0xF0C83232u, 0.3);
    hit->m_elapsed = -0.2;
    PlaySounds({L"ef060", L"ef061", L"ef073", L"ef810"}, 0.2);
}
