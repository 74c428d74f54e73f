// Frame cost of thrown missiles: a volley of 24 kunai in flight, each turned along its arc, spun
// about its own axis, lifted and drawn as a model every frame (a kunai that lands is thrown again
// at once), against its baseline: the same mesh drawn straight on the device with the same world
// matrices. Needs a display (tools/bench.sh gives every benchmark an X server); without a device
// the benchmarks say so and skip.
//
// Where the time goes: both sides pay the mesh's draw calls; the volley adds, a missile a frame,
// its path point and direction, two quaternion turns, the world matrix and the frame hierarchy's
// update before each draw, plus the state guards around it (lighting, depth, two blend states and
// the world transform read and put back). One run under Wine on a loaded machine (load about 30 on
// eight cores) gave 12.1 ms a frame against the baseline's 16.4 ms wall time and 3.6 ms against
// 3.5 ms CPU time: the flight's own work is a few percent of the CPU time of the meshes' draws,
// and the wall times of both swing with the machine's load more than they differ.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_effect_view.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/resources.h"
#include "effect/visual2/projectile.h"
#include "graphics/d3d_app.h"
#include "graphics/mesh/d3d_object.h"

namespace {

constexpr int kMissiles = 24;

bench::EffectView& view()
{
    static bench::EffectView v = [] {
        bench::EffectView opened = bench::open_effect_view(L"marovel_effect_status_bench");
        if (opened.ok)
            bench::use_demo_data();
        return opened;
    }();
    return v;
}

bool device_ready(benchmark::State& state) { return bench::effect_view_ready(state, view(), "effect status benchmark"); }

// Missile i flies across the view on its own lane, over an arc, in a second and a half.
void throw_missile(int i, double startTime)
{
    const float lane = static_cast<float>(i % 6) * 1.5f, depth = static_cast<float>(i / 6) * 2.0f;
    const float from[3] = {-10.0f, lane, depth}, to[3] = {10.0f, lane, depth};
    float apex[3];
    ArcApex(apex, from, to, 3.0f);
    auto* kunai = new efEffect::CProjectile(3, from, apex, to, 1.0f, 1.5);
    kunai->m_elapsed = startTime;
}

int live_missiles()
{
    int n = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        n += dynamic_cast<efEffect::CProjectile*>(g_effectSlots.entries[i]) != nullptr;
    return n;
}

void begin_frame(IDirect3DDevice9Ex* d)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202830u, 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void end_frame(IDirect3DDevice9Ex* d)
{
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
}

// The volley spread over the flight: missile i starts i / 24 of the way in.
void launch_volley()
{
    ResetEffectEngine();
    for (int i = 0; i < kMissiles; ++i)
        throw_missile(i, 1.5 * i / kMissiles);
    UpdateEffects(0.0);
}

void BM_EffectThrownVolley(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    launch_volley();
    for (auto _ : state) {
        begin_frame(d);
        EffectDrawContext().Begin();
        UpdateEffects(1.0 / 60);
        for (int i = live_missiles(); i < kMissiles; ++i)
            throw_missile(i, 0.0);
        EffectDrawContext().End();
        DrawEffects(0, -1);
        end_frame(d);
    }
    state.counters["missiles"] = live_missiles();
    ResetEffectEngine();
}

// The volley's meshes drawn straight: one kunai model, 24 world matrices of a frame in flight.
void BM_EffectThrownVolley_Baseline(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    launch_volley();
    for (int i = 0; i < 10; ++i)
        UpdateEffects(1.0 / 60);
    std::vector<D3DXMATRIX> worlds;
    D3DObject* model = nullptr;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* p = dynamic_cast<efEffect::CProjectile*>(g_effectSlots.entries[i])) {
            worlds.emplace_back(p->m_world);
            model = model ? model : p->m_model;
        }
    if (!model) {
        state.SkipWithError("effect status benchmark skipped: no kunai model in the demo data");
        ResetEffectEngine();
        return;
    }
    for (auto _ : state) {
        begin_frame(d);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        for (const D3DXMATRIX& world : worlds) {
            model->root_transform = world;
            model->flags |= kObjectFramesDirty;
            model->UpdateTransform(0.0);
            model->Render();
        }
        end_frame(d);
    }
    state.counters["missiles"] = static_cast<double>(worlds.size());
    ResetEffectEngine();
}

} // namespace

BENCHMARK(BM_EffectThrownVolley)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectThrownVolley_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
