// The staff roll's process, its fonts and pictures on the device.
#include "menus/title/staff_roll_process.h"

#include "engine/graphic/device_link.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/current_language.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "input_audio/music/music_stream.h"
#include "locale/fonts/font_desc.h"
#include "menus/title/staff_roll.h"
#include "script_scene/objects/scene_draw.h"
#include "ui/ui_host.h"

#include <windows.h>

#include <algorithm>

namespace tovel::title {

namespace {

// Runs the staff roll as an engine process with real fonts, textures, keys and music time.
// BeginStaffRoll creates the process and loads one roll into it; after that Update moves the
// offset and the fade, while Draw advances the timeline, paints it and reports whether the rolls
// are over. DeviceStaffHost stands between the timeline and the device, handing out textures by
// number. g_process points to the current process and is cleared before that process is released,
// and g_system can replace the clock and the key state.
StaffRollSystem g_system;

// Without a music window the time is 0, which KeepTimeWithoutMusic counts as silence.
uint32_t music_time()
{
    if (g_system.music_time)
        return g_system.music_time();
    HWND window = music::GetMusicWindow();
    return window ? uint32_t(SendMessageW(window, music::kPlayTime, 0, 0)) : 0;
}

bool key_held(int key)
{
    SHORT state = g_system.async_key_state ? g_system.async_key_state(key) : GetAsyncKeyState(key);
    // The high bit means the key is down now; the other bits are ignored.
    return (state & 0x8000) != 0;
}

// Names and lines inside a roll are bytes in the current language's code page, unlike the roll's
// own file name, which BeginStaffRoll reads as UTF-8.
std::wstring language_text(const std::string& text)
{
    return ToWideString(current_language()->codepage, text.c_str(), int(text.size()));
}

// Fonts and pictures of the rolls on the device.
class DeviceStaffHost : public StaffRollHost {
public:
    explicit DeviceStaffHost(float scale)
    {
        static const int kHeights[kStaffFontCount] = {60, 48, 28, 20, 16};
        static const UINT kCache[kStaffFontCount] = {256, 256, 256, 128, 128};
        // Without a device or a menu font the fonts stay null, LineHeight gives -1 and the loader
        // leaves the lines out.
        const D3DFontDesc* menu = D3D_GetDevice() ? GetMenuFontDesc() : nullptr;
        for (int k = 0; k < kStaffFontCount; ++k) {
            if (!menu)
                break;
            D3DFontDesc desc = *menu;
            // Only the height differs from the menu font: at scale 1.5 the first font is 90 high.
            // Since the fonts are made at scale, their text widths need no further scaling.
            desc.logfont.lfHeight = LONG(scale * float(kHeights[k]));
            if (FAILED(D3D_CreateFont(&fonts_[k], desc, kCache[k])))
                fonts_[k] = nullptr;
        }
    }
    ~DeviceStaffHost() override
    {
        for (D3DFont*& font : fonts_)
            if (font)
                font->Release();
        // Slots emptied by ReleasePicture are null and are passed over.
        for (D3DTexture* texture : textures_)
            if (texture)
                texture->Release();
    }
    int LineHeight(int font) override
    {
        return fonts_[font] && fonts_[font]->shared ? fonts_[font]->shared->line_height : -1;
    }
    int TextWidth(int font, const std::string& text) override
    {
        if (!fonts_[font])
            return 0;
        std::wstring wide = language_text(text);
        return int(fonts_[font]->MeasureText(wide.c_str(), int(wide.size())).cx);
    }
    int LoadPicture(const std::string& name, int& width, int& height) override
    {
        std::wstring wide = language_text(name);
        D3DTexture* texture = nullptr;
        if (FAILED(D3D_LoadTexture(&texture, CreateFileName(ReadFolderTable, kReadBitmap, wide.c_str()), 0, 0,
                                   D3DFMT_UNKNOWN, D3DPOOL_MANAGED)) ||
            !texture)
            return -1;
        width = int(texture->image_width);
        height = int(texture->image_height);
        textures_.push_back(texture);
        // The handle is the index in textures_. Slots are emptied but never removed or reused, so
        // later releases do not shift other handles.
        return int(textures_.size() - 1);
    }
    void ReleasePicture(int handle) override
    {
        if (handle < 0 || size_t(handle) >= textures_.size() || !textures_[size_t(handle)])
            return;
        textures_[size_t(handle)]->Release();
        textures_[size_t(handle)] = nullptr;
    }
    D3DTexture* texture(int handle) const
    {
        return handle >= 0 && size_t(handle) < textures_.size() ? textures_[size_t(handle)] : nullptr;
    }
    D3DFont* font(int index) const { return fonts_[index]; }

private:
    D3DFont* fonts_[kStaffFontCount] = {};
    std::vector<D3DTexture*> textures_;
};

StaffRollArea game_area()
{
    StaffRollArea area;
    const ui::host_t& host = ui::host();
    area.scale = float(host.render_scale);
    // The roll is laid out in the letter box the game's picture fills, in back-buffer pixels.
    const tovel::host::int_rect_t& box = tovel::host::record.game_area;
    area.left = box.left;
    area.top = box.top;
    area.right = box.right;
    area.client_height = tovel::host::record.screen_size.height;
    // The window's client height is preferred; the recorded screen height stays when there is no
    // window or its client area is empty, as when minimised.
    if (HWND window = D3D_GetMainWindow()) {
        RECT client{};
        if (GetClientRect(window, &client) && client.bottom > client.top)
            area.client_height = client.bottom - client.top;
    }
    return area;
}

class CStaffProcess : public CProcess {
public:
    // host is declared before area and so is built first; it must call game_area() itself, because
    // area.scale is not yet set at that point. The layout area is measured once, here.
    CStaffProcess(bool white_on_black)
        : CProcess("Staffroll"), host(game_area().scale), area(game_area()), white(white_on_black)
    {
    }
    ~CStaffProcess() override;
    int Update(double dt) override;
    int Draw() override;

    DeviceStaffHost host;
    StaffRollArea area;
    StaffRollRun run;
    bool white;
};

// Null when no roll is current. It does not keep the process alive.
CStaffProcess* g_process = nullptr;

bool skip_held() { return key_held(VK_ESCAPE) || key_held(VK_RBUTTON); }

CStaffProcess::~CStaffProcess()
{
    // The members still exist while this body runs, so the pictures can go back to host before it
    // is destroyed.
    for (StaffRoll& roll : run.rolls)
        ReleaseStaffRoll(roll, host);
    // A process destroyed after another has taken its place must leave the newer pointer alone.
    if (g_process == this)
        g_process = nullptr;
}

int CStaffProcess::Update(double dt)
{
    bool ctrl = key_held(VK_CONTROL);
    // Comes before run.Update, so a roll without music has its lost time made up before the fade
    // is considered.
    if (run.KeepTimeWithoutMusic(music_time(), dt))
        debug_printf("staffroll: no music is playing; the roll follows the game's clock");
    if (run.Update(dt, ctrl, skip_held())) {
        // The capture comes before Release, and no member is used after Release. Clearing
        // g_process first makes StaffRollProcessExists false at once.
        CaptureLayer(nullptr, nullptr, 1.0f, 0);
        g_process = nullptr;
        Release();
    }
    return 0;
}

void fill(IDirect3DDevice9Ex* device, const RECT& area, D3DCOLOR colour)
{
    // The vertices are already in screen space. Direct3D 9 puts pixel centres at whole
    // coordinates, so the half-pixel shift makes the quad cover exactly the pixels of the
    // rectangle. Transparency relies on the blend states set in Draw.
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    } v[4] = {
        {float(area.left) - 0.5f, float(area.top) - 0.5f, 0, 1, colour},
        {float(area.right) - 0.5f, float(area.top) - 0.5f, 0, 1, colour},
        {float(area.left) - 0.5f, float(area.bottom) - 0.5f, 0, 1, colour},
        {float(area.right) - 0.5f, float(area.bottom) - 0.5f, 0, 1, colour},
    };
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
}

void draw_roll(const StaffRoll& roll, double now, DeviceStaffHost& host, const StaffRollArea& area, const RECT& game,
               bool white)
{
    // Pictures are drawn before the lines, so text lies over them.
    for (const StaffPicture& p : roll.pictures) {
        D3DTexture* texture = host.texture(p.handle);
        if (!texture)
            continue;
        float w = float(p.width) * area.scale, h = float(p.height) * area.scale;
        if (p.type <= 22) {
            float y = float(StaffScrollY(now, p.begin, p.end, area.client_height));
            D3DRectF d{float(p.x), y, float(p.x) + w, y + h};
            D3DTexture::DrawRectF(texture, d, nullptr, 0xFFFFFFFF, 0.0f);
        } else {
            // Clamped so that the value fits the top byte of the colour when shifted.
            uint32_t alpha = uint32_t(std::clamp(StaffFixedAlpha(p, now), 0.0, 255.0));
            // A fixed picture stands at the top of the game area. One pixel is trimmed from each
            // side of both target and source: at scale 1 a width of 200 draws 198 source pixels
            // onto 198 screen pixels.
            D3DRectF d{float(p.x) + 1, float(game.top) + 1, float(p.x) + w - 1, float(game.top) + h - 1};
            D3DRectF s{1, 1, float(p.width) - 1, float(p.height) - 1};
            D3DTexture::DrawRectF(texture, d, &s, (alpha << 24) | 0xFFFFFF, 0.0f);
        }
    }
    for (const StaffLine& line : roll.lines) {
        D3DFont* font = host.font(line.font);
        double y = StaffScrollY(now, line.begin, line.end, area.client_height);
        if (!font || !StaffLineVisible(y, area.scale))
            continue;
        std::wstring text = language_text(line.text);
        // The grey shadow goes one pixel right and down, and must be drawn first so that the text
        // covers it. The colour is kept in the font, so it is set before each of the two draws.
        font->colour = 0xFF808080;
        font->DrawText(float(line.x + 1), float(y + 1), text.c_str(), int(text.size()));
        font->colour = white ? 0xFFFFFFFF : 0xFF000000;
        font->DrawText(float(line.x), float(y), text.c_str(), int(text.size()));
    }
}

// The roll's timeline moves on in every draw, also without a device (nothing is drawn then), so
// that a roll ends on the music's clock wherever it is drawn.
int CStaffProcess::Draw()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    const tovel::host::int_rect_t& box = tovel::host::record.game_area;
    const RECT game{box.left, box.top, box.right, box.bottom};
    D3DCOLOR background = white ? 0xFF000000 : 0xFFFFFFFF;
    if (device) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        SetModulateStage(device);
        // The whole back buffer is cleared, the bars of a letter box too; the roll's background
        // and fade fill the game area only.
        int back_width = 0, back_height = 0;
        tovel::graphic::back_buffer_size(back_width, back_height);
        // Clear is confined to the viewport, so the viewport is opened to the whole back buffer
        // first and narrowed to the game area afterwards.
        D3D_SetViewport(D3DVIEWPORT9{0, 0, DWORD(std::max(back_width, 0)), DWORD(std::max(back_height, 0)), 0.0f, 1.0f});
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        D3D_SetViewport(D3DVIEWPORT9{DWORD(std::max(box.left, 0)), DWORD(std::max(box.top, 0)),
                                     DWORD(std::max(box.right - box.left, 1)), DWORD(std::max(box.bottom - box.top, 1)),
                                     0.0f, 1.0f});
        fill(device, game, background);
    }

    // Stays true when there are no rolls, as after a failed load, so the first draw then marks the
    // run finished and the fade begins.
    bool all_finished = true;
    // Read once, so that every roll in this draw uses the same music time.
    uint32_t music = music_time();
    for (StaffRoll& roll : run.rolls) {
        double now = StaffRollNow(roll, music);
        // Must come before drawing: draw_roll only sees the visible lists, and this call fills and
        // trims them for the current time.
        AdvanceStaffRoll(roll, now, host);
        if (device)
            draw_roll(roll, now, host, area, game, white);
        if (!StaffRollFinished(roll, now))
            all_finished = false;
    }
    double fade = run.FadeAlpha();
    if (device && fade >= 0)
        fill(device, game, (uint32_t(fade) << 24) | (background & 0xFFFFFF));
    // Comes after the fade is drawn, so a roll that ends in this draw starts fading with the next
    // Update.
    run.AfterDraw(all_finished, skip_held());
    return 1;
}

}  // namespace

void SetStaffRollSystem(const StaffRollSystem& system) { g_system = system; }
void ResetStaffRollSystem() { g_system = StaffRollSystem{}; }

void ReleaseStaffRollProcess()
{
    // The pointer is cleared before Release, so the destructor finds it no longer its own.
    if (CStaffProcess* process = g_process) {
        g_process = nullptr;
        process->Release();
    }
}

bool StaffRollSkipAllowed() { return g_process && g_process->run.skip_allowed; }

bool BeginStaffRoll(const std::string& file_name, bool white_on_black)
{
    ReleaseStaffRollProcess();
    auto* process = new CStaffProcess(white_on_black);
    // Set before loading, so the process exists even when this function returns false.
    g_process = process;
    uint32_t skip = 0;
    // A missing or zero value means the roll cannot be skipped this time. Writing 1 at the start,
    // not at the end, lets the next roll be skipped even if this one is cut short.
    process->run.skip_allowed = RegReadDword(L"main", L"StaffSkip", &skip) && skip != 0;
    if (!process->run.skip_allowed)
        RegWriteDword(L"main", L"StaffSkip", 1);

    StaffRoll roll;
    // Must be set before LoadStaffRoll, which subtracts it from the roll's start time.
    roll.created_music_time = music_time();
    std::wstring wide = ToWideString(CP_UTF8, file_name.c_str(), int(file_name.size()));
    uint32_t size = 0;
    void* block = wide.empty() ? nullptr
                               : load_localized_file(CreateFileName(ReadFolderTable, kReadData, wide.c_str()), &size);
    bool ok = LoadStaffRoll(roll, static_cast<const uint8_t*>(block), block ? size : 0, process->host, process->area);
    // The loader has copied the texts into strings, so the block can go whether or not loading
    // succeeded.
    if (block)
        LocalFree(block);
    if (!ok) {
        // This roll is not in run.rolls yet, so the process's destructor would not release its
        // pictures.
        ReleaseStaffRoll(roll, process->host);
        debug_printf("staffroll begin error(new CStaffRoll)");
        return false;
    }
    // The picture handles move with the roll; from here the process's destructor gives them back.
    process->run.rolls.push_back(std::move(roll));
    return true;
}

bool StaffRollProcessExists() { return g_process != nullptr; }

}  // namespace tovel::title
