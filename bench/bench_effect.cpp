// Frame cost of the effect engine: 64 effects keeping 512 tweened billboards alive, updated and
// drawn each frame through the slot table and the batching managers, against its baseline (the
// same quads with the same textures, already projected, issued straight on the device in the same
// batches), measured in the same run on the same device; 40 live smoke columns a frame (their
// emission, ballistic puffs and colour tweens) against their puffs drawn directly; and a fire
// storm held at its peak (bolts raining while impacts land) against its billboards and
// primitives drawn directly; bolt volleys in flight against their quads drawn directly; and the
// star of rising pillars at its peak against its streak quads and tubes drawn directly. Needs a
// display (tools/bench.sh gives every benchmark an X server);
// without a device the benchmarks say so and skip.
//
// Where the time goes: the layer's own work each frame (seven tween slots a billboard, the
// projection of its position and corners into the shared buffer, the passes over the slot table)
// is what BM_EffectBillboardsUpdateAndBuild measures alone, tens of microseconds; the device calls
// are the same in both frame benchmarks, so their ratio stays near 1. The fire storm's pieces
// change texture, vertex format and depth flag often (about 90 batches a frame), which both sides
// pay; the layer adds the emission of some five bolts a frame with their after-image trails, a
// texture lookup by name for every new piece and the tweens of about 1,800 pieces (under a loaded
// Wine the ratio was about 1.8). A bolt volley's level-3 bolts start a ring (a tube mesh) every
// 0.03 s and fade each ring's alpha every frame: a ring takes the buffers of one that ended, and
// its vertices, kept in memory, are written whole with a discarding lock, so no lock waits for a
// draw. The baseline draws the rings' meshes too, and what the bolts draw themselves: their
// beams' ribbons (as each beam builds them for the frame), the beams' heads and the bolts' glows
// (about 1.3 under a loaded Wine; 2.4 against a baseline without the rings, 1.45 without the
// bolts' own pieces). The star of pillars starts a tube mesh for each tube, some twenty a frame
// (from the buffers of ended ones), and tweens about 1,400 streaks, where the baseline only
// draws the meshes and quads (about 2 under Wine). Under Wine with a software
// rasteriser whole runs of both vary several-fold with the machine's load.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_effect_view.h"
#include "effect_engine/beam.h"
#include "effect_engine/billboard.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/vertex_mgr.h"
#include "effect_engine/resources.h"
#include "effect/visual/arrow.h"
#include "effect/visual/fire_storm.h"
#include "effect/visual/smoke.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "effect/visual2/effect_frame.h"
#include "effect/visual2/upper.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"

namespace {

constexpr int kEffects = 64, kBillboardsEach = 8, kTextures = 4;

// An effect that keeps its eight billboards moving for as long as the benchmark runs.
class CSwarm : public efEffect::CFrameEffect {
public:
    CSwarm(int index, D3DTexture* texture) : CFrameEffect(kEffectUpdateOnlyGroup)
    {
        for (int i = 0; i < kBillboardsEach; ++i) {
            const float position[3] = {static_cast<float>(index % 8) * 2.0f - 7.0f, static_cast<float>(i) * 0.5f,
                                       static_cast<float>(index / 8) * 1.5f};
            BillboardParams p = efEffect::ChildParams(position, 0.4f, 0.4f, 0xC0FFFFFFu);
            auto* b = new CBillboard(&p, 2, 1.0e9);
            const float velocity[3] = {0.01f, 0.02f * static_cast<float>(i % 3), 0.0f};
            b->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EaseLinear, velocity, 3);
            const float spin = 0.5f;
            b->m_tweens[kTweenAngle].Set(TweenVelocityFloat, EaseLinear, &spin, 1);
            texture->AddRef();
            b->m_texture = texture;
            register_effect(b);
        }
    }
    bool Update(double) override { return true; }
};

struct Scene {
    bench::EffectView view;
    std::vector<D3DTexture*> textures;

    Scene() : view(bench::open_effect_view(L"marovel_effect_bench"))
    {
        if (!view.ok)
            return;
        for (int i = 0; i < kTextures; ++i) {
            D3DTexture* t = nullptr;
            if (FAILED(D3D_CreateTexture(64, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t))) {
                view = {false, "no texture"};
                return;
            }
            t->ColorFill(nullptr, 0x80FF4020u + 0x3000u * static_cast<unsigned>(i));
            textures.push_back(t);
        }
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

bool device_ready(benchmark::State& state) { return bench::effect_view_ready(state, scene().view, "effect benchmark"); }

void set_states(IDirect3DDevice9* d)
{
    // The world transform is the identity in a game frame; the device's starting one is not
    // (and drawing under it costs Wine a software path even for pre-transformed vertices).
    const D3DMATRIX identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void build_swarms(Scene& s)
{
    ResetEffectEngine();
    for (int i = 0; i < kEffects; ++i)
        new CSwarm(i, s.textures[static_cast<size_t>(i % kTextures)]);
    UpdateEffects(0.0);
}

void BM_EffectBillboards(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    build_swarms(scene());
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    for (auto _ : state) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202830u, 1.0f, 0);
        d->BeginScene();
        set_states(d);
        EffectDrawContext().Begin();
        UpdateEffects(1.0 / 60);
        EffectDrawContext().End();
        for (int group : {0, 6, 2, 5, 8})
            DrawEffects(group, -1);
        d->EndScene();
        d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.counters["billboards"] = g_vertexMgrs[2] ? g_vertexMgrs[2]->LiveCount() : 0;
    ResetEffectEngine();
}

// The engine's own part alone: the update pass and the building of the batches, no device.
void BM_EffectBillboardsUpdateAndBuild(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    build_swarms(scene());
    std::vector<BillboardVertex> vertices(4);
    for (auto _ : state) {
        EffectDrawContext().Begin();
        UpdateEffects(1.0 / 60);
        for (CBillboard* b : g_vertexMgrs[2]->m_billboards)
            if (b)
                benchmark::DoNotOptimize(b->BuildVertices(vertices.data()));
    }
    ResetEffectEngine();
}

// The quads of one kind's manager as the engine built them this frame, in the engine's batches.
struct batch_t {
    IDirect3DBaseTexture9* texture;
    std::vector<BillboardVertex> vertices;
};

std::vector<batch_t> capture_batches(int kind)
{
    std::vector<batch_t> batches;
    if (!g_vertexMgrs[kind])
        return batches;
    for (CBillboard* b : g_vertexMgrs[kind]->m_billboards) {
        if (!b)
            continue;
        IDirect3DBaseTexture9* texture = b->m_texture ? b->m_texture->texture.get() : nullptr;
        if (batches.empty() || batches.back().texture != texture || batches.back().vertices.size() == 1024)
            batches.push_back({texture, {}});
        BillboardVertex v[4];
        const int n = b->BuildVertices(v);
        batches.back().vertices.insert(batches.back().vertices.end(), v, v + n);
    }
    return batches;
}

// Two triangles a quad for 256 quads of four vertices each.
std::vector<std::uint16_t> quad_indices()
{
    std::vector<std::uint16_t> indices;
    for (std::uint16_t q = 0; q < 256; ++q) {
        const std::uint16_t i = static_cast<std::uint16_t>(q * 4);
        for (std::uint16_t k : {i, std::uint16_t(i + 1), std::uint16_t(i + 2), std::uint16_t(i + 2),
                                std::uint16_t(i + 1), std::uint16_t(i + 3)})
            indices.push_back(k);
    }
    return indices;
}

// Draws captured batches straight on the device, frame after frame, with the batch's states.
void draw_batches(benchmark::State& state, const std::vector<batch_t>& batches)
{
    const std::vector<std::uint16_t> indices = quad_indices();
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    for (auto _ : state) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202830u, 1.0f, 0);
        d->BeginScene();
        set_states(d);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetFVF(kBillboardFVF);
        for (const batch_t& batch : batches) {
            d->SetTexture(0, batch.texture);
            d->SetRenderState(D3DRS_ZENABLE, TRUE);
            const UINT n = static_cast<UINT>(batch.vertices.size());
            d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, n, n / 2, indices.data(), D3DFMT_INDEX16,
                                      batch.vertices.data(), sizeof(BillboardVertex));
        }
        d->EndScene();
        d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.counters["batches"] = static_cast<double>(batches.size());
}

// The same quads: the vertices the engine built in one frame, with their textures, drawn in the
// same batches with the same states, without the slot table, tweens, projection or managers.
void BM_EffectBillboards_Baseline(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    build_swarms(scene());
    EffectDrawContext().Begin();
    UpdateEffects(1.0 / 60);
    const std::vector<batch_t> batches = capture_batches(2);
    ResetEffectEngine();
    draw_batches(state, batches);
}

// The demo data, read once for every benchmark that takes its textures by name.
void use_demo_data_once()
{
    static const bool data = [] {
        bench::use_demo_data();
        return true;
    }();
    (void)data;
}

// Smoke columns: 40 live at every frame (a column ends after 0.4 s of its time and a new one
// takes its place), each throwing one or two puffs a frame that live on in the kind-2 manager.
constexpr int kSmokeColumns = 40;

void top_up_smoke()
{
    int live = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        live += dynamic_cast<efEffect::CSmoke*>(g_effectSlots.entries[i]) != nullptr;
    for (int i = live; i < kSmokeColumns; ++i) {
        const float at[3] = {static_cast<float>(i % 8) * 2.0f - 7.0f, 0.0f, static_cast<float>(i / 8) * 1.5f};
        SpawnSmokeColumn(at, 0xC0F0F0F0u, 1.0f);
    }
}

// One frame of effects: the update pass (then `after`, which may top effects up) and, when
// drawing, the groups a core's 3D layer draws, presented.
void effect_frame(IDirect3DDevice9Ex* d, bool draw, void (*after)())
{
    if (draw) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202830u, 1.0f, 0);
        d->BeginScene();
        set_states(d);
    }
    EffectDrawContext().Begin();
    UpdateEffects(1.0 / 60);
    if (after)
        after();
    EffectDrawContext().End();
    if (!draw)
        return;
    for (int group : {0, 6, 2, 5, 8})
        DrawEffects(group, -1);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
}

void smoke_frame(IDirect3DDevice9Ex* d, bool draw) { effect_frame(d, draw, top_up_smoke); }

// Starts the columns and runs a second of frames, so the puffs are at their steady number. The
// puffs' "smoke" comes from the demo data, kept loaded as in a scene.
void warm_smoke(IDirect3DDevice9Ex* d)
{
    ResetEffectEngine();
    use_demo_data_once();
    g_effectResources.AddTexture(L"smoke");
    top_up_smoke();
    UpdateEffects(0.0);
    for (int i = 0; i < 60; ++i)
        smoke_frame(d, false);
}

void BM_EffectSmokeColumns(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    warm_smoke(d);
    for (auto _ : state)
        smoke_frame(d, true);
    state.counters["puffs"] = g_vertexMgrs[2] ? g_vertexMgrs[2]->LiveCount() : 0;
    ResetEffectEngine();
}

// The puffs of a steady frame of the columns, drawn directly in the engine's batches.
void BM_EffectSmokeColumns_Baseline(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    warm_smoke(D3D_GetDevice());
    EffectDrawContext().Begin();
    const std::vector<batch_t> batches = capture_batches(2);
    // The batches point at the engine's textures: they are drawn before the engine lets go.
    draw_batches(state, batches);
    ResetEffectEngine();
}

// The fire storm at its peak: from 1.2 s to 1.5 s of its time bolts rain (one every 0.015 s, each
// with its after-image trail and sparks) while impacts land (one every 0.05 s); the storm is wound
// back to 1.2 s whenever it passes 1.5 s, so every frame is a peak frame.
efEffect::CSpecialFire* g_storm = nullptr;

void storm_frame(IDirect3DDevice9Ex* d, bool draw)
{
    if (g_storm && g_storm->m_elapsed > 1.5)
        g_storm->m_elapsed = 1.2;
    effect_frame(d, draw, nullptr);
}

void warm_storm(IDirect3DDevice9Ex* d)
{
    ResetEffectEngine();
    use_demo_data_once();
    for (const wchar_t* name : {L"smoke", L"ball_02", L"ball_05", L"circle_02", L"circle_10", L"stone_01",
                                L"explo_16"})
        g_effectResources.AddTexture(name);
    const float at[3] = {0.0f, 0.0f, 0.0f};
    g_storm = new efEffect::CSpecialFire(at, -0.471238941f);
    UpdateEffects(0.0);
    for (int i = 0; i < 80; ++i)
        storm_frame(d, false);
}

void end_storm()
{
    g_storm = nullptr;
    ResetEffectEngine();
}

void BM_EffectFireStorm(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    warm_storm(d);
    for (auto _ : state)
        storm_frame(d, true);
    std::uint32_t pieces = 0;
    for (CVertexMgr* manager : g_vertexMgrs)
        pieces += manager ? manager->LiveCount() : 0;
    state.counters["pieces"] = pieces;
    end_storm();
}

// What every manager of a steady storm frame drew, as raw batches of one vertex format,
// texture and depth flag each.
struct raw_batch_t {
    IDirect3DBaseTexture9* texture;
    DWORD fvf;
    UINT stride;
    BOOL z_enable;
    std::vector<unsigned char> bytes;
};

std::vector<raw_batch_t> capture_raw_batches()
{
    std::vector<raw_batch_t> batches;
    for (int kind : {0, 6, 2, 5, 8}) {
        if (!g_vertexMgrs[kind])
            continue;
        for (CBillboard* b : g_vertexMgrs[kind]->m_billboards) {
            if (!b)
                continue;
            IDirect3DBaseTexture9* texture = b->m_texture ? b->m_texture->texture.get() : nullptr;
            const UINT stride = b->GetStride();
            const BOOL z = b->m_zEnable ? TRUE : FALSE;
            if (batches.empty() || batches.back().texture != texture || batches.back().fvf != b->GetFVF() ||
                batches.back().z_enable != z || batches.back().bytes.size() >= size_t(1024) * stride)
                batches.push_back({texture, b->GetFVF(), stride, z, {}});
            unsigned char v[4 * 32];
            const int n = b->BuildVertices(v);
            batches.back().bytes.insert(batches.back().bytes.end(), v, v + size_t(n) * stride);
        }
    }
    return batches;
}

// Draws raw batches straight on the device, each with its format, texture and depth flag.
void issue_raw_batches(IDirect3DDevice9Ex* d, const std::vector<raw_batch_t>& batches,
                       const std::vector<std::uint16_t>& indices)
{
    for (const raw_batch_t& batch : batches) {
        d->SetFVF(batch.fvf);
        d->SetTexture(0, batch.texture);
        d->SetRenderState(D3DRS_ZENABLE, batch.z_enable);
        const UINT n = static_cast<UINT>(batch.bytes.size() / batch.stride);
        d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, n, n / 2, indices.data(), D3DFMT_INDEX16,
                                  batch.bytes.data(), batch.stride);
    }
}

// The batches as whole frames, frame after frame.
void draw_raw_batches(benchmark::State& state, const std::vector<raw_batch_t>& batches)
{
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    const std::vector<std::uint16_t> indices = quad_indices();
    for (auto _ : state) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202830u, 1.0f, 0);
        d->BeginScene();
        set_states(d);
        issue_raw_batches(d, batches, indices);
        d->EndScene();
        d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.counters["batches"] = static_cast<double>(batches.size());
}

// The storm's pieces of one steady frame, drawn straight on the device in the same batches with
// the same states: no slot table, emission, tweens, projection or managers.
void BM_EffectFireStorm_Baseline(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    warm_storm(d);
    EffectDrawContext().Begin();
    const std::vector<raw_batch_t> batches = capture_raw_batches();
    draw_raw_batches(state, batches);
    end_storm();
}

// Bolt volleys: a level-3 volley of magic bolts across the view every 0.25 s, so two fly at a
// time with their beams, glowing motes and trail sparks and rings, over the launch flashes of the
// latest.
double g_volleyClock = 0.0;

void launch_volley()
{
    const float start[3] = {-12.0f, 1.0f, 2.0f}, target[3] = {12.0f, 1.0f, 2.0f};
    SpawnArrowShot3(true, 0.5, start, target, 1.0f);
}

void volley_after()
{
    g_volleyClock += 1.0 / 60;
    if (g_volleyClock >= 0.25) {
        g_volleyClock -= 0.25;
        launch_volley();
    }
}

void warm_volley(IDirect3DDevice9Ex* d)
{
    ResetEffectEngine();
    use_demo_data_once();
    for (const wchar_t* name : {L"beam_00", L"shine_00", L"ball_02", L"cross_00", L"hit1", L"circle_11", L"circle_04",
                                L"effect06", L"effect09"})
        g_effectResources.AddTexture(name);
    g_volleyClock = 0.0;
    launch_volley();
    UpdateEffects(0.0);
    for (int i = 0; i < 60; ++i)
        effect_frame(d, false, volley_after);
}

void BM_EffectBoltVolley(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    warm_volley(d);
    for (auto _ : state)
        effect_frame(d, true, volley_after);
    std::uint32_t pieces = 0;
    for (CVertexMgr* manager : g_vertexMgrs)
        pieces += manager ? manager->LiveCount() : 0;
    state.counters["pieces"] = pieces;
    ResetEffectEngine();
}

// A tube of a frame as the device sees it: its world transform, texture and mesh.
struct tube_draw_t {
    D3DMATRIX world;
    IDirect3DBaseTexture9* texture;
    EffectMesh* mesh;
};

// The tubes of the live model effects, as they stand (the meshes stay theirs: nothing may update
// the effects while the tubes are drawn).
std::vector<tube_draw_t> capture_tubes()
{
    std::vector<tube_draw_t> tubes;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* m = dynamic_cast<CEffectModel*>(g_effectSlots.entries[i]); m && m->m_model.m_mesh)
            tubes.push_back({m->BuildWorldMatrix(), m->m_texture ? m->m_texture->texture.get() : nullptr,
                             m->m_model.m_mesh.get()});
    return tubes;
}

// Draws the tubes straight on the device and puts the world transform back.
void draw_tubes(IDirect3DDevice9Ex* d, const std::vector<tube_draw_t>& tubes)
{
    static const D3DMATRIX identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const tube_draw_t& tube : tubes) {
        d->SetTransform(D3DTS_WORLD, &tube.world);
        d->SetTexture(0, tube.texture);
        tube.mesh->Draw();
    }
    d->SetTransform(D3DTS_WORLD, &identity);
}

// A bolt of a frame as the device sees what it draws itself: its beam's texture and depth flag,
// the beam ribbon's strips, the beam's heads (each head, then its brighter core drawn with the
// colour times four) and the bolt's glow.
struct bolt_draw_t {
    struct strip_t {
        std::vector<unsigned char> bytes;
        UINT points;
        bool last;
    };
    struct quad_t {
        IDirect3DBaseTexture9* texture;
        DWORD fvf;
        UINT stride;
        bool core;
        BOOL z_enable;
        unsigned char bytes[4 * 32];
        int vertices;
    };
    IDirect3DBaseTexture9* texture = nullptr;
    BOOL z_enable = TRUE;
    std::vector<strip_t> strips;
    std::vector<quad_t> heads;
    std::vector<quad_t> glow;
};

bolt_draw_t::quad_t quad_of(CBillboard& b, bool core, BOOL z_enable)
{
    bolt_draw_t::quad_t q{b.m_texture ? b.m_texture->texture.get() : nullptr, b.GetFVF(), b.GetStride(), core,
                          z_enable, {}, 0};
    q.vertices = b.BuildVertices(q.bytes);
    return q;
}

// What the live bolts draw themselves, as it stands.
std::vector<bolt_draw_t> capture_bolts()
{
    std::vector<bolt_draw_t> bolts;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
        auto* arrow = dynamic_cast<efEffect::CArrow*>(g_effectSlots.entries[i]);
        if (!arrow)
            continue;
        bolt_draw_t& b = bolts.emplace_back();
        if (CEffectBeam* beam = arrow->m_beam; beam && (!beam->m_allExpired || !beam->m_heads.empty())) {
            b.texture = beam->m_texture ? beam->m_texture->texture.get() : nullptr;
            b.z_enable = beam->m_zEnable ? TRUE : FALSE;
            beam->BuildRibbon(
                [](void* user, const void* vertices, int points, bool last) {
                    const auto* bytes = static_cast<const unsigned char*>(vertices);
                    static_cast<bolt_draw_t*>(user)->strips.push_back(
                        {{bytes, bytes + size_t(points) * 2 * 32}, UINT(points), last});
                },
                &b);
            beam->WalkHeads(
                [](void* user, CBillboard& head, bool core) {
                    auto& bolt = *static_cast<bolt_draw_t*>(user);
                    bolt.heads.push_back(quad_of(head, core, bolt.z_enable));
                },
                &b);
        }
        if (CBillboard* glow = arrow->m_glow) {
            std::memcpy(glow->m_current.position, &arrow->m_world[12], sizeof glow->m_current.position);
            b.glow.push_back(quad_of(*glow, false, glow->m_kind != 0 ? FALSE : TRUE));
        }
    }
    return bolts;
}

void draw_quads(IDirect3DDevice9Ex* d, const std::vector<bolt_draw_t::quad_t>& quads)
{
    for (const auto& q : quads) {
        if (q.vertices <= 0)
            continue;
        d->SetRenderState(D3DRS_ZENABLE, q.z_enable);
        if (q.core)
            d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE4X);
        d->SetFVF(q.fvf);
        d->SetTexture(0, q.texture);
        if (q.vertices == 3)
            d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, q.bytes, q.stride);
        else
            d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q.bytes, q.stride);
        if (q.core)
            d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetRenderState(D3DRS_ZENABLE, TRUE);
    }
}

// Draws the bolts' own pieces straight on the device with the calls the bolts make.
void draw_bolts(IDirect3DDevice9Ex* d, const std::vector<bolt_draw_t>& bolts)
{
    for (const bolt_draw_t& bolt : bolts) {
        if (!bolt.strips.empty()) {
            d->SetTexture(0, bolt.texture);
            d->SetFVF(kBillboardFVF);
        }
        for (const auto& strip : bolt.strips) {
            if (strip.last)
                d->SetRenderState(D3DRS_ZENABLE, bolt.z_enable);
            d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2 * strip.points - 2, strip.bytes.data(), 32);
            if (strip.last)
                d->SetRenderState(D3DRS_ZENABLE, TRUE);
        }
        draw_quads(d, bolt.heads);
        draw_quads(d, bolt.glow);
    }
}

// The live tubes and the managers' quads of the frame as it stands (and its bolts' own pieces when
// asked),
// captured once and drawn straight on the device, frame after frame.
void draw_tubes_and_batches(benchmark::State& state, IDirect3DDevice9Ex* d, bool with_bolts)
{
    EffectDrawContext().Begin();
    const std::vector<raw_batch_t> batches = capture_raw_batches();
    const std::vector<tube_draw_t> tubes = capture_tubes();
    const std::vector<bolt_draw_t> bolts = with_bolts ? capture_bolts() : std::vector<bolt_draw_t>{};
    const std::vector<std::uint16_t> indices = quad_indices();
    for (auto _ : state) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202830u, 1.0f, 0);
        d->BeginScene();
        set_states(d);
        draw_tubes(d, tubes);
        issue_raw_batches(d, batches, indices);
        draw_bolts(d, bolts);
        d->EndScene();
        d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.counters["tubes"] = static_cast<double>(tubes.size());
    if (with_bolts)
        state.counters["bolts"] = static_cast<double>(bolts.size());
}

// The quads of a steady volley frame drawn directly in the managers' batches, after the level-3
// bolts' rings (tube meshes under their world transforms), then what the bolts draw themselves:
// their beams' ribbon strips and heads, as the beams build them for the frame, and their glows.
void BM_EffectBoltVolley_Baseline(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    warm_volley(d);
    draw_tubes_and_batches(state, d, true);
    ResetEffectEngine();
}

// The star of pillars at its peak: about 0.25 to 0.4 s after it is cast the magic circle, the
// star's inner pillars and the first of the ring's stand at once (some forty pillars, each making
// a tube every 0.05 s and a streak every 0.005 s). Every nine frames the star is cast again and
// brought back to 0.25 s outside the timing, so every measured frame is a peak frame.
int g_pentagramFrames = 0;

void cast_pentagram(IDirect3DDevice9Ex* d)
{
    ResetEffectEngine();
    const float at[3] = {0.0f, 0.0f, 4.0f};
    SpawnUpperPentagram(at, 0.6f);
    UpdateEffects(0.0);
    for (int i = 0; i < 15; ++i)
        effect_frame(d, false, nullptr);
    g_pentagramFrames = 0;
}

void warm_pentagram(IDirect3DDevice9Ex* d)
{
    use_demo_data_once();
    ResetEffectEngine();
    for (const wchar_t* name : {L"magic_00", L"effect09", L"ball_02"})
        g_effectResources.AddTexture(name);
    cast_pentagram(d);
}

void BM_EffectPentagram(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    warm_pentagram(d);
    std::uint32_t pieces = 0;
    for (auto _ : state) {
        if (++g_pentagramFrames > 9) {
            state.PauseTiming();
            cast_pentagram(d);
            state.ResumeTiming();
        }
        effect_frame(d, true, nullptr);
        pieces = g_vertexMgrs[5] ? g_vertexMgrs[5]->LiveCount() : 0;
    }
    state.counters["streaks"] = pieces;
    ResetEffectEngine();
}

// The peak frame's streak quads in the managers' batches and its tubes' meshes, drawn straight on
// the device: no pillars, slot table, emission, tweens, projection or managers.
void BM_EffectPentagram_Baseline(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    warm_pentagram(d);
    for (int i = 0; i < 4; ++i)
        effect_frame(d, false, nullptr);
    draw_tubes_and_batches(state, d, false);
    ResetEffectEngine();
}

} // namespace

BENCHMARK(BM_EffectBillboards)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBillboards_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBillboardsUpdateAndBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectSmokeColumns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectSmokeColumns_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectFireStorm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectFireStorm_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBoltVolley)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBoltVolley_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectPentagram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectPentagram_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
