// The message text layout's cost: laying out and scheduling the reveal of a 400-character page
// with a real font, against one plain measure of the same text by the font (the floor any
// layout pays).
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "script_scene/message/message_face.h"
#include "script_scene/message/reveal.h"
#include "script_scene/message/text_layout.h"

#include <benchmark/benchmark.h>

#include <windows.h>
#include <objbase.h>

#include <memory>
#include <string>

namespace {

// Both benchmarks work on one Fixture, whose constructor goes from window to device to GDI+ to
// font and then builds the page. A step that fails leaves ok false with its reason in why, and
// each benchmark tests ok first and skips with that text. The layout benchmark passes the page
// through LayoutMessageText, which hands pieces to a RevealSink, and the sink appends them as
// reveal records. The measure benchmark gives the same page to the same font in one call.
LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

struct Fixture {
    bool ok = false;
    std::string why;
    D3DFont* font = nullptr;
    std::wstring page;

    Fixture()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        WNDCLASSW wc{};
        wc.lpfnWndProc = plain_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"marovel_message_bench";
        RegisterClassW(&wc);
        HWND window = CreateWindowW(wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 640, 360, nullptr,
                                    nullptr, wc.hInstance, nullptr);
        if (!window) { why = "no window (no display?)"; return; }
        // The window comes first because both the application and the presentation parameters
        // below are given it.
        D3D_SetMainWindow(window);
        if (!D3D_CreateApplication(false)) { why = "no Direct3D 9Ex"; return; }
        const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(window, 640, 360, false);
        if (FAILED(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL))) { why = "no device"; return; }
        if (!GdiplusInitialize()) { why = "no GDI+"; return; }
        D3DFontDesc d;
        d.logfont.lfHeight = 27;
        d.logfont.lfWeight = FW_NORMAL;
        wcscpy(d.logfont.lfFaceName, L"Tahoma");
        d.flags = D3DFONT_ASCII_PAGE | D3DFONT_PROPORTIONAL;
        if (FAILED(D3D_CreateFont(&font, d, 0))) { why = "no font"; return; }
        const std::wstring sentence = L"The lantern swung once, {twice/ni-do}, and the [FF8040]corridor[] went still. ";
        while (page.size() < 400)
            page += sentence;
        // The sentence has 78 characters, so the loop stops at six copies, 468 characters. The cut
        // at 400 falls ten characters into the sixth, after "The lanter", so no brace or bracket
        // is left open.
        page.resize(400);
        ok = true;
    }
};

Fixture& fixture()
{
    // Built on the first call, so registering the benchmarks needs no display. A failed set-up is
    // kept too and is not tried again.
    static Fixture f;
    return f;
}

class RevealSink : public message::LayoutSink {
public:
    void Reveal(const message::MessageFacePtr& face, int x, int y, std::wstring_view text, uint32_t colour,
                bool advance) override
    {
        // The 0.05 is the same value as rules.draw_time in the benchmark below; change them
        // together.
        message::AppendRevealRecord(face, x, y, colour, text, advance, 0.05);
    }
};

void BM_LayoutAndRevealPage(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) { state.SkipWithError(f.why.c_str()); return; }
    auto face = std::make_shared<D3DMessageFace>(f.font, 400);
    message::LayoutRules rules;
    rules.no_line_start = L"!),.:;?]}";
    rules.openers = L"([{'\"";
    rules.indent = L"  ";
    rules.draw_time = 0.05;
    RevealSink sink;
    for (auto _ : state) {
        // Drops the records of the iteration before, so that each layout starts from an empty
        // list. The clearing is part of the timed work.
        message::ClearRevealRecords();
        const message::LayoutResult r =
            message::LayoutMessageText(rules, 0, 0, 39, f.page, 0xFFFFFFFF, face, true, sink);
        benchmark::DoNotOptimize(r.units);
    }
    message::ClearRevealRecords();
}
BENCHMARK(BM_LayoutAndRevealPage)->Unit(benchmark::kMicrosecond);

void BM_MeasurePageOnce(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) { state.SkipWithError(f.why.c_str()); return; }
    for (auto _ : state) {
        // The whole page goes in as one string, markup included, with none of the layout's rules
        // applied.
        const SIZE size = f.font->MeasureText(f.page.c_str(), int(f.page.size()));
        benchmark::DoNotOptimize(size.cx);
    }
}
BENCHMARK(BM_MeasurePageOnce)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
