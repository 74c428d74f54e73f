// Sprites in the 3D scene: the current frame's parts as pre-transformed quads around the
// sprite's projected anchor (or with their corners projected one by one), optionally lit by the
// scene's lights, and the screen rectangles those quads cover.
#include "graphics/sprite/sprite.h"

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/sprite/sprite_data.h"
#include "graphics/sprite/sprite_local.h"
#include "graphics/texture.h"

#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(LitVertex) == 32, "lit vertex layout");

// How far apart the parts of one frame and the rows of one part lie in depth, in units of the
// sprite's depth spacing: later parts come forward, so they win the depth test.
constexpr float kRowDepth = 0.15f;
constexpr float kPartDepth = 1.75f;

struct Projected {
    float x, y, z, rhw;
    float w;
};

bool project(const D3DXMATRIX& screen, const D3DXVECTOR3& p, Projected* out)
{
    D3DXVECTOR4 v;
    D3DXVec3Transform(&v, &p, &screen);
    if (!(v.w > 0.0f))
        return false;  // behind the eye
    out->w = v.w;
    out->rhw = 1.0f / v.w;
    out->x = v.x * out->rhw;
    out->y = v.y * out->rhw;
    out->z = v.z * out->rhw;
    return true;
}

bool depth_in_range(const D3DVIEWPORT9& viewport, float z)
{
    return z >= viewport.MinZ && z <= viewport.MaxZ;
}

// A part's rectangle in texture pixels relative to the sprite origin, mirrored like ISprite::Draw.
struct PartLayout {
    float left, top, right, bottom;  // pixels, y down
    float src_left, src_top, src_right, src_bottom;
};

PartLayout layout_part(const SpritePart& part, bool mirror_x, bool mirror_y)
{
    const float width = float(part.right - part.left);
    const float height = float(part.bottom - part.top);
    PartLayout l{};
    l.src_left = float(part.left);
    l.src_right = float(part.right);
    l.src_top = float(part.top);
    l.src_bottom = float(part.bottom);
    float ox = part.offset_x, oy = part.offset_y;
    if (mirror_x) {
        std::swap(l.src_left, l.src_right);
        ox = -width - ox;
    }
    if (mirror_y) {
        std::swap(l.src_top, l.src_bottom);
        oy = -height - oy;
    }
    l.left = ox;
    l.right = ox + width;
    l.top = oy;
    l.bottom = oy + height;
    return l;
}

bool part_selected(const ISprite& s, const SpritePart& part, int blend_kind)
{
    const int kind = part.texture < s.data->blends.size() ? s.data->blends[part.texture] : 0;
    if (blend_kind == SPRITE_BLEND_BY_TEXTURE)
        return kind < SPRITE_BLEND_BY_TEXTURE;
    return SpriteEffectiveBlend(s.blend_mode, kind) == blend_kind;
}

// The blend kinds (0 to 5) that part_selected lets a part of the current frame through for.
uint32_t kinds_of_frame(const ISprite& s)
{
    uint32_t kinds = 0;
    for (const SpritePart& part : s.data->parts) {
        if (int32_t(part.frame) != s.current_frame)
            continue;
        for (int k = 0; k <= SPRITE_BLEND_BY_TEXTURE; ++k)
            if (part_selected(s, part, k))
                kinds |= 1u << k;
    }
    return kinds;
}

void scale_about_centre(float (*corners)[2], float sx, float sy)
{
    const float cx = (corners[0][0] + corners[3][0]) * 0.5f;
    const float cy = (corners[0][1] + corners[3][1]) * 0.5f;
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = cx + (corners[i][0] - cx) * sx;
        corners[i][1] = cy + (corners[i][1] - cy) * sy;
    }
}

// One direction for the normals of lit sprites: for each enabled light that reaches the anchor,
// the half-way direction between "towards the light" and "towards the eye", blended by the
// lights' strengths (strongest first). Without lights the quad faces the eye.
D3DXVECTOR3 light_direction(IDirect3DDevice9* device, const D3DXVECTOR3& anchor, const D3DXVECTOR3& to_eye)
{
    struct Weighted {
        float weight;
        D3DXVECTOR3 half;
    };
    std::vector<Weighted> lights;
    for (DWORD i = 0; i < 8; ++i) {
        BOOL on = FALSE;
        D3DLIGHT9 light{};
        if (FAILED(device->GetLightEnable(i, &on)) || !on || FAILED(device->GetLight(i, &light)))
            continue;
        float attenuation = 1.0f;
        D3DXVECTOR3 to_light;
        if (light.Type == D3DLIGHT_DIRECTIONAL) {
            to_light = -D3DXVECTOR3(light.Direction.x, light.Direction.y, light.Direction.z);
        } else {
            to_light = D3DXVECTOR3(light.Position.x, light.Position.y, light.Position.z) - anchor;
            const float d = D3DXVec3Length(&to_light);
            if (d > light.Range)
                continue;
            const float denominator = light.Attenuation0 + light.Attenuation1 * d + light.Attenuation2 * d * d;
            attenuation = denominator > 0.0f ? 1.0f / denominator : 0.0f;
        }
        const float hi = std::max({light.Diffuse.r, light.Diffuse.g, light.Diffuse.b});
        const float lo = std::min({light.Diffuse.r, light.Diffuse.g, light.Diffuse.b});
        const float weight = attenuation * (hi + lo) * 0.5f;
        if (!(weight > 0.0f) || D3DXVec3LengthSq(&to_light) == 0.0f)
            continue;
        D3DXVec3Normalize(&to_light, &to_light);
        D3DXVECTOR3 half = to_light + to_eye;
        if (D3DXVec3LengthSq(&half) == 0.0f)
            half = to_eye;
        D3DXVec3Normalize(&half, &half);
        lights.push_back({weight, half});
    }
    std::stable_sort(lights.begin(), lights.end(),
                     [](const Weighted& a, const Weighted& b) { return a.weight > b.weight; });
    D3DXVECTOR3 blended(0, 0, 0);
    for (const Weighted& l : lights)
        blended += l.half * l.weight;
    if (D3DXVec3LengthSq(&blended) == 0.0f)
        return to_eye;
    D3DXVec3Normalize(&blended, &blended);
    return blended;
}

// The device states a 3D sprite changes (culling, the mip filter, and with lighting the
// material), and what the lit path needs of the scene to turn screen corners back into the world.
struct SceneStates {
    DWORD cull = 0, mip = 0;
    bool lit = false;
    D3DMATERIAL9 material{};
    D3DXMATRIX world, view, projection;
    D3DVIEWPORT9 viewport{};
    D3DXVECTOR3 normal{0, 0, -1};

    void restore(IDirect3DDevice9* device) const
    {
        if (lit)
            device->SetMaterial(&material);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, mip);
        device->SetRenderState(D3DRS_CULLMODE, cull);
    }
};

SceneStates enter_scene(IDirect3DDevice9* device, const D3DApplication& app, const ISprite& s,
                        const D3DXVECTOR3& anchor)
{
    SceneStates states;
    states.lit = (s.flags & SPRITE_LIT) != 0;
    states.viewport = app.viewport;
    DWORD min_filter = 0;
    device->GetRenderState(D3DRS_CULLMODE, &states.cull);
    device->GetSamplerState(0, D3DSAMP_MIPFILTER, &states.mip);
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &min_filter);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const DWORD mip = D3D_MipMapSetting && min_filter >= D3DTEXF_LINEAR
        ? ((s.flags & SPRITE_POINT_MIP) != 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR)
        : D3DTEXF_NONE;
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, mip);
    if (states.lit) {
        device->GetMaterial(&states.material);
        device->GetTransform(D3DTS_WORLD, &states.world);
        device->GetTransform(D3DTS_VIEW, &states.view);
        device->GetTransform(D3DTS_PROJECTION, &states.projection);
        device->GetViewport(&states.viewport);
        D3DMATERIAL9 material{};
        const float a = float(s.colour >> 24) / 255.0f;
        const float r = float((s.colour >> 16) & 0xFF) / 255.0f * s.brightness;
        const float g = float((s.colour >> 8) & 0xFF) / 255.0f * s.brightness;
        const float b = float(s.colour & 0xFF) / 255.0f * s.brightness;
        material.Diffuse = material.Ambient = D3DCOLORVALUE{r, g, b, a};
        device->SetMaterial(&material);
        states.normal = light_direction(device, anchor, -app.view_dir);
    }
    return states;
}

// Where one part's corners land on the screen (top left, top right, bottom left, bottom right:
// a two-triangle strip), each with its depth: around the projected anchor, or each corner
// projected on its own for tilted and sub-pixel sprites. False when a corner is behind the eye.
struct PartCorners {
    float xy[4][2];
    Projected p[4];
};

bool place_corners(const ISprite& s, const D3DApplication& app, const D3DXVECTOR3& anchor, const Projected& centre,
                   float texel, const PartLayout& l, float part_z, PartCorners* out)
{
    const bool project_corners = (s.flags & (SPRITE_PLACE_TILTED | SPRITE_SUBPIXEL)) != 0;
    const float px[4] = {l.left, l.right, l.left, l.right};
    const float py[4] = {l.top, l.top, l.bottom, l.bottom};
    bool visible = true;
    for (int i = 0; i < 4; ++i) {
        // World units up from the anchor (texture y runs down).
        const float up = -py[i] * s.scale_y / s.pixels_per_unit;
        const float z = part_z + kRowDepth * s.depth_spacing * up;
        Projected& p = out->p[i];
        if (project_corners) {
            const D3DXVECTOR3 world_corner(anchor.x + px[i] * s.scale_x / s.pixels_per_unit, anchor.y + up, z);
            visible = visible && project(app.screen_matrix, world_corner, &p);
        } else {
            visible = visible && project(app.screen_matrix, D3DXVECTOR3(anchor.x, anchor.y, z), &p);
            p.x = centre.x + px[i] * s.scale_x * texel;
            p.y = centre.y + py[i] * s.scale_y * texel;
        }
        out->xy[i][0] = p.x;
        out->xy[i][1] = p.y;
    }
    return visible;
}

// The part's own turn about its centre, then the sprite's turn about its pivot.
void turn_corners(const ISprite& s, const SpritePart& part, bool mirror_x, bool mirror_y, float pivot_x,
                  float pivot_y, float (*corners)[2])
{
    const bool part_rotated = part.rotation[0] != 0 || part.rotation[1] != 0 || part.rotation[2] != 0;
    if (!part_rotated && s.rotation == 0)
        return;
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    if (part_rotated) {
        const float cx = (corners[0][0] + corners[3][0]) * 0.5f, cy = (corners[0][1] + corners[3][1]) * 0.5f;
        m = m * SpritePartTurn(part, mirror_x, mirror_y, cx, cy);
    }
    if (s.rotation != 0) {
        D3DXMATRIX to, turn, back;
        D3DXMatrixTranslation(&to, -pivot_x, -pivot_y, 0);
        D3DXMatrixRotationZ(&turn, s.rotation);
        D3DXMatrixTranslation(&back, pivot_x, pivot_y, 0);
        m = m * to * turn * back;
    }
    for (int i = 0; i < 4; ++i) {
        D3DXVECTOR3 v(corners[i][0], corners[i][1], 0), out;
        D3DXVec3TransformCoord(&out, &v, &m);
        corners[i][0] = out.x;
        corners[i][1] = out.y;
    }
}

// The screen quad of a part with its texture coordinates.
void build_quad(const ISprite& s, const D3DApplication& app, const PartLayout& l, D3DTexture* texture,
                const PartCorners& c, SpriteScreenVertex* quad)
{
    float uv[4][2] = {};
    if (texture != nullptr) {
        const float u0 = SpriteTextureCoord(texture, l.src_left, true);
        const float u1 = SpriteTextureCoord(texture, l.src_right, true);
        const float v0 = SpriteTextureCoord(texture, l.src_top, false);
        const float v1 = SpriteTextureCoord(texture, l.src_bottom, false);
        const float uvs[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
        std::copy(&uvs[0][0], &uvs[0][0] + 8, &uv[0][0]);
    }
    const bool any_depth = (s.flags & SPRITE_ANY_DEPTH) != 0;
    for (int i = 0; i < 4; ++i) {
        // Drawn regardless of depth: kept inside the depth range, or the rasteriser would clip it.
        const float z = any_depth ? std::clamp(c.p[i].z, app.viewport.MinZ, app.viewport.MaxZ) : c.p[i].z;
        quad[i] = SpriteScreenVertex{c.xy[i][0] - 0.5f, c.xy[i][1] - 0.5f, z, c.p[i].rhw, s.colour, uv[i][0], uv[i][1]};
    }
}

// Draws the quad: pre-transformed, or lit as world-space vertices facing the scene's light.
HRESULT submit_quad(IDirect3DDevice9* device, const SceneStates& states, D3DTexture* texture,
                    const SpriteScreenVertex* quad)
{
    const HRESULT set = device->SetTexture(0, texture != nullptr ? texture->texture.get() : nullptr);
    if (FAILED(set))
        debug_printf("%s: %s", "D3D_SetTexture", GetHResultText(set));
    if (!states.lit) {
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SpriteScreenVertex));
    }
    D3DXVECTOR3 screen[4], world_points[4];
    for (int i = 0; i < 4; ++i)
        screen[i] = D3DXVECTOR3(quad[i].x, quad[i].y, quad[i].z);
    D3DXVec3UnprojectArray(world_points, sizeof(D3DXVECTOR3), screen, sizeof(D3DXVECTOR3), &states.viewport,
                           &states.projection, &states.view, &states.world, 4);
    LitVertex lit_quad[4];
    for (int i = 0; i < 4; ++i)
        lit_quad[i] = LitVertex{world_points[i].x, world_points[i].y, world_points[i].z,
                                states.normal.x, states.normal.y, states.normal.z, quad[i].u, quad[i].v};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, lit_quad, sizeof(LitVertex));
}

} // namespace

bool ISprite::HasParts3D(int blend_kind) const
{
    if (data == nullptr)
        return false;
    // Kinds past the table's are looked for part by part, as Draw3D looks.
    if (blend_kind < 0 || blend_kind > SPRITE_BLEND_BY_TEXTURE)
        return std::any_of(data->parts.begin(), data->parts.end(), [&](const SpritePart& part) {
            return int32_t(part.frame) == current_frame && part_selected(*this, part, blend_kind);
        });
    if (kinds_data_ != data || kinds_frame_ != current_frame || kinds_mode_ != blend_mode) {
        kinds_3d_ = kinds_of_frame(*this);
        kinds_data_ = data, kinds_frame_ = current_frame, kinds_mode_ = blend_mode;
    }
    return (kinds_3d_ >> blend_kind & 1u) != 0;
}

HRESULT ISprite::Draw3D(int blend_kind)
{
    D3DApplication* app = D3D_GetApplication();
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (data == nullptr || app == nullptr || device == nullptr)
        return E_FAIL;
    // No part of the kind: the cull mode and mip filter would be set and put back round nothing.
    if (!HasParts3D(blend_kind))
        return S_OK;
    // Nothing to see: fully transparent, or no size in the scene.
    if ((colour >> 24) == 0 || !(pixels_per_unit > 0.0f))
        return S_OK;
    const bool mirror_x = (flags & SPRITE_MIRROR_X) != 0;
    const bool mirror_y = (flags & SPRITE_MIRROR_Y) != 0;
    const D3DXVECTOR3 anchor = D3DXVECTOR3(x + offset3d[0], y + offset3d[1], depth + offset3d[2]) -
                               app->view_dir * camera_offset;
    Projected centre;
    if (!project(app->screen_matrix, anchor, &centre))
        return S_OK;
    if (!depth_in_range(app->viewport, centre.z) && (flags & SPRITE_ANY_DEPTH) == 0)
        return S_OK;

    const SceneStates states = enter_scene(device, *app, *this, anchor);
    const float texel = app->pixel_scale / (centre.w * pixels_per_unit);
    HRESULT result = S_OK;
    int drawn_parts = 0;
    bool first_part = true;
    float pivot_y = centre.y;
    for (const SpritePart& part : data->parts) {
        if (int32_t(part.frame) != current_frame || !part_selected(*this, part, blend_kind))
            continue;
        const PartLayout l = layout_part(part, mirror_x, mirror_y);
        const float part_z = anchor.z - kPartDepth * depth_spacing * float(drawn_parts);
        ++drawn_parts;
        PartCorners corners;
        if (!place_corners(*this, *app, anchor, centre, texel, l, part_z, &corners))
            continue;
        if (first_part) {
            pivot_y = std::isnan(pivot_height)
                ? (corners.xy[0][1] + corners.xy[3][1]) * 0.5f
                : centre.y + pivot_height * scale_y * texel * (mirror_y ? 1.0f : -1.0f);
            first_part = false;
        }
        if (data->version == 5)
            scale_about_centre(corners.xy, part.scale[0], part.scale[1]);
        turn_corners(*this, part, mirror_x, mirror_y, centre.x, pivot_y, corners.xy);

        D3DTexture* texture = part.texture < data->textures.size() ? data->textures[part.texture] : nullptr;
        SpriteScreenVertex quad[4];
        build_quad(*this, *app, l, texture, corners, quad);
        const HRESULT hr = submit_quad(device, states, texture, quad);
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    states.restore(device);
    return result;
}

float ISprite::CollectScreenRects(int blend_kind, std::vector<D3DRectF>* out) const
{
    D3DApplication* app = D3D_GetApplication();
    float deepest = 0.0f;
    if (data == nullptr || app == nullptr || out == nullptr || !(pixels_per_unit > 0.0f))
        return deepest;
    const bool mirror_x = (flags & SPRITE_MIRROR_X) != 0;
    const bool mirror_y = (flags & SPRITE_MIRROR_Y) != 0;
    Projected centre;
    const D3DXVECTOR3 anchor(x + offset3d[0], y + offset3d[1], depth + offset3d[2]);
    if (!project(app->screen_matrix, anchor, &centre) || !depth_in_range(app->viewport, centre.z))
        return deepest;
    const float texel = app->pixel_scale / (centre.w * pixels_per_unit);
    for (const SpritePart& part : data->parts) {
        if (int32_t(part.frame) != current_frame || !part_selected(*this, part, blend_kind))
            continue;
        const PartLayout l = layout_part(part, mirror_x, mirror_y);
        float corners[4][2] = {{centre.x + l.left * scale_x * texel, centre.y + l.top * scale_y * texel},
                               {centre.x + l.right * scale_x * texel, centre.y + l.top * scale_y * texel},
                               {centre.x + l.left * scale_x * texel, centre.y + l.bottom * scale_y * texel},
                               {centre.x + l.right * scale_x * texel, centre.y + l.bottom * scale_y * texel}};
        scale_about_centre(corners, part.scale[0], part.scale[1]);
        out->push_back(D3DRectF{std::min(corners[0][0], corners[3][0]), std::min(corners[0][1], corners[3][1]),
                                std::max(corners[0][0], corners[3][0]), std::max(corners[0][1], corners[3][1])});
        deepest = std::max(deepest, centre.z);
    }
    return deepest;
}
