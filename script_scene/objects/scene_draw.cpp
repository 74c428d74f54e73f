/*
 * Draws the script scene for one frame and creates the colour, image and snapshot layers that
 * appear in it. The Create functions and CaptureLayer clear the objects under a name, build a
 * layer and hand it to the shared script object list, which DrawScriptScene sorts and walks. A
 * frame goes from background to objects (with their rule transitions and mosaics), scenario
 * effects, operation guides and last the curtain. The curtain and the capture timer are
 * program-wide state that the Step functions advance or test between frames. CrossFadeScene joins
 * the parts: it draws, snapshots the back buffer and lets a motion program fade the snapshot out.
 */
#include "script_scene/objects/scene_draw.h"

#include "engine/process/process.h"
#include "engine/host/host.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/effect.h"
#include "graphics/effect_host.h"
#include "graphics/texture.h"
#include "script_scene/objects/operation_guides.h"
#include "script_scene/objects/script_objects.h"

#include <windows.h>

#include <algorithm>

namespace {

// Opaque black in ARGB order. It fills the game area only in frames where no other process has
// drawn a background.
uint32_t g_clear_colour = 0xFF000000;

// The field order is what the D3DPLANE_FVF_TEX1 vertex format is read as: 16 bytes of position, 4
// of colour and 8 of texture coordinates make the 28 asserted below.
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(Vertex) == 28, "pre-transformed, coloured, one texture");

// Builds the quad at the layer's own origin as a strip: top left, top right, bottom left, bottom
// right. The half-pixel shift lines texels up with Direct3D 9 pixel centres: a width of 100 runs
// from -0.5 to 99.5 and covers pixels 0 to 99. The layer's colour is written into the vertices, so
// it must be set before this call.
HRESULT build_quad(CLayer* layer, float w, float h, float u1, float v1)
{
    const D3DCOLOR c = layer->colour;
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.1f, 1.0f, c, 0, 0},
                            {w - 0.5f, -0.5f, 0.1f, 1.0f, c, u1, 0},
                            {-0.5f, h - 0.5f, 0.1f, 1.0f, c, 0, v1},
                            {w - 0.5f, h - 0.5f, 0.1f, 1.0f, c, u1, v1}};
    return layer->CreateVB(D3DPT_TRIANGLESTRIP, D3DPLANE_FVF_TEX1, quad, 4, 0, D3DPOOL_DEFAULT);
}

Curtain g_curtain;

// What a rule transition changed for one entry, to be put back after its draw.
struct RuleState {
    // True only when the effect's Begin succeeded; end_rule uses it to choose the matching way
    // back.
    bool effect = false;
    // The colour before the rule touched it; the threshold wipe overwrites the alpha of the live
    // one.
    D3DCOLOR colour = 0;
};

D3DCOLOR entry_colour(const ScriptObject& entry)
{
    // An entry with neither layer nor sprite counts as opaque white.
    return entry.layer ? entry.layer->colour : entry.sprite ? D3DCOLOR(entry.sprite->colour) : 0xFFFFFFFF;
}

void set_entry_colour(ScriptObject& entry, D3DCOLOR colour)
{
    if (entry.layer) {
        entry.layer->colour = colour;
        // The layer's vertices carry their own copy of the colour, so a new value has to be
        // flagged as changed; a sprite takes the plain assignment.
        entry.layer->flags |= D3DPLANE_DIRTY_COLOUR | D3DPLANE_DIRTY_ALPHA;
    } else if (entry.sprite) {
        entry.sprite->colour = colour;
    }
}

// The second texture coordinates of a layer under a rule: the rule picture over the quad, widened
// to the back buffer's shape against 16:9 for layers without mosaic.
void fit_rule_coordinates(CLayer* layer, const D3DTexture* rule)
{
    // rule_coordinates is a small state: 1 asks for the coordinates, 0 means there are none, -1
    // means they are built. Setting 0 first makes each early return below leave the layer on its
    // first coordinate set, and the request is not tried again on the next draw.
    if (!layer || layer->rule_coordinates != 1)
        return;
    layer->rule_coordinates = 0;
    // The size test protects the cast below: four vertices of 36 bytes need 144 bytes.
    if (FAILED(layer->ConvertToTex2()) || layer->vertex_count != 4 || layer->vertices.size() < 4 * 36)
        return;
    // A texture can be larger than its picture, so the rule ends at the used fraction: 1280 pixels
    // in a 2048 texel texture give 0.625. A zero texture size falls back to 1.
    const float fu = rule->tex_width ? float(rule->image_width) / float(rule->tex_width) : 1.0f;
    const float fv = rule->tex_height ? float(rule->image_height) / float(rule->tex_height) : 1.0f;
    float u0 = 0, u1 = fu, v0 = 0, v1 = fv;
    if (layer->mosaic_size <= 1) {
        const auto& screen = tovel::host::record.screen_size;
        const double a = screen.height > 0 ? double(screen.width) / double(screen.height) : 1.7777777777777777;
        // On a wider screen the rule is extended equally to the left and right. At 2560x1080 the
        // shape is 2.370, which is 1.333 times 16:9, so d is 0.167 and u runs from -0.167 to fu +
        // 0.167.
        if (a > 1.7777777777777777) {
            const float d = float((a / 1.7777777777777777 - 1) * 0.5);
            u0 = -d;
            u1 = fu + d;
        } else if (a < 1.7777777777777777) {
            const float d = float(((1 - a / 1.7777777777777777) * 0.5) / a);
            v0 = -d;
            v1 = fv + d;
        }
    }
    struct Vertex36 {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v, u2, v2;
    };
    auto* quad = reinterpret_cast<Vertex36*>(layer->vertices.data());
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        quad[i].u2 = us[i];
        quad[i].v2 = vs[i];
    }
    // The loop edited the vertices in memory only; the vertex buffer is made again from them, with
    // primitive and format as ConvertToTex2 left them.
    layer->CreateVB(layer->primitive, layer->fvf, layer->vertices.data(), layer->vertex_count, 0, D3DPOOL_DEFAULT);
    layer->rule_coordinates = -1;
}

// Sets texture stage 1 up for the entry's rule in one of three ways: the entry's effect, a
// threshold wipe when smooth is 0 or more, or a plain mask when it is negative. entry.rule must
// not be null. The returned state belongs to this entry and has to reach end_rule after the draw,
// or the stage and the colour leak into the next object.
RuleState begin_rule(IDirect3DDevice9Ex* device, ScriptObject& entry)
{
    RuleState state;
    state.colour = entry_colour(entry);
    fit_rule_coordinates(entry.layer, entry.rule);
    const bool second_set = entry.layer && entry.layer->rule_coordinates != 0;
    // Sprites and layers without a second coordinate set sample the rule with the coordinates of
    // their own picture.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, second_set ? 1 : 0);
    if (entry.effect && entry.effect->effect && entry.technique) {
        ID3DXEffect* fx = entry.effect->effect.get();
        fx->SetTechnique(entry.technique);
        if (SUCCEEDED(entry.effect->Begin())) {
            fx->BeginPass(0);
            // The value is set inside an open pass, so it reaches the device only through
            // CommitChanges.
            fx->SetFloat("Smooth", entry.smooth);
            fx->CommitChanges();
            state.effect = true;
        }
    } else if (entry.smooth >= 0) {
        // Threshold wipe: the rule's value against the object's alpha decides each pixel.
        const uint32_t alpha = state.colour >> 24;
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        // The more opaque the object, the lower the bar: alpha 255 gives a reference of 0 and all
        // pixels pass, alpha 128 gives 127 and only pixels whose combined alpha is at least 127
        // are drawn.
        device->SetRenderState(D3DRS_ALPHAREF, DWORD((1.0 - alpha / 255.0) * 256));
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        // The object's alpha has already gone into the reference value. Drawing it opaque keeps
        // the fade from counting a second time when stage 1 multiplies the rule's alpha with the
        // incoming alpha.
        set_entry_colour(entry, state.colour | 0xFF000000);
    } else {
        // Mask: the rule multiplies colour and alpha.
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
    // All three ways read the rule from stage 1. A failure is only logged and the object is still
    // drawn.
    const HRESULT hr = device->SetTexture(1, entry.rule->texture.get());
    if (FAILED(hr))
        debug_printf("%s: %s", "D3D_SetTexture", GetHResultText(hr));
    return state;
}

// Undoes begin_rule for the same entry. The effect path closes pass and effect in reverse order;
// the other paths switch stage 1 off, return it to coordinate set 1 and put the saved colour back.
void end_rule(IDirect3DDevice9Ex* device, ScriptObject& entry, const RuleState& state)
{
    if (state.effect) {
        entry.effect->effect->EndPass();
        entry.effect->End();
    } else {
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        set_entry_colour(entry, state.colour);
    }
    // A bound texture is referenced by the device, so the rule is unbound instead of being held
    // until the next one.
    device->SetTexture(1, nullptr);
}

// A mosaic layer copies the back buffer under it into its small texture and draws it enlarged
// with point sampling; without a texture, or when a step fails, the area turns opaque white.
void draw_mosaic(IDirect3DDevice9Ex* device, CLayer* layer)
{
    const double s = tovel::host::record.display_scale;
    // The top left corner on screen is the position less the scaled pivot. The size comes from
    // mosaic_width and mosaic_height without the scale, so it stays valid after the scale is
    // changed below.
    float x = layer->position[0] - float(layer->pivot[0]) * layer->scale[0];
    float y = layer->position[1] - float(layer->pivot[1]) * layer->scale[1];
    float w = layer->mosaic_width, h = layer->mosaic_height;
    // The part beyond the left edge is cut off: x = -30 with w = 100 becomes x = 0 with w = 70.
    // The top edge is handled alike.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    const RECT area{LONG(x), LONG(y), LONG(x + std::max(0.0f, w)), LONG(y + std::max(0.0f, h))};
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    // The small texture is made on the first draw, with one texel per mosaic cell. With
    // mosaic_size 8 and a display scale of 1.5 a cell is 12 pixels, so a 240x120 area gets 20x10
    // texels and the layer's scale grows by 12 to cover the area again. Pivot and position are
    // moved to the area's corner to match.
    if (!layer->texture) {
        const double cell = layer->mosaic_size * (s > 0 ? s : 1.0);
        const UINT tw = std::max(1u, UINT((area.right - area.left) / cell));
        const UINT th = std::max(1u, UINT((area.bottom - area.top) / cell));
        if (SUCCEEDED(layer->CreateTexture(tw, th, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, true))) {
            layer->scale[0] *= float(area.right - area.left) / float(tw);
            layer->scale[1] *= float(area.bottom - area.top) / float(th);
            layer->pivot[0] = layer->pivot[1] = 0;
            layer->position[0] = float(area.left);
            layer->position[1] = float(area.top);
            layer->flags |= D3DPLANE_DIRTY_POSITION | D3DPLANE_SNAP;
        }
    }
    ComRef<IDirect3DSurface9> back, to;
    IDirect3DTexture9* texture = layer->texture ? layer->texture->texture2d() : nullptr;
    // The chain stops at the first failure, so a missing texture ends in the white fill below
    // without touching a surface.
    bool ok = texture && SUCCEEDED(texture->GetSurfaceLevel(0, to.put())) &&
              SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put())) &&
              SUCCEEDED(device->StretchRect(back.get(), &area, to.get(), nullptr, D3DTEXF_POINT));
    if (ok) {
        // Point sampling keeps each texel a hard-edged block when it is enlarged.
        layer->filter = D3DTEXF_POINT;
        ok = SUCCEEDED(layer->Draw(true));
    }
    if (!ok)
        D3D_ColorFillRect(&area, 0xFFFFFFFF);
}

void draw_layer(IDirect3DDevice9Ex* device, CLayer* layer)
{
    // Pixels waiting in the staging texture are uploaded just before the draw. The flag is cleared
    // only on success, so a failed upload is tried again at the next draw.
    if (layer->copy_pending && layer->staging && layer->texture) {
        IDirect3DBaseTexture9* from = layer->staging->texture.get();
        IDirect3DBaseTexture9* to = layer->texture->texture.get();
        if (from && to && SUCCEEDED(device->UpdateTexture(from, to)))
            layer->copy_pending = 0;
    }
    // Sizes 0 and 1 both mean no mosaic.
    if (layer->mosaic_size < 2)
        layer->Draw(true);
    else
        draw_mosaic(device, layer);
}

// The curtain: black bands that close over (or open from) the letter-box bars.
void draw_curtain()
{
    // An open curtain at rest draws nothing. A closed one also has 0 remaining but keeps closing
    // set, so it is still drawn.
    if (g_curtain.remaining == 0 && !g_curtain.closing)
        return;
    // t is how far the curtain is shut, over a run of half a second: closing takes it from 0 at
    // 0.5 remaining to 1 at 0, opening takes it back from 1 to 0.
    const double t = g_curtain.closing ? 1 - g_curtain.remaining * 2 : g_curtain.remaining * 2;
    // The bands reach full size at half the run while their alpha goes on rising to the end.
    // Closing with 0.4 remaining gives t = 0.2, f = 0.4 and alpha 51; with 0.25 remaining f is
    // already 1 and alpha 127.
    const double f = std::min(1.0, 2 * t);
    const D3DCOLOR colour = D3DCOLOR(uint32_t(std::clamp(t * 255, 0.0, 255.0)) << 24);
    const auto& area = tovel::host::record.game_area;
    const LONG w = tovel::host::record.screen_size.width, h = tovel::host::record.screen_size.height;
    // The bands grow inwards from the screen edges. For a 1920 wide screen with a game area from
    // 240 to 1680, f = 0.4 covers 0 to 96 and 1824 to 1920. A game area that starts at the top
    // left corner has no bars and gets no bands.
    if (area.left > 0) {
        const RECT left{0, 0, LONG(area.left * f), h};
        const RECT right{LONG(w - (w - area.right) * f), 0, w, h};
        D3D_ColorFillRect(&left, colour);
        D3D_ColorFillRect(&right, colour);
    } else if (area.top > 0) {
        const RECT top{0, 0, w, LONG(area.top * f)};
        const RECT bottom{0, LONG(h - (h - area.bottom) * f), w, h};
        D3D_ColorFillRect(&top, colour);
        D3D_ColorFillRect(&bottom, colour);
    }
}

} // namespace

// Hands out the variable itself, so an assignment by the caller shows from the next
// DrawScriptScene on.
uint32_t& SceneClearColour() { return g_clear_colour; }

// Stage 0 multiplies the texture with the vertex colour, in colour and alpha alike, which is how
// an object's colour tints and fades its picture.
void SetModulateStage(IDirect3DDevice9* device)
{
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

long CreateColorLayer(const std::wstring& name, uint32_t colour, int32_t priority, int width, int height)
{
    const std::wstring layer_name = name.empty() ? L"BG" : name;
    // The name is cleared before the new layer exists, so a failure further down leaves neither
    // the old nor the new one.
    ClearScriptObjects(layer_name.c_str());
    auto* layer = new CLayer;
    layer->colour = colour;
    // Width and height are given in unscaled units: 1280x720 at a display scale of 1.5 makes a
    // 1920x1080 quad.
    const float s = float(tovel::host::record.display_scale);
    const float w = float(width) * s, h = float(height) * s;
    const HRESULT hr = build_quad(layer, w, h, 1, 1);
    if (FAILED(hr)) {
        // Until AddScriptLayer has taken the layer, each failing path has to release it here.
        layer->Release();
        return hr;
    }
    layer->name = layer_name;
    layer->position[0] = float(tovel::host::record.game_area.left);
    layer->position[1] = float(tovel::host::record.game_area.top);
    layer->base_x = layer->position[0];
    layer->base_y = layer->position[1];
    layer->mosaic_width = w;
    layer->mosaic_height = h;
    layer->flags |= D3DPLANE_DIRTY_POSITION;
    AddScriptLayer(layer_name, layer, kObjectLayer, priority);
    return S_OK;
}

// Makes a layer from a picture file or, when the source starts with '#', from another layer: "#BG"
// copies the layer named BG. A copy takes its repeats from that layer and ignores repeat_x and
// repeat_y, while name, kind and priority come from the arguments in both cases.
long CreateImageLayer(const std::wstring& source, int32_t priority, float repeat_x, float repeat_y, int kind,
                      const std::wstring& name)
{
    const std::wstring layer_name = name.empty() ? L"BG" : name;
    ClearScriptObjects(layer_name.c_str());
    auto* layer = new CLayer;
    if (!source.empty() && source[0] == L'#') {
        CLayer* from = FindLayer(source.substr(1));
        if (!from || !from->texture || from->vertices.empty()) {
            layer->Release();
            return E_FAIL;
        }
        // Both layers now point to one texture, so the copy needs a reference of its own.
        from->texture->AddRef();
        layer->texture = from->texture;
        layer->flags |= D3DPLANE_TEXTURE;
        layer->width = from->width;
        layer->height = from->height;
        layer->pivot[0] = from->pivot[0];
        layer->pivot[1] = from->pivot[1];
        layer->position[0] = from->position[0];
        layer->position[1] = from->position[1];
        layer->scale[0] = from->scale[0];
        layer->scale[1] = from->scale[1];
        layer->angle = from->angle;
        layer->colour = from->colour;
        layer->filter = from->filter;
        layer->src_blend = from->src_blend;
        layer->dest_blend = from->dest_blend;
        layer->motion = from->motion;
        layer->repeat_x = from->repeat_x;
        layer->repeat_y = from->repeat_y;
        layer->base_x = from->base_x;
        layer->base_y = from->base_y;
        layer->position_scale = from->position_scale;
        // The copy shares the texture but gets its own vertex buffer, built from the source's
        // vertices in memory.
        const HRESULT hr = layer->CreateVB(from->primitive, from->fvf, from->vertices.data(), from->vertex_count, 0,
                                           D3DPOOL_DEFAULT);
        if (FAILED(hr)) {
            layer->Release();
            return hr;
        }
    } else {
        const wchar_t* path = CreateFileName(ReadFolderTable, kReadBitmap, source.c_str());
        D3DTexture* texture = nullptr;
        HRESULT hr = D3D_LoadTexture(&texture, path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
        // A load that reports success without a texture is turned into E_FAIL, so callers never
        // get a success code for it.
        if (FAILED(hr) || !texture) {
            layer->Release();
            return FAILED(hr) ? hr : E_FAIL;
        }
        // The reference from the load passes to the layer, hence no AddRef here.
        layer->texture = texture;
        layer->flags |= D3DPLANE_TEXTURE;
        const float w = float(texture->image_width), h = float(texture->image_height);
        // Kind 1 keeps the picture's own pixel size; other kinds follow the display scale.
        const float s = kind == 1 ? 1.0f : float(tovel::host::record.display_scale);
        layer->width = int32_t(w);
        layer->height = int32_t(h);
        layer->pivot[0] = int32_t(w / 2);
        layer->pivot[1] = int32_t(h / 2);
        const auto& area = tovel::host::record.game_area;
        // The pivot is the picture's middle, so the position is the game area's corner plus half
        // the size: a 1280 wide picture in an area starting at 0 has both at 640.
        layer->position[0] = layer->base_x = float(area.left + int(w) / 2);
        layer->position[1] = layer->base_y = float(area.top + int(h) / 2);
        layer->repeat_x = repeat_x;
        layer->repeat_y = repeat_y;
        // Quad and texture coordinates grow by the same repeat, so the picture repeats instead of
        // stretching: 512 pixels in a 512 texel texture with repeat 2 give u1 = 2, which the wrap
        // addressing set in DrawScriptScene shows twice.
        const float u1 = texture->tex_width ? w / float(texture->tex_width) * repeat_x : repeat_x;
        const float v1 = texture->tex_height ? h / float(texture->tex_height) * repeat_y : repeat_y;
        hr = build_quad(layer, w * repeat_x * s, h * repeat_y * s, u1, v1);
        if (FAILED(hr)) {
            layer->Release();
            return hr;
        }
    }
    layer->name = layer_name;
    layer->flags |= D3DPLANE_DIRTY_POSITION;
    AddScriptLayer(layer_name, layer, kind, priority);
    return S_OK;
}

void DrawScriptScene(double scale)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device)
        return;
    const auto& screen = tovel::host::record.screen_size;
    D3DVIEWPORT9 full{0, 0, DWORD(screen.width), DWORD(screen.height), 0.0f, 1.0f};
    device->SetViewport(&full);
    // Clear is limited to the viewport, so the full one is set first to blacken the letter-box
    // bars as well.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    bool background = false;
    // Only the first visible process that is neither Script nor SystemMenu is drawn as the
    // background; later ones in the list are passed over.
    for (CProcess* process : process_list()) {
        if (process->visible && process->name() != "Script" && process->name() != "SystemMenu") {
            process->Draw();
            background = true;
            break;
        }
    }
    if (!background) {
        const auto& area = tovel::host::record.game_area;
        D3DVIEWPORT9 picture{DWORD(area.left * scale), DWORD(area.top * scale),
                             DWORD((area.right - area.left) * scale), DWORD((area.bottom - area.top) * scale), 0.0f,
                             1.0f};
        if (picture.Width > 0 && picture.Height > 0) {
            device->SetViewport(&picture);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, g_clear_colour, 1.0f, 0);
        }
        // The objects are placed in whole-screen coordinates, so the narrower viewport must not
        // stay.
        device->SetViewport(&full);
    }
    // These states are set after the background, whose drawing may have changed them. With depth
    // testing off, the sorted order alone decides what covers what.
    SetModulateStage(device);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    SortScriptObjects();
    // A copy: a sprite's draw may reach scripts through its callbacks.
    const std::vector<ScriptObjectPtr> objects = ScriptObjects();
    for (const ScriptObjectPtr& entry : objects) {
        // A hidden sprite is skipped before its rule is set up, so begin_rule and end_rule stay
        // paired.
        if (entry->sprite && !entry->sprite->shown)
            continue;
        const RuleState rule = entry->rule ? begin_rule(device, *entry) : RuleState{};
        if (entry->layer)
            draw_layer(device, entry->layer);
        else if (entry->sprite)
            entry->sprite->Draw(true);
        if (entry->rule)
            end_rule(device, *entry, rule);
    }
    // The scenario's effects (group 5, the scenario's mask) over the objects, added to the picture.
    if (const EffectHostOps* effects = GetEffectHostOps(); effects && effects->draw) {
        if (effects->begin)
            effects->begin();
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        effects->draw(5, int32_t(0x80000000u));
        if (effects->end)
            effects->end();
    }
    StepOperationGuides();
    // Puts normal alpha blending back after the additive effects, before the curtain is drawn.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    draw_curtain();
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

namespace {

// GetSurfaceLevel adds a reference that goes to the caller, who must release it; the callers here
// hand it to a ComRef. Null stands for a missing texture, one that is not 2D, or a failed call.
IDirect3DSurface9* top_surface(D3DTexture* texture)
{
    IDirect3DTexture9* t = texture ? texture->texture2d() : nullptr;
    IDirect3DSurface9* surface = nullptr;
    if (!t || FAILED(t->GetSurfaceLevel(0, &surface)))
        return nullptr;
    return surface;
}

} // namespace

// Copies a layer's texture, or the back buffer when no source is named, into a new layer centred
// on the game area. An unknown source returns S_FALSE, which passes a SUCCEEDED test although no
// layer was made, so a caller that needs the layer has to look it up.
long CaptureLayer(const wchar_t* name, const wchar_t* source, float scale, int32_t priority)
{
    ClearScriptObjects(name);
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device)
        return E_FAIL;
    const std::wstring layer_name = name ? name : L"BG";
    ComRef<IDirect3DSurface9> from;
    HRESULT hr = S_OK;
    if (source && source[0]) {
        CLayer* layer = FindLayer(source);
        if (!layer)
            return S_FALSE;
        from.reset(top_surface(layer->texture));
        if (!from)
            return E_FAIL;
    } else {
        hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, from.put());
        if (FAILED(hr))
            return hr;
    }
    D3DSURFACE_DESC desc{};
    hr = from->GetDesc(&desc);
    if (FAILED(hr))
        return hr;
    // At least one texel each way, since a small scale could round the size down to 0.
    const UINT w = std::max(1u, UINT(float(desc.Width) * scale));
    const UINT h = std::max(1u, UINT(float(desc.Height) * scale));
    auto* layer = new CLayer;
    hr = layer->CreateTexture(w, h, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, true);
    ComRef<IDirect3DSurface9> to;
    if (SUCCEEDED(hr)) {
        to.reset(top_surface(layer->texture));
        hr = to ? S_OK : E_FAIL;
    }
    // Each step runs only if the one before it succeeded, so a single release below covers all
    // failures. At scale 1 the copy is one to one and needs no filtering.
    if (SUCCEEDED(hr))
        hr = device->StretchRect(from.get(), nullptr, to.get(), nullptr, scale == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR);
    if (FAILED(hr)) {
        layer->Release();
        return hr;
    }
    layer->name = layer_name;
    if (layer->texture)
        layer->texture->name = layer_name;
    layer->pivot[0] = int32_t(w / 2);
    layer->pivot[1] = int32_t(h / 2);
    layer->captured = 1;
    const auto& area = tovel::host::record.game_area;
    // With the pivot at half the snapshot's size, its middle lands on the game area's middle: 240
    // and 1680 give 960.
    layer->position[0] = layer->base_x = float((area.left + area.right) / 2);
    layer->position[1] = layer->base_y = float((area.top + area.bottom) / 2);
    layer->flags |= D3DPLANE_DIRTY_POSITION;
    AddScriptLayer(layer_name, layer, kObjectLayer, priority);
    return S_OK;
}

// Overwrites the layer's texture in place, so its position, name and motion stay. The source is
// the whole back buffer, stretched to the texture's size, even for a layer first captured from
// another one.
void RefreshCaptureLayer(CLayer* layer)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device || !layer)
        return;
    ComRef<IDirect3DSurface9> back, to;
    to.reset(top_surface(layer->texture));
    if (!to || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put())))
        return;
    device->StretchRect(back.get(), nullptr, to.get(), nullptr, D3DTEXF_LINEAR);
}

// There is one timer, so a new call replaces the previous refresh. An interval of 0 or less
// switches refreshing off.
void StartCaptureRefresh(const std::wstring& layer, double interval)
{
    CaptureTimer& t = GetCaptureTimer();
    t.layer = layer;
    t.duration = interval > 0 ? interval : 0;
    t.elapsed = 0;
}

// Only tests the elapsed time and does not add to it; the timer has to be advanced before this
// call.
void StepCaptureRefresh()
{
    CaptureTimer& t = GetCaptureTimer();
    if (t.duration <= 0)
        return;
    CLayer* layer = FindLayer(t.layer);
    // The layer is looked up by name each time because it may have been removed; the timer then
    // turns itself off.
    if (!layer) {
        t.duration = 0;
        return;
    }
    if (t.elapsed < t.duration)
        return;
    // Whole intervals are dropped and the rest is kept: 1.3 elapsed at an interval of 0.5 leaves
    // 0.3 and causes one refresh, not two.
    while (t.elapsed >= t.duration)
        t.elapsed -= t.duration;
    RefreshCaptureLayer(layer);
}

// Returns 1 when the fade has started and 0 when no snapshot could be made. The scene is drawn
// before CaptureLayer clears the name FADE, so a fade still running is part of the new snapshot.
int CrossFadeScene(double duration)
{
    DrawScriptScene(1.0);
    if (FAILED(CaptureLayer(L"FADE", nullptr, 1.0f, 0)))
        return 0;
    ScriptObject* entry = FindScriptObject(L"FADE");
    if (!entry || !entry->layer)
        return 0;
    entry->priority = 199;
    // The alpha item blocks over the duration, so the end item follows once the snapshot is gone.
    MotionProgram items;
    // A duration of 0 or less becomes a tiny positive one, so the fade is over at the first step
    // of real length.
    items.emplace_back(kMotionAlpha, 0, duration > 0 ? duration : 1e-9, MotionValue{.i = 0}, MotionValue{.i = 0});
    items.emplace_back(kMotionEnd, 0.0f, 0.0);
    // Mode 0 replaces whatever motion the layer had, and the item list is emptied.
    SetLayerMotion(entry->layer, items, 0);
    return 1;
}

Curtain& GetCurtain() { return g_curtain; }

// The time stops at exactly 0, the value draw_curtain compares with. The closing flag is left
// alone, so a closed curtain stays until someone changes it.
void StepCurtain(double dt)
{
    if (g_curtain.remaining > 0)
        g_curtain.remaining = std::max(0.0, g_curtain.remaining - dt);
}

// Overwrites both with default-made values, dropping a pending refresh name and any curtain run;
// layers already in the scene are not touched.
void ResetSceneTimers()
{
    GetCaptureTimer() = CaptureTimer{};
    g_curtain = Curtain{};
}
