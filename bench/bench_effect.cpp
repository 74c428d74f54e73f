// Frame cost of the effect engine: 64 effects keeping 512 tweened billboards alive, updated and
// drawn each frame through the slot table and the batching managers, against its baseline (the
// same quads with the same textures, already projected, issued straight on the device in the same
// batches), measured in the same run on the same device; 40 live smoke columns a frame (their
// emission, ballistic puffs and colour tweens) against their puffs drawn directly; a fire storm
// held at its peak (bolts raining while impacts land) and bolt volleys in flight, each against
// its own frames: the device calls of the frames it draws first after the same warm-up, recorded
// through the recording wrapper and replayed in turn straight on the device without the calls
// that set a state to what it already held; and the star of rising pillars at its peak against
// its own frames recorded in the same way, with the writes into its tubes' buffers. Needs a
// display (tools/bench.sh gives every benchmark an X server); without a device the benchmarks say
// so and skip.
//
// Where the time goes: the layer's own work each frame (seven tween slots a billboard, the
// projection of its position and corners into the shared buffer, the passes over the slot table)
// is what BM_EffectBillboardsUpdateAndBuild measures alone, tens of microseconds; the device calls
// are the same in both frame benchmarks, so their ratio stays near 1.
// The fire storm's held peak settles at some 2,050 pieces, drawn in some 640 batches a frame: a
// manager takes the entries of ended pieces again for new ones, so textures alternate along its
// array and a batch holds three quads on average; that order is the order in which the pieces
// blend, so the batches stay as they are and both sides draw them. Under Wine the device is the
// frame: more than nine tenths of the main thread's samples are inside wined3d (handing the draws
// to its command thread and waiting for it and the rasteriser's threads), and the layer's own
// work (the emission of some five bolts a frame with their after-image trails and sparks, the
// impacts, the texture lookup by name of every new piece, the tweens and projection of every
// piece, the batching) is about 2 % of them: some 0.4 ms a frame, what
// BM_EffectFireStormUpdateAndBuild times without the device. The ratio sits near 1 (from 0.9 to
// 1.1 under a load of 40 on 15 cores). One recorded frame would not do: the warm-up runs the
// held peak until the impacts' pieces stop piling up (a frame after the first 80 has some 1,650
// pieces in 90 batches, far lighter than the frames timed), and the frames differ from one another.
// A bolt volley's level-3 bolts start a ring (a tube mesh) every 0.03 s and fade each ring's
// alpha every frame: a ring takes the buffers of one that ended, and its vertices, kept in
// memory, are written whole with a discarding lock, so no lock waits for a draw; each ring is
// drawn under its texture transform. The recorded frames cover two volleys' 0.25 s, every moment
// of a flight (one frame is one moment of it, and a light one). What the volley still sets to the
// value it holds, some 200 calls a frame, are the guards around each ring's draw (culling, depth,
// addressing and lighting set and put back), which in a battle put back what the field set; the
// ratio sits near 1 (0.9 at the same load).
// The star of pillars starts a tube mesh for each tube, some twenty a frame (from the buffers of
// ended ones), and tweens about 1,600 streaks, where the baseline only replays the draws and the
// buffer writes. Under Wine with a software rasteriser whole runs of both vary several-fold
// with the machine's load. Its counters "blocks_taken" and "blocks_given" are the heap blocks a
// timed frame takes and gives back (operator new and delete, counted for the whole program):
// some 266 and 86 a peak frame when each streak, tube, mesh and mesh's vertices took a block of
// its own and every tube and new pillar looked its picture up by name through copied paths, and
// the heap a star left when it ended, its thousands of pieces given back one by one among new
// blocks, made every later block walk long free lists (a quarter to a third of the program's
// samples in Wine's RtlAllocateHeap in some runs). The pieces now come from the small-block pool,
// a pillar looks its two pictures up once, and the streaks' manager keeps its lists for the next
// cast: some 5 blocks a frame are left, one for each of a new pillar's two lookups in the texture
// cache (the key it makes of the path).
#include <benchmark/benchmark.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_effect_view.h"
#include "engine/graphic/device_recording.h"
#include "effect_engine/billboard.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/vertex_mgr.h"
#include "effect_engine/resources.h"
#include "effect/visual/arrow.h"
#include "effect/visual/fire_storm.h"
#include "effect/visual/smoke.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "foundation/platform/random.h"
#include "foundation/transcode/work_buffer.h"
#include "effect/visual2/effect_frame.h"
#include "effect/visual2/upper.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"

// Every heap block the program takes through operator new and gives back through operator
// delete, counted: the star's benchmark reports the blocks of its timed frames.
namespace {

std::atomic<long long> g_blocksTaken{0}, g_blocksGiven{0};

// The blocks taken and given back over the parts of a benchmark's loop it adds up.
class block_tally_t {
public:
    // Counts what `part` takes and gives back.
    template <class Part> void count(Part part)
    {
        const long long taken = g_blocksTaken.load(), given = g_blocksGiven.load();
        part();
        taken_ += g_blocksTaken.load() - taken;
        given_ += g_blocksGiven.load() - given;
    }
    // The blocks an iteration took and gave back, as the benchmark's counters.
    void report(benchmark::State& state) const
    {
        state.counters["blocks_taken"] = benchmark::Counter(double(taken_), benchmark::Counter::kAvgIterations);
        state.counters["blocks_given"] = benchmark::Counter(double(given_), benchmark::Counter::kAvgIterations);
    }

private:
    long long taken_ = 0, given_ = 0;
};

} // namespace

void* operator new(std::size_t bytes)
{
    g_blocksTaken.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(bytes ? bytes : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    g_blocksGiven.fetch_add(1, std::memory_order_relaxed);
    std::free(block);
}

void* operator new[](std::size_t bytes) { return ::operator new(bytes); }
void operator delete[](void* block) noexcept { ::operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { ::operator delete(block); }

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

    Scene() : view(bench::open_effect_view(L"marovel_effect_bench", true))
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

// Builds the vertices of every live piece of every manager, as the managers' draws build them
// into their batches, without the device; the vertices written.
int build_every_piece()
{
    alignas(16) unsigned char vertices[4 * sizeof(BillboardVertex)];
    int written = 0;
    for (CVertexMgr* manager : g_vertexMgrs)
        if (manager)
            for (CBillboard* b : manager->m_billboards)
                if (b && b->m_elapsed >= 0)
                    written += b->BuildVertices(vertices);
    return written;
}

// The engine's own part alone: the update pass and the building of the batches, no device.
void BM_EffectBillboardsUpdateAndBuild(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    build_swarms(scene());
    for (auto _ : state) {
        EffectDrawContext().Begin();
        UpdateEffects(1.0 / 60);
        benchmark::DoNotOptimize(build_every_piece());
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
// drawing, the groups a core's 3D layer draws, presented. It ends as the game's frame ends, with
// the work buffers' refresh: the paths that effects ask for by name come from those buffers, and
// a loop that never refreshed them made every one afresh.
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
    if (draw) {
        for (int group : {0, 6, 2, 5, 8})
            DrawEffects(group, -1);
        d->EndScene();
        d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    RefreshWorkStringBuffer();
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

// The random state the fire storm's and the bolt volleys' warm-ups start from: a benchmark and
// its baseline draw the same frames, in every run.
constexpr xorshift128_t kFrameSeed{0x2545F491u, 0x6C8E9CF5u, 0x3C6EF372u, 0x1B873593u};

// The baseline of a frame benchmark: after the warm-up, `count` frames of the benchmark's own
// path (the frames it times first after the same warm-up) recorded through the wrapper, each
// kept without its repeated state calls, then replayed in turn straight on the real device; with
// the writes into the wrapper's buffers when asked (each lock with the bytes it wrote, written
// again on the real buffer as the frame's calls come to it), and with `before` run ahead of each
// recorded frame outside the recording when given (what the benchmark runs untimed between its
// timed frames). The counter "repeats" is how many calls a frame were left out.
// The wrapper stands in the device's place from before the warm-up, whose engine reset gives
// back every effect and pooled buffer made before it, so every buffer the recorded frames draw
// from is made through it; once they are recorded the engine is reset again, which gives back
// every buffer made through it, and the real device goes back in its place (bench_recorded.h),
// so the game's sides draw straight on the device, as the game does.
void replay_own_frames(benchmark::State& state, void (*warm)(IDirect3DDevice9Ex*), int count,
                       void (*frame)(IDirect3DDevice9Ex*), void (*before)(IDirect3DDevice9Ex*) = nullptr,
                       tovel::graphic::writes_t writes = tovel::graphic::writes_t::left_out)
{
    tovel::graphic::device_recorder_t& recorder = *scene().view.recorder;
    bench::put_wrapper_in(recorder);
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    warm(d);
    std::vector<tovel::graphic::call_recording_t> frames;
    std::size_t left_out = 0;
    for (int i = 0; i < count; ++i) {
        if (before)
            before(d);
        tovel::graphic::call_recording_t calls;
        recorder.start(calls, writes);
        frame(d);
        recorder.stop();
        frames.push_back(calls.without_repeated_states());
        left_out += calls.calls() - frames.back().calls();
    }
    ResetEffectEngine();
    bench::put_real_device_back(recorder);
    bench::replay_frames(state, recorder.real(), frames);
    state.counters["repeats"] = count > 0 ? double(left_out) / count : 0.0;
}

// The fire storm at its peak: from 1.2 s to 1.5 s of its time bolts rain (one every 0.015 s, each
// with its after-image trail and sparks) while impacts land (one every 0.05 s); the storm is wound
// back to 1.2 s whenever it passes 1.5 s, so every frame is a peak frame. The impacts' pieces
// outlive the 0.3 s held: the warm-up runs the held peak until their number stops growing (some
// 2,050 pieces after about 160 frames, from some 1,650 after the first 80).
efEffect::CSpecialFire* g_storm = nullptr;
constexpr int kStormWarmFrames = 240;
// Two turns of the held 0.3 s.
constexpr int kStormRecordedFrames = 36;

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
    xorshift128_state = kFrameSeed;
    for (const wchar_t* name : {L"smoke", L"ball_02", L"ball_05", L"circle_02", L"circle_10", L"stone_01",
                                L"explo_16"})
        g_effectResources.AddTexture(name);
    const float at[3] = {0.0f, 0.0f, 0.0f};
    g_storm = new efEffect::CSpecialFire(at, -0.471238941f);
    UpdateEffects(0.0);
    for (int i = 0; i < kStormWarmFrames; ++i)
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

// The storm's frame without the device: its update pass (the bolts' and impacts' emission, the
// after-images, every piece's tweens) and the building of every piece's vertices.
void BM_EffectFireStormUpdateAndBuild(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    warm_storm(d);
    for (auto _ : state) {
        storm_frame(d, false);
        EffectDrawContext().Begin();
        benchmark::DoNotOptimize(build_every_piece());
    }
    end_storm();
}

// The storm's frames as the game drew them after the same warm-up, recorded and replayed straight
// on the device without their repeated state calls: no slot table, emission, tweens, projection
// or managers.
void BM_EffectFireStorm_Baseline(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    replay_own_frames(state, warm_storm, kStormRecordedFrames, [](IDirect3DDevice9Ex* d) { storm_frame(d, true); });
    end_storm();
}

// Bolt volleys: a level-3 volley of magic bolts across the view every 0.25 s, so two fly at a
// time with their beams, glowing motes and trail sparks and rings, over the launch flashes of the
// latest.
double g_volleyClock = 0.0;
// Two volleys' 0.25 s: every moment of a volley's flight, twice.
constexpr int kVolleyRecordedFrames = 30;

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
    xorshift128_state = kFrameSeed;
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

// The volleys' frames as the game drew them after the same warm-up (the rings' tube meshes, the
// managers' batches, the bolts' beams and glows), recorded and replayed straight on the device
// without their repeated state calls.
void BM_EffectBoltVolley_Baseline(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    replay_own_frames(state, warm_volley, kVolleyRecordedFrames,
                      [](IDirect3DDevice9Ex* d) { effect_frame(d, true, volley_after); });
    ResetEffectEngine();
}

// The star of pillars at its peak: about 0.25 to 0.4 s after it is cast the magic circle, the
// star's inner pillars and the first of the ring's stand at once (some forty pillars, each making
// a tube every 0.05 s and a streak every 0.005 s). After every nine timed frames (the 16th to the
// 24th after a cast) the star is cast again and brought back to 0.25 s outside the timing, so
// every measured frame is a peak frame.
// The baseline replays the game's side's own timed frames: those of its first sixteen casts,
// recorded after the same warm-up with the same casts between them, every lock of a tube's
// vertex buffer held with the bytes it wrote (the fades: some 82 locks and 51,000 bytes a frame)
// and written again on the same buffer when the replay comes to it. Wine's d3d9 trace bears it
// out: the recorded frames draw what the game's side's first 144 timed frames draw, frame for
// frame (tubes, quad batches and quads, vertex buffer locks and the bytes they lock), and the 750
// frames a run replayed draw what their recorded frames drew. Before, the baseline drew one frame caught
// at the 19th after a fresh cast (120 tubes and 1,560 quads, no buffer written) where the game's
// side's frames draw 125.8 tubes, 1,661 quads and 81.6 buffer writes on average (the 59 whole
// casts of a run of 538 frames), and after the first cast the game's side timed each cast's 25th
// frame as well.
// Where the time goes: the driver's rasterizer threads draw the frame when it is presented, on
// both sides alike (some 95 % of the program's instructions), and the program's own thread waits
// for them there; before that its thread runs what the frame adds to the draws, in turn with them,
// so the wall is that thread's work plus the rasterizer's. Under callgrind with its threads apart
// (ten-frame runs, a frame read as the ten-frame run's count less the one-frame run's, over nine;
// the ten frames are the first cast's nine and the second cast's first on both sides) that thread
// counts some 14.6 million instructions a frame against the baseline's 12.8 million, 1.15 times
// (the baseline counted 11.8 million when it drew its one caught frame): the game's own code (the
// streaks' tweens and axis-turned quads, the tubes' tweens) is most of the difference. A quad's
// build reads its texture's scale inline and the camera's eye where it is held (before, a call
// for each and a copy of the eye), linear easing runs inline in the invokers, and a tube's held
// states are looked for first where the tube before held them: some 50,000 a frame less. A billboard's
// update runs its seven tween slots in a loop unrolled over them, each slot's case inline, where it
// called a function that switched on the slot for every slot with a tween (some 0.13 million a
// frame less: the streaks' position and fade, some 1,700 streaks a frame). A streak facing the camera
// keeps the half of its turn that its axis alone decides, and the billboards pass over their
// empty tween slots. The two halves of a streak's turn are multiplied by the engine's inline
// product (D3DX's sums in D3DX's order, so the quads are the same to the bit) and its quad is
// built without copies of its matrices: some 0.2 million a frame less than through D3DX's product
// and the copies. The turn towards the eye, the perpendicular and the normalisations are inline
// in the quad's build (the same operations in the same order: some 0.14 million a frame less than
// through their calls), and the tubes that draw one after another in the slot walk hold their
// texture-coordinate flags, cull, depth, address modes and lighting in the walk's run, set once
// and put back once where each tube set and put back its own (some 0.08 million less). A tube's
// vertices changed in memory (its shape and gradient as it is made, its colour and alpha tweens
// each update) are written to its buffer at its next draw, once for all the changes since the one
// before: some 21 discarding locks a frame fewer. What is left of a streak is mostly its turn
// towards the eye (D3DX's rotation about an axis with its sine and cosine, some 0.42 million a
// frame with them, an arc tangent, a perpendicular) and its two tweens. That rotation is asked
// once a frame for each streak drawn and once more for a new streak's kept half, and its axis and
// angle follow the streak's place, which moves every frame: there is no answer to keep. No lock waits on the rasterizer (every vertex buffer lock of
// a frame discards, an index buffer is locked only when it is made) and nothing is read back.
// The game's side draws straight on the device: the recording wrapper stands in the device's place
// only while the baseline records (before, the game's side drew through it, which forwarded every
// call and lock: 34,657 instructions a frame of the wrapper's own on the program's thread).
int g_pentagramFrames = 0;

// Frames each side of the pair draws before it is timed (the game's side casts the star again
// after them): the driver compiles the shaders of the first frames drawn, and neither side drew
// a frame before its timed loop, so those compiles fell in the first timed frame.
constexpr int kPentagramWarmDraws = 5;
// The frames timed after each cast (its 16th to its 24th), before the star is cast again.
constexpr int kPentagramTimedFrames = 9;
// The casts whose timed frames the baseline records: a cast's frames differ a little from one
// cast to the next, each cast starting from the engine as the one before left it (the first
// cast's nine frames draw 129.2 tubes on average, the first sixteen casts' 125.9, the 59 casts of
// a run of 538 frames 125.8; the quads and the buffers written alike), so the baseline replays
// the frames of the first sixteen casts in turn.
constexpr int kPentagramRecordedCasts = 16;

void cast_pentagram(IDirect3DDevice9Ex* d)
{
    const float at[3] = {0.0f, 0.0f, 4.0f};
    SpawnUpperPentagram(at, 0.6f);
    UpdateEffects(0.0);
    for (int i = 0; i < 15; ++i)
        effect_frame(d, false, nullptr);
    g_pentagramFrames = 0;
}

// The star cast again as a battle casts it again: the one before runs to its end, its tubes
// leaving their buffers to the tubes that come after them and the pictures staying loaded for the
// battle (nothing in a battle resets the engine between two casts; only the battle's end gives
// its effects' device memory back).
void recast_pentagram(IDirect3DDevice9Ex* d)
{
    for (int i = 0; i < 600 && LiveEffectCount() > 0; ++i)
        effect_frame(d, false, nullptr);
    cast_pentagram(d);
}

// Both sides' warm-up: the star cast, five of its frames drawn, then the star cast again as a
// battle casts it; the frames timed follow.
void warm_pentagram(IDirect3DDevice9Ex* d)
{
    use_demo_data_once();
    ResetEffectEngine();
    for (const wchar_t* name : {L"magic_00", L"effect09", L"ball_02"})
        g_effectResources.AddTexture(name);
    cast_pentagram(d);
    for (int i = 0; i < kPentagramWarmDraws; ++i)
        effect_frame(d, true, nullptr);
    recast_pentagram(d);
}

// Counts the next timed frame of the star in: after the nine timed since the last cast, it casts
// the star again first, with a timed loop's timing stopped.
void begin_pentagram_frame(IDirect3DDevice9Ex* d, benchmark::State* timed)
{
    if (g_pentagramFrames == kPentagramTimedFrames) {
        if (timed)
            timed->PauseTiming();
        recast_pentagram(d);
        if (timed)
            timed->ResumeTiming();
    }
    ++g_pentagramFrames;
}

void BM_EffectPentagram(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    warm_pentagram(d);
    std::uint32_t pieces = 0;
    block_tally_t blocks;
    for (auto _ : state) {
        begin_pentagram_frame(d, &state);
        blocks.count([d] { effect_frame(d, true, nullptr); });
        pieces = g_vertexMgrs[5] ? g_vertexMgrs[5]->LiveCount() : 0;
    }
    state.counters["streaks"] = pieces;
    state.counters["real_device"] = bench::drawn_on_real_device(*scene().view.recorder);
    blocks.report(state);
    ResetEffectEngine();
}

// The game's side's own timed frames after the same warm-up, those of its first sixteen casts (the
// 16th to the 24th after each: every tube's and every batch's draw, and each lock of a tube's
// buffer with the bytes it wrote), recorded with the same casts between them and replayed in the
// same order straight on the device without their repeated state calls: no pillars, slot table,
// emission, tweens, projection or managers.
void BM_EffectPentagram_Baseline(benchmark::State& state)
{
    if (!device_ready(state))
        return;
    replay_own_frames(
        state, warm_pentagram, kPentagramRecordedCasts * kPentagramTimedFrames,
        [](IDirect3DDevice9Ex* d) { effect_frame(d, true, nullptr); },
        [](IDirect3DDevice9Ex* d) { begin_pentagram_frame(d, nullptr); }, tovel::graphic::writes_t::recorded);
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
BENCHMARK(BM_EffectFireStormUpdateAndBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBoltVolley)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBoltVolley_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectPentagram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectPentagram_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
