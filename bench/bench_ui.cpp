// Frame cost of a 30-row list menu (frame, highlight, rows of text) drawn through the toolkit
// against a bare loop that draws the same quads and texts with the same textures, in the same
// run on the same device; the same for a three-column grid menu of 40 rows with headers, scroll
// bar, arrow and cursor drawn by the widget registry. Needs a display; without a device the
// benchmarks say so and skip.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "engine/graphic/device_link.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "ui/legacy/menu.h"
#include "ui/menu2/appearance.h"
#include "ui/menu2/menu2.h"
#include "ui/menu2/widgets.h"
#include "ui/ui_host.h"

namespace {

// Holds two pairs of benchmarks, each pair sharing one lazily built set-up that lasts until the
// program ends. Bench opens the device and builds the list menu; GridBench asks for Bench first,
// since it draws on the same device, and then builds the grid. The list's baseline spells its
// quads out by hand, while the grid's baseline replays what GridBench captured from a single
// toolkit frame. A set-up that fails leaves ok false and a reason in why, which the benchmarks
// report as they skip. Every timed frame runs from begin to finish, so clearing and presenting are
// counted on both sides.
constexpr UINT kWidth = 1280, kHeight = 720;
constexpr int kRows = 30, kRowHeight = 20;

struct Bench {
    bool ok = false;
    std::string why;
    CMenu* menu = nullptr;
    D3DFont* font = nullptr;
    // As the baseline uses them: 0 is the background, 1 the side edges, 2 the top and bottom
    // edges, 3 the corners.
    ui::texture_ref frame[5];
    // The row texts, kept so that the baseline draws the same strings as the menu.
    std::vector<std::wstring> texts;

    Bench()
    {
        why = bench::open_device(L"marovel_ui_bench", kWidth, kHeight, true);
        if (!why.empty()) return;
        tovel::graphic::set_current_device(D3D_GetDevice());
        // The baseline's source rects depend on these sizes: the 16x16 corner picture is cut into
        // four 8x8 quarters, the 16-wide side picture into a left and a right strip of 8, the
        // 16-high one into an upper and a lower strip of 8.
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
        // The same description that made `font` above, set before the menu is created, so that the
        // menu and the bare loop draw their rows in the same face.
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
        // Runs after the rows and the width are in, because the baseline takes all its positions
        // from the menu's content_rect.
        menu->Layout();
        menu->SetActive();
        // The baseline draws its highlight band over row 5 as well; the two must name the same
        // row.
        menu->selection = 5;
        CMenu::UpdateAll(0.4); // the highlight at a visible strength
        // Reached only when every step above has worked; each early return leaves ok false.
        ok = true;
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

// Clears to opaque black and opens the scene; each call needs a finish after it, which closes the
// scene and presents.
void begin(IDirect3DDevice9Ex* d)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->BeginScene();
}

void finish(IDirect3DDevice9Ex* d)
{
    d->EndScene();
    // The present is inside the timed frame, so any wait in it is part of the result of the
    // toolkit and of its baseline alike.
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
    // Three frames before the timing, so that whatever a first draw has to set up is not counted.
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
    // Read once, before the timing: the bare loop pays nothing for layout.
    const RECT c = b.menu->content_rect;
    const int w = c.right - c.left, h = c.bottom - c.top;
    const int L = 5, T = 5; // the insets at a row height of 20
    // Draws picture i at x, y in a size of qw by qh, stretching or shrinking `src` to fit. The two
    // sizes are independent: a corner takes 8x8 texels and covers 5x5 pixels.
    auto quad = [&](int i, int x, int y, int qw, int qh, RECT src) {
        RECT dst{x, y, x + qw, y + qh};
        D3DTexture::DrawRect(b.frame[i].get(), dst, &src, 0xFFFFFFFF, 0);
    };
    auto frame = [&] {
        begin(d);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // The source grows with the menu instead of stopping at the picture's edge: for a content
        // area 400 wide it is 416 texels across a picture of 64. The edges below do the same along
        // their length.
        quad(0, c.left - L, c.top - T, w + 2 * L, h + 2 * T, RECT{0, 0, w + 16, h + 16});
        quad(3, c.left - L, c.top - T, L, T, RECT{0, 0, 8, 8});
        quad(3, c.right, c.top - T, L, T, RECT{8, 0, 16, 8});
        quad(3, c.left - L, c.bottom, L, T, RECT{0, 8, 8, 16});
        quad(3, c.right, c.bottom, L, T, RECT{8, 8, 16, 16});
        quad(1, c.left - L, c.top, L, h, RECT{0, 0, 8, h});
        quad(1, c.right, c.top, L, h, RECT{8, 0, 16, h});
        quad(2, c.left, c.top - T, w, T, RECT{0, 0, w, 8});
        quad(2, c.left, c.bottom, w, T, RECT{0, 8, w, 16});
        // From the top of row 5 to the top of row 6: with rows of 20, pixels 100 to 120 below the
        // content's top.
        RECT band{c.left, c.top + 5 * kRowHeight, c.right, c.top + 6 * kRowHeight};
        // With ONE as the destination factor the band is added to the background: at full alpha it
        // raises blue by 160, up to the limit of 255, and leaves red and green as they are. The
        // usual blend is put back before the text.
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        D3D_ColorFillRect(&band, 0xFF0000A0);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        for (int i = 0; i < kRows; ++i) {
            b.font->colour = 0xFFFFFFFF;
            // The 2 lowers the text inside its row, so row 3 starts 62 pixels below the content's
            // top.
            b.font->DrawText(float(c.left), float(c.top + i * kRowHeight + 2), b.texts[size_t(i)].c_str());
        }
        finish(d);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_BareQuadsAndText30Rows)->Unit(benchmark::kMicrosecond);

// --- the grid menu ---------------------------------------------------------------------------

struct GridBench {
    bool ok = false;
    std::string why;
    std::shared_ptr<menu2::CMenu2> menu;
    D3DFont* font = nullptr;
    // What one toolkit frame issued: the textured quads by picture, the cursor and the texts.
    struct batch_t {
        ui::texture_ref image;
        std::vector<menu2::textured_vertex_t> vertices;
        std::vector<std::uint16_t> indices;
    };
    // Filled once by the constructor, in the order the baseline draws them, so later batches lie
    // over earlier ones.
    std::vector<batch_t> batches;
    std::vector<std::pair<POINT, std::wstring>> texts;
    // Corners of the cursor bar in fan order; they stay zero when the menu's cursor has another
    // appearance class.
    menu2::CStandardCursorAppearance::vertex_t cursor[4]{};

    // The made-up pictures by bare name, "frame0" to "frame5". The map is static because `load` is
    // handed over as a plain function and has no object to look in.
    static std::map<std::wstring, ui::texture_ref>& pictures()
    {
        static std::map<std::wstring, ui::texture_ref> p;
        return p;
    }
    // Answers a picture request from the map, by file name without folder or extension:
    // "a.b\\frame3.png" becomes "frame3". The folder goes first, so that a dot in it can't be
    // taken for the extension. A name not in the map gives null.
    static ui::texture_ref load(const wchar_t* path)
    {
        std::wstring name(path);
        const size_t slash = name.find_last_of(L"\\/");
        if (slash != std::wstring::npos)
            name = name.substr(slash + 1);
        const size_t dot = name.find_last_of(L'.');
        if (dot != std::wstring::npos)
            name.resize(dot);
        auto it = pictures().find(name);
        return it == pictures().end() ? nullptr : it->second;
    }

    template <int N>
    void keep(const menu2::quad_batch_t<N>& b)
    {
        // A quad takes four vertices and six indices, so a count of 2 copies 8 and 12. They are
        // copied because the toolkit keeps ownership of its arrays. An empty batch is left out, as
        // there would be nothing to draw.
        if (b.count > 0)
            batches.push_back({b.image, std::vector<menu2::textured_vertex_t>(b.vertices, b.vertices + 4 * b.count),
                               std::vector<std::uint16_t>(b.indices, b.indices + 6 * b.count)});
    }

    GridBench()
    {
        // The first use of bench() opens the device, so this has to come before any texture is
        // made. Its reason for failing is passed on.
        if (!bench().ok) {
            why = bench().why;
            return;
        }
        const UINT sizes[6][2] = {{64, 64}, {16, 16}, {16, 16}, {16, 16}, {32, 32}, {32, 16}};
        const D3DCOLOR colours[6] = {0xE0203050, 0xFFC8A060, 0xFFC8A060, 0xFFE0B870, 0xFFE8D0A0, 0xFFE8D0A0};
        for (int i = 0; i < 6; ++i) {
            D3DTexture* t = nullptr;
            if (FAILED(D3D_CreateTexture(sizes[i][0], sizes[i][1], 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t))) {
                why = "no texture";
                return;
            }
            t->ColorFill(nullptr, colours[i]);
            pictures()[L"frame" + std::to_wstring(i)] = ui::adopt_texture(t);
        }
        // Set before the menu is made, and after the map is filled, so that pictures the menu asks
        // for by name can be found.
        ui::set_resource_hooks({load, [](const wchar_t* p) { return bool(load(p)); }, nullptr});
        menu = std::make_shared<menu2::CMenu2>(100.0f, 100.0f, 600.0f, 400.0f);
        menu->SetColumnCount(3);
        menu->SetHeaderSize(100, 24);
        for (int c = 0; c < 3; ++c) {
            menu->SetInsertionColumn(c);
            for (int r = 0; r < 40; ++r)
                menu->AppendItem(menu2::CMenu2Item(0, L"Row " + std::to_wstring(r) + L" column " + std::to_wstring(c),
                                                   any::CAny(std::int32_t(r))));
            menu->SetColumnHeader(menu2::CMenu2Item(0, L"Column " + std::to_wstring(c), any::CAny()), c);
        }
        // Forty more items go in with -1 in place of a column number, which brings the appended
        // items to 160 beside the three headers.
        menu->SetInsertionColumn(-1);
        for (int r = 0; r < 40; ++r)
            menu->AppendItem(menu2::CMenu2Item(0, L"Row " + std::to_wstring(r), any::CAny()));
        if (!menu->GetFont()) {
            why = "no font";
            return;
        }
        // A font of the baseline's own, made from the menu font's description, so that it draws
        // the same face without changing the menu's font object.
        if (FAILED(D3D_CreateFont(&font, menu->GetFont()->font->description(), 0))) {
            why = "no font";
            return;
        }
        // One frame through the registry lays everything out and writes the vertices.
        auto hook = menu->DrawItemHook;
        // Notes each item's place and text and then calls the hook that was there, so the captured
        // frame is still drawn in full. The 2 added to y goes into the stored point, and the
        // baseline draws at that point unchanged.
        menu->DrawItemHook = [this, hook](menu2::CMenu2& m, const menu2::CMenu2Item::SDrawParam& p) {
            texts.push_back({POINT{LONG(p.x), LONG(p.y + 2)}, p.item->text});
            hook(m, p);
        };
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        begin(d);
        // The clock is moved on once, before the capture. The timed toolkit loop makes no such
        // call, so it goes on from the state that was captured.
        menu2::CAdvancables::GetInstance().AdvanceAll(0.4);
        menu2::CWidgets::GetInstance().Draw();
        menu2::CWidgets::GetInstance().StepDrawGeneration();
        finish(d);
        // Without this the timed frames would go on adding to `texts`, and both benchmarks would
        // grow slower as they ran.
        menu->DrawItemHook = hook;
        // The parts are captured only from the standard appearance classes; with another class the
        // cast gives null and that part is missing from the baseline.
        if (auto* f = dynamic_cast<menu2::CStandardFrameAppearance*>(menu->frame.get())) {
            keep(f->background);
            keep(f->side_edges);
            keep(f->top_bottom_edges);
            keep(f->corners);
        }
        if (auto* bar = dynamic_cast<menu2::CStandardScrollBarAppearance*>(menu->bars[0].appearance.get()))
            if (bar->quads > 0) {
                // Only the bar's vertices are copied; its indices are built here, six to a quad.
                std::vector<std::uint16_t> idx(6 * size_t(bar->quads));
                menu2::FillQuadIndices(idx.data(), bar->quads);
                batches.push_back({bar->image, std::vector<menu2::textured_vertex_t>(bar->vertices, bar->vertices + 4 * bar->quads),
                                   idx});
            }
        if (auto* down = dynamic_cast<menu2::CStandardButtonAppearance*>(menu->arrows[2].appearance.get())) {
            std::vector<std::uint16_t> idx(6);
            menu2::FillQuadIndices(idx.data(), 1);
            const menu2::textured_vertex_t* v = down->images[0].vertices;
            batches.push_back({down->images[0].image, {v[0], v[1], v[2], v[3]}, idx});
        }
        if (auto* c = dynamic_cast<menu2::CStandardCursorAppearance*>(menu->cursor_appearance.get()))
            std::copy(std::begin(c->vertices), std::end(c->vertices), cursor);
        // Needs at least one text and one batch, or the baseline would have nothing to compare
        // with. The cursor is not part of the test.
        ok = !texts.empty() && !batches.empty();
        if (!ok)
            why = "the grid menu drew nothing";
    }
};

GridBench& grid_bench()
{
    static GridBench b;
    return b;
}

void BM_GridMenu3x40(benchmark::State& state)
{
    GridBench& b = grid_bench();
    if (!b.ok) { state.SkipWithError(("ui benchmark skipped: " + b.why).c_str()); return; }
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    auto frame = [&] {
        begin(d);
        menu2::CWidgets::GetInstance().Draw();
        // Follows each Draw here, as it did in the captured frame.
        menu2::CWidgets::GetInstance().StepDrawGeneration();
        finish(d);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_GridMenu3x40)->Unit(benchmark::kMicrosecond);

// The quads one grid-menu frame issued (frame parts, scroll bar, arrow), the cursor bar and the
// cell texts at their cells, straight on the device with the same textures and font.
void BM_GridMenu3x40_Baseline(benchmark::State& state)
{
    GridBench& b = grid_bench();
    if (!b.ok) { state.SkipWithError(("ui benchmark skipped: " + b.why).c_str()); return; }
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    auto frame = [&] {
        begin(d);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // One vertex format serves all the batches, so it is set once, outside the loop.
        d->SetFVF(menu2::kTexturedFvf);
        for (const GridBench::batch_t& q : b.batches) {
            d->SetTexture(0, q.image ? q.image->texture2d() : nullptr);
            // Three indices make a triangle: a batch of two quads has 8 vertices, 12 indices and 4
            // triangles.
            d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(q.vertices.size()), UINT(q.indices.size() / 3),
                                      q.indices.data(), D3DFMT_INDEX16, q.vertices.data(), sizeof(menu2::textured_vertex_t));
        }
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        // The cursor's vertices carry only position and colour. The texture is taken off so that
        // the last batch's picture doesn't tint them.
        d->SetTexture(0, nullptr);
        d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, b.cursor, sizeof b.cursor[0]);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // The texts come after the cursor bar and so lie over it, with the usual blend set back
        // just above.
        for (const auto& [at, text] : b.texts) {
            b.font->colour = 0xFFFFFFFF;
            b.font->DrawText(float(at.x), float(at.y), text.c_str());
        }
        finish(d);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_GridMenu3x40_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
