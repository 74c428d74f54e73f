// The title screen's drawing: a frame of 64 items on 16 layers with shadows and glow, one item
// hovered, against the same quads issued straight on the device.
//
// Both sides make the same device calls in substance (Wine's trace of a steady frame: 193 draws
// from user memory with the same textures, blend pairs and target, no buffer locks, no target
// switch; each side sets the texture 129 times and the vertex format once, and the game's side
// sets besides the world transform, the viewport and the blend pair once a frame), and the main
// thread's device work (d3d9, wined3d and their locks) is the same within 1,000 instructions a
// frame. The title's own code runs some 20,500 instructions a frame of some 10 million, the
// baseline's own some 22,600: an item at rest draws the quads it kept through a lean path (the
// device, the pictures and the screen scale read once a pass) and the layer order is kept while
// the item list holds; what it runs beside the draws is each item's check of its animations and
// of its kept quads (an item whose animation runs makes its pose, colours and vertices again), where
// the baseline makes every quad's vertices. A frame's wall
// is the main thread's 2.5 to 3 ms of CPU and then its present waiting for the slowest of the
// driver's rasterizer threads, which take 11 to 13 ms of CPU a frame together on either side; on a shared machine that wait follows the load, not the side. So the two sides'
// repetitions run shuffled together (the runner's random interleaving, on unless the command line
// says otherwise): timed one side's block after the other's, a rise of the load between the
// blocks fell on one side alone and read as the game's.
#include <benchmark/benchmark.h>

#include "bench/bench_device.h"
#include "graphics/texture.h"
#include "menus/title/title_draw.h"
#include "menus/title/title_state.h"
#include "script_scene/objects/scene_draw.h"

#include <cstring>
#include <vector>

namespace {

using namespace tovel::title;

void put32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
}

// Four 256 x 256 sheets made on the device; every item takes one.
class SheetPictures : public TitlePictures {
public:
    int Load(const std::string&, int& width, int& height) override
    {
        if (sheets.size() < 4) {
            D3DTexture* t = nullptr;
            if (FAILED(D3D_CreateTexture(256, 256, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)) || !t)
                return -1;
            t->ColorFill(nullptr, 0xFF4080C0);
            sheets.push_back(t);
        }
        width = height = 256;
        return int(next++ % sheets.size());
    }
    void Release(int) override {}
    D3DTexture* DeviceTexture(int handle) const override
    {
        return handle >= 0 && size_t(handle) < sheets.size() ? sheets[size_t(handle)] : nullptr;
    }
    std::vector<D3DTexture*> sheets;
    size_t next = 0;
};

struct TitleBench {
    bool ok = false;
    std::string why;
    SheetPictures pictures;
};

TitleBench& title_bench()
{
    static TitleBench b;
    static bool once = false;
    if (once)
        return b;
    once = true;
    b.why = bench::open_device(L"marovel_bench_title", 1280, 720, false);
    if (!b.why.empty())
        return b;
    SetTitlePictures(&b.pictures);
    SetTitleScreenMap({1.0f, 0.0f, 0.0f});
    InitTitleState();
    std::vector<uint8_t> file;
    for (int layer = 0; layer < 16; ++layer) {
        std::vector<uint8_t> r(kDefinitionRecordSize, 0);
        std::memcpy(r.data() + 4, "sheet", 5);
        std::memcpy(r.data() + 36, "sheet", 5);
        r[68] = r[172] = r[204] = '*';
        put32(r, 100, layer);
        put32(r, 104, kFlagShadow | kFlagGlow);
        put32(r, 108, 4);
        put32(r, 112, 1);
        put32(r, 116, 4);
        put32(r, 120, 1);
        put32(r, 124, 120);
        put32(r, 128, 36);
        put32(r, 132, 300);
        put32(r, 140, 40 + layer * 4);
        put32(r, 144, 20 + layer * 42);
        put32(r, 236, layer * 4);
        put32(r, 240, -1);
        put32(r, 244, -1);
        file.insert(file.end(), r.begin(), r.end());
    }
    BeginAddTitleItems();
    if (!AddTitleItemsFromData(file.data(), file.size(), nullptr, 0)) {
        b.why = "title items not made";
        return b;
    }
    EndAddTitleItems();
    TitleState()->hovered = 5;
    b.ok = true;
    return b;
}

void begin(IDirect3DDevice9Ex* d)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->BeginScene();
}

void finish(IDirect3DDevice9Ex* d)
{
    d->EndScene();
    d->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
}

void BM_TitleFrame64Items(benchmark::State& state)
{
    TitleBench& b = title_bench();
    if (!b.ok) { state.SkipWithError(("title benchmark skipped: " + b.why).c_str()); return; }
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    auto frame = [&] {
        begin(d);
        DrawTitleItems();
        finish(d);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_TitleFrame64Items)->Unit(benchmark::kMicrosecond);

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

void quad(IDirect3DDevice9Ex* d, float l, float t, float r, float btm, D3DCOLOR c, float u1 = 1, float v1 = 1)
{
    Vertex v[4] = {{l - 0.5f, t - 0.5f, 0, 1, c, 0, 0}, {r - 0.5f, t - 0.5f, 0, 1, c, u1, 0},
                   {l - 0.5f, btm - 0.5f, 0, 1, c, 0, v1}, {r - 0.5f, btm - 0.5f, 0, 1, c, u1, v1}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
}

// The same shadow strips, quads and glow, layer by layer, without the item list, the animation
// pose or the layer walk, drawn with the device states the title's draws must have: texture times
// vertex colour in colour and alpha (the items' fades and colours), clamped point sampling, no
// fog, lighting, specular, culling, z test or alpha test.
void BM_TitleFrame64Items_Baseline(benchmark::State& state)
{
    TitleBench& b = title_bench();
    if (!b.ok) { state.SkipWithError(("title benchmark skipped: " + b.why).c_str()); return; }
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    const auto& items = TitleState()->items;
    auto frame = [&] {
        begin(d);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        SetModulateStage(d);
        d->SetRenderState(D3DRS_FOGENABLE, FALSE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        for (size_t i = 0; i < items.size(); ++i) {
            const FloatRect& r = items[i]->rect;
            d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
            d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
            d->SetTexture(0, nullptr);
            quad(d, r.right, r.top + 6, r.right + 6, r.bottom, 0xFFA0A0A0);
            quad(d, r.left + 6, r.bottom, r.right + 6, r.bottom + 6, 0xFFA0A0A0);
            d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            d->SetTexture(0, b.pictures.DeviceTexture(items[i]->textures[0])->texture2d());
            quad(d, r.left, r.top, r.right, r.bottom, 0xFFFFFFFF, 120.0f / 256, 36.0f / 256);
        }
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        d->SetTexture(0, nullptr);
        const FloatRect& h = items[5]->rect;
        quad(d, h.left, h.top, h.right, h.bottom, 0x800000A0);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        finish(d);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_TitleFrame64Items_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    if (!given)
        args.insert(args.begin() + (argc > 0 ? 1 : 0), interleaved);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
