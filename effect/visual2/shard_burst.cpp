// Shard bursts, rising streaks and the shard tornado.
#include "effect/visual2/shard_burst.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual2/elemental.h"
#include "effect/visual2/wind_twister.h"

#include <cmath>

using namespace efEffect::kit;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

// Throws textured shards along curved paths and combines such bursts into a tornado. A burst
// scatters its shards at random around the point and gives each a complete path, turn and fade at
// creation, so no later control is needed. The tornado stacks three bursts, climbing wind rings
// and a twister over one shared column height. The rising streaks are a separate layer that the
// tornado does not use.
void SpawnShardBurst(const float* point, double lifetime, double delay, float size, float radius, float height)
{
    const float r = radius, h = height;
    for (int i = 0; i < 30; ++i) {
        const double life = (0.8 + 0.4 * Random01()) * lifetime;
        const float w = (0.8f + 0.4f * DrawUnit()) * size;
        const float f = kTwoPi * DrawUnit();
        // Picks one of four neighbouring cells in the second row of a 4 by 4 texture grid; cell 2
        // spans u 0.5 to 0.75 and v 0.25 to 0.5.
        const int cell = rand_range_int(0, 2147483647) % 4;
        const float t = kTwoPi * DrawTurn();
        const float c = Cos(t), e = Sin(t);
        const float q0 = (0.9f + 0.2f * DrawUnit()) * r / 2.0f;
        const float start[3] = {point[0] + c * q0, point[1] + (1.4f + 0.2f * DrawUnit()) * h, point[2] + e * q0};
        BillboardParams params = Params(start, w, w, 0xFFFFFFFFu, f);
        params.uv[0] = 0.25f * static_cast<float>(cell);
        params.uv[1] = 0.25f;
        params.uv[2] = params.uv[0] + 0.25f;
        params.uv[3] = 0.5f;
        CBillboard* shard = efEffect::SpawnChildBillboard(2, params, life, L"kyper0");
        if (!shard)
            continue;
        const float q1 = (0.8f + 0.4f * DrawUnit()) * r;
        // Start, control and end share the angle t, so the path stays in one vertical plane
        // through the point. With middle draws it starts at half the radius and 1.5 h, swoops down
        // towards the control at ground level, and ends at 1.5 r and 0.5 h. The control only pulls
        // the curve: its lowest point is about 0.375 h.
        const float control[3] = {point[0] + c * q1, point[1], point[2] + e * q1};
        const float q2 = (1.3f + 0.4f * DrawUnit()) * r;
        const float end[3] = {point[0] + c * q2, point[1] + (0.4f + 0.2f * DrawUnit()) * h, point[2] + e * q2};
        shard->m_tweens[kTweenPosition].Set(TweenVec3Bezier, EaseLinear, control, 3, end, 3);
        // The shard turns at most 60 degrees either way from its starting angle f.
        const float turned = f + (2.0f * DrawUnit() - 1.0f) * kPi / 3.0f;
        shard->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
        Fade(shard, 0.2f, 0.8f);
        // Starts are scattered between delay and delay + 0.6 s; a delay of 0.3 gives 0.3 to 0.9 s.
        shard->m_elapsed = -(0.6 - 0.6 * Random01() + delay);
    }
}

void SpawnRisingStreaks(const float* point, double delay, float size, float radius)
{
    for (int i = 0; i < 30; ++i) {
        const float l = (0.7f + 0.7f * DrawUnit()) * size;
        const float k = 0.9f + 0.1f * DrawUnit();
        const float t = kTwoPi * DrawTurn();
        const float q = k * radius;
        const float start[3] = {point[0] + q * Cos(t), point[1], point[2] + q * Sin(t)};
        const BillboardParams params = Params(start, 0.3f * l, 4.0f * l, 0x7864FA14u);
        auto* streak = static_cast<CPrimitive*>(
            efEffect::AdoptChild(new CPrimitive(&params, 5, false, nullptr, 0, 0.5), L"ball_03"));
        if (!streak)
            continue;
        const float end[3] = {point[0] + 1.25f * q * Cos(t), point[1] + (3.2f + 0.8f * DrawUnit()) * radius,
                              point[2] + 1.25f * q * Sin(t)};
        MoveTo(streak, EaseLinear, end);
        Fade(streak, 0.2f, 0.8f);
        // The axis must follow the same start and end as the move, or the long side of the streak
        // would no longer point along its flight.
        const float flight[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
        NormalizeOrUp(streak->m_axis, flight);
        streak->m_alignToAxis = streak->m_faceCamera = true;
        streak->m_elapsed = -(0.6 - 0.6 * Random01() + delay);
    }
}

void SpawnShardTornado(const float* point, float scale)
{
    const float s = scale;
    for (int i = 0; i < 3; ++i) {
        const float at[3] = {point[0], point[1] + 0.4f * s * static_cast<float>(i), point[2]};
        const float grown = s + 0.1f * static_cast<float>(i);
        // Higher bursts are later and slightly larger. For scale 2 they sit at 0, 0.8 and 1.6 with
        // radii 2.6, 2.73 and 2.86.
        SpawnShardBurst(at, 0.6, 0.3 * i, 0.6f, 1.3f * grown, grown);
    }
    const float column = 1.1f * s + 3.3f;
    for (int c = 0; c < 20; ++c) {
        // This fraction sets both the ring's height and its timing argument, keeping the two in
        // step: ring 10 sits halfway up and its pair gets 0.5 and 0.8.
        const float f = static_cast<float>(c) / 20.0f;
        const float z = (0.6f + 0.3f * DrawUnit()) * s;
        const float at[3] = {point[0], point[1] + f * column, point[2]};
        for (int j = 0; j < 2; ++j)
            SpawnSpinningWindRing(at, z, 0x3CFFFFFFu, 5, 0.5, static_cast<double>(f) + 0.3 * j);
    }
    // The twister takes the same column height as the rings, so a change to that formula moves
    // both.
    SpawnWindTwister(point, s, column, 0.2);
    PlaySounds({L"ef073", L"ef810", L"ef098", L"ef703"}, 0.2);
}
