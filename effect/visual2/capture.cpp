// The capture circle.
#include "effect/visual2/capture.h"

#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"

#include <cmath>
#include <cstring>

namespace efEffect {

using namespace kit;

// Draws a capture circle out of many short-lived billboards. A CHokaku emits ring images at an
// angle that advances with its elapsed time, while SpawnCaptureRing creates all its motes and
// streaks in one call and staggers them by negative elapsed times. SpawnCapture picks the colour
// from the variant and starts two rings and two such bursts together.
CHokaku::CHokaku(const float* position, std::uint32_t colour, float spin, double duration, float scale)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_scale(scale), m_colour(colour), m_spin(spin)
{
    std::memcpy(m_position, position, sizeof m_position);
}

bool CHokaku::Update(double dt)
{
    // Every returns how many intervals have passed, so a long step makes up for the rings it
    // skipped.
    for (std::uint64_t n = Every(0.1, dt); n > 0; --n) {
        const float at[3] = {m_position[0], m_position[1] + 0.3f, m_position[2]};
        // Each new image starts at the angle reached so far and turns a further 0.2 x spin during
        // its 0.5 s. The sign of the spin gives the direction for both.
        const float angle = static_cast<float>(m_elapsed) * m_spin;
        const BillboardParams params = Params(at, m_scale, m_scale, m_colour, angle);
        CBillboard* ring = AdoptChild(new CPrimitive(&params, 5, false, nullptr, 0, 0.5), L"s_ring0");
        if (!ring)
            continue;
        const float turned = angle + 0.2f * m_spin;
        ring->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
        Fade(ring, 0.1f, 0.7f);
    }
    // The last images outlive this effect by up to their own 0.5 s.
    return m_duration > m_elapsed;
}

} // namespace efEffect

using namespace efEffect::kit;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

void SpawnCaptureRing(const float* point, std::uint32_t colour, float scale, double delay)
{
    const float s = scale;
    // 60 % of the given alpha, rounded down: 100 becomes 60.
    const std::uint32_t c = WithAlpha(colour, static_cast<std::uint32_t>(std::floor(0.6 * (colour >> 24))));
    for (int i = 0; i < 60; ++i) {
        const double start = 0.01 * i + delay;
        const float a = kTwoPi * DrawTurn();
        const float r = s * DrawUnit();
        const float h = (2.0f + 0.5f * DrawUnit()) * 4.0f * s;
        const float w = (0.2f + 0.2f * DrawUnit()) * s;
        const float ground[3] = {point[0] + r * Cos(a), point[1], point[2] + r * Sin(a)};
        const float high[3] = {ground[0], ground[1] + h, ground[2]};
        // The mote is created at its high point and moved down to the ground. If it is refused,
        // the streak of the same turn is still tried.
        if (CBillboard* mote = efEffect::SpawnChildBillboard(5, Params(high, w, 2.0f * w, c), 0.7, L"ball_02")) {
            MoveTo(mote, EaseSqrt, ground);
            Grow(mote, EaseLinear, 3.0f * w, 6.0f * w);
            Fade(mote, 0.1f, 0.9f);
            mote->m_elapsed = -start;
        }
        const float w2 = (0.2f + 0.2f * DrawUnit()) * s;
        const float f = 0.9f + 0.1f * DrawUnit();
        const float b = kTwoPi * DrawTurn();
        const float hgt = (1.8f + 0.9f * DrawUnit()) * s;
        const float r1 = f * s;
        const float q1[3] = {point[0] + r1 * Cos(b), point[1], point[2] + r1 * Sin(b)};
        const float q2[3] = {point[0] + 1.25f * r1 * Cos(b), point[1] + hgt, point[2] + 1.25f * r1 * Sin(b)};
        // The start lies four times as far from q1 as q2 does. As q2 is at 1.25 x r1, the streak
        // begins at radius 2 x r1, 4 x hgt up, and flies in to radius r1.
        const float from[3] = {q2[0] + 3.0f * (q2[0] - q1[0]), q2[1] + 3.0f * (q2[1] - q1[1]),
                               q2[2] + 3.0f * (q2[2] - q1[2])};
        const BillboardParams params = Params(from, 0.1f * w2, 2.0f * w2, c);
        auto* streak = static_cast<CPrimitive*>(
            efEffect::AdoptChild(new CPrimitive(&params, 5, false, nullptr, 0, 0.7), L"ball_03"));
        if (!streak)
            continue;
        // Runs along the path from landing point to start, so the picture is stretched along its
        // own flight.
        const float flight[3] = {from[0] - q1[0], from[1] - q1[1], from[2] - q1[2]};
        NormalizeOrUp(streak->m_axis, flight);
        streak->m_alignToAxis = streak->m_faceCamera = true;
        MoveTo(streak, EaseSqrt, q1);
        Fade(streak, 0.2f, 0.8f);
        streak->m_elapsed = -start;
    }
}

std::uint32_t CaptureColour(std::int32_t variant)
{
    static const std::uint32_t kColours[7] = {0x6EFA5032u, 0x823C3CFAu, 0x6432C832u, 0x64789632u,
                                              0x785032A0u, 0x6EC88232u, 0x6E64A0DCu};
    // The range test comes before the table is read; 0 and 8 both give the grey.
    return variant >= 1 && variant <= 7 ? kColours[variant - 1] : 0x64787878u;
}

void SpawnCapture(const EffectSpawnRequest& request)
{
    const float* p = request.position;
    const float s = request.scale;
    const std::uint32_t c = CaptureColour(request.variant);
    PlaySounds({L"ef805", L"ef70z2"});
    // The outer ring is 1.3 times as large, turns the other way and has half the alpha: variant 1
    // has 110, so 55 here.
    new efEffect::CHokaku(p, WithAlpha(c, (c >> 24) / 2), -1.0f, 1.0, 1.3f * s);
    new efEffect::CHokaku(p, c, 1.0f, 1.0, s);
    SpawnCaptureRing(p, c, s, 0.0);
    // The second burst starts at 0.5 s, before the last pair of the first one at 0.59 s, so the
    // two overlap.
    SpawnCaptureRing(p, c, s, 0.5);
}
