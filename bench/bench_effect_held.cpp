// Cost of the two hot paths of the held effects and field magic, without a device: the dark
// spiral's 800 rising smoke puffs made in one call, and a smoke column pre-run for 180 steps of
// 1/60 s before it is handed to its holder (49 puffs, each with its draws and tweens).
//
// The spiral's baseline is the same number of plain billboards made with the same texture and a
// fade, and nothing else. The pre-run's baseline makes the puffs the pre-run makes, straight:
// each puff's five draws, the sine and cosine of the angle it stands at, its billboard and its
// three tweens (rise, growth, fade), without the fire or its steps (a baseline of plain faded
// billboards, as the spiral's, did neither the draws, the sines nor two of the three tweens
// every puff must have).
//
// Where the time goes: both sides pay the billboard construction, the batch manager's insertion
// and the texture lookup by name; the spiral adds per puff its random draws, a sine and cosine of
// its drift (and of each ring point's angle), the camera turn applied once per ring point and the
// ballistic, growth and fade slots, and the pre-run adds the fire's 180 steps, each asking its
// every-period count, and the recipe's call a puff. The sines were an eighth of the spiral's time
// while they went through the x87's fsin (1.5x); the effects' own float sine gives the same
// floats at a fraction of that.
#include <benchmark/benchmark.h>

#include "effect_engine/effect.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/float_trig.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual2/effect_frame.h"
#include "effect/visual2/held_field.h"
#include "effect/visual2/webs.h"

namespace {

const float kAt[3] = {0.0f, 0.0f, 0.0f};

void BM_EffectDarkSpiral(benchmark::State& state)
{
    for (auto _ : state) {
        SpawnDarkSpiral(kAt, 3.0f, 12.0f, 6.2831855f, 0.9);
        state.PauseTiming();
        ResetEffectEngine();
        state.ResumeTiming();
    }
    state.counters["puffs"] = 800;
}

void BM_EffectGroundFirePrerun(benchmark::State& state)
{
    for (auto _ : state) {
        efEffect::CGroundFire fire(kAt, 0xA0A0A0A0u, false, 1.0f, 27.0f);
        PrerunGroundFire(fire, 180);
        state.PauseTiming();
        ResetEffectEngine();
        state.ResumeTiming();
    }
    state.counters["steps"] = 180;
}

// n plain "smoke_00" billboards with a fade: the spiral's floor.
void plain_billboards(benchmark::State& state, int n)
{
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const BillboardParams p = efEffect::ChildParams(kAt, 1.0f, 1.0f, 0xC8000000u);
            if (CBillboard* b = efEffect::SpawnChildBillboard(2, p, 0.6, L"smoke_00")) {
                const float rise = 0.2f, fall = 0.6f;
                b->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
            }
        }
        state.PauseTiming();
        ResetEffectEngine();
        state.ResumeTiming();
    }
}

void BM_EffectDarkSpiral_Baseline(benchmark::State& state) { plain_billboards(state, 800); }

// The puffs the fire's pre-run makes, each made straight with the recipe's draws, sine, cosine
// and tweens (the same fire: colour, puff size 1, rise 27, 3 s puffs of kind 2, aged as the
// pre-run ages them), how many the pre-run makes.
void BM_EffectGroundFirePrerun_Baseline(benchmark::State& state)
{
    int puffs = 0;
    {
        efEffect::CGroundFire fire(kAt, 0xA0A0A0A0u, false, 1.0f, 27.0f);
        PrerunGroundFire(fire, 180);
        puffs = g_vertexMgrs[2] ? static_cast<int>(g_vertexMgrs[2]->LiveCount()) : 0;
        ResetEffectEngine();
    }
    const float size = 1.0f, rise = 27.0f, life = 3.0f, turn = 6.2831855f;
    for (auto _ : state) {
        for (int i = 0; i < puffs; ++i) {
            const float w = (0.6f + 0.3f * rand_range_float(g_effectUnitRange)) * size;
            BillboardParams p = efEffect::ChildParams(kAt, w, w, 0xA0A0A0A0u);
            p.angle = turn * rand_range_float(g_effectUnitRange);
            const float theta = turn * rand_range_float(g_effectTurnRange);
            const float r = rand_range_float(g_effectUnitRange) * size;
            p.position[0] = kAt[0] + r * CosOfFloat(theta);
            p.position[2] = kAt[2] + r * SinOfFloat(theta);
            CBillboard* b = efEffect::SpawnChildBillboard(2, p, life, L"smoke_00");
            if (!b)
                continue;
            const float velocity[3] = {0.0f, size / life, 0.0f};
            const float acceleration[3] = {
                0.0f, (0.75f + 0.5f * rand_range_float(g_effectUnitRange)) * rise / (life * life), 0.0f};
            const float grown[2] = {2.4f * w, 2.4f * w};
            const float fadeRise = 0.2f, fadeFall = 0.6f;
            b->m_tweens[kTweenPosition].Set(TweenBallistic, EaseLinear, velocity, 3, acceleration, 3);
            b->m_tweens[kTweenSize].Set(TweenLerpVec2, EaseLinear, grown, 2);
            b->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &fadeRise, 1, &fadeFall, 1);
            b->m_elapsed = 3.0 - static_cast<double>(i) * 0.06;
        }
        state.PauseTiming();
        ResetEffectEngine();
        state.ResumeTiming();
    }
    state.counters["puffs"] = puffs;
}

} // namespace

BENCHMARK(BM_EffectDarkSpiral)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectDarkSpiral_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectGroundFirePrerun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectGroundFirePrerun_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
