// fxview: the effect viewer. Plays one effect of the catalogue with a fixed camera, clock and
// random seed, so the same command always gives the same frames.
//   fxview list [--unwired]
//   fxview trace NAME|id:N [--frames N] [--step S] [request options]
//   fxview trace-list LIST [--data FOLDER]
//   fxview play NAME [NAME...] --frames N --out DIR [request options]
//   fxview compare GOLDEN.png FRAME.png [GOLDEN.png FRAME.png ...]
// Request options: --scale S --variant V --param1 A --param2 B --target X,Y,Z; --data FOLDER
// names the data folder (default: the build's demo folder beside the tools).
//
// list --unwired prints the effect ids that have no recipe yet, one a line. trace id:N spawns
// that id (with the row of that name's request when there is one) and first prints what the
// spawner returned: null, a registered or an unregistered effect. trace-list runs the traces a
// text file names, one a line ("NAME FRAMES STEP OUT": STEP "-" is 1/60 s), each as its own trace
// command would (the seed and the data set up anew, every effect released after it), and writes
// each one's lines to its OUT file instead of the standard output: one program start for a whole
// set of goldens.
// trace prints, frame by frame and without a device, every live effect and billboard and every
// sound (steps of 1/60 s unless --step gives another, up to 10 s); play draws under a window at
// 320 x 180 with steps of 1/60 s and writes one PNG a frame
// ("DIR/NAME_000.png", "/" and ":" in the name becoming "_"; a row with field models draws them
// with the field renderer first); compare matches frames with their
// goldens by the tools' one picture rule (tools/common/picture_compare.h: 99% of the pixels within 8
// in every channel), else it writes FRAME.diff.png and exits 1. Exit 2: bad arguments.
#include <windows.h>
#include <d3d9.h>
#include <objbase.h>
#include <wincodec.h>

#include <cxxabi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "effect_engine/billboard.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/cut_in.h"
#include "effect/visual2/fire_spear.h"
#include "effect/visual2/held_field.h"
#include "effect/visual2/talismans.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/shared_values.h"
#include "engine/host/host.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "foundation/platform/program_facts.h"
#include "foundation/platform/random.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_map.h"
#include "graphics/image_cache.h"
#include "graphics/texture.h"
#include "tools/common/picture_compare.h"
#include "tools/common/write_png.h"
#include "tools/fxview/catalogue.h"

namespace {

constexpr unsigned kWidth = 320, kHeight = 180;
constexpr double kStep = 1.0 / 60.0;
const xorshift128_t kSeed = {123456789u, 362436069u, 521288629u, 88675123u};

int usage()
{
    std::fputs("usage: fxview list | trace NAME [--frames N] [--step S] | trace-list LIST | "
               "play NAME --frames N --out DIR | "
               "compare GOLDEN FRAME\n       request: --scale S --variant V --param1 A --param2 B --target X,Y,Z "
               "--data FOLDER\n",
               stderr);
    return 2;
}

std::string utf8(const std::wstring& w)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::string class_name(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : type.name();
}

std::string leaf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

struct options_t {
    std::string name;
    std::vector<std::string> more;  // further rows for play
    int frames = 60;
    double step = kStep;
    std::wstring out, data;
    fxview::FxRequest request;
    bool request_set[6] = {};
};

bool parse_float(const wchar_t* text, float& out)
{
    wchar_t* end = nullptr;
    out = std::wcstof(text, &end);
    return end && end != text && *end == 0;
}

bool parse(const std::vector<std::wstring>& args, size_t from, options_t& o)
{
    for (size_t i = from; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == L"--frames" && has_value) {
            o.frames = _wtoi(args[++i].c_str());
            if (o.frames <= 0 || o.frames > 100000)
                return false;
        } else if (a == L"--step" && has_value) {
            float step = 0;
            if (!parse_float(args[++i].c_str(), step) || !(step > 0.0f) || step > 10.0f)
                return false;
            o.step = static_cast<double>(step);
        } else if (a == L"--out" && has_value) {
            o.out = args[++i];
        } else if (a == L"--data" && has_value) {
            o.data = args[++i];
        } else if (a == L"--scale" && has_value) {
            if (!parse_float(args[++i].c_str(), o.request.scale))
                return false;
            o.request_set[0] = true;
        } else if (a == L"--variant" && has_value) {
            o.request.variant = _wtoi(args[++i].c_str());
            o.request_set[1] = true;
        } else if (a == L"--param1" && has_value) {
            if (!parse_float(args[++i].c_str(), o.request.param1))
                return false;
            o.request_set[2] = true;
        } else if (a == L"--param2" && has_value) {
            if (!parse_float(args[++i].c_str(), o.request.param2))
                return false;
            o.request_set[3] = true;
        } else if (a == L"--target" && has_value) {
            float* t = o.request.target;
            if (std::swscanf(args[++i].c_str(), L"%f,%f,%f", &t[0], &t[1], &t[2]) != 3)
                return false;
            o.request_set[4] = true;
        } else if (a.rfind(L"--", 0) != 0) {
            if (o.name.empty())
                o.name = utf8(a);
            else
                o.more.push_back(utf8(a));
        } else {
            return false;
        }
    }
    return true;
}

// The row's request with the options given on the command line laid over it.
fxview::FxRequest request_of(const fxview::FxEntry& row, const options_t& o)
{
    fxview::FxRequest r = row.request;
    if (o.request_set[0]) r.scale = o.request.scale;
    if (o.request_set[1]) r.variant = o.request.variant;
    if (o.request_set[2]) r.param1 = o.request.param1;
    if (o.request_set[3]) r.param2 = o.request.param2;
    if (o.request_set[4]) std::memcpy(r.target, o.request.target, sizeof r.target);
    return r;
}

EffectViewCamera viewer_camera() { return MakeEffectCamera({0, 4, -12}, {0, 1, 0}, 0.7853982f, kWidth, kHeight, 0.5f, 500.0f); }

void set_up_data(const options_t& o)
{
    std::wstring data = o.data;
    if (data.empty())
        data = GetProgramFolder() + L"..\\..\\demo";
    files_local::set_program_folder_override(data);
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    SetEffectFallbackCamera(viewer_camera());
    xorshift128_state = kSeed;
}

long print_sound(const wchar_t* path, int volume)
{
    std::printf("  sound %s volume %d\n", leaf(path).c_str(), volume);
    return 0;
}

std::string texture_of(const CBillboard& b)
{
    if (!b.m_texture)
        return "-";
    return leaf(b.m_texture->path.empty() ? b.m_texture->name : b.m_texture->path);
}

void print_frame(int frame)
{
    std::printf("frame %d\n", frame);
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
        const CEffect* e = g_effectSlots.entries[i];
        if (!e)
            continue;
        std::printf("  effect %u %s group %d mask %08x elapsed %.4f\n", i, class_name(typeid(*e)).c_str(), e->m_group,
                    e->m_updateMask, e->m_elapsed);
        if (const auto* cut = dynamic_cast<const efEffect::CCutIn*>(e)) {
            std::printf("    pictures %s %s fade %.3f trail", cut->m_names[0].empty() ? "-" : cut->m_names[0].c_str(),
                        cut->m_names[1].empty() ? "-" : cut->m_names[1].c_str(), cut->m_fade);
            for (int k = 0; k < 4; ++k)
                std::printf(" %.1f,%.1f", cut->m_posA[k][0], cut->m_posA[k][1]);
            std::printf("\n");
        }
        if (const auto* trap = dynamic_cast<const efEffect::CSetTrap*>(e)) {
            std::printf("    fade %.4f/%.4f parts", trap->m_fadeElapsed, trap->m_fadeTime);
            for (const CPrimitive* part : trap->m_parts)
                std::printf(" %08x %.3f", part->m_current.color, part->m_current.size[0]);
            std::printf("\n");
        }
        const CBillboard* owned = nullptr;
        if (const auto* spear = dynamic_cast<const efEffect::CFireSpear*>(e))
            owned = spear->m_sprite;
        if (const auto* talisman = dynamic_cast<const efEffect::CTalismanEffect*>(e))
            owned = talisman->m_talisman;
        if (owned) {
            const BillboardParams& c = owned->m_current;
            std::printf("    owns time %.4f pos %.3f,%.3f,%.3f angle %.3f colour %08x uv %.3f,%.3f,%.3f,%.3f\n",
                        owned->m_elapsed, c.position[0], c.position[1], c.position[2], c.angle, c.color, c.uv[0],
                        c.uv[1], c.uv[2], c.uv[3]);
        }
        const auto* manager = dynamic_cast<const CVertexMgr*>(e);
        if (!manager)
            continue;
        for (const CBillboard* b : manager->m_billboards) {
            if (!b)
                continue;
            const BillboardParams& c = b->m_current;
            std::printf("    %s kind %d texture %s time %.4f/%.4f pos %.3f,%.3f,%.3f size %.3f,%.3f angle %.3f colour "
                        "%08x uv %.3f,%.3f,%.3f,%.3f\n",
                        class_name(typeid(*b)).c_str(), b->m_kind, texture_of(*b).c_str(), b->m_elapsed, b->m_lifetime,
                        c.position[0], c.position[1], c.position[2], c.size[0], c.size[1], c.angle, c.color, c.uv[0],
                        c.uv[1], c.uv[2], c.uv[3]);
        }
    }
}

// "id:N": the spawner's answer for that id, printed before the frames.
bool parse_id(const std::string& name, int& id)
{
    if (name.rfind("id:", 0) != 0)
        return false;
    char* end = nullptr;
    const long value = std::strtol(name.c_str() + 3, &end, 10);
    if (!end || *end != 0 || end == name.c_str() + 3 || value < INT_MIN || value > INT_MAX)
        return false;
    id = int(value);
    return true;
}

int trace(const options_t& o)
{
    const fxview::FxEntry* row = fxview::FindEntry(o.name);
    int id = 0;
    if (parse_id(o.name, id)) {
        set_up_data(o);
        tovel::graphic::set_current_device(nullptr);
        SetEffectSoundPlayer(print_sound);
        std::printf("frame -\n");
        const fxview::FxRequest request = row ? request_of(*row, o) : o.request;
        const CEffect* made = SpawnEffectById(fxview::SpawnRequestOf(request, id));
        std::printf("spawned id %d: %s\n", id,
                    !made ? "null" : (made->m_flags & EFFECT_REGISTERED) ? "registered" : "unregistered");
        for (int frame = 0; frame < o.frames; ++frame) {
            UpdateEffects(o.step);
            print_frame(frame);
        }
        ReleaseAllEffects();
        return 0;
    }
    if (!row) {
        std::fprintf(stderr, "fxview: no effect \"%s\" (fxview list names them)\n", o.name.c_str());
        return 2;
    }
    set_up_data(o);
    tovel::graphic::set_current_device(nullptr);
    SetEffectSoundPlayer(print_sound);
    std::printf("frame -\n");
    row->build(request_of(*row, o));
    for (int frame = 0; frame < o.frames; ++frame) {
        UpdateEffects(o.step);
        print_frame(frame);
    }
    ReleaseAllEffects();
    return 0;
}

// The traces of a list file, each into its own output file (see the top of this file). A line
// that does not parse, or an OUT that cannot be written, stops the list with exit 2.
int trace_list(const std::wstring& list, const std::wstring& data)
{
    FILE* in = _wfopen(list.c_str(), L"rb");
    if (!in) {
        std::fprintf(stderr, "fxview: cannot read the list %ls\n", list.c_str());
        return 2;
    }
    std::vector<std::string> lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, in)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    std::fclose(in);
    int rc = 0;
    for (const std::string& line : lines) {
        // A line reads as the trace command's own arguments: one rule for names, frames and steps.
        char name[512] = {}, frames[32] = {}, step[64] = {};
        int used = 0;
        options_t o;
        o.data = data;
        const auto wide = [](const char* text) { return std::wstring(text, text + std::strlen(text)); };
        if (std::sscanf(line.c_str(), "%511s %31s %63s %n", name, frames, step, &used) < 3 || used <= 0 ||
            used >= int(line.size())) {
            std::fprintf(stderr, "fxview: bad list line \"%s\"\n", line.c_str());
            return 2;
        }
        std::vector<std::wstring> words = {wide(name), L"--frames", wide(frames)};
        if (std::string(step) != "-")
            words.insert(words.end(), {L"--step", wide(step)});
        if (!parse(words, 0, o) || !o.more.empty()) {
            std::fprintf(stderr, "fxview: bad list line \"%s\"\n", line.c_str());
            return 2;
        }
        const std::string out_path = line.substr(size_t(used));
        std::fflush(stdout);
        if (!std::freopen(out_path.c_str(), "wb", stdout)) {
            std::fprintf(stderr, "fxview: cannot write %s\n", out_path.c_str());
            return 2;
        }
        rc = std::max(rc, trace(o));
        std::fflush(stdout);
    }
    return rc;
}

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

bool make_device()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"marovel_fxview";
    RegisterClassW(&wc);
    RECT r{0, 0, LONG(kWidth), LONG(kHeight)};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowW(wc.lpszClassName, L"fxview", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window)
        return false;
    D3D_SetMainWindow(window);
    if (!D3D_CreateApplication(false))
        return false;
    const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(window, kWidth, kHeight, true);
    if (FAILED(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL)))
        return false;
    const EffectViewCamera camera = viewer_camera();
    D3D_SetViewport(camera.viewport);
    D3D_SetLookAt(D3DXVECTOR3(camera.eye.x, camera.eye.y, camera.eye.z),
                  D3DXVECTOR3(camera.at.x, camera.at.y, camera.at.z), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(0.7853982f, float(kWidth) / float(kHeight), 0.5f, 500.0f);
    return true;
}

void set_frame_states(IDirect3DDevice9* d)
{
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

bool read_back(IDirect3DDevice9* d, std::vector<std::uint32_t>& pixels)
{
    IDirect3DSurface9* target = nullptr;
    if (FAILED(d->GetRenderTarget(0, &target)))
        return false;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    bool ok = SUCCEEDED(d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                       nullptr)) &&
              SUCCEEDED(d->GetRenderTargetData(target, copy));
    D3DLOCKED_RECT locked{};
    if (ok && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(size_t(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < desc.Width; ++x)
                pixels[size_t(y) * desc.Width + x] = row[x] | 0xFF000000u;
        }
        copy->UnlockRect();
    } else {
        ok = false;
    }
    if (copy)
        copy->Release();
    target->Release();
    return ok;
}

// The field models of a row, drawn by the field renderer's main pass (lit from above and in front,
// over what the frame was cleared to) with the effects' camera.
void draw_field(IDirect3DDevice9* d)
{
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_AMBIENT, 0xFF404048u);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
    light.Direction = {0.3f, -0.8f, 0.5f};
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);
    const RECT rect{0, 0, LONG(kWidth), LONG(kHeight)};
    CFieldMap::RenderFrame(nullptr, nullptr, &rect, nullptr);
    d->LightEnable(0, FALSE);
}

// Draws one row's frames; the engine and the random state start afresh for each row.
int play_row(const fxview::FxEntry& row, const options_t& o, IDirect3DDevice9* d)
{
    ResetEffectEngine();
    xorshift128_state = kSeed;
    row.build(request_of(row, o));
    std::string stem = row.name;
    for (char& c : stem)
        if (c == '/' || c == ':')
            c = '_';
    int rc = 0;
    for (int frame = 0; frame < o.frames && rc == 0; ++frame) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202830u, 1.0f, 0);
        d->BeginScene();
        set_frame_states(d);
        UpdateEffects(kStep);
        EffectDrawContext().End();
        if (row.field_scene) {
            CFieldMap::Advance(nullptr, kStep);
            draw_field(d);
            set_frame_states(d);
        }
        // The groups a core's 3D layer draws, in its order.
        for (int group : {0, 6, 2, 5, 8})
            DrawEffects(group, -1);
        d->EndScene();
        std::vector<std::uint32_t> pixels;
        char file[64];
        std::snprintf(file, sizeof file, "_%03d.png", frame);
        const std::wstring path = o.out + L"\\" + std::wstring(stem.begin(), stem.end()) +
                                  std::wstring(file, file + std::strlen(file));
        if (!read_back(d, pixels) || !tools::write_png(path, kWidth, kHeight, pixels)) {
            std::fprintf(stderr, "fxview: cannot write %s\n", utf8(path).c_str());
            rc = 1;
        }
    }
    ReleaseAllEffects();
    return rc;
}

int play(const options_t& o)
{
    std::vector<const fxview::FxEntry*> rows;
    for (const std::string& name : [&] {
             std::vector<std::string> all{o.name};
             all.insert(all.end(), o.more.begin(), o.more.end());
             return all;
         }()) {
        const fxview::FxEntry* row = fxview::FindEntry(name);
        if (!row) {
            std::fprintf(stderr, "fxview: no effect \"%s\" (fxview list names them)\n", name.c_str());
            return 2;
        }
        rows.push_back(row);
    }
    if (o.out.empty())
        return usage();
    set_up_data(o);
    SetEffectSoundPlayer(print_sound);
    if (!make_device()) {
        std::fprintf(stderr, "fxview: no Direct3D device\n");
        return 1;
    }
    // The picture cache keeps decoded pictures as BMPs without their alpha: effect pictures
    // are read from their files.
    SetImageCacheEnabled(false);
    CreateDirectoryW(o.out.c_str(), nullptr);
    int rc = 0;
    for (const fxview::FxEntry* row : rows)
        rc = std::max(rc, play_row(*row, o, D3D_GetDevice()));
    D3D_ReleaseApplication();
    return rc;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring command = args[0];
    if (command == L"list" && args.size() == 2 && args[1] == L"--unwired") {
        for (int id = 1; id <= kEffectIdCount; ++id)
            if (!IsEffectIdWired(id))
                std::printf("%d\n", id);
        return 0;
    }
    if (command == L"list") {
        std::printf("name\tbuilder\tclass\tid\n");
        for (const fxview::FxEntry& row : fxview::Catalogue())
            std::printf("%s\t%s\t%s\t%d\n", row.name.c_str(), row.builder.c_str(), row.cls.c_str(), row.id);
        return 0;
    }
    if (command == L"compare") {
        if (args.size() < 3 || args.size() % 2 == 0)
            return usage();
        // Pairs of golden and frame, by the tools' one picture rule.
        return tools::compare_pictures(std::vector<std::wstring>(args.begin() + 1, args.end()), "fxview");
    }
    if (command == L"trace-list") {
        options_t o;
        if (args.size() < 2 || !parse(args, 2, o) || !o.name.empty())
            return usage();
        return trace_list(args[1], o.data);
    }
    options_t o;
    if (!parse(args, 1, o) || o.name.empty() || (command != L"play" && !o.more.empty()))
        return usage();
    // The viewer's screen is a quarter of the logical screen: the effects that scale with the
    // game's screen (the cut-ins) and its 2D filter take that scale, as the game's would.
    tovel::host::record.display_scale = std::min(double(kWidth) / 1280.0, double(kHeight) / 720.0);
    tovel::graphic::reset_filter_2d();
    if (command == L"trace")
        return trace(o);
    if (command == L"play")
        return play(o);
    return usage();
}
