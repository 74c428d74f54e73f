/*
 * Prints the frame rate, screen mode, formats and pointer position over the picture. The counters
 * are kept here, but FrameStep fills them and the drawing reads just the last published pair. The
 * font is made at the first draw that needs it and stays until ReleaseFpsOverlay, so a changed
 * screen width affects its height only after a release.
 */
#include "app/fps_overlay.h"

#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/format_names.h"
#include "input_audio/input/frame_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int FpsOverlayEnabled = 0;

namespace {
FramesPerSecond g_fps;
D3DFont* g_font = nullptr;
} // namespace

FramesPerSecond& frames_per_second() { return g_fps; }

int FpsOverlayFontHeight(unsigned screen_width)
{
    // Grows with the square root of the width and never falls below 13: 1280 gives 13, 2560 gives
    // 18 (18.38 cut off), 800 still gives 13.
    return int(13.0 * std::max(1.0, std::sqrt(screen_width / 1280.0)));
}

// The floor avoids a division by zero before the first interval is published: 0 frames in 0
// seconds gives 0.
double FpsOverlayRate(int frames, double seconds) { return frames / std::max(seconds, 0.01); }

void ReleaseFpsOverlay()
{
    if (g_font)
        g_font->Release();
    g_font = nullptr;
}

void DrawFpsOverlay()
{
    if (!FpsOverlayEnabled)
        return;
    D3DApplication* app = D3D_GetApplication();
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!app || !device)
        return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const ScreenChoice& screen = CurrentScreenChoice();
    if (!g_font) {
        D3DFontDesc desc;
        desc.logfont.lfHeight = FpsOverlayFontHeight(screen.width);
        desc.logfont.lfWeight = FW_NORMAL;
        desc.logfont.lfQuality = NONANTIALIASED_QUALITY;
        wcscpy(desc.logfont.lfFaceName, L"Arial");
        desc.flags = D3DFONT_PROPORTIONAL;
        // After a failure the pointer stays null, and the next frame tries again.
        if (FAILED(D3D_CreateFont(&g_font, desc, 0)))
            g_font = nullptr;
        if (!g_font)
            return;
    }
    D3DDISPLAYMODE mode{};
    app->d3d->GetAdapterDisplayMode(app->adapter, &mode);
    POINT mouse{};
    tovel::input::PointerOnScreen(mouse);
    ScreenToClient(shell::state().main_window, &mouse);
    wchar_t text[512];
    swprintf(text, 512, L"FPS=%.02f%ls\r\n%dx%d(%ls:%dHz)\r\n%hs(%hs)\r\n(%ld,%ld)",
             FpsOverlayRate(g_fps.published, g_fps.interval), (GetKeyState(VK_SCROLL) & 1) ? L" REC" : L"",
             int(screen.width), int(screen.height), app->present_params.Windowed ? L"Win" : L"Full",
             int(mode.RefreshRate), D3DFormatName(mode.Format, nullptr),
             D3DFormatName(app->present_params.BackBufferFormat, nullptr), long(mouse.x), long(mouse.y));
    const RECT& box = shell::state().letter_box;
    // The black copy is drawn first, two pixels down and right, so the green text lies over its
    // own shadow.
    g_font->colour = 0xFF000000;
    g_font->DrawText(float(box.left + 2), float(box.top + 2), text);
    g_font->colour = 0xFF00FF00;
    g_font->DrawText(float(box.left), float(box.top), text);
}
