// Frame cost of a screen of text and planes against a bare clear-and-present loop, measured in
// the same run on the same device. Needs a display (tools/bench.sh gives every benchmark an X
// server); without a device the benchmarks say so and skip.
#include <benchmark/benchmark.h>

#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/plane.h"
#include "graphics/texture.h"

namespace {

constexpr UINT kWidth = 1280, kHeight = 720;

struct Screen {
    bool ok = false;
    std::string why;
    D3DFont* font = nullptr;
    std::vector<D3DPlane*> planes;

    Screen()
    {
        why = bench::open_device(L"marovel_graphics_bench", kWidth, kHeight, false);
        if (!why.empty()) return;
        D3DFontDesc d;
        d.logfont.lfHeight = 22;
        d.logfont.lfWeight = FW_NORMAL;
        d.logfont.lfCharSet = SHIFTJIS_CHARSET;
        wcscpy(d.logfont.lfFaceName, L"IPAGothic");
        d.flags = D3DFONT_ASCII_PAGE;
        if (FAILED(D3D_CreateFont(&font, d, 0))) { why = "no font"; return; }
        D3DTexture* tex = nullptr;
        if (FAILED(D3D_CreateTexture(128, 128, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex))) { why = "no texture"; return; }
        tex->ColorFill(nullptr, 0xC0306090);
        for (int i = 0; i < 12; ++i) {
            D3DPlane* plane = nullptr;
            if (SUCCEEDED(D3D_CreatePlaneFromTexture(tex, &plane, nullptr))) {
                plane->position[0] = static_cast<float>(40 + (i % 6) * 200);
                plane->position[1] = static_cast<float>(60 + (i / 6) * 300);
                plane->angle = 0.1f * static_cast<float>(i);
                plane->flags |= D3DPLANE_DIRTY_POSITION;
                planes.push_back(plane);
            }
        }
        tex->Release();
        ok = true;
    }
};

Screen& screen()
{
    static Screen s;
    return s;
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

void BM_ClearAndPresent(benchmark::State& state)
{
    Screen& s = screen();
    if (!s.ok) { state.SkipWithError(("graphics benchmark skipped: " + s.why).c_str()); return; }
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    for (int i = 0; i < 3; ++i) {
        begin(d);
        finish(d);
    }
    for (auto _ : state) {
        begin(d);
        finish(d);
    }
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMicrosecond);

void BM_TextAndPlanesScreen(benchmark::State& state)
{
    Screen& s = screen();
    if (!s.ok) { state.SkipWithError(("graphics benchmark skipped: " + s.why).c_str()); return; }
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    const float shadow[] = {2, 2, 0, 0};
    auto frame = [&] {
        begin(d);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        for (D3DPlane* p : s.planes) p->Draw(true);
        for (int line = 0; line < 24; ++line)
            s.font->DrawText(20, 20.0f + line * 28.0f,
                             L"[FFE0A0]Message[] window line with 日本語のテキスト and {1} icons, shadowed.", -1,
                             shadow, 2);
        finish(d);
    };
    // The first frames fill the glyph cache and let the driver build its shaders for these
    // states; they are not what a running screen costs.
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_TextAndPlanesScreen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
