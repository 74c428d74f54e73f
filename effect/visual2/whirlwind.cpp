// Whirlwind and fire spiral recipes.
#include "effect/visual2/whirlwind.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/healing.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/cure.h"
#include "effect/visual2/wind_twister.h"

#include <cmath>

using namespace efEffect::kit;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

namespace {

constexpr std::uint32_t kFireSmoke = 0xA0C85032u, kFireBall = 0xC8F0321Fu;

// A fire with its values in the order the fire takes them, `delay` seconds late.
void fire_at(const float* at, float smokeSize, float flameSize, float ballSize, float ballSpeed, int balls,
             double interval, double life, double delay)
{
    auto* fire = new efEffect::CFire(at, ballSize, ballSpeed, balls, kFireSmoke, kFireBall, 0, interval, life,
                                     smokeSize, flameSize);
    fire->m_elapsed = -delay;
}

// Places sparkle `m` of a strand that starts at `t0`. Its delay and its height both come from tau,
// so later sparkles and later strands appear higher up, which makes the spiral climb.
void sparkle(const float* point, float g0, float radius, double t0, int m)
{
    const double tau = 0.007 * m + t0;
    // The climb is 12 units in 1.7 s: the first sparkle of a strand with t0 = 0.85 sits 6 units
    // up.
    const float y = static_cast<float>(12.0 * tau / 1.7);
    // The angle follows m and not tau, so a strand of 50 bends through only about 47 degrees; the
    // spread around the column comes from each strand's random g0.
    const float a = g0 + 3.0f * kPi * (0.003f * static_cast<float>(m) / 1.7f);
    float o[3] = {radius * Cos(a), 0.0f, radius * Sin(a)};
    // A random bit moves the sparkle to the opposite side of the axis, so one strand fills two
    // facing arcs. The height is added later and is not mirrored.
    if ((rand_range_int(0, 2147483647) & 1) == 0)
        for (float& v : o)
            v = -v;
    const float at[3] = {point[0] + o[0], point[1] + o[1] + y, point[2] + o[2]};
    const double life = (0.5 + 0.3 * DrawUnit()) * 2.0;
    const float z = (0.4f + 0.6f * DrawUnit()) * 0.6f;
    const float g = kTwoPi * DrawUnit();
    CBillboard* b = efEffect::SpawnChildBillboard(5, Params(at, z, z, 0xC86464C8u, g), life, L"cross_00");
    if (!b)
        return;
    const float low[3] = {at[0], at[1] - (1.0f + DrawUnit()), at[2]};
    MoveTo(b, EaseSquare, low);
    const float sigma = (xorshift128_next() & 1u) ? -1.0f : 1.0f;
    const float turned = g + sigma * (kTwoPi - kPi * DrawUnit());
    b->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
    const std::uint32_t x = xorshift128_next();
    // The remainder gives 128 to 254, which scales to a whole alpha of 100 to 199 out of 255, so
    // the blink's target lies between about 0.39 and 0.78.
    const float alpha = std::floor(200.0f * static_cast<float>(x % 127 + 128) / 255.0f) / 255.0f;
    b->m_tweens[kTweenAlpha].Set(TweenLerpFloat, efEffect::EaseBlink, &alpha, 1);
    b->m_timeScale = 1.5;
    b->m_elapsed = -tau;
}

} // namespace

// `scale` sets the ring widths and the cure sparkles; the column's 12 units of height and the
// sparkles' distance from the axis are fixed numbers.
void SpawnWhirlwind(const float* point, float scale)
{
    const float s = scale;
    for (int i = 0; i < 100; ++i) {
        // t is both the share of the height and the delay in seconds, so the column builds upward
        // over one second, with a second ring at each height 0.3 s after the first.
        const float t = static_cast<float>(i) / 100.0f;
        const float w = (4.0f + 2.0f * DrawUnit()) * s;
        const float at[3] = {point[0], point[1] + 12.0f * t, point[2]};
        for (int j = 0; j < 2; ++j)
            SpawnSpinningWindRing(at, w, 0x3CFFFFFFu, 2, 0.5, static_cast<double>(t) + 0.3 * j);
    }
    // Thirty strands of 50 sparkles, 0.05 s apart. Angle and radius are drawn once per strand so
    // that its sparkles line up.
    for (int k = 0; k < 30; ++k) {
        const double t0 = 0.05 * k;
        const float g0 = kTwoPi * DrawUnit();
        const float r = (0.8f + 0.4f * DrawUnit()) * 11.0f;
        for (int m = 0; m < 50; ++m)
            sparkle(point, g0, r, t0, m);
    }
    for (int i = 0; i < 2; ++i) {
        const float at[3] = {point[0], point[1] + 3.6f * static_cast<float>(i), point[2]};
        auto* cure = new efEffect::CCureBadStatus(2.0f * s, at, 0x78FFFFFFu, 16.0f * s);
        cure->m_elapsed = -0.5 * i;
    }
    PlaySounds({L"ef048", L"ef071", L"ef075"});
    PlaySounds({L"ef108", L"ef112"}, 0.3);
    PlaySounds({L"ef121"});
}

// `speed` is a divisor throughout and must not be 0. It shortens the delays but not the lifetimes,
// so at a higher speed more of the fires burn at once.
void SpawnFireSpiral(const float* point, float scale, double speed)
{
    const float s = scale;
    const double k = speed;
    // The bound is inclusive: steps 0 to 49 are the arms and step 50 is the large fire that ends
    // them.
    for (int i = 0; i <= 50; ++i) {
        const double d = 0.04 * i / k;
        // Fifty steps of 0.08 pi make 4 pi, two full turns for each arm.
        const float theta = 0.08f * kPi * static_cast<float>(i) + kPi / 2.0f;
        // The square root keeps the arms wide and closes them late: 23s at the start, still about
        // 16.3s at step 25, and 0 at step 50.
        const float r = 23.0f * s * std::sqrt(1.0f - static_cast<float>(i) / 50.0f);
        // The second arm mirrors the first through the point. At step 50 the radius is 0, so both
        // large fires stand on the same spot.
        for (float side : {1.0f, -1.0f}) {
            const float at[3] = {point[0] + side * r * Cos(theta), point[1], point[2] + side * r * Sin(theta)};
            if (i < 50)
                fire_at(at, 1.2f * s, 1.5f * s, 0.0f, 0.0f, 0, 0.04, 0.7, d);
            else
                fire_at(at, 5.0f * s, 5.0f * s, 0.6f, 13.5f, 36, 0.04, 1.6, d);
        }
    }
    // 2.0 / k is the delay of step 50 (0.04 * 50 / k), so these sounds come with the large fires.
    PlaySounds({L"ef063", L"ef064", L"ef704", L"ef703", L"ef077b", L"ef078b", L"ef929b", L"ef082"}, 2.0 / k);
    for (int i = 0; i < 20; ++i) {
        const float w = (9.0f + 3.0f * DrawUnit()) * s;
        const float at[3] = {point[0], point[1] + (0.5f + 2.5f * DrawUnit()) * s, point[2]};
        // The swirl is made without a delay and gets its own here, between the large fires and the
        // first tube.
        if (CBillboard* swirl = SpawnSpinningWindRing(at, w, 0x64C85032u, 5, 0.7, 0.0, 3.0f))
            swirl->m_elapsed = -(2.0 + 0.2 * Random01()) / k;
    }
    const float above[3] = {point[0], point[1] + 3.0f * s, point[2]};
    for (int n = 0; n < 3; ++n)
        if (CEffectModel* tube = SpawnTubeEffect(above, 0xC8C85032u, 32.0f * s, 0xC8C86432u, 0, 0.3f, 0.5))
            tube->m_elapsed = -(2.2 + 0.05 * n) / k;
    // Both gatherings start together with the first tube, at 2.2 / k.
    for (std::uint32_t colour : {0x78FFFFFFu, 0x78C85032u}) {
        auto* gather = new efEffect::CConcentrate(above, colour, 0, 5, 0.15, 0.005, 24.0f * s, 0.2f);
        gather->m_elapsed = -2.2 / k;
    }
    for (int n = 0; n < 2; ++n)
        PlaySounds({L"ef077", L"ef147", L"ef148"}, 0.8 * n / k);
}

void SpawnFireSpiralRings(const float* point, float scale)
{
    const float s = scale;
    SpawnFireSpiral(point, s, 2.0);
    for (int r = 0; r < 3; ++r) {
        const float rho = 6.0f * static_cast<float>(r + 1) * s;
        // At speed 2 the large fires start at 1.0 s; the rings follow at 1.35, 1.5 and 1.65 s with
        // radii of 6s, 12s and 18s, which reads as a wave running outward.
        const double delay = 1.2 + 0.15 * (r + 1);
        for (int j = 0; j < 8; ++j) {
            // The middle ring is turned by half the spacing of its eight fires, so they stand in
            // the gaps of the rings inside and outside it.
            const float a = static_cast<float>(j) * kPi / 4.0f + ((r % 2) ? kPi / 8.0f : 0.0f);
            const float at[3] = {point[0] + rho * Cos(a), point[1], point[2] + rho * Sin(a)};
            fire_at(at, 2.4f * s, 3.0f * s, 0.0f, 0.0f, 24, 0.04, 0.8, delay);
        }
    }
    // Timed to the large fires, 2.0 / 2.0 = 1.0 s.
    PlaySounds({L"ef078b", L"ef079"}, 1.0);
}
