// One frame of the field: base states, reflection and under-water passes, background, main pass,
// glare composite and the closing pass callback.
#include "graphics/field/field_map.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "foundation/platform/com_ref.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_scene.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/geometry.h"
#include "graphics/field/material_extend.h"
#include "graphics/texture.h"

namespace {

// Draws a field frame from RenderFrame, which goes through the passes in a fixed order and hands
// the drawing jobs to the helpers above it. Off-screen targets, sky, background image and water
// plane come from the shared record returned by field_state(), and s.pass_flags tells RenderScene
// which pass it serves. Lighting, ambient and fog are read from the device once near the start;
// the helpers that switch them off depend on these saved values being put back before the scene is
// drawn. Viewports are set after the target they belong to, because Direct3D resets the viewport
// when the target changes.
constexpr float kPi = 3.14159265f;

void RS(IDirect3DDevice9Ex* device, D3DRENDERSTATETYPE state, DWORD value)
{
    device->SetRenderState(state, value);
}

// Direct3D returns float render states as a DWORD holding the same bits, so the bits are copied
// and not converted: 0x3F800000 becomes 1.0f, where a cast would give 1065353216.
float BitsFloat(DWORD bits)
{
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The stencil flag is added on condition, because a Clear that names a stencil the depth buffer
// does not have fails as a whole and would leave colour and depth uncleared too.
DWORD ClearFlags()
{
    return D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (FieldStencilUsable() ? D3DCLEAR_STENCIL : 0);
}

// Covers the full texture (tex_width by tex_height), not just the image part of it. Call it after
// the render target is set and with a non-null texture.
void SetWholeViewport(D3DTexture* texture)
{
    const D3DVIEWPORT9 viewport{0, 0, texture->tex_width, texture->tex_height, 0.0f, 1.0f};
    D3D_SetViewport(viewport);
}

// Rotation that turns (0, 1, 0) onto n (twice for the mirrored up vector).
void WaterAxis(const D3DXVECTOR3& n, D3DXVECTOR3* axis, float* angle)
{
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXVec3Cross(axis, &up, &n);
    // For a unit normal this length is the sine of the angle between the two vectors. Rounding can
    // push it just above 1, where asin gives NaN, hence the min below.
    const float length = D3DXVec3Length(axis);
    if (length < 1e-6f) {
        *axis = {-1, 0, 0};
        *angle = 0.0f;
        // A normal parallel to the up vector leaves no axis to turn about, so a fixed unit axis
        // with a zero angle stands for no rotation.
        return;
    }
    *angle = std::asin(std::min(1.0f, length));
    // The arcsine cannot tell an angle from its supplement. For n = (0, -0.6, 0.8) the length is
    // 0.8 and asin gives 0.927; since n points downwards the true angle is 3.142 - 0.927 = 2.214.
    if (n.y < 0.0f)
        *angle = kPi - *angle;
}

// Reflects p in the plane by finding the foot f of the perpendicular and going the same distance
// beyond it. With the plane y = 2, n = (0, 1, 0) and p = (1, 5, 3), f is (1, 2, 3) and the result
// (1, -1, 3). n must be the plane's normal, or f is not the foot.
D3DXVECTOR3 Mirror(const D3DXVECTOR3& p, const D3DXPLANE& plane, const D3DXVECTOR3& n)
{
    D3DXVECTOR3 f;
    const D3DXVECTOR3 end = p - n;
    // The line is treated as endless, so p may lie on either side of the plane. A null result
    // means that the line runs parallel to the plane, and p is returned unmoved.
    if (D3DXPlaneIntersectLine(&f, &plane, &p, &end) == nullptr)
        return p;
    return f * 2.0f - p;
}

// The member order is fixed by the vertex format that DrawSky sets: position, diffuse colour, one
// coordinate pair.
struct SkyVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

// Draws the sky as one flat textured rectangle lying above the water plane, tinted by the scene's
// light. It needs a non-null s.sky and leaves lighting, ambient and fog changed, so the caller has
// to set those three again before drawing the scene.
void DrawSky(IDirect3DDevice9Ex* device, const SFieldSetting& settings, double model_time, D3DCOLOR light_colour,
             DWORD ambient, DWORD fog, DWORD fog_colour)
{
    FieldSharedState& s = field_state();
    D3DCOLOR colour = 0;
    // Averages the two colours channel by channel, so that no carry runs into the neighbouring
    // channel: an ambient 0x40 with a light 0xFF gives (64 + 255) / 2 = 159, or 0x9F.
    for (int shift = 0; shift < 32; shift += 8)
        colour |= ((((ambient >> shift) & 0xFF) + ((light_colour >> shift) & 0xFF)) / 2) << shift;
    RS(device, D3DRS_CULLMODE, D3DCULL_NONE);
    RS(device, D3DRS_LIGHTING, FALSE);
    RS(device, D3DRS_AMBIENT, 0xFFFFFFFF);
    RS(device, D3DRS_FOGENABLE, FALSE);
    // Without depth test and depth writes the sky fills the background and cannot hide models that
    // are drawn later.
    RS(device, D3DRS_ZENABLE, FALSE);
    RS(device, D3DRS_ZWRITEENABLE, FALSE);
    D3DXVECTOR3 axis;
    float angle = 0.0f;
    // The rectangle is built around the origin, turned so that its up direction follows the water
    // normal, then moved to the water point. The sky height is therefore measured along that
    // normal. Vectors are rows here, so the rotation has to stand first in the product.
    WaterAxis(s.water_normal, &axis, &angle);
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationAxis(&rotation, &axis, angle);
    D3DXMatrixTranslation(&translation, s.water_point.x, s.water_point.y, s.water_point.z);
    D3D_SetTransform(D3DTS_WORLD, rotation * translation);
    const float X = settings.skyHalfWidth, Y = settings.skyHeight, Z = settings.skyHalfDepth, R = settings.skyRepeat;
    // The scroll offset is added to all four corners, so the texture slides without changing size;
    // its repeat count comes from R alone. Offsets grow past 1 with time and need the wrap
    // addressing that RenderFrame sets.
    const float u0 = static_cast<float>(settings.skyScrollU * model_time);
    const float v0 = static_cast<float>(settings.skyScrollV * model_time);
    SkyVertex quad[4] = {{-X, Y, -Z, colour, u0, v0},
                         {X, Y, -Z, colour, u0 + R, v0},
                         {-X, Y, Z, colour, u0, v0 + R},
                         {X, Y, Z, colour, u0 + R, v0 + R}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    const HRESULT hr = device->SetTexture(0, s.sky->texture.get());
    if (FAILED(hr))
        debug_printf("%s: %s", "D3D_SetTexture", GetHResultText(hr));
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SkyVertex));
    // Device fog is off for the sky, so haze is imitated by a second pass of the same rectangle
    // with no texture, in the fog colour at alpha 0x80, about one half. The blend factors are not
    // set here; those current on the device apply.
    if (fog) {
        for (SkyVertex& v : quad)
            v.colour = (fog_colour & 0x00FFFFFF) | 0x80000000;
        device->SetTexture(0, nullptr);
        RS(device, D3DRS_ALPHABLENDENABLE, TRUE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SkyVertex));
        RS(device, D3DRS_ALPHABLENDENABLE, FALSE);
    }
    RS(device, D3DRS_ZENABLE, TRUE);
}

// Positions are already in target pixels, and rhw tells Direct3D to skip transform and lighting.
// The order must match the format set in DrawScreenQuad.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Fills a pixel rectangle with the given part of a texture, multiplied by tint. The coordinates
// may leave 0..1; the caller chooses the addressing mode that decides what appears there.
void DrawScreenQuad(IDirect3DDevice9Ex* device, const RECT& r, D3DCOLOR tint, float u0, float u1, float v0, float v1,
                    D3DTexture* image)
{
    // Direct3D 9 puts pixel centres on whole coordinates, so the rectangle moves by half a pixel
    // to line texels up with pixels: 0..640 becomes -0.5..639.5. Without it the image would blur
    // slightly.
    const float l = static_cast<float>(r.left) - 0.5f, t = static_cast<float>(r.top) - 0.5f;
    const float rr = static_cast<float>(r.right) - 0.5f, b = static_cast<float>(r.bottom) - 0.5f;
    const ScreenVertex quad[4] = {
        {l, t, 0, 1, tint, u0, v0}, {rr, t, 0, 1, tint, u1, v0}, {l, b, 0, 1, tint, u0, v1}, {rr, b, 0, 1, tint, u1, v1}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, image != nullptr ? image->texture.get() : nullptr);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

// For vertices that are already transformed, Direct3D takes the fog factor from the alpha of the
// specular colour, which is why this layout has one.
struct GroundVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};

// The landscape: a textured ground plane at the ground height, seen up to the horizon.
void DrawFieldGround(IDirect3DDevice9Ex* device, RECT rect, D3DTexture* image, D3DCOLOR colour,
                     const SFieldSetting& settings)
{
    D3DApplication* app = D3D_GetApplication();
    if (app == nullptr)
        return;
    // The viewing direction is flattened to the horizontal, so that the horizon point lies
    // straight ahead however far the camera looks up or down.
    D3DXVECTOR3 d = app->at - app->eye;
    d.y = 0.0f;
    D3DXVec3Normalize(&d, &d);
    // With fog the ground ends where the fog becomes complete; without it the end is pushed as far
    // out as a float allows.
    const float D = settings.fogEnable ? settings.fogEnd : FLT_MAX;
    const D3DXVECTOR4 horizon(app->at.x + d.x * D, settings.groundHeight, app->at.z + d.z * D, 1.0f);
    D3DXVECTOR4 h;
    const D3DXMATRIX vp = app->view * app->projection;
    D3DXVec4Transform(&h, &horizon, &vp);
    // The huge distance can overflow in the transform. A result that is not finite is ignored, and
    // the ground then takes the whole rectangle.
    if (h.w != 0.0f && std::isfinite(h.y / h.w)) {
        const long half = (rect.bottom - rect.top) / 2;
        // Turns the projected height, +1 at the top and -1 at the bottom, into a pixel row. For a
        // rectangle from 0 to 480 and a height of 0.25 the row is 0.75 * 240 = 180.
        const double row = (1.0 - static_cast<double>(h.y) / h.w) * static_cast<double>(half) + rect.top;
        // A horizon at or below the lower edge leaves no ground in sight. One above the upper edge
        // leaves the rectangle as it was.
        if (row >= rect.bottom)
            return;
        if (row > rect.top)
            rect.top = static_cast<long>(row);
    }
    // Sizes are taken after the top has moved to the horizon. The corners are relative to this
    // shortened rectangle, and its left and top are added back when the vertices are built.
    const float w = static_cast<float>(rect.right - rect.left), hgt = static_cast<float>(rect.bottom - rect.top);
    const float corners[4][2] = {{0, 0}, {w, 0}, {0, hgt}, {w, hgt}};
    const D3DXPLANE ground(0, 1, 0, -settings.groundHeight);
    DWORD fog_mode = 0, start_bits = 0, end_bits = 0, density_bits = 0;
    device->GetRenderState(D3DRS_FOGVERTEXMODE, &fog_mode);
    DWORD table_mode = 0;
    device->GetRenderState(D3DRS_FOGTABLEMODE, &table_mode);
    // Table fog takes precedence over vertex fog in Direct3D, so the hand-made factor below
    // follows the same choice.
    if (table_mode != D3DFOG_NONE)
        fog_mode = table_mode;
    device->GetRenderState(D3DRS_FOGSTART, &start_bits);
    device->GetRenderState(D3DRS_FOGEND, &end_bits);
    device->GetRenderState(D3DRS_FOGDENSITY, &density_bits);
    const float fog_start = BitsFloat(start_bits), fog_end = BitsFloat(end_bits), density = BitsFloat(density_bits);
    const RECT viewport{0, 0, static_cast<LONG>(w), static_cast<LONG>(hgt)};
    GroundVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        D3DXVECTOR3 origin, direction, hit;
        ScreenToWorldRay(&origin, &direction, corners[i][0], corners[i][1], &viewport);
        const D3DXVECTOR3 far_point = origin + direction;
        // A ray parallel to the ground never meets it; a point very far along the ray stands in
        // for the missing hit.
        if (D3DXPlaneIntersectLine(&hit, &ground, &origin, &far_point) == nullptr)
            hit = origin + direction * 1e6f;
        D3DXVECTOR4 clip;
        const D3DXVECTOR4 p(hit.x, hit.y, hit.z, 1.0f);
        D3DXVec4Transform(&clip, &p, &vp);
        // The divisions by w below need a value other than zero.
        const float cw = clip.w != 0.0f ? clip.w : 1e-6f;
        // The fog factor is 1 for a clear view and 0 for full fog. The start value -1 remains when
        // no mode applies.
        float factor = -1.0f;
        if (fog_mode == D3DFOG_EXP)
            factor = 1.0f / std::exp(density * cw);
        else if (fog_mode == D3DFOG_EXP2)
            factor = 1.0f / std::exp((density * cw) * (density * cw));
        else if (fog_mode == D3DFOG_LINEAR && fog_end != fog_start)
            factor = (fog_end - cw) / (fog_end - fog_start);
        // A linear fog from 100 to 500 at depth 200 gives (500 - 200) / 400 = 0.75, stored as 191
        // in the top byte. Negative factors, the -1 above or a depth past the fog end, become 0.
        const D3DCOLOR specular =
            factor < 0.0f ? 0 : static_cast<D3DCOLOR>(255.0f * std::clamp(factor, 0.0f, 1.0f)) << 24;
        // Storing 1 / w keeps the texture in perspective across the strip. Texture coordinates
        // come from the world position, so bgScaleX is the world length of one tile: x = 300 with
        // a scale of 100 gives u = 3. The sign of z is turned because v grows downwards in the
        // image.
        quad[i] = {static_cast<float>(rect.left) + corners[i][0] - 0.5f,
                   static_cast<float>(rect.top) + corners[i][1] - 0.5f,
                   clip.z / cw,
                   1.0f / cw,
                   colour,
                   specular,
                   hit.x / settings.bgScaleX,
                   -hit.z / settings.bgScaleY};
    }
    D3DTexture::DrawStrip(image, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, quad,
                          sizeof(GroundVertex));
}

// Clears the target and draws the background image in one of four forms. Without settings it
// neither clears nor draws; with settings but no image it only clears. It ends with depth test and
// writes on and with the lighting and fog passed in, ready for RenderScene.
void DrawBackground(IDirect3DDevice9Ex* device, const SFieldSetting* settings, const RECT& frame, DWORD fog,
                    DWORD fog_colour, DWORD lighting)
{
    FieldSharedState& s = field_state();
    // A background colour of 0 counts as not set: the fog colour takes its place when fog is on,
    // otherwise opaque black. Brightness is applied after this choice, so it scales the substitute
    // too.
    D3DCOLOR clear = settings != nullptr ? settings->bgColor : 0;
    if (clear == 0)
        clear = fog ? fog_colour : 0xFF000000;
    if (settings != nullptr && settings->brightness != 1.0f)
        clear = ScaleFieldColor(clear, settings->brightness);
    if (s.background == nullptr || settings == nullptr) {
        if (settings != nullptr)
            device->Clear(0, nullptr, ClearFlags(), clear, 1.0f, 0);
        return;
    }
    const int form = settings->bgForm;
    // The ground of form 3 leaves the area above the horizon open, so the colour has to be
    // cleared. The other forms clear just depth and stencil and leave the colour to the image.
    if (form == 3)
        device->Clear(0, nullptr, ClearFlags(), clear, 1.0f, 0);
    else
        device->Clear(0, nullptr, ClearFlags() & ~D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Forms 0 to 2 multiply the image by this tint; form 3 uses the clear colour instead.
    const D3DCOLOR tint =
        settings->brightness != 1.0f ? ScaleFieldColor(settings->bgColor, settings->brightness) : settings->bgColor;
    RS(device, D3DRS_ALPHABLENDENABLE, FALSE);
    RS(device, D3DRS_ALPHATESTENABLE, FALSE);
    RS(device, D3DRS_SRCBLEND, D3DBLEND_ONE);
    RS(device, D3DRS_DESTBLEND, D3DBLEND_ZERO);
    RS(device, D3DRS_LIGHTING, FALSE);
    RS(device, D3DRS_FOGENABLE, FALSE);
    RS(device, D3DRS_ZENABLE, FALSE);
    RS(device, D3DRS_ZWRITEENABLE, FALSE);
    D3DApplication* app = D3D_GetApplication();
    D3DTexture* image = s.background;
    // The heading is 0 when looking along +z, grows towards +x and lies between -pi and pi.
    const float yaw = app != nullptr ? std::atan2(app->at.x - app->eye.x, app->at.z - app->eye.z) : 0.0f;
    const float fov = settings->perspective.fov;
    switch (form) {
    case 0: {
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        // The scales choose how much of the image is taken: 0.5 on an 800 pixel wide image gives a
        // source 400 wide. Above 1 the source passes the image edge, where clamping repeats the
        // last texels of the texture.
        const RECT source{0, 0, static_cast<LONG>(image->image_width * settings->bgScaleX),
                          static_cast<LONG>(image->image_height * settings->bgScaleY)};
        D3DTexture::DrawRect(image, frame, &source, tint, 0.0f);
        break;
    }
    case 1: {
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
        const float scale = image->tex_width != 0
                                ? static_cast<float>(image->image_width) / static_cast<float>(image->tex_width) *
                                      settings->bgScaleX
                                : settings->bgScaleX;
        // A full turn spans scale in u. At scale 1, a heading of a quarter turn and a view of an
        // eighth of a turn show u from 0.25 to 0.375. Where the heading jumps from pi to -pi, u
        // changes sign, and mirror addressing reads the same texel for both, so no seam appears.
        const float u = yaw / (2 * kPi) * scale;
        DrawScreenQuad(device, frame, tint, u, u + fov / (2 * kPi) * scale, 0.0f, 1.0f, image);
        break;
    }
    case 2: {
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
        const float su = image->tex_width != 0 ? static_cast<float>(image->image_width) /
                                                     static_cast<float>(image->tex_width) * settings->bgScaleX
                                               : settings->bgScaleX;
        const float sv = image->tex_height != 0 ? static_cast<float>(image->image_height) /
                                                      static_cast<float>(image->tex_height) * settings->bgScaleY
                                                : settings->bgScaleY;
        // Here c is the middle of the shown part and w half its width, unlike form 1, where the
        // heading marks the left edge.
        const float c = yaw / (2 * kPi) * su, w = fov / (2 * kPi) * su;
        float pitch = 0.0f;
        if (app != nullptr) {
            const D3DXVECTOR3 v = app->at - app->eye;
            const float length = D3DXVec3Length(&v);
            // Positive when looking down. The clamp keeps rounding from taking the arcsine out of
            // its range, and a camera whose eye and target coincide counts as level.
            pitch = length > 0.0f ? std::asin(std::clamp(-v.y / length, -1.0f, 1.0f)) : 0.0f;
        }
        // Maps straight up to 0, level to half of sv and straight down to sv, in step with v
        // growing downwards.
        const float vc = (pitch / (kPi / 2) + 1.0f) * 0.5f * sv;
        const float h = fov / (2 * kPi) * settings->perspective.aspect * sv;
        DrawScreenQuad(device, frame, tint, c - w, c + w, vc - h, vc + h, image);
        break;
    }
    case 3:
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
        // The fog factors that DrawFieldGround puts into the vertices have an effect only while
        // fog is enabled.
        RS(device, D3DRS_FOGENABLE, fog);
        DrawFieldGround(device, frame, image, clear, *settings);
        break;
    default:
        break;
    }
    // Returns to the wrap addressing that RenderFrame set for the frame, since the forms above
    // changed it and the scene is drawn next.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    RS(device, D3DRS_LIGHTING, lighting);
    RS(device, D3DRS_FOGENABLE, fog);
    RS(device, D3DRS_ZENABLE, TRUE);
    RS(device, D3DRS_ZWRITEENABLE, TRUE);
}

// Makes an opaque grey; the multiplication copies the level into three channels. An intensity of
// 0.5 gives 127.5, rounded to 128, so 0xFF808080. Values outside 0..1 are clamped.
D3DCOLOR GreyOf(float intensity)
{
    const long g = std::lround(std::clamp(intensity * 255.0f, 0.0f, 255.0f));
    return 0xFF000000u | static_cast<D3DCOLOR>(g) * 0x010101u;
}

// Brings the off-screen scene to the target and adds its glow by drawing stretched copies of it on
// top. s.scene must not be null. Lighting, fog and the depth test are off when it returns.
void ComposeGlare(IDirect3DDevice9Ex* device, D3DTexture* target, const SFieldSetting* settings, const RECT& frame)
{
    FieldSharedState& s = field_state();
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    for (auto [state, value] : {std::pair{D3DRS_ALPHATESTENABLE, DWORD(FALSE)}, {D3DRS_ALPHABLENDENABLE, FALSE},
                                {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                                {D3DRS_FOGENABLE, FALSE}, {D3DRS_LIGHTING, FALSE}, {D3DRS_SPECULARENABLE, FALSE},
                                {D3DRS_ZENABLE, FALSE}, {D3DRS_ZWRITEENABLE, FALSE}})
        RS(device, state, value);
    // Copies the scene's frame into the glare texture before the final target is bound, because
    // the copies below read from that texture.
    if (s.glare != nullptr) {
        D3D_SetRenderTarget(s.glare);
        SetWholeViewport(s.glare);
        const RECT whole{0, 0, static_cast<LONG>(s.glare->tex_width), static_cast<LONG>(s.glare->tex_height)};
        D3DTexture::DrawRect(s.scene, whole, &frame, 0xFFFFFFFF, 0.0f);
    }
    D3D_SetRenderTarget(target);
    const D3DVIEWPORT9 viewport{static_cast<DWORD>(frame.left), static_cast<DWORD>(frame.top),
                                static_cast<DWORD>(frame.right - frame.left),
                                static_cast<DWORD>(frame.bottom - frame.top), 0.0f, 1.0f};
    D3D_SetViewport(viewport);
    // Without a glare texture or settings the scene is copied across at full brightness.
    if (s.glare == nullptr || settings == nullptr) {
        D3DTexture::DrawRect(s.scene, frame, &frame, 0xFFFFFFFF, 0.0f);
    } else {
        // 0xD9 is 217 of 255, so the scene is drawn at about 85 percent, which leaves room for the
        // light added next.
        D3DTexture::DrawRect(s.scene, frame, &frame, 0xFFD9D9D9, 0.0f);
        RS(device, D3DRS_ALPHABLENDENABLE, TRUE);
        RS(device, D3DRS_SRCBLEND, D3DBLEND_ONE);
        RS(device, D3DRS_DESTBLEND, D3DBLEND_ONE);
        D3DApplication* app = D3D_GetApplication();
        const float W = app != nullptr ? static_cast<float>(app->present_params.BackBufferWidth) : 1280.0f;
        const float H = app != nullptr ? static_cast<float>(app->present_params.BackBufferHeight) : 720.0f;
        // At least one step keeps the divisions by m valid; a ray count below 2, zero included,
        // takes the branch that never divides by n.
        const int n = settings->glareRays, m = std::max(1, settings->glareSteps);
        const float L = settings->glareLength;
        if (n < 2) {
            // The copies add up, so the intensity is shared among them and more steps make a
            // smoother glow, not a brighter one.
            const D3DCOLOR grey = GreyOf(settings->glareIntensity / static_cast<float>(m));
            for (int i = 1; i <= m; ++i) {
                const float f = static_cast<float>(i) / static_cast<float>(m);
                // The frame grows equally on all sides, up to half the glare length at the last
                // step. With W = 1280, L = 0.125 and step 2 of 4, gx is 1280 * 0.125 * 0.5 * 0.5 =
                // 40 pixels.
                const LONG gx = static_cast<LONG>(W * L * f * 0.5f), gy = static_cast<LONG>(H * L * f * 0.5f);
                const RECT r{frame.left - gx, frame.top - gy, frame.right + gx, frame.bottom + gy};
                D3DTexture::DrawRect(s.glare, r, nullptr, grey, 0.0f);
            }
        } else {
            // With 4 rays of 5 steps, an intensity of 1 becomes 0.05 for each copy, a grey level
            // of 13.
            const D3DCOLOR grey = GreyOf(settings->glareIntensity / static_cast<float>(n * m));
            for (int ray = 0; ray < n; ++ray) {
                // The half step turns the rays off the starting axis: four rays point to 45, 135,
                // 225 and 315 degrees.
                const float a = (static_cast<float>(ray) + 0.5f) * 2 * kPi / static_cast<float>(n);
                for (int i = 1; i <= m; ++i) {
                    const float f = static_cast<float>(i) / static_cast<float>(m);
                    const LONG dx = static_cast<LONG>(W * L * f * std::cos(a));
                    const LONG dy = static_cast<LONG>(H * L * f * std::sin(a));
                    // Only the edges on the ray's side move and the opposite ones stay, so the
                    // copy is stretched towards the ray. Positive dy goes to the bottom because
                    // rows grow downwards.
                    RECT r = frame;
                    (dx >= 0 ? r.right : r.left) += dx;
                    (dy >= 0 ? r.bottom : r.top) += dy;
                    D3DTexture::DrawRect(s.glare, r, nullptr, grey, 0.0f);
                }
            }
        }
        // Ordinary alpha blending replaces the additive one, so that the scene can be laid over
        // the glow in part. A mix of 0.25 gives alpha 64.
        RS(device, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        RS(device, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        if (settings->glareSceneMix > 0.0f) {
            const long a = std::lround(std::clamp(settings->glareSceneMix * 255.0f, 0.0f, 255.0f));
            D3DTexture::DrawRect(s.scene, frame, &frame, (static_cast<D3DCOLOR>(a) << 24) | 0x00FFFFFF, 0.0f);
        }
    }
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

} // namespace

// Null arguments have substitutes: the first loaded map for map, the whole drawing surface for
// rect, and the current render target when there is neither a scene texture nor a target. Without
// settings the targets are not prepared and the background is skipped. The result is 0 on each
// path.
int CFieldMap::RenderFrame(D3DTexture* target, const SFieldSetting* settings, const RECT* rect, CFieldMap* map)
{
    FieldSharedState& s = field_state();
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (device == nullptr)
        return 0;
    if (map == nullptr && !s.maps.empty())
        map = s.maps.front();
    // Has to come before the shared targets are read, since the choice of passes below depends on
    // which of them exist.
    if (settings != nullptr)
        PrepareTargets(*settings);
    // Remembers the caller's render target, so that it can be bound again at the end.
    ComRef<IDirect3DSurface9> kept;
    device->GetRenderTarget(0, kept.put());
    D3DTexture* drawing = s.scene != nullptr ? s.scene : target;

    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    RS(device, D3DRS_ALPHABLENDENABLE, FALSE);
    RS(device, D3DRS_ALPHATESTENABLE, FALSE);
    // Alpha testing stays off here; this presets the rule for code that turns it on: texels with
    // alpha of at least 0x60 pass.
    RS(device, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    RS(device, D3DRS_ALPHAREF, 0x60);
    RS(device, D3DRS_ZENABLE, TRUE);
    // Stage 0 multiplies the texture by the vertex or light colour, as the current colour at the
    // first stage is the diffuse one. Stage 1 is off until something needs it.
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
    // These values are the frame's own lighting and fog, so they must be on the device before this
    // point. ComposeGlare leaves lighting and fog off, and a following frame does not get them
    // back from here.
    DWORD lighting = FALSE, ambient = 0, fog = FALSE, fog_colour = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    device->GetRenderState(D3DRS_AMBIENT, &ambient);
    device->GetRenderState(D3DRS_FOGENABLE, &fog);
    device->GetRenderState(D3DRS_FOGCOLOR, &fog_colour);
    // White stands in when lighting or light 0 is off. Otherwise the diffuse colour of light 0 is
    // clamped and packed; the sky takes its tint from it.
    D3DCOLOR light_colour = 0xFFFFFFFF;
    BOOL light_on = FALSE;
    D3DLIGHT9 light0{};
    if (lighting && SUCCEEDED(device->GetLightEnable(0, &light_on)) && light_on &&
        SUCCEEDED(device->GetLight(0, &light0))) {
        auto channel = [](float v) { return static_cast<D3DCOLOR>(std::clamp(v * 255.0f, 0.0f, 255.0f)); };
        light_colour = (channel(light0.Diffuse.a) << 24) | (channel(light0.Diffuse.r) << 16) |
                       (channel(light0.Diffuse.g) << 8) | channel(light0.Diffuse.b);
    }
    RECT frame{0, 0, 0, 0};
    if (rect != nullptr) {
        frame = *rect;
    } else if (drawing != nullptr) {
        frame = {0, 0, static_cast<LONG>(drawing->tex_width), static_cast<LONG>(drawing->tex_height)};
    } else if (D3DApplication* app = D3D_GetApplication()) {
        frame = {0, 0, static_cast<LONG>(app->present_params.BackBufferWidth),
                 static_cast<LONG>(app->present_params.BackBufferHeight)};
    }
    // Follows the same rule for an unset colour as DrawBackground, but without brightness, and
    // serves the reflection pass.
    D3DCOLOR clear = settings != nullptr ? settings->bgColor : 0;
    if (clear == 0)
        clear = fog ? fog_colour : 0xFF000000;

    // Reflection.
    if (s.reflect != nullptr) {
        D3D_SetRenderTarget(s.reflect);
        SetWholeViewport(s.reflect);
        device->Clear(0, nullptr, ClearFlags(), clear, 1.0f, 0);
        D3DApplication* app = D3D_GetApplication();
        // The main pass needs the original camera again, so matrices and vectors are saved before
        // the transforms change.
        D3DXMATRIX kept_view = app->view, kept_projection = app->projection;
        const D3DXVECTOR3 kept_eye = app->eye, kept_at = app->at, kept_up = app->up;
        D3DXVECTOR3 axis;
        float angle = 0.0f;
        WaterAxis(s.water_normal, &axis, &angle);
        D3DXMATRIX turn;
        // Mirroring turns the up vector by twice the tilt of the water: a surface tilted by 10
        // degrees gives 20. On level water it stays (0, 1, 0).
        D3DXMatrixRotationAxis(&turn, &axis, angle * 2.0f);
        D3DXVECTOR3 up;
        const D3DXVECTOR3 world_up(0, 1, 0);
        D3DXVec3TransformNormal(&up, &world_up, &turn);
        const D3DXVECTOR3 eye = Mirror(app->eye, s.water_plane, s.water_normal);
        const D3DXVECTOR3 at = Mirror(app->at, s.water_plane, s.water_normal);
        D3DXMATRIX view, projection = kept_projection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // The turned up vector is the exact opposite of the mirrored one. Flipping the vertical
        // axis makes up for that, so the reflection lines up on screen with the main view. It also
        // reverses the winding of triangles on screen.
        projection._22 = -projection._22;
        D3D_SetTransform(D3DTS_VIEW, view);
        D3D_SetTransform(D3DTS_PROJECTION, projection);
        // The sky is drawn before the clip plane is enabled, so the plane cannot cut it. A map
        // without a model gives time 0 and a sky that does not scroll.
        if (s.sky != nullptr && settings != nullptr)
            DrawSky(device, *settings, map != nullptr && map->model != nullptr ? map->model->time : 0.0, light_colour,
                    ambient, fog, fog_colour);
        // Undoes the changes of DrawSky, which needs these states off for itself.
        RS(device, D3DRS_LIGHTING, lighting);
        RS(device, D3DRS_AMBIENT, ambient);
        RS(device, D3DRS_FOGENABLE, fog);
        // Bit 0 enables clip plane 0, which drops geometry on the negative side of the water
        // plane; otherwise things behind the surface would show up in the mirror image.
        RS(device, D3DRS_CLIPPLANEENABLE, 1);
        device->SetClipPlane(0, s.water_plane);
        s.pass_flags = FIELD_PASS_REFLECT;
        RenderScene(map);
        D3D_SetTransform(D3DTS_VIEW, kept_view);
        D3D_SetTransform(D3DTS_PROJECTION, kept_projection);
        app->eye = kept_eye;
        app->at = kept_at;
        app->up = kept_up;
        // Left on, the plane would also cut the under-water and main passes.
        RS(device, D3DRS_CLIPPLANEENABLE, 0);
    }
    // Under water.
    if (s.under != nullptr) {
        // Uses the normal camera, which has been restored by now, and starts from white.
        D3D_SetRenderTarget(s.under);
        SetWholeViewport(s.under);
        device->Clear(0, nullptr, ClearFlags(), 0xFFFFFFFF, 1.0f, 0);
        s.pass_flags = FIELD_PASS_UNDER;
        RenderScene(map);
    }
    // Main target and background.
    if (drawing != nullptr)
        D3D_SetRenderTarget(drawing);
    else
        device->SetRenderTarget(0, kept.get());
    // A rectangle with its edges swapped gives a size of 0; a negative size would turn into a huge
    // number as a DWORD.
    const D3DVIEWPORT9 viewport{static_cast<DWORD>(frame.left), static_cast<DWORD>(frame.top),
                                static_cast<DWORD>(std::max<LONG>(0, frame.right - frame.left)),
                                static_cast<DWORD>(std::max<LONG>(0, frame.bottom - frame.top)), 0.0f, 1.0f};
    D3D_SetViewport(viewport);
    // Goes before the scene, because it clears depth and puts lighting, fog and depth states back
    // for it.
    DrawBackground(device, settings, frame, fog, fog_colour, lighting);
    s.pass_flags = FIELD_PASS_MAIN;
    RenderScene(map);
    // With a scene texture, all drawing of the main pass went off-screen, and this step brings it
    // to the target.
    if (s.scene != nullptr)
        ComposeGlare(device, target, settings, frame);
    // Runs while the frame's target is still bound, so anything drawn by the callback lands on top
    // of the finished picture.
    if (s.callback != nullptr)
        s.callback(15, 0, nullptr);
    if (drawing != nullptr || s.scene != nullptr)
        device->SetRenderTarget(0, kept.get());
    return 0;
}
