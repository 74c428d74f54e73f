/*
 * Answers what the graphics device and the player's settings together allow, carries those
 * settings to the renderer, and holds the requests that wait for a dialog or message box. The
 * switches read the application's caps, so they answer no while there is no application. A text
 * request travels as a bare address in a window message and is matched against the kept pointer
 * when it is looked up. The message box table has a lock; the text request has none.
 */
#include "app/graphics_switches.h"

#include "app/dialogs/settings_values.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"
#include "app/shell_text.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/system_information.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_switches.h"

#include <algorithm>
#include <mutex>
#include <vector>

bool IsVertexShaderEnabled()
{
    D3DApplication* app = D3D_GetApplication();
    // 0xFFFE0200 is Direct3D's number for vertex shader version 2.0, so older devices fail here.
    return ShaderSetting() && shaders_allowed != 0 && app && app->caps.VertexShaderVersion >= 0xFFFE0200;
}

bool IsPixelShaderEnabled()
{
    D3DApplication* app = D3D_GetApplication();
    // Pixel shader versions carry the prefix 0xFFFF; this asks for 2.0 or later.
    return ShaderSetting() && shaders_allowed != 0 && app && app->caps.PixelShaderVersion >= 0xFFFF0200;
}

void SyncFieldOptions()
{
    FieldOptions& f = field_options();
    const OtherSettings& o = GetOtherSettings();
    f.ShaderEnable = ShaderSetting() ? 1 : 0;
    f.ShadowEnable = o.shadow;
    f.GlareEnable = o.glare;
    f.BumpEnable = o.bump;
    f.ReflectLevel = o.reflect;
    f.FieldReduce = static_cast<int>(ReadScreenSettings().FieldReduce);
}

bool IsHardwareColorCursorUsable()
{
    D3DApplication* app = D3D_GetApplication();
    return HardwareCursorSetting() && app && (app->caps.CursorCaps & D3DCURSORCAPS_COLOR);
}

int BestTextureFilterFromCaps(DWORD caps, DWORD max_anisotropy)
{
    int level = 0;
    if (caps & D3DPTFILTERCAPS_MINFLINEAR)
        level = 1;
    // Level n needs 2^(n-1) samples: a maximum of 8 passes n = 2, 3 and 4 and gives 4. With a
    // maximum of 1 no step passes and the linear or point level stays.
    if (caps & D3DPTFILTERCAPS_MINFANISOTROPIC)
        for (int n = 2; n <= 5; ++n)
            if (max_anisotropy >= (1u << (n - 1)))
                level = n;
    return level;
}

int GetBestTextureFilter()
{
    D3DApplication* app = D3D_GetApplication();
    if (!app)
        return 1;
    // Worked out once, from the first application found; the fallback of 1 above is not kept, so
    // an early call does not fix the answer.
    static int best = BestTextureFilterFromCaps(app->caps.TextureFilterCaps, app->caps.MaxAnisotropy);
    return best;
}

void ApplyTextureFilter(int min_level, int mag_level, int last_sampler)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device)
        return;
    auto filter = [](int level) {
        return level <= 0 ? D3DTEXF_POINT : level == 1 ? D3DTEXF_LINEAR : D3DTEXF_ANISOTROPIC;
    };
    auto anisotropy = [](int level) { return level >= 2 ? DWORD(1u << (level - 1)) : DWORD(1); };
    // A sampler has one anisotropy limit for both filters, so the larger wins: levels 2 and 4 give
    // max(2, 8) = 8.
    DWORD max_aniso = std::max(anisotropy(min_level), anisotropy(mag_level));
    // last_sampler is included: 3 sets samplers 0 to 3, and a negative value sets none.
    for (int s = 0; s <= last_sampler; ++s) {
        device->SetSamplerState(DWORD(s), D3DSAMP_MINFILTER, filter(min_level));
        device->SetSamplerState(DWORD(s), D3DSAMP_MAGFILTER, filter(mag_level));
        device->SetSamplerState(DWORD(s), D3DSAMP_MAXANISOTROPY, max_aniso);
    }
}

void UseTextureFilters()
{
    const auto& s = shell::settings();
    tovel::shell::texture_filter_kind[0] = std::int32_t(s.TextureFilterMin);
    tovel::shell::texture_filter_kind[1] = std::int32_t(s.TextureFilterMag);
}

void CheckAnisotropicFrame(double draw_seconds)
{
    // A reference to the shared levels, so lowering them below changes what UseTextureFilters
    // stored.
    std::int32_t(&kinds)[2] = tovel::shell::texture_filter_kind;
    if (!(draw_seconds > kAnisotropicFrameLimit) || (kinds[0] < 2 && kinds[1] < 2))
        return;
    static bool logged = false;
    if (!logged)
        debug_printf("graphics: a frame drawn with anisotropic texture filters took %.0f ms; the rest of the session "
                     "draws with linear filters",
                     draw_seconds * 1000);
    logged = true;
    // Levels of 2 and up become 1, while point filtering at 0 stays. Later calls then return early
    // until an anisotropic level is stored again.
    for (std::int32_t& kind : kinds)
        kind = std::min<std::int32_t>(kind, 1);
}

bool CanDisableComposition()
{
    // Desktop composition can be switched off only on Vista and 7.
    const SystemInformation* info = GetSystemInformation();
    if (!info)
        return false;
    std::uint32_t v = info->windows_version_flags;
    return (v & kWindowsVista) && !(v & kWindows8);
}

namespace {

std::shared_ptr<TextInputRequest> g_text_request;
std::mutex g_box_lock;
std::vector<std::unique_ptr<MessageBoxRequest>> g_box_requests;

// Stands in until a dialog is installed, and again after a null one is set, so RunTextInputDialog
// has a function to call and gets a cancel.
INT_PTR no_text_dialog(HWND, TextInputRequest&) { return IDCANCEL; }
TextInputDialogFn g_text_dialog = no_text_dialog;

} // namespace

std::shared_ptr<TextInputRequest> RequestTextInput(const wchar_t* prompt, const wchar_t* text)
{
    auto request = std::make_shared<TextInputRequest>();
    request->prompt = prompt ? prompt : L"";
    request->text = text ? text : L"";
    // A request still at state 0 is set to 4 before it is replaced, which its other holders can
    // see through their shared pointer.
    if (g_text_request && g_text_request->state == 0)
        g_text_request->state = 4;
    g_text_request = request;
    // Posted after the request is stored: the message carries no ownership, and
    // FindTextInputRequest only matches the stored one.
    PostMessageW(shell::state().main_window, shell::kMsgTextInput, 0, reinterpret_cast<LPARAM>(request.get()));
    return request;
}

std::shared_ptr<TextInputRequest> FindTextInputRequest(LPARAM address)
{
    // The address is only compared, not followed, so one whose request is gone does no harm here.
    if (g_text_request && reinterpret_cast<LPARAM>(g_text_request.get()) == address)
        return g_text_request;
    return nullptr;
}

void SetTextInputDialog(TextInputDialogFn fn) { g_text_dialog = fn ? fn : no_text_dialog; }
INT_PTR RunTextInputDialog(HWND owner, TextInputRequest& request) { return g_text_dialog(owner, request); }

std::unique_ptr<MessageBoxRequest> TakeMessageBoxRequest(LPARAM address)
{
    std::lock_guard<std::mutex> guard(g_box_lock);
    for (auto it = g_box_requests.begin(); it != g_box_requests.end(); ++it) {
        if (reinterpret_cast<LPARAM>(it->get()) == address) {
            // Ownership moves out before the erase, which would otherwise destroy the request;
            // asking again for the same entry finds nothing.
            auto taken = std::move(*it);
            g_box_requests.erase(it);
            return taken;
        }
    }
    return nullptr;
}

void ResetShellRequests()
{
    // Drops only this reference; a caller still holding the shared pointer keeps its request
    // alive. The lock below covers the box table alone.
    g_text_request.reset();
    std::lock_guard<std::mutex> guard(g_box_lock);
    g_box_requests.clear();
}

