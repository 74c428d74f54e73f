// Cost of the two hot paths of the held effects and field magic, without a device: the dark
// spiral's 800 rising smoke puffs made in one call, and a smoke column pre-run for 180 steps of
// 1/60 s before it is handed to its holder (about fifty puffs, each with its draws and tweens),
// against their baseline: the same number of plain billboards made with the same texture and a
// fade, and nothing else.
//
// Where the time goes: both sides pay the billboard construction, the batch manager's insertion
// and the texture lookup by name; the spiral adds per puff its random draws, a sine and cosine of
// its drift (and of each ring point's angle), the camera turn applied once per ring point and the
// ballistic, growth and fade slots, and the pre-run adds the fire's update and its every-period
// count per step. The sines were an eighth of the spiral's time while they went through the
// x87's fsin (1.5x); the effects' own float sine gives the same floats at a fraction of that.
#include <benchmark/benchmark.h>

#include "effect_engine/effect.h"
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

// n plain "smoke_00" billboards with a fade: the floor under both.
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
void BM_EffectGroundFirePrerun_Baseline(benchmark::State& state) { plain_billboards(state, 50); }

} // namespace

BENCHMARK(BM_EffectDarkSpiral)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectDarkSpiral_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectGroundFirePrerun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectGroundFirePrerun_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
