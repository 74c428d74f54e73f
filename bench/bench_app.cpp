// Start-up to the first presented frame: the game's own path (screen configuration, main window,
// device, frame step) against its baseline, a bare program that makes a window and a device and
// presents once.
#include "app/frame_step.h"
#include "engine/process/process.h"
#include "foundation/files/files_local.h"
#include "app/main_window.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "app/startup.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "graphics/texture.h"
#include "script/LuaScript.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/objects/script_objects.h"
#include "app/process/scene.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_frames.h"

#include <benchmark/benchmark.h>
#include <d3d9.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

LRESULT CALLBACK bare_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

void pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void bare_window_and_device(benchmark::State& state)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = bare_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"bare_bench";
    RegisterClassW(&wc);
    for (auto _ : state) {
        HWND w = CreateWindowExW(0, L"bare_bench", L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1296, 759,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        IDirect3D9Ex* d3d = nullptr;
        IDirect3DDevice9Ex* device = nullptr;
        D3DPRESENT_PARAMETERS p{};
        p.Windowed = TRUE;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.BackBufferWidth = 1280;
        p.BackBufferHeight = 720;
        p.hDeviceWindow = w;
        bool ok = w && SUCCEEDED(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d)) &&
                  SUCCEEDED(d3d->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, w,
                                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, nullptr, &device));
        if (ok) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            device->BeginScene();
            device->EndScene();
            ok = SUCCEEDED(device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0));
        }
        if (device) device->Release();
        if (d3d) d3d->Release();
        if (w) DestroyWindow(w);
        pump();
        if (!ok) {
            state.SkipWithError("no window or Direct3D device (needs a display)");
            break;
        }
    }
}
void BM_GameStartupToFirstFrame_Baseline(benchmark::State& state) { bare_window_and_device(state); }
BENCHMARK(BM_GameStartupToFirstFrame_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);

// Measured with tools/bench.sh under Wine: 1.09x to 1.15x its baseline over three runs (about
// 0.3 s more of some 3 s; both spend most of it waiting, with 0.4 to 0.8 s of CPU time).
void BM_GameStartupToFirstFrame(benchmark::State& state)
{
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    auto& st = shell::state();
    for (auto _ : state) {
        shell::reset_state();
        ResetScreenConfig();
        ResetFrameStep();
        st.instance = GetModuleHandleW(nullptr);
        bool ok = D3D_CreateApplication(false);
        if (ok) {
            ApplyScreenSettings(nullptr);
            ok = StartWindowAndDevice();
        }
        for (int i = 0; ok && i < 100 && PresentedFrameCount() == 0; ++i) {
            pump();
            FrameStep(true);
        }
        ok = ok && PresentedFrameCount() > 0;
        StopWindowAndDevice();
        pump();
        if (!ok) {
            state.SkipWithError("no window or Direct3D device (needs a display)");
            break;
        }
    }
}
BENCHMARK(BM_GameStartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The demo's data (its scripts in "script\") beside the benchmark's folder in the build.
std::wstring demo_folder()
{
    wchar_t exe[MAX_PATH]{};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder = exe;
    for (int up = 0; up < 2; ++up)
        folder.resize(folder.find_last_of(L"\\/") == std::wstring::npos ? 0 : folder.find_last_of(L"\\/"));
    return folder + L"\\demo";
}

// Start-up to the title screen's first frame: the game's window and device, the script engine
// with "_global", the scene, and "trial" at "top", which loads the title's data and items and
// raises the title process; measured to the first frame presented with the title on top, against
// the same bare program. Two runs under Wine: 1.17x and 1.18x (2.6 s against 2.2 s; the difference
// is the script engine and scene start, the title's data files and its first layout).
void BM_TitleStartupToFirstFrame_Baseline(benchmark::State& state) { bare_window_and_device(state); }
BENCHMARK(BM_TitleStartupToFirstFrame_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TitleStartupToFirstFrame(benchmark::State& state)
{
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    files_local::set_program_folder_override(demo_folder());
    auto& st = shell::state();
    for (auto _ : state) {
        shell::reset_state();
        ResetScreenConfig();
        ResetFrameStep();
        st.instance = GetModuleHandleW(nullptr);
        bool ok = D3D_CreateApplication(false);
        if (ok) {
            ApplyScreenSettings(nullptr);
            ok = StartWindowAndDevice();
        }
        if (ok) {
            InstallScriptScene();
            InitScriptVars(true, false);
            ok = ExecScript(*GetScriptContext(), ScriptPath(L"trial"), "top");
        }
        // The first frame presented once the title is the top process shows it.
        long long raised_at = -1;
        for (int i = 0; ok && i < 600; ++i) {
            pump();
            FrameStep(true);
            if (raised_at < 0 && IsTopProcess("Title"))
                raised_at = (long long)PresentedFrameCount();
            if (raised_at >= 0 && (long long)PresentedFrameCount() > raised_at)
                break;
        }
        ok = ok && raised_at >= 0 && (long long)PresentedFrameCount() > raised_at;
        ResetScene();
        Script::ResetEngineState();
        StopWindowAndDevice();
        pump();
        if (!ok) {
            state.SkipWithError("no window, device or title (needs a display and the demo data)");
            break;
        }
    }
    files_local::set_program_folder_override(L"");
}
BENCHMARK(BM_TitleStartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The game's window and device with "trial" at "top", stepped until its first page has been
// revealed and waits for the player; false when any of it is missing.
bool open_trial_page()
{
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    files_local::set_program_folder_override(demo_folder());
    auto& st = shell::state();
    shell::reset_state();
    ResetScreenConfig();
    ResetFrameStep();
    st.instance = GetModuleHandleW(nullptr);
    bool ok = D3D_CreateApplication(false);
    if (ok) {
        ApplyScreenSettings(nullptr);
        ok = StartWindowAndDevice();
    }
    if (ok) {
        InstallScriptScene();
        InitScriptVars(true, false);
        ok = ExecScript(*GetScriptContext(), ScriptPath(L"trial"), "newgame");
    }
    // The page is laid out, then revealed at the text speed (a few seconds at most).
    for (int i = 0; ok && i < 2000 && !(PageCounter() >= 1 && GetEnterCursorSprite() &&
                                       (GetEnterCursorSprite()->flags & 1)); ++i) {
        pump();
        FrameStep(true);
    }
    return ok && PageCounter() >= 1;
}

void close_trial_page()
{
    ResetScene();
    Script::ResetEngineState();
    StopWindowAndDevice();
    pump();
    files_local::set_program_folder_override(L"");
}

// What the first page of "trial" puts on the device, collected from the scene: the picture
// layers in their draw order, then for each message window its back plane, face and the three
// text planes, and the sprites (frame, buttons, enter cursor).
struct PageDrawList {
    std::vector<D3DPlane*> planes;
    std::vector<ISprite*> sprites;
};

PageDrawList collect_page_draws()
{
    PageDrawList list;
    for (const ScriptObjectPtr& o : ScriptObjects())
        if (o->layer)
            list.planes.push_back(o->layer);
    for (const MessageWindow& w : MessageWindows()) {
        if (!w.text_texture)
            continue;
        for (D3DPlane* p : {w.back_plane, w.face_plane, w.shadow_plane, w.mask_plane, w.word_plane})
            if (p)
                list.planes.push_back(p);
        if (w.frame_sprite)
            list.sprites.push_back(w.frame_sprite);
    }
    for (ISprite* s : GetButtonBar().sprites)
        if (s)
            list.sprites.push_back(s);
    if (ISprite* cursor = GetEnterCursorSprite())
        list.sprites.push_back(cursor);
    return list;
}

// The frame of the first page of "trial" without the scene layer: the same planes' vertex buffers
// and textures drawn straight on the device in the scene's order with its blend state, the same
// sprites drawn by the sprite layer, cleared and presented. The sprites are the sprite layer's
// own cost in both (it has no lower form to compare with here); the ratio is the cost of the
// script process's frame: input, reading modes, waits, the object and voice passes, the scene
// draw's state keeping, the message windows' fades, placement and plane updates.
void BM_TrialMessageFrame_Baseline(benchmark::State& state)
{
    if (!open_trial_page()) {
        state.SkipWithError("no window, device or first page (needs a display and the demo data)");
        close_trial_page();
        return;
    }
    const PageDrawList list = collect_page_draws();
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    for (auto _ : state) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        for (D3DPlane* p : list.planes) {
            if (!p->vertex_buffer || p->vertex_count < 3)
                continue;
            d->SetStreamSource(0, p->vertex_buffer.get(), 0, p->stride);
            d->SetFVF(p->fvf);
            d->SetTexture(0, p->texture ? p->texture->texture.get() : nullptr);
            d->DrawPrimitive(p->primitive, 0, p->vertex_count - 2);
        }
        for (ISprite* s : list.sprites)
            s->Draw(true);
        d->EndScene();
        d->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
    }
    state.counters["draws"] = double(list.planes.size() + list.sprites.size());
    close_trial_page();
}
BENCHMARK(BM_TrialMessageFrame_Baseline)->Unit(benchmark::kMicrosecond);

// One frame of the game on the first page of "trial" while it waits for the player: the shell's
// frame step with the script process's step and draw (background, message window, frame, button
// bar, text, enter cursor), presented.
void BM_TrialMessageFrame(benchmark::State& state)
{
    if (!open_trial_page()) {
        state.SkipWithError("no window, device or first page (needs a display and the demo data)");
        close_trial_page();
        return;
    }
    for (auto _ : state) {
        pump();
        FrameStep(true);
    }
    close_trial_page();
}
BENCHMARK(BM_TrialMessageFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
