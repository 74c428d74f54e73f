// The message windows' planes: the text texture with its shadow, mask and word views, the
// background plane, the face picture, their fade and the window states.
#include "engine/host/host.h"
#include "script_scene/scene_host/scene_host.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "graphics/texture.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_fonts.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/reveal.h"
#include "script_scene/objects/script_objects.h"
#include "script_scene/system_flags.h"

#include <algorithm>
#include <cmath>

namespace {

// One timer serves both windows and both directions; the current window's state decides whether it
// reads as fading in or out.
float g_fade_time = 0;
constexpr float kFadeSeconds = 0.2f;

// Travels through the plane's callback_data pointer and selects the branch in
// MessagePlaneCallback.
enum PlaneKind : intptr_t { kShadow = 0, kMask = 1, kWord = 2, kBack = 5 };

template <typename T>
void release(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

bool window_fade_on() { return SystemFlag(kAdvEffectEnable) != 0; }

int window_top(const MessageWindow& w) { return std::min(w.text_y, w.name_y); }

// The result is strictly greater than v: 1000 gives 1024, but 1024 gives 2048. v must be below
// 0x80000000, or p shifts to 0 and the loop never ends.
uint32_t next_power_of_two_above(uint32_t v)
{
    uint32_t p = 1;
    while (p <= v)
        p <<= 1;
    return p;
}

int plane_callback(D3DPlane* plane, double, void* data)
{
    return MessagePlaneCallback(plane, intptr_t(data));
}

// The null left in text_texture is what makes EnsureMessagePlanes build the whole set again.
void release_text_planes(MessageWindow& w)
{
    release(w.shadow_plane);
    release(w.mask_plane);
    release(w.word_plane);
    release(w.text_texture);
}

// Slides the face in from its own side of the game area while its alpha rises. At h 0.5, a left
// face 300 wide at scale 1 stands 150 left of the edge with alpha 255 - 127 = 128; at h 0 it rests
// on the edge, opaque. The data pointer refers to a record in the static window array, so it stays
// valid as long as the plane.
int face_callback(D3DPlane* plane, double, void* data)
{
    const MessageWindow& w = *static_cast<MessageWindow*>(data);
    const float h = MessageFadeFraction();
    const uint32_t alpha = uint32_t(255 - int(255 * h));
    plane->colour = (plane->colour & 0x00FFFFFF) | (alpha << 24);
    const auto& area = tovel::host::record.game_area;
    const float s = float(tovel::host::record.display_scale);
    const float width = float(plane->width);
    plane->position[0] = w.face_side == 0 ? float(area.left) - width * h * s : float(area.right) + width * h * s;
    // Replaces the height SetMessageFace gave the plane, so the face follows the frame once this
    // has run.
    plane->position[1] = float(w.frame_y);
    plane->position[2] = 0;
    plane->flags |= D3DPLANE_DIRTY_POSITION | D3DPLANE_DIRTY_ALPHA;
    return 1;
}

} // namespace

float& MessageFadeTime() { return g_fade_time; }

// With 0.2 seconds left an active window reads 1 (hidden) and any other reads 0 (shown); as the
// timer runs to 0 the two swap ends. The answer is for the current window, even when a plane of
// the other one asks.
float MessageFadeFraction()
{
    const float t = g_fade_time / kFadeSeconds;
    return CurrentMessageWindow().state == 2 ? t : 1.0f - t;
}

int MessagePlaneCallback(D3DPlane* plane, intptr_t kind)
{
    const float h = MessageFadeFraction();
    const uint32_t level = uint32_t(255 - int(255 * h));
    if (kind == kBack) {
        const uint32_t colour = scene_host::current().window_colour;
        // The player's own alpha is scaled by the fade: 128 at level 128 gives 128 * 128 / 255 =
        // 64.
        const uint32_t alpha = ((colour >> 24) * level) / 255;
        plane->colour = (colour & 0x00FFFFFF) | (alpha << 24);
        plane->flags |= D3DPLANE_DIRTY_COLOUR;
        return 1;
    }
    // The shadow drifts up to 4 pixels one way while the mask and word planes drift the other, and
    // they meet when the window is fully shown.
    const int offset = int(4 * h);
    plane->pivot[0] = plane->pivot[1] = kind == kShadow ? -offset : offset;
    // These planes blend by colour and ignore alpha, so the fade has to darken red, green and
    // blue.
    plane->colour = 0xFF000000 | (level << 16) | (level << 8) | level;
    plane->flags |= D3DPLANE_DIRTY_POSITION | D3DPLANE_DIRTY_COLOUR;
    return 1;
}

void ClearMessageWindows(bool immediate)
{
    const bool multi = SystemFlag(kMultiMsg) != 0;
    // Read before the loop, which changes the very state it depends on.
    const bool current_active = CurrentMessageWindow().state == 2;
    for (MessageWindow& w : MessageWindows()) {
        if (multi)
            w.state = w.state == 2 ? 1 : (current_active ? 0 : w.state);
        else
            w.state = 0;
    }
    if (!immediate && window_fade_on()) {
        g_fade_time = kFadeSeconds;
    } else {
        g_fade_time = 0;
        // Only an immediate clear updates the planes here; without it they keep their last look
        // until their callbacks run again.
        if (immediate)
            RefreshMessagePlanes();
    }
}

namespace {
// Brings a window that had stepped back to 1 into play again when both windows are in use, else
// hides it. The current window ends up active whatever its state was.
void activate_states()
{
    const bool multi = SystemFlag(kMultiMsg) != 0;
    for (MessageWindow& w : MessageWindows())
        if (w.state == 1)
            w.state = multi ? 2 : 0;
    CurrentMessageWindow().state = 2;
}
} // namespace

void ActivateMessageWindow()
{
    activate_states();
    g_fade_time = window_fade_on() ? kFadeSeconds : 0;
}

void ActivateMessageWindowNow()
{
    activate_states();
    g_fade_time = 0;
    // With the timer at 0 the callbacks put the planes at their final place and colour at once,
    // without waiting for a frame.
    RefreshMessagePlanes();
}

// Runs the callbacks by hand with a time of 0. The face plane is not in the list, so it keeps its
// place until its own callback runs.
void RefreshMessagePlanes()
{
    for (MessageWindow& w : MessageWindows()) {
        for (D3DPlane* plane : {w.shadow_plane, w.mask_plane, w.word_plane, w.back_plane}) {
            if (!plane || !plane->callback)
                continue;
            if (plane->callback(plane, 0, plane->callback_data) == 0)
                debug_wprintf(L"%ls: %hs \"%ls\"", L"", GetHResultText(E_FAIL),
                              plane->name.empty() ? L"no name" : plane->name.c_str());
        }
    }
}

void ApplyMessageWindowColour()
{
    for (MessageWindow& w : MessageWindows())
        if (w.back_plane)
            MessagePlaneCallback(w.back_plane, kBack);
}

// Makes the current window's texture and planes if needed, then leaves the texture as render
// target with the states for drawing glyphs. After a true result the caller has to call
// D3D_SetRenderTarget(nullptr), as ShowMessageLine and StepMessageReveal do.
bool EnsureMessagePlanes()
{
    MessageWindow& w = CurrentMessageWindow();
    // A text_y of 0 means no layout yet. The frame has to come first, because the texture's height
    // is taken from text_y and name_y.
    if (w.text_y == 0)
        CreateMessageFrame();
    if (!w.text_texture) {
        const auto& area = tovel::host::record.game_area;
        const auto& screen = tovel::host::record.screen_size;
        const int top = window_top(w);
        uint32_t width = uint32_t(std::max(1, area.right - area.left));
        // Twice the visible band, as one texture holds two pictures: with a screen height of 720
        // and top 520 it has 400 rows, 0 to 199 for shadow and mask and 200 to 399 for the words.
        uint32_t height = uint32_t(std::max(2, 2 * (screen.height - top)));
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        if (const D3DApplication* app = D3D_GetApplication()) {
            // Devices with texture limits get a larger one: 1280 x 400 becomes 2048 x 512, and
            // 2048 x 2048 where it must be square.
            if (app->caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
                width = next_power_of_two_above(width);
                height = next_power_of_two_above(height);
            }
            if (app->caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
                width = height = std::max(width, height);
        }
        if (!device)
            return false;
        D3DTexture* texture = nullptr;
        HRESULT hr = D3D_CreateTexture(width, height, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture);
        if (FAILED(hr))
            hr = D3D_CreateTexture(width, height, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, &texture);
        if (FAILED(hr) || !texture)
            return false;
        // Black is the neutral colour for all three planes: it darkens nothing in the first two
        // and adds nothing in the third.
        texture->ColorFill(nullptr, 0xFF000000);
        const bool upper = &w == &MessageWindows()[1];
        texture->SetName(upper ? L"UpperMSG" : L"MSG");
        w.text_texture = texture;
        const RECT upper_half{0, 0, screen.width, screen.height - top};
        const RECT lower_half{0, screen.height - top, screen.width, 2 * (screen.height - top)};
        struct PlaneSpec {
            D3DPlane** slot;
            const RECT* rect;
            intptr_t kind;
            const wchar_t* suffix;
            D3DBLEND src, dest;
            int offset;
        };
        // Shadow and mask multiply the screen by the inverse of the upper half, so a white pixel
        // there turns the screen black; the word plane adds the lower half's colour. The shadow is
        // the same picture as the mask, set 2 pixels right and down.
        const PlaneSpec specs[] = {
            {&w.shadow_plane, &upper_half, kShadow, L" SHADOW", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 2},
            {&w.mask_plane, &upper_half, kMask, L" MASK", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0},
            {&w.word_plane, &lower_half, kWord, L" WORD", D3DBLEND_ONE, D3DBLEND_ONE, 0},
        };
        for (const PlaneSpec& spec : specs) {
            D3DPlane* plane = nullptr;
            if (FAILED(D3D_CreatePlaneFromTexture(texture, &plane, spec.rect)) || !plane) {
                release(plane);
                // Everything goes, the texture included. If it stayed, the next call would find it
                // and skip making the planes that are absent.
                release_text_planes(w);
                return false;
            }
            plane->name = std::wstring(upper ? L"UpperMSG" : L"MSG") + spec.suffix;
            plane->callback = plane_callback;
            plane->callback_data = reinterpret_cast<void*>(spec.kind);
            plane->position[0] = float(area.left + spec.offset);
            plane->position[1] = float(top + spec.offset);
            plane->src_blend = spec.src;
            plane->dest_blend = spec.dest;
            plane->flags |= D3DPLANE_DIRTY_POSITION;
            *spec.slot = plane;
        }
    }
    if (FAILED(D3D_SetRenderTarget(w.text_texture)))
        return false;
    if (IDirect3DDevice9Ex* device = D3D_GetDevice()) {
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    }
    return true;
}

// clear is both request and answer. It stays true only when the page had no lines, in which case
// the texture, the auto wait and the reveal records start afresh; otherwise it comes back false
// and the page is kept.
void PrepareMessageWordPlane(bool& clear)
{
    MessageWindow& w = CurrentMessageWindow();
    if (w.line_count < 0)
        w.line_count = 0;
    if (clear && w.line_count == 0) {
        if (w.text_texture)
            w.text_texture->ColorFill(nullptr, 0xFF000000);
        GetPageWaits().auto_wait = int32_t(scene_host::current().auto_interval);
        // Graphemes of the old page still waiting would otherwise be drawn over the new one.
        message::ClearRevealRecords();
        return;
    }
    clear = false;
}

void SetMessageFace(const wchar_t* name)
{
    MessageWindow& w = CurrentMessageWindow();
    // The old face goes before the new one loads, so a file that fails to load leaves the window
    // without a face.
    release(w.face_plane);
    if (!name || !name[0] || name[0] == L'*') {
        SetBacklogFace(L"");
        return;
    }
    const std::wstring file = std::wstring(L"face\\") + name;
    D3DPlane* plane = nullptr;
    if (FAILED(D3D_CreatePlane(CreateFileName(ReadFolderTable, kReadBitmap, file.c_str()), &plane, true, 0,
                               D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)) ||
        !plane) {
        release(plane);
        return;
    }
    const bool right = SystemFlag(kFaceRight) != 0;
    const float s = float(tovel::host::record.display_scale);
    // A negative horizontal scale mirrors the picture for the right side, and the pivot moves to
    // its other edge to match.
    plane->scale[0] = right ? -s : s;
    plane->scale[1] = s;
    // Unscaled pictures are sampled point by point to stay sharp; others are smoothed.
    plane->filter = s == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    w.face_side = right ? 1 : 0;
    plane->pivot[0] = right ? plane->width : 0;
    plane->pivot[1] = plane->height;
    const auto& area = tovel::host::record.game_area;
    plane->position[0] = float(right ? area.right : area.left);
    plane->position[1] = float(&w == &MessageWindows()[0] ? area.bottom : UpperWindowBase());
    plane->callback = face_callback;
    plane->callback_data = &w;
    plane->flags |= D3DPLANE_DIRTY_POSITION;
    w.face_plane = plane;
    SetBacklogFace(name);
}

void SetMessageFrame(const std::wstring& frame, const std::wstring& back, bool force)
{
    MessageWindow& current = CurrentMessageWindow();
    if (!force && frame == current.frame_name && back == current.back_name)
        return;
    current.frame_name = frame;
    current.back_name = back;
    // The names are kept in the current window only, yet both windows lose their sprite, back
    // plane and layout. The zeroed text_y makes EnsureMessagePlanes lay the window out again
    // before its next text.
    for (MessageWindow& w : MessageWindows()) {
        delete w.frame_sprite;
        w.frame_sprite = nullptr;
        release(w.back_plane);
        w.wait_x = w.wait_y = w.name_x = w.name_y = w.text_x = w.text_y = 0;
        w.back_x = w.back_y = -1;
    }
    ReleaseButtonSprites();
}

int UpperWindowBase()
{
    const int s = BaseTextSize();
    const int a = int(s * -1.1);
    const int b = int(a * 1.45);
    // Both a and b are negative, so subtracting them moves down. For base 25, a is -27 and b is
    // -39: 156 + 19 - 13 + 81 puts the result 243 below the top of the game area.
    return tovel::host::record.game_area.top - 4 * b - b / 2 + a / 2 - 3 * a;
}

void ResetMessageWindows(bool clear_objects)
{
    if (clear_objects)
        ClearScriptObjects(nullptr);
    SystemFlag(kFaceRight) = 0;
    SystemFlag(kMultiMsg) = 0;
    // With this flag at 0 the lower window is the current one again.
    SystemFlag(kMsgUpper) = 0;
    for (MessageWindow& w : MessageWindows())
        ResetMessageWindowRecord(w);
    ReleaseButtonSprites();
    DestroyEnterCursor();
    ReleaseFontCache();
}

// A device reset keeps the page being read: the text textures are render targets that the
// graphics layer copies aside and fills again across the reset, and their planes come back with
// them, so the lines, the reveal still to run and the page's wait stay as they were. The backing
// plane and the icon sheet are made again on their next use.
void ScriptResetHandler(int phase, int, void*)
{
    if (phase != 0)
        return;
    for (MessageWindow& w : MessageWindows()) {
        release(w.back_plane);
        w.system_icons.reset();
        w.system_icons_loaded = 0;
    }
}
