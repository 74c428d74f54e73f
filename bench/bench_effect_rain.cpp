// Frame cost of the curse rain at its peak: 350 drops a second, each a falling streak, six ripples,
// four droplets and four dark tubes, so that about a second in some 4,000 quads and 1,400 tube
// models live at once; a frame steps the rain (making about six drops), advances every child and
// draws them. Against its baseline: the same frames' children only drawn (the vertex managers'
// batches and the tube models' draws), the rain stepped between the timed draws as the game's
// loop steps it. Needs a display (tools/bench.sh gives every benchmark an X server); without a
// device the benchmarks say so and skip.
//
// Where the time goes: both sides pay the batches and the tube draws; the rain adds the creation
// of every drop's fifteen children (a tube builds its mesh of 12 segments), the tweens of every
// live child and the deletion of the ones that end. The timed frames run from the rain's first
// second to its end and hold more children than its first second's frame (some 4,600 quads and
// 1,630 tubes against 3,760 and 1,400), so the baseline draws those frames, not that one frozen.
// Under Wine the main thread's time is mostly the driver (the software rasteriser, wined3d) and
// Wine's heap: its allocator walks long free lists once the rain's thousands of small blocks
// have come and gone, about a third of the main thread's samples, against some 6 % in the
// game's own code.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>

#include "bench/bench_device.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual2/curse_rain.h"
#include "graphics/d3d_app.h"

namespace {

constexpr UINT kWidth = 1280, kHeight = 720;

struct Scene {
    bool ok = false;
    std::string why;

    Scene()
    {
        why = bench::open_device(L"marovel_effect_rain_bench", kWidth, kHeight, true);
        if (!why.empty())
            return;
        bench::use_demo_data();
        D3D_SetViewport({0, 0, kWidth, kHeight, 0.0f, 1.0f});
        D3D_SetLookAt(D3DXVECTOR3(0, 14, -40), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
        D3D_SetPerspective(0.7853982f, float(kWidth) / float(kHeight), 0.5f, 500.0f);
        ok = true;
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

bool device_ready(benchmark::State& state)
{
    const Scene& s = scene();
    if (!s.ok)
        state.SkipWithError(("curse rain benchmark skipped: " + s.why).c_str());
    return s.ok;
}

void start_rain()
{
    EffectSpawnRequest r;
    r.id = 426;
    new efEffect::CCurseRain(r);
}

bool raining()
{
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (dynamic_cast<efEffect::CCurseRain*>(g_effectSlots.entries[i]))
            return true;
    return false;
}

// A rain run up to its peak, a second after its start.
void rain_at_peak()
{
    ResetEffectEngine();
    start_rain();
    UpdateEffects(0.0);
    for (int i = 0; i < 60; ++i)
        UpdateEffects(1.0 / 60);
}

void draw_all(IDirect3DDevice9Ex* d)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF606870u, 1.0f, 0);
    d->BeginScene();
    for (int group = 0; group < kEffectGroupCount; ++group)
        DrawEffects(group, -1);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
}

int live_models()
{
    int n = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        n += dynamic_cast<CEffectModel*>(g_effectSlots.entries[i]) != nullptr;
    return n;
}

void count_children(benchmark::State& state)
{
    std::uint32_t quads = 0;
    for (const CVertexMgr* manager : g_vertexMgrs)
        quads += manager ? manager->LiveCount() : 0;
    state.counters["quads"] = quads;
    state.counters["tubes"] = live_models();
}

void BM_EffectCurseRain(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    rain_at_peak();
    int frames = 0;
    for (auto _ : state) {
        EffectDrawContext().Begin();
        UpdateEffects(1.0 / 60);
        EffectDrawContext().End();
        draw_all(d);
        // Hold the peak: a rain that ran out starts again a second back.
        if (++frames % 60 == 0 && !raining()) {
            state.PauseTiming();
            rain_at_peak();
            state.ResumeTiming();
        }
    }
    count_children(state);
    ResetEffectEngine();
}

// The same frames drawn alone: the rain is stepped between the timed draws, as the game's loop
// steps it, so each draw holds the children of the frame the game's loop draws at that point.
void BM_EffectCurseRain_Baseline(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    rain_at_peak();
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EffectDrawContext().Begin();
        UpdateEffects(1.0 / 60);
        EffectDrawContext().End();
        state.ResumeTiming();
        draw_all(d);
        if (++frames % 60 == 0 && !raining()) {
            state.PauseTiming();
            rain_at_peak();
            state.ResumeTiming();
        }
    }
    count_children(state);
    ResetEffectEngine();
}

} // namespace

BENCHMARK(BM_EffectCurseRain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectCurseRain_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
