// Start-up to the first presented frame: the game's own path (screen configuration, main window,
// device, frame step) against its baseline, a bare program that makes a window and a device and
// presents once; and start-up to the title's first frame against the same bare program with the
// device work that frame must do.
#include "app/frame_step.h"
#include "engine/process/process.h"
#include "foundation/files/files_local.h"
#include "app/main_window.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "app/startup.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/image_cache.h"
#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "graphics/texture.h"
#include "script/LuaScript.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "app/process/scene.h"
#include "engine/host/host.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_frames.h"

#include <benchmark/benchmark.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <ddraw.h>
#include <windows.h>

#include <algorithm>
#include <initializer_list>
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

// What a start-up puts on a device after making it, drawn by the bare program between its
// clear and its present; false when a call it needs failed.
using DeviceWork = bool (*)(IDirect3DDevice9Ex* device, const void* context);

void bare_window_and_device(benchmark::State& state, DeviceWork work = nullptr, const void* context = nullptr)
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
            if (work)
                ok = work(device, context);
            device->EndScene();
            ok = SUCCEEDED(device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0)) && ok;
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

// COM on this thread as the game's start-up sets it up first (its picture decoding and image
// cache go through WIC); kept for the process, as the game keeps it for its run.
void start_com_as_the_game_does() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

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

// The pictures the title's first frame draws from (the top screen's four items) and the message
// frame's and enter cursor's sprite sheets, which the script process makes on its first step.
struct TitlePicture {
    const wchar_t* file;
    float x, y, width, height;  // where the top screen's item draws it; 0 wide: not drawn
    int cells;                  // cells drawn one under the other, 84 pixels apart
    float u_right;              // the right edge of the normal look in the picture
    bool shadow;
};
constexpr TitlePicture kTitlePictures[] = {
    {L"bmp\\title\\top_bg.png", 0, 0, 1280, 720, 1, 1.0f, false},
    {L"bmp\\title\\top_logo.png", 320, 110, 640, 160, 1, 1.0f, true},
    {L"bmp\\title\\top_star.png", 1110, 50, 96, 96, 1, 1.0f, false},
    {L"bmp\\title\\top_menu.png", 480, 380, 320, 64, 3, 1.0f / 3.0f, true},
    {L"sprite\\message.png", 0, 0, 0, 0, 0, 1.0f, false},
    {L"sprite\\entercursor.png", 0, 0, 0, 0, 0, 1.0f, false},
};
static_assert(sizeof kTitlePictures / sizeof kTitlePictures[0] == 6);

struct TitleFiles {
    std::vector<std::vector<char>> bytes;  // one a picture of kTitlePictures, in its order
};

// The bare form of the work a start-up of the title must put on the device: the video-memory
// report's DirectDraw query, the pictures made into textures by the same D3DX call and arguments as
// the game's texture loader (one level, no filter, the file's format), the items' quads and their
// shadow strips with the title's vertex format and blend states, the save thumbnail's copy (into a
// 256 x 144 X1R5G5B5 target, no filter) and the kept half-size copy of the frame for a top-level
// layer's backdrop (linear filter).
bool title_frame_work(IDirect3DDevice9Ex* device, const void* context)
{
    const TitleFiles& files = *static_cast<const TitleFiles*>(context);
    bool ok = true;

    if (HMODULE ddraw = LoadLibraryW(L"ddraw.dll")) {
        using CreateFn = HRESULT(WINAPI*)(GUID*, void**, REFIID, IUnknown*);
        auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(ddraw, "DirectDrawCreateEx")));
        IDirectDraw7* dd = nullptr;
        if (create && SUCCEEDED(create(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr)) && dd) {
            for (DWORD caps : {DWORD(DDSCAPS_VIDEOMEMORY), DWORD(DDSCAPS_LOCALVIDMEM), DWORD(DDSCAPS_NONLOCALVIDMEM),
                               DWORD(DDSCAPS_TEXTURE)}) {
                DDSCAPS2 c{};
                c.dwCaps = caps;
                DWORD total = 0, free_bytes = 0;
                dd->GetAvailableVidMem(&c, &total, &free_bytes);
            }
            dd->Release();
        }
        FreeLibrary(ddraw);
    }

    std::vector<IDirect3DTexture9*> textures;
    for (const std::vector<char>& file : files.bytes) {
        D3DXIMAGE_INFO info{};
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(D3DXGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info)) ||
            FAILED(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), info.Width, info.Height, 1, 0,
                                                       info.Format, D3DPOOL_DEFAULT, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                                       nullptr, nullptr, &texture)))
            ok = false;
        textures.push_back(texture);
    }

    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };
    auto quad = [&](IDirect3DTexture9* texture, float l, float t, float r, float b, float u1, float v0, float v1,
                    D3DCOLOR colour) {
        const Vertex v[4] = {{l - 0.5f, t - 0.5f, 0, 1, colour, 0, v0},
                             {r - 0.5f, t - 0.5f, 0, 1, colour, u1, v0},
                             {l - 0.5f, b - 0.5f, 0, 1, colour, 0, v1},
                             {r - 0.5f, b - 0.5f, 0, 1, colour, u1, v1}};
        device->SetTexture(0, texture);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    };
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (size_t i = 0; i < textures.size(); ++i) {
        const TitlePicture& picture = kTitlePictures[i];
        for (int cell = 0; cell < picture.cells; ++cell) {
            const float l = picture.x, t = picture.y + 84.0f * float(cell);
            const float r = l + picture.width, b = t + picture.height;
            if (picture.shadow) {
                device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
                device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
                quad(nullptr, r, t + 6, r + 6, b, 1, 0, 1, 0xFFA0A0A0);
                quad(nullptr, l + 6, b, r + 6, b + 6, 1, 0, 1, 0xFFA0A0A0);
                device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            }
            const float v0 = float(cell) / float(picture.cells), v1 = float(cell + 1) / float(picture.cells);
            quad(textures[i], l, t, r, b, picture.u_right, v0, v1, 0xFFFFFFFF);
        }
    }

    IDirect3DSurface9* back = nullptr;
    D3DSURFACE_DESC desc{};
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || FAILED(back->GetDesc(&desc)))
        ok = false;
    auto copy = [&](UINT width, UINT height, D3DFORMAT format, const RECT* to, D3DTEXTUREFILTERTYPE filter) {
        IDirect3DTexture9* target = nullptr;
        IDirect3DSurface9* level = nullptr;
        if (back && SUCCEEDED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                                    &target, nullptr)) &&
            SUCCEEDED(target->GetSurfaceLevel(0, &level)))
            ok = SUCCEEDED(device->StretchRect(back, nullptr, level, to, filter)) && ok;
        else
            ok = false;
        if (level) level->Release();
        if (target) target->Release();
    };
    const RECT thumbnail{0, 0, 256, 144};
    copy(256, 144, D3DFMT_X1R5G5B5, &thumbnail, D3DTEXF_NONE);
    copy(desc.Width / 2, desc.Height / 2, desc.Format, nullptr, D3DTEXF_LINEAR);
    if (back) back->Release();
    for (IDirect3DTexture9* texture : textures)
        if (texture) texture->Release();
    return ok;
}

// Start-up to the title screen's first frame: the game's window and device, the script engine
// with "_global", the scene, and "trial" at "top", which loads the title's data and items and
// raises the title process; measured to the first frame presented with the title on top (the
// frame whose step raised it draws it), against the bare program with the device work that frame
// and the device's creation must do (title_frame_work: the driver's shader compiles for the
// title's draws, the pictures' decoding and the two copies of the frame are paid on both sides).
// Under Wine on Xvfb both sides spend some 2 s of each start-up in the window's destruction,
// where Wine's X11 driver waits for a window manager that is not there; the rest is CPU.
void BM_TitleStartupToFirstFrame_Baseline(benchmark::State& state)
{
    // The bytes the game's texture loader hands D3DX: with the image cache (as in the game's
    // start-ups after the first in this process) the picture decoded once and kept as a BMP.
    start_com_as_the_game_does();
    TitleFiles files;
    const std::wstring folder = demo_folder() + L"\\";
    for (const TitlePicture& picture : kTitlePictures) {
        DWORD size = 0;
        const FileImage image = ReadFileImage((folder + picture.file).c_str(), ImageCacheWanted(), &size);
        const char* bytes = static_cast<const char*>(image.data());
        files.bytes.emplace_back(bytes, bytes + (bytes ? size : 0));
        if (files.bytes.back().empty()) {
            state.SkipWithError("a title picture is missing from the demo data");
            return;
        }
    }
    // The game's own start-ups find the cache as they left it, not as this set-up filled it.
    ClearFileImageCache();
    bare_window_and_device(state, title_frame_work, &files);
}
BENCHMARK(BM_TitleStartupToFirstFrame_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TitleStartupToFirstFrame(benchmark::State& state)
{
    start_com_as_the_game_does();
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
        // The title is drawn by the frame whose step raised it: the first frame presented with
        // the title on top is the title's first frame.
        bool shown = false;
        for (int i = 0; ok && i < 600 && !shown; ++i) {
            pump();
            const unsigned long presented = PresentedFrameCount();
            FrameStep(true);
            shown = IsTopProcess("Title") && PresentedFrameCount() > presented;
        }
        ok = ok && shown;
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

// Frames drawn before either side of the message frame's pair is timed: the driver compiles the
// shaders of the page's first frames as they are drawn, and those compiles fell in the first timed
// frame (under callgrind, whose least run was that one frame, some four times a later frame).
constexpr int kTrialWarmFrames = 5;

// What the first page of "trial" puts on the device, collected from the scene: the picture
// layers in their draw order, then for each message window its back plane, face and the three
// text planes, and the sprites (frame, buttons, enter cursor).
struct PageDrawList {
    std::vector<D3DPlane*> planes;
    size_t picture_planes = 0; // the first ones: the scene's picture layers, the rest the windows'
    std::vector<ISprite*> sprites;
};

PageDrawList collect_page_draws()
{
    PageDrawList list;
    for (const ScriptObjectPtr& o : ScriptObjects())
        if (o->layer)
            list.planes.push_back(o->layer);
    list.picture_planes = list.planes.size();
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

// The frame of the first page of "trial" without the scene layer: the window's message queue
// emptied first, as the game's side empties it before its frame step (every program with a window
// must, or the system takes the window as hung; a quiet frame's one peek, which finds nothing, is
// one round trip to the Wine server, which the baseline did not make before), then the same
// planes' vertex buffers and textures drawn straight on the device in the scene's order with the device states the page's
// draws must have (the picture layers: texture times vertex colour, in colour and alpha, for the
// fades, no z test; the message windows: the windows' own state, z test less or equal without z
// writes, point filtering, each text plane with its own blend pair), the same sprites drawn by the
// sprite layer, and the two copies of the finished picture that every quiet frame of the game
// makes before its present: the save thumbnail's (the display area into a 256 x 144 target, no
// filter) and the kept backdrop's (the back buffer into a target of half its size, linear), then
// presented. The sprites are the sprite layer's own cost in both (it has no lower form to compare
// with here); the ratio is the cost of the script process's frame: input, reading modes, waits,
// the object and voice passes, the scene draw's state keeping, the message windows' fades,
// placement and plane updates.
void BM_TrialMessageFrame_Baseline(benchmark::State& state)
{
    if (!open_trial_page()) {
        state.SkipWithError("no window, device or first page (needs a display and the demo data)");
        close_trial_page();
        return;
    }
    const PageDrawList list = collect_page_draws();
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    IDirect3DSurface9* back = nullptr;
    D3DSURFACE_DESC back_desc{};
    if (FAILED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || FAILED(back->GetDesc(&back_desc))) {
        state.SkipWithError("no back buffer");
        if (back)
            back->Release();
        close_trial_page();
        return;
    }
    IDirect3DTexture9* thumbnail = nullptr;
    IDirect3DTexture9* backdrop = nullptr;
    IDirect3DSurface9* thumbnail_surface = nullptr;
    IDirect3DSurface9* backdrop_surface = nullptr;
    if (FAILED(d->CreateTexture(256, 144, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X1R5G5B5, D3DPOOL_DEFAULT, &thumbnail,
                                nullptr)))
        d->CreateTexture(256, 144, 1, D3DUSAGE_RENDERTARGET, back_desc.Format, D3DPOOL_DEFAULT, &thumbnail, nullptr);
    d->CreateTexture(std::max<UINT>(1, back_desc.Width / 2), std::max<UINT>(1, back_desc.Height / 2), 1,
                     D3DUSAGE_RENDERTARGET, back_desc.Format, D3DPOOL_DEFAULT, &backdrop, nullptr);
    if (thumbnail)
        thumbnail->GetSurfaceLevel(0, &thumbnail_surface);
    if (backdrop)
        backdrop->GetSurfaceLevel(0, &backdrop_surface);
    const auto& area = tovel::host::record.game_area;
    const RECT picture{std::max<LONG>(0, LONG(area.left)), std::max<LONG>(0, LONG(area.top)),
                       std::min<LONG>(LONG(area.right), LONG(back_desc.Width)),
                       std::min<LONG>(LONG(area.bottom), LONG(back_desc.Height))};
    const RECT small{0, 0, 256, 144};
    auto frame = [&] {
        // A program with a window empties its window's message queue every frame, as the game's
        // side does before its frame step (the system takes a window that does not as hung).
        pump();
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        SetModulateStage(d);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        for (size_t i = 0; i < list.planes.size(); ++i) {
            const D3DPlane* p = list.planes[i];
            if (i == list.picture_planes) {
                d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
                d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
                d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
                d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
                d->SetRenderState(D3DRS_ZENABLE, TRUE);
                d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
            }
            if (!p->vertex_buffer || p->vertex_count < 3)
                continue;
            d->SetRenderState(D3DRS_SRCBLEND, p->src_blend);
            d->SetRenderState(D3DRS_DESTBLEND, p->dest_blend);
            d->SetStreamSource(0, p->vertex_buffer.get(), 0, p->stride);
            d->SetFVF(p->fvf);
            d->SetTexture(0, p->texture ? p->texture->texture.get() : nullptr);
            d->DrawPrimitive(p->primitive, 0, p->vertex_count - 2);
        }
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        for (ISprite* s : list.sprites)
            s->Draw(true);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        if (thumbnail_surface)
            d->StretchRect(back, &picture, thumbnail_surface, &small, D3DTEXF_NONE);
        if (backdrop_surface)
            d->StretchRect(back, nullptr, backdrop_surface, nullptr, D3DTEXF_LINEAR);
        d->EndScene();
        d->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
    };
    for (int i = 0; i < kTrialWarmFrames; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["draws"] = double(list.planes.size() + list.sprites.size());
    for (IUnknown* u : std::initializer_list<IUnknown*>{thumbnail_surface, backdrop_surface, thumbnail, backdrop, back})
        if (u)
            u->Release();
    close_trial_page();
}
BENCHMARK(BM_TrialMessageFrame_Baseline)->Unit(benchmark::kMicrosecond);

// One frame of the game on the first page of "trial" while it waits for the player: the shell's
// frame step with the script process's step and draw (background, message window, frame, button
// bar, text, enter cursor), presented. Its main thread's round trips to the Wine server a frame:
// the message peek (as the baseline's) and the pointer (GetCursorPos: four requests, and an X
// pointer query when no mouse event has reached Wine for 0.1 s; `set_cursor`, then Wine's check
// of its display list as that query maps the pointer, `get_process_winstation`,
// `set_user_object_info` and `enum_key`, made whatever DPI awareness the program declares; the
// frame's input record asks it once a frame, for the script process's input step and the cursor's
// update in a window), with the reading modes' Ctrl test (GetAsyncKeyState, asked once a frame as
// the pointer is; Wine answers a key that is up from its own cache for 50 ms, so its `get_key_state`
// in some frames). The frame's other window calls (IsIconic, IsWindowVisible, ScreenToClient,
// GetClientRect, GetWindowRect, PtInRect) make none: a probe that makes each between two marks of
// the server's trace found all four requests in GetCursorPos alone. The active window is the
// game's own, known from its activation message, and the missing custom key table is read again
// only after the registry's notice of a change under its key, so neither is asked. The
// program carries the game's manifest (per-monitor DPI awareness), so its window runs as the
// game's does.
void BM_TrialMessageFrame(benchmark::State& state)
{
    if (!open_trial_page()) {
        state.SkipWithError("no window, device or first page (needs a display and the demo data)");
        close_trial_page();
        return;
    }
    auto frame = [] {
        pump();
        FrameStep(true);
    };
    for (int i = 0; i < kTrialWarmFrames; ++i)
        frame();
    for (auto _ : state)
        frame();
    close_trial_page();
}
BENCHMARK(BM_TrialMessageFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
