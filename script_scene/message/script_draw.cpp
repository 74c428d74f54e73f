/*
 * Draws one scenario frame from back to front: scene, backlog, window backgrounds and frames,
 * faces, buttons, text, wait mark. The first window loop points kMsgUpper at the window it
 * handles, and the current index is put back before the buttons and text. That loop also records
 * which frames were drawn, which decides whether the buttons appear and, with kMultiMsg on, which
 * faces and texts do. Without a device the steps up to UpdateModeDisplay still run and the windows
 * are skipped.
 */
#include "script_scene/message/script_draw.h"

#include "engine/host/host.h"
#include "script_scene/scene_host/scene_host.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "graphics/texture.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/system_flags.h"

#include <algorithm>
#include <cmath>

namespace {

// How transparent the window is, 0 being opaque, with the fade time measured against 0.2 seconds.
// A fade time of 0.05 gives 0.25 in state 2 and 0.75 in any other state.
float fade_of(const MessageWindow& w)
{
    const float t = MessageFadeTime() / 0.2f;
    return w.state == 2 ? t : 1.0f - t;
}

void set_window_state(IDirect3DDevice9Ex* device)
{
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    SetModulateStage(device);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Depth is tested but not written, so planes drawn later in this pass are not hidden by
    // earlier ones.
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
}

// The background plane of a window, made on its first frame with a picture.
void ensure_back_plane(MessageWindow& w, int index, float f)
{
    std::wstring name = w.back_name.empty() ? L"MsgBack.png" : w.back_name;
    // A name starting with an asterisk means no background, and a plane made earlier is released.
    // The default name above keeps name[0] valid.
    if (name[0] == L'*') {
        if (w.back_plane) {
            w.back_plane->Release();
            w.back_plane = nullptr;
        }
        return;
    }
    // An existing plane is kept even if its picture did not load, so the load is not repeated
    // every frame. The draw tests the texture for that reason.
    if (w.back_plane)
        return;
    w.back_plane = new D3DPlane;
    if (!CreateMessageFrame())
        return;
    D3DPlane* plane = w.back_plane;
    // Pictures live in the bitmap folder, which adds the extension itself.
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".png") == 0)
        name.resize(name.size() - 4);
    plane->LoadTexture(CreateFileName(ReadFolderTable, kReadBitmap, name.c_str()), 0, 0, D3DFMT_UNKNOWN,
                       D3DPOOL_MANAGED);
    if (!plane->texture)
        return;
    const uint32_t colour = scene_host::current().window_colour;
    // Scales the colour's alpha by the window's opacity in whole numbers: alpha 128 with f 0.25
    // gives 128 * 192 / 255 = 96.
    const uint32_t alpha = ((colour >> 24) * uint32_t(255 - int(f * 255.0f))) / 255;
    plane->colour = (colour & 0x00FFFFFF) | (alpha << 24);
    const auto& area = tovel::host::record.game_area;
    const double s = tovel::host::record.display_scale;
    // Only when both coordinates are negative does the picture stand with its lower edge on the
    // base line; a single negative one is used as a position.
    if (w.back_x < 0 && w.back_y < 0) {
        const int base = index == 0 ? area.bottom : UpperWindowBase();
        plane->position[0] = float(area.left);
        plane->position[1] = float(base - int(plane->height * s));
    } else {
        plane->position[0] = float(w.back_x);
        plane->position[1] = float(w.back_y);
    }
    plane->scale[0] = plane->scale[1] = float(s);
    plane->callback = [](D3DPlane* p, double, void* kind) { return MessagePlaneCallback(p, intptr_t(kind)); };
    plane->callback_data = reinterpret_cast<void*>(intptr_t(5));
    if (s != 1.0)
        plane->filter = D3DTEXF_LINEAR;
    plane->flags |= D3DPLANE_DIRTY_POSITION | D3DPLANE_DIRTY_COLOUR;
}

void draw_text_planes(MessageWindow& w)
{
    const TextDrawPoint& point = GetTextDrawPoint();
    // Without a set draw point the planes are drawn where they already stand.
    if (!point.is_set()) {
        for (D3DPlane* p : {w.shadow_plane, w.mask_plane, w.word_plane})
            if (p)
                p->Draw(true);
        return;
    }
    const int b = int(1.1 * BaseTextSize());
    const int q = (4 * b) / 9;
    const int big_p = int(12483.65 * std::pow(double(q), 0.001));
    const double s = tovel::host::record.display_scale;
    // Worked through for text size 24: b is 26, q is 11 and big_p is 12513, so the planes land 2
    // pixels left of the scaled point and 13 above it.
    const auto& area = tovel::host::record.game_area;
    const int x = int(point.x * s + area.left) + q - big_p + 12500;
    const int y = int(point.y * s + area.top) - big_p + 12500;
    for (D3DPlane* p : {w.shadow_plane, w.mask_plane, w.word_plane}) {
        if (!p)
            continue;
        // The move lasts for this draw only. The saved position is put back afterwards and the
        // callback runs again, so that it also sees the restored place.
        const float saved[3] = {p->position[0], p->position[1], p->position[2]};
        const int offset = p == w.shadow_plane ? 2 : 0;
        p->position[0] = float(x + offset);
        p->position[1] = float(y + offset);
        p->position[2] = 0;
        p->flags |= D3DPLANE_DIRTY_POSITION;
        if (p->callback)
            p->callback(p, 0, p->callback_data);
        p->Draw(true);
        std::copy(saved, saved + 3, p->position);
        p->flags |= D3DPLANE_DIRTY_POSITION;
        if (p->callback)
            p->callback(p, 0, p->callback_data);
    }
}

} // namespace

int DrawScriptProcess()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    D3D_SetRenderTarget(nullptr);
    DrawScriptScene(1.0);
    StepCaptureRefresh();
    DrawBacklog();
    RefreshButtonEnables();
    UpdateModeDisplay();
    if (!device)
        return 1;
    set_window_state(device);
    const int c = CurrentMessageWindowIndex();
    auto& windows = MessageWindows();
    const bool multi = SystemFlag(kMultiMsg) != 0;
    bool frame_drawn = false;
    bool window_frame[2] = {false, false};
    // The other window comes first so that the current one lies on top. This needs c to be 0 or 1.
    for (int i : {1 - c, c}) {
        SystemFlag(kMsgUpper) = i;
        MessageWindow& w = windows[size_t(i)];
        const float f = fade_of(w);
        ensure_back_plane(w, i, f);
        if ((multi || w.line_count > 0) && w.text_texture) {
            if (w.back_plane && w.back_plane->texture)
                w.back_plane->Draw(true);
            if (CreateMessageFrame() && w.frame_sprite) {
                const int alpha = std::clamp(int((1.0 - f) * 255), 0, 255);
                // With both windows in use, a fully transparent frame is skipped, and its window
                // then loses its face and text too. With a single window the frame is drawn even
                // at alpha 0, so the button step below still runs.
                if (alpha != 0 || !multi) {
                    w.frame_sprite->colour = (w.frame_sprite->colour & 0x00FFFFFF) | (uint32_t(alpha) << 24);
                    w.frame_sprite->Draw(true);
                    frame_drawn = true;
                    window_frame[i] = true;
                }
            }
        }
    }
    bool visible[2];
    for (int i = 0; i < 2; ++i)
        visible[i] = multi ? window_frame[i] : windows[size_t(i)].line_count > 0;
    for (int i = 0; i < 2; ++i) {
        MessageWindow& w = windows[size_t(i)];
        if (visible[i] && w.text_texture && w.face_plane)
            w.face_plane->Draw(true);
    }
    SystemFlag(kMsgUpper) = c;
    if (frame_drawn) {
        const double progress = GetButtonBar().progress;
        // Button alpha combines the window's opacity with the bar's progress: fade 0.25 and
        // progress 0.5 give 0.75 * 0.5 * 255, cut to 95.
        DrawButtons(uint8_t(std::clamp(int((1.0 - fade_of(windows[size_t(c)])) * progress * 255), 0, 255)));
    }
    for (int i = 0; i < 2; ++i) {
        MessageWindow& w = windows[size_t(i)];
        if (!visible[i] || !w.text_texture)
            continue;
        const D3DTEXTUREFILTERTYPE filter = MessageFadeTime() != 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        D3DCOLOR saved = 0;
        if (i != c && w.word_plane) {
            saved = w.word_plane->colour;
            // Halves the colour channels of the window that is not current and keeps its alpha.
            // The mask drops the bit each channel would get from its neighbour, so 0xFFFFFFFF
            // becomes 0xFF7F7F7F. The saved colour returns after the draw, so the dimming does not
            // add up over frames.
            w.word_plane->colour = (saved & 0xFF000000) | ((saved >> 1) & 0x7F7F7F);
            w.word_plane->flags |= D3DPLANE_DIRTY_COLOUR;
        }
        draw_text_planes(w);
        if (i != c && w.word_plane) {
            w.word_plane->colour = saved;
            w.word_plane->flags |= D3DPLANE_DIRTY_COLOUR;
        }
        if (w.state == 2)
            CommitBacklogRecord();
    }
    SystemFlag(kMsgUpper) = c;
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Must come before the sprite is fetched, since it may delete the sprite or make a new one.
    UpdateWaitMark();
    if (ISprite* cursor = GetEnterCursorSprite(); cursor && cursor->shown)
        cursor->Draw(true);
    return 1;
}
