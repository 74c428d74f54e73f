// Frame cost of a 30-row list menu (frame, highlight, rows of text) drawn through the toolkit
// against a bare loop that draws the same quads and texts with the same textures, in the same
// run on the same device. Needs a display; without a device the benchmarks say so and skip.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "engine/graphic/device_link.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "ui/legacy/menu.h"
#include "ui/ui_host.h"

namespace {

constexpr UINT kWidth = 1280, kHeight = 720;
constexpr int kRows = 30, kRowHeight = 20;

struct Bench {
    bool ok = false;
    std::string why;
    CMenu* menu = nullptr;
    D3DFont* font = nullptr;
    ui::texture_ref frame[5];
    std::vector<std::wstring> texts;

    Bench()
    {
        why = bench::open_device(L"marovel_ui_bench", kWidth, kHeight, true);
        if (!why.empty()) return;
        tovel::graphic::set_current_device(D3D_GetDevice());
        const UINT sizes[5][2] = {{64, 64}, {16, 64}, {64, 16}, {16, 16}, {32, 32}};
        const D3DCOLOR colours[5] = {0xE0203050, 0xFFC8A060, 0xFFC8A060, 0xFFE0B870, 0xFFFFFFFF};
        for (int i = 0; i < 5; ++i) {
            D3DTexture* t = nullptr;
            if (FAILED(D3D_CreateTexture(sizes[i][0], sizes[i][1], 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t))) {
                why = "no texture";
                return;
            }
            t->ColorFill(nullptr, colours[i]);
            frame[i] = ui::adopt_texture(t);
        }
        D3DFontDesc d{};
        d.logfont.lfHeight = 16;
        d.logfont.lfWeight = FW_NORMAL;
        wcscpy(d.logfont.lfFaceName, L"Arial");
        d.flags = D3DFONT_ASCII_PAGE | D3DFONT_PROPORTIONAL;
        if (FAILED(D3D_CreateFont(&font, d, 0))) { why = "no font"; return; }
        CMenu::SetDefaultFont(d);
        menu = CMenu::Create(new CMenu, 60, kRowHeight, nullptr, 0, MENU_NO_GUARD);
        for (int i = 0; i < 5; ++i)
            menu->frame[i] = frame[i];
        for (int i = 0; i < kRows; ++i) {
            CMenuItem item;
            item.text = L"Menu row number " + std::to_wstring(i) + L" with some text";
            texts.push_back(item.text);
            menu->AddItem(item);
        }
        menu->width = 400;
        menu->Layout();
        menu->SetActive();
        menu->selection = 5;
        CMenu::UpdateAll(0.4); // the highlight at a visible strength
        ok = true;
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void begin(IDirect3DDevice9Ex* d)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->BeginScene();
}

void finish(IDirect3DDevice9Ex* d)
{
    d->EndScene();
    d->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
}

void BM_ListMenu30Rows(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) { state.SkipWithError(("ui benchmark skipped: " + b.why).c_str()); return; }
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    auto frame = [&] {
        begin(d);
        CMenu::DrawAll();
        finish(d);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_ListMenu30Rows)->Unit(benchmark::kMicrosecond);

// The same pieces drawn directly: background, four corners, two side and two top/bottom edges,
// the highlight and thirty rows of text.
void BM_BareQuadsAndText30Rows(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) { state.SkipWithError(("ui benchmark skipped: " + b.why).c_str()); return; }
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    const RECT c = b.menu->content_rect;
    const int w = c.right - c.left, h = c.bottom - c.top;
    const int L = 5, T = 5; // the insets at a row height of 20
    auto quad = [&](int i, int x, int y, int qw, int qh, RECT src) {
        RECT dst{x, y, x + qw, y + qh};
        D3DTexture::DrawRect(b.frame[i].get(), dst, &src, 0xFFFFFFFF, 0);
    };
    auto frame = [&] {
        begin(d);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        quad(0, c.left - L, c.top - T, w + 2 * L, h + 2 * T, RECT{0, 0, w + 16, h + 16});
        quad(3, c.left - L, c.top - T, L, T, RECT{0, 0, 8, 8});
        quad(3, c.right, c.top - T, L, T, RECT{8, 0, 16, 8});
        quad(3, c.left - L, c.bottom, L, T, RECT{0, 8, 8, 16});
        quad(3, c.right, c.bottom, L, T, RECT{8, 8, 16, 16});
        quad(1, c.left - L, c.top, L, h, RECT{0, 0, 8, h});
        quad(1, c.right, c.top, L, h, RECT{8, 0, 16, h});
        quad(2, c.left, c.top - T, w, T, RECT{0, 0, w, 8});
        quad(2, c.left, c.bottom, w, T, RECT{0, 8, w, 16});
        RECT band{c.left, c.top + 5 * kRowHeight, c.right, c.top + 6 * kRowHeight};
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        D3D_ColorFillRect(&band, 0xFF0000A0);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        for (int i = 0; i < kRows; ++i) {
            b.font->colour = 0xFFFFFFFF;
            b.font->DrawText(float(c.left), float(c.top + i * kRowHeight + 2), b.texts[size_t(i)].c_str());
        }
        finish(d);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_BareQuadsAndText30Rows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
