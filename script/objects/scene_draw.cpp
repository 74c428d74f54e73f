/*
 * Builds textured or plain-coloured quads as layers, registers them in the script object list, and
 * paints that list each frame. Both creators clear the objects of the target name, fill a new
 * layer, create its vertex buffer and hand it to AddScriptLayer; a layer that fails on the way is
 * released and never registered. The draw first lays down a background, then sets the shared blend
 * state, sorts the list and draws over it. The clear colour is the one piece of state kept here,
 * and callers change it by reference.
 */
#include "script/objects/scene_draw.h"

#include "engine/process/process.h"
#include "app/shell_state.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "script/objects/script_objects.h"

#include <windows.h>

namespace {

// Visible only in frames where no other process draws the background; the screen outside the game
// area is cleared to black regardless.
uint32_t g_clear_colour = 0xFF000000;

// Field order and size must match D3DPLANE_FVF_TEX1, since Direct3D reads the vertices by that
// format: 16 bytes of position and rhw, 4 of colour, 8 of texture coordinates, 28 in all.
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(Vertex) == 28, "pre-transformed, coloured, one texture");

HRESULT build_quad(CLayer* layer, float w, float h, float u1, float v1)
{
    const D3DCOLOR c = layer->colour;
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
    // with pixels: a width of 100 runs from -0.5 to 99.5 and covers pixels 0 to 99. The corners go
    // top left, top right, bottom left, bottom right, as a triangle strip needs.
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.1f, 1.0f, c, 0, 0},
                            {w - 0.5f, -0.5f, 0.1f, 1.0f, c, u1, 0},
                            {-0.5f, h - 0.5f, 0.1f, 1.0f, c, 0, v1},
                            {w - 0.5f, h - 0.5f, 0.1f, 1.0f, c, u1, v1}};
    return layer->CreateVB(D3DPT_TRIANGLESTRIP, D3DPLANE_FVF_TEX1, quad, 4, 0, D3DPOOL_DEFAULT);
}

} // namespace

uint32_t& SceneClearColour() { return g_clear_colour; }

// The vertex colour acts as tint and opacity: a texel alpha of 255 under a vertex alpha of 128
// comes out as 128.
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
    ClearScriptObjects(layer_name.c_str());
    auto* layer = new CLayer;
    layer->colour = colour;
    // Sizes arrive in unscaled pixels: 1280 x 720 at a display scale of 1.5 makes a quad of 1920 x
    // 1080.
    const float s = float(tovel::shell::display_scale);
    const float w = float(width) * s, h = float(height) * s;
    const HRESULT hr = build_quad(layer, w, h, 1, 1);
    if (FAILED(hr)) {
        layer->Release();
        return hr;
    }
    layer->name = layer_name;
    layer->position[0] = float(tovel::shell::game_area.left);
    layer->position[1] = float(tovel::shell::game_area.top);
    layer->base_x = layer->position[0];
    layer->base_y = layer->position[1];
    layer->mosaic_width = w;
    layer->mosaic_height = h;
    layer->flags |= D3DPLANE_DIRTY_POSITION;
    // No release follows on success, because the new layer is handed over to the object list here.
    AddScriptLayer(layer_name, layer, kObjectLayer, priority);
    return S_OK;
}

long CreateImageLayer(const std::wstring& source, int32_t priority, float repeat_x, float repeat_y, int kind,
                      const std::wstring& name)
{
    const std::wstring layer_name = name.empty() ? L"BG" : name;
    ClearScriptObjects(layer_name.c_str());
    auto* layer = new CLayer;
    // A source of "#name" copies a layer that already exists, with its placement, blending and
    // motion. The repeat arguments play no part here; the repeats come from the source layer.
    if (!source.empty() && source[0] == L'#') {
        CLayer* from = FindLayer(source.substr(1));
        if (!from || !from->texture || from->vertices.empty()) {
            layer->Release();
            return E_FAIL;
        }
        // Two layers now point at one texture, so the count goes up before the second pointer is
        // stored.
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
        // The copy gets a vertex buffer of its own, filled from the vertices the source layer
        // keeps in memory; only the texture is shared.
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
        // A load that reports success without a texture is turned into E_FAIL, so callers testing
        // the result still see a failure.
        if (FAILED(hr) || !texture) {
            layer->Release();
            return FAILED(hr) ? hr : E_FAIL;
        }
        layer->texture = texture;
        layer->flags |= D3DPLANE_TEXTURE;
        const float w = float(texture->image_width), h = float(texture->image_height);
        // Kind 1 stays at image size because StandCommand puts the display scale into the layer's
        // own scale; applying it here too would count it twice.
        const float s = kind == 1 ? 1.0f : float(tovel::shell::display_scale);
        layer->width = int32_t(w);
        layer->height = int32_t(h);
        // The pivot and the offset from the area's corner below use the same truncated halves: an
        // image 801 wide gives 400 for both.
        layer->pivot[0] = int32_t(w / 2);
        layer->pivot[1] = int32_t(h / 2);
        const auto& area = tovel::shell::game_area;
        layer->position[0] = layer->base_x = float(area.left + int(w) / 2);
        layer->position[1] = layer->base_y = float(area.top + int(h) / 2);
        layer->repeat_x = repeat_x;
        layer->repeat_y = repeat_y;
        // The image may fill only part of its texture: 800 pixels in a 1024-wide texture end at u
        // = 0.78125 for one repeat. A recorded texture width of 0 would divide by zero, so the
        // repeat count is used alone.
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
    const auto& screen = tovel::shell::screen_size;
    D3DVIEWPORT9 full{0, 0, DWORD(screen.width), DWORD(screen.height), 0.0f, 1.0f};
    device->SetViewport(&full);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    bool background = false;
    // The first visible process other than these two supplies the background and ends the search,
    // so at most one process draws here.
    for (CProcess* process : process_list()) {
        if (process->visible && process->name() != "Script" && process->name() != "SystemMenu") {
            process->Draw();
            background = true;
            break;
        }
    }
    if (!background) {
        const auto& area = tovel::shell::game_area;
        D3DVIEWPORT9 picture{DWORD(area.left * scale), DWORD(area.top * scale),
                             DWORD((area.right - area.left) * scale), DWORD((area.bottom - area.top) * scale), 0.0f,
                             1.0f};
        // An empty game area skips the coloured clear and leaves the black from the full clear.
        if (picture.Width > 0 && picture.Height > 0) {
            device->SetViewport(&picture);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, g_clear_colour, 1.0f, 0);
        }
        device->SetViewport(&full);
    }
    SetModulateStage(device);
    // With depth testing off, whatever is drawn later covers what came before, so the sorted order
    // alone decides what is in front.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Repeated images use texture coordinates above 1, which need wrapping; clamping is set again
    // after the loop.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    SortScriptObjects();
    // A copy: a sprite's draw may reach scripts through its callbacks.
    const std::vector<ScriptObjectPtr> objects = ScriptObjects();
    for (const ScriptObjectPtr& entry : objects) {
        // The shown test applies to sprites only; an entry with a layer goes on to its Draw.
        if (entry->sprite && !entry->sprite->shown)
            continue;
        // The rule's texture sits on stage 1 and multiplies the result of stage 0. If binding
        // fails, the failure is logged and the object is still drawn.
        if (entry->rule) {
            const HRESULT hr = device->SetTexture(1, entry->rule->texture.get());
            if (FAILED(hr))
                debug_printf("%s: %s", "D3D_SetTexture", "failed");
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        }
        if (entry->layer)
            entry->layer->Draw(true);
        else if (entry->sprite)
            entry->sprite->Draw(true);
        // Stage 1 is switched off and unbound after the object, or the next one without a rule
        // would be multiplied by this texture too.
        if (entry->rule) {
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
            device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            device->SetTexture(1, nullptr);
        }
    }
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}
