// The title items on the device.
#include "menus/title/title_draw.h"

#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "foundation/files/file_load.h"
#include "engine/graphic/device_link.h"
#include "engine/host/host.h"
#include "graphics/d3d_app.h"
#include "graphics/effect_host.h"
#include "graphics/texture.h"
#include "menus/title/title_names.h"
#include "ui/ui_host.h"
#include "ui/legacy/balloon.h"

#include <algorithm>
#include <cmath>

namespace tovel::title {

namespace {

static_assert(sizeof(TitleVertex) == 28, "the title's vertex format is 28 bytes");
constexpr DWORD kTitleFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

uint32_t to_argb(const float colour[4])
{
    auto channel = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return channel(colour[3]) << 24 | channel(colour[0]) << 16 | channel(colour[1]) << 8 | channel(colour[2]);
}

CBalloon* g_balloon = nullptr;

// What the title's quads have set on the device within one pass over the items: their texture
// and their vertex format. A quad sets each only where it differs, so the texture of an item's
// second shadow strip and the vertex format of every quad after the first are not set again.
// The title's effect group, the one other drawer between two quads of the pass, forgets what was
// set, so the quad after it sets both again (a balloon made over the hovered item loads its
// picture and font and sets neither). Outside a pass nothing is kept.
struct QuadStates {
    bool in_pass = false;
    bool texture_known = false;
    bool format_known = false;
    IDirect3DBaseTexture9* texture = nullptr;

    void forget() { texture_known = format_known = false; }
};
QuadStates g_quad_states;

// One pass of the title's quads over the device.
class QuadPass {
public:
    QuadPass()
    {
        g_quad_states.forget();
        g_quad_states.in_pass = true;
    }
    ~QuadPass()
    {
        g_quad_states.forget();
        g_quad_states.in_pass = false;
    }
    QuadPass(const QuadPass&) = delete;
    QuadPass& operator=(const QuadPass&) = delete;
};

// The items in drawing order: layer by layer from 0 to 15 and in list order within a layer (an
// item of a layer outside them is never drawn in its normal look), found in one walk of the list
// instead of one a layer, and kept while the list is the one it was found for (an item's layer
// never changes).
struct LayerOrder {
    std::vector<uint32_t> items;
    uint32_t start[kLayerCount + 1] = {};
    uint64_t revision = 0;  // the list's it was found for; 0: none
};
LayerOrder g_layer_order;

void order_by_layer(const std::vector<std::unique_ptr<TitleItem>>& items, LayerOrder& order)
{
    uint32_t count[kLayerCount] = {};
    for (const auto& item : items)
        if (item->layer >= 0 && item->layer < kLayerCount)
            ++count[item->layer];
    order.start[0] = 0;
    for (int layer = 0; layer < kLayerCount; ++layer)
        order.start[layer + 1] = order.start[layer] + count[layer];
    order.items.resize(order.start[kLayerCount]);
    uint32_t next[kLayerCount];
    std::copy(order.start, order.start + kLayerCount, next);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->layer >= 0 && items[i]->layer < kLayerCount)
            order.items[next[items[i]->layer]++] = uint32_t(i);
}

}  // namespace

int DeviceTitlePictures::Load(const std::string& name, int& width, int& height)
{
    std::wstring wide = ToWideString(CP_ACP, name.c_str(), -1);
    std::wstring file = L"title\\" + wide;
    D3DTexture* texture = nullptr;
    HRESULT hr = D3D_LoadTexture(&texture, CreateFileName(ReadFolderTable, kReadBitmap, file.c_str()), 0, 0,
                                 D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
    if (FAILED(hr) || !texture)
        return -1;
    width = int(texture->image_width);
    height = int(texture->image_height);
    for (size_t i = 0; i < textures_.size(); ++i) {
        if (!textures_[i]) {
            textures_[i] = texture;
            return int(i);
        }
    }
    textures_.push_back(texture);
    return int(textures_.size() - 1);
}

void DeviceTitlePictures::Release(int handle)
{
    if (handle < 0 || size_t(handle) >= textures_.size() || !textures_[size_t(handle)])
        return;
    textures_[size_t(handle)]->Release();
    textures_[size_t(handle)] = nullptr;
}

D3DTexture* DeviceTitlePictures::DeviceTexture(int handle) const
{
    return handle >= 0 && size_t(handle) < textures_.size() ? textures_[size_t(handle)] : nullptr;
}

DeviceTitlePictures::~DeviceTitlePictures()
{
    for (D3DTexture* texture : textures_)
        if (texture)
            texture->Release();
}

DeviceTitlePictures& DeviceTitlePicturesInstance()
{
    // Never destroyed: its textures must not outlive the device at exit.
    static DeviceTitlePictures* pictures = new DeviceTitlePictures;
    return *pictures;
}

namespace {

// The four vertices of a quad: texture coordinates from the source rectangle over the texture's
// size (the whole texture without a source or a device texture), corners at the destination's
// less half a pixel, or scaled and turned about its centre.
void make_quad(const D3DTexture* texture, const FloatRect& d, const IntRect* source, uint32_t colour, float scale_x,
               float scale_y, float rotation, TitleVertex v[4])
{
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture && texture->texture2d() && source && texture->tex_width && texture->tex_height) {
        u0 = float(source->left) / float(texture->tex_width);
        v0 = float(source->top) / float(texture->tex_height);
        u1 = float(source->right) / float(texture->tex_width);
        v1 = float(source->bottom) / float(texture->tex_height);
    }
    if (scale_x == 1.0f && scale_y == 1.0f && rotation == 0.0f) {
        v[0] = {d.left - 0.5f, d.top - 0.5f, 0, 1, colour, u0, v0};
        v[1] = {d.right - 0.5f, d.top - 0.5f, 0, 1, colour, u1, v0};
        v[2] = {d.left - 0.5f, d.bottom - 0.5f, 0, 1, colour, u0, v1};
        v[3] = {d.right - 0.5f, d.bottom - 0.5f, 0, 1, colour, u1, v1};
    } else {
        float cx = (d.left + d.right) / 2 - 0.5f, cy = (d.top + d.bottom) / 2 - 0.5f;
        float hx = (d.right - d.left) / 2 * scale_x, hy = (d.bottom - d.top) / 2 * scale_y;
        float c = std::cos(rotation), s = std::sin(rotation);
        const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {-hx, hy}, {hx, hy}};
        const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
        for (int k = 0; k < 4; ++k) {
            float dx = corners[k][0], dy = corners[k][1];
            v[k] = {cx + dx * c - dy * s, cy + dx * s + dy * c, 0, 1, colour, uv[k][0], uv[k][1]};
        }
    }
}

// The quad's texture, set and noted in the pass's record.
[[gnu::noinline]] void set_quad_texture(IDirect3DDevice9Ex* device, IDirect3DTexture9* t2d)
{
    QuadStates& set = g_quad_states;
    HRESULT hr = device->SetTexture(0, t2d);
    if (FAILED(hr))
        debug_printf("%s: %s", "D3D_SetTexture", GetHResultText(hr));
    set.texture_known = set.in_pass && SUCCEEDED(hr);
    set.texture = t2d;
}

[[gnu::noinline]] void set_quad_format(IDirect3DDevice9Ex* device)
{
    HRESULT hr = device->SetFVF(kTitleFvf);
    g_quad_states.format_known = g_quad_states.in_pass && SUCCEEDED(hr);
}

// A quad's draw from user memory, with the texture and the vertex format set where the pass's
// record says they differ.
inline void draw_quad(IDirect3DDevice9Ex* device, IDirect3DTexture9* t2d, const TitleVertex v[4])
{
    const QuadStates& set = g_quad_states;
    if (!set.texture_known || set.texture != t2d)
        set_quad_texture(device, t2d);
    if (!set.format_known)
        set_quad_format(device);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TitleVertex));
}

// An item's shadow strips and main quad in a look, under its pose.
void build_item_quads(const TitleItem& item, const D3DTexture* texture, int used, int look, const AnimationPose& pose,
                      float scale, TitleItemQuads& q)
{
    FloatRect r = item.rect;
    r.left += pose.offset_x * scale;
    r.right += pose.offset_x * scale;
    r.top += pose.offset_y * scale;
    r.bottom += pose.offset_y * scale;
    q.rect = r;
    q.blue = pose.colour[2];
    q.alpha = pose.colour[3];

    q.shadow = false;
    if (item.flags & kFlagShadow) {
        int32_t d = int32_t(scale * 6.0f);
        if (d != 0) {
            float shade[4] = {0.625f * pose.colour[0], 0.625f * pose.colour[1], 0.625f * pose.colour[2], pose.colour[3]};
            uint32_t colour = to_argb(shade);
            make_quad(nullptr, {r.right, r.top + d, r.right + d, r.bottom}, nullptr, colour, 1, 1, 0, q.shadow_right);
            make_quad(nullptr, {r.left + d, r.bottom, r.right + d, r.bottom + d}, nullptr, colour, 1, 1, 0,
                      q.shadow_bottom);
            q.shadow = true;
        }
    }

    float colour[4] = {pose.colour[0], pose.colour[1], pose.colour[2], pose.colour[3]};
    if ((item.flags & kFlagDimmed) && look == 0)
        for (int k = 0; k < 3; ++k)
            colour[k] *= 0.5f;
    FloatRect destination = r;
    if (scale != 1.0f) {
        destination.right += 0.5f;
        destination.bottom += 0.5f;
    }
    make_quad(texture, destination, &item.source[used], to_argb(colour), pose.scale_x, pose.scale_y, pose.rotation,
              q.main);
}

// Whether kept quads were built for this look, screen scale and picture (textured: the picture has
// its device texture).
bool quads_hold(const TitleItemQuads& q, int look, float scale, const D3DTexture* texture, bool textured)
{
    return q.built && q.look == look && q.scale == scale && q.texture == texture && q.textured == textured &&
           q.texture_width == (texture ? texture->tex_width : 0u) &&
           q.texture_height == (texture ? texture->tex_height : 0u);
}

void keep_quads(TitleItemQuads& q, int look, float scale, const D3DTexture* texture, bool textured)
{
    q.built = true;
    q.look = look;
    q.scale = scale;
    q.texture = texture;
    q.textured = textured;
    q.texture_width = texture ? texture->tex_width : 0u;
    q.texture_height = texture ? texture->tex_height : 0u;
}

// What every item's draw in one pass reads alike: the device, the pictures, the screen scale and
// the hover time.
struct ItemPass {
    IDirect3DDevice9Ex* device = nullptr;
    TitlePictures* pictures = nullptr;
    float scale = 1.0f;
    double hover_time = 0;
};

// The glow over an item's quads in the hovered and pressed looks and the balloon over it when
// hovered.
[[gnu::noinline]] void draw_item_marks(const ItemPass& pass, const TitleItem& item, const TitleItemQuads& q, int look,
                                       int glow_alpha)
{
    IDirect3DDevice9Ex* device = pass.device;
    const FloatRect& r = q.rect;
    if (item.flags & kFlagGlow) {
        float glow[4] = {0.0f, 0.0f, 0.625f * q.blue, float(glow_alpha) / 255.0f * q.alpha};
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        TitleVertex v[4];
        make_quad(nullptr, r, nullptr, to_argb(glow), 1, 1, 0, v);
        draw_quad(device, nullptr, v);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }

    if (look == 1 && item.balloon_index >= 0) {
        const std::vector<std::wstring>& texts = TitleNames().balloons;
        if (!texts.empty()) {
            std::wstring text = size_t(item.balloon_index) < texts.size() ? texts[size_t(item.balloon_index)] : L"*";
            if (!g_balloon && pass.hover_time * 1000.0 >= ui::host().balloon_time && !text.empty() &&
                text[0] != L'*') {
                D3DFontDesc font = DefaultBalloonFontDesc();
                g_balloon = CreateTextBalloon(int32_t((r.left + r.right) / 2), int32_t(r.top), text.c_str(), &font, 0);
            }
        }
    }
}

// An item's quads on the device, and its marks in the hovered and pressed looks.
void draw_item(const ItemPass& pass, const TitleItem& item, const TitleItemQuads& q, IDirect3DTexture9* t2d, int look,
               int glow_alpha)
{
    IDirect3DDevice9Ex* device = pass.device;
    if (q.shadow) {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
        draw_quad(device, nullptr, q.shadow_right);
        draw_quad(device, nullptr, q.shadow_bottom);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    draw_quad(device, t2d, q.main);
    if (look > 0)
        draw_item_marks(pass, item, q, look, glow_alpha);
}

// A moving look's quads, built afresh each frame.
[[gnu::noinline]] void draw_moving_item(const ItemPass& pass, const TitleItem& item, const D3DTexture* texture,
                                        IDirect3DTexture9* t2d, int used, int look, int glow_alpha)
{
    TitleItemQuads moving;
    build_item_quads(item, texture, used, look, EvaluateAnimations(item.animations, look == 2), pass.scale, moving);
    draw_item(pass, item, moving, t2d, look, glow_alpha);
}

[[gnu::noinline]] void build_resting_quads(const ItemPass& pass, TitleItem& item, const D3DTexture* texture, int used,
                                           int look, bool textured)
{
    build_item_quads(item, texture, used, look, AnimationPose{}, pass.scale, item.quads);
    keep_quads(item.quads, look, pass.scale, texture, textured);
}

// An item in a look (0 normal, 1 hovered, 2 pressed) with its shadow, glow and balloon; at rest it
// draws the quads it kept, built again only when what they were made of changed.
void draw_title_item(const ItemPass& pass, TitleItem& item, int look, int glow_alpha)
{
    int used = look;
    while (used >= 0 && !item.has_look(used))
        --used;
    if (used < 0)
        return;
    D3DTexture* texture = pass.pictures ? pass.pictures->DeviceTexture(item.textures[used]) : nullptr;
    IDirect3DTexture9* t2d = texture ? texture->texture2d() : nullptr;
    if (!item.animations.empty() && AnimationsMove(item.animations, look == 2)) {
        draw_moving_item(pass, item, texture, t2d, used, look, glow_alpha);
        return;
    }
    if (!quads_hold(item.quads, look, pass.scale, texture, t2d != nullptr))
        build_resting_quads(pass, item, texture, used, look, t2d != nullptr);
    draw_item(pass, item, item.quads, t2d, look, glow_alpha);
}

}  // namespace

void CloseTitleBalloon()
{
    if (g_balloon) {
        DeleteBalloon(g_balloon);
        g_balloon = nullptr;
    }
}

void DrawTitleItems()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    TitleStateData* t = TitleState();
    if (!device || !t)
        return;
    QuadPass pass;
    const TitleScreenMap& map = GetTitleScreenMap();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    D3DTEXTUREFILTERTYPE filter = map.scale == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);

    // The back buffer's size changes only with a reset; the presentation parameters hold it.
    int back_width = 0, back_height = 0;
    tovel::graphic::back_buffer_size(back_width, back_height);
    const UINT width = UINT(std::max(back_width, 0)), height = UINT(std::max(back_height, 0));
    D3DVIEWPORT9 whole{0, 0, width, height, 0.0f, 1.0f};
    // The game area is the letter box the items are placed in (their rectangles carry its offset),
    // not the toolkit's visible area, which is centred on the logical screen and matches it only
    // at a client of 1280 x 720.
    const tovel::host::int_rect_t& area = tovel::host::record.game_area;
    bool letterboxed = area.left > 0 || area.top > 0 || UINT(std::max(area.right, 0)) < width ||
                       UINT(std::max(area.bottom, 0)) < height;
    D3DVIEWPORT9 game{DWORD(std::max(area.left, 0)), DWORD(std::max(area.top, 0)),
                      DWORD(std::max(area.right - area.left, 1)), DWORD(std::max(area.bottom - area.top, 1)),
                      0.0f, 1.0f};
    // The whole back buffer is the viewport of the letter box's clear; where the game area is the
    // whole back buffer, setting it once leaves the device as setting it twice does. The viewports
    // go through the application object, whose copy the title's effects are mapped onto the screen
    // with: after a reset that changed the back buffer's size it still held the old picture's.
    const bool game_is_whole = game.X == 0 && game.Y == 0 && game.Width == width && game.Height == height;
    if (letterboxed || !game_is_whole)
        D3D_SetViewport(whole);
    if (letterboxed)
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    D3D_SetViewport(game);

    ItemPass each;
    each.device = device;
    each.pictures = GetTitlePictures();
    each.scale = map.scale;
    each.hover_time = t->hover_time;
    const auto& items = t->items;
    auto skipped = [&](size_t i) {
        return (int32_t(i) == t->hovered && items[i]->has_look(1)) ||
               (int32_t(i) == t->drawn_pressed && items[i]->has_look(2));
    };
    LayerOrder& order = g_layer_order;
    if (order.revision != t->items_revision) {
        order_by_layer(items, order);
        order.revision = t->items_revision;
    }
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (layer == 8) {
            if (const EffectHostOps* ops = GetEffectHostOps(); ops && ops->draw) {
                device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
                ops->draw(kTitleEffectGroup, -1);
                g_quad_states.forget();
                device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            }
        }
        for (uint32_t k = order.start[layer]; k < order.start[layer + 1]; ++k)
            if (!skipped(order.items[k]))
                draw_title_item(each, *items[order.items[k]], 0, 0);
    }
    if (t->hovered >= 0 && size_t(t->hovered) < items.size() && items[size_t(t->hovered)]->has_look(1))
        draw_title_item(each, *items[size_t(t->hovered)], 1, int(std::fabs(std::cos(3.0 * t->hover_time)) * 255.0));
    if (t->drawn_pressed >= 0 && size_t(t->drawn_pressed) < items.size() && items[size_t(t->drawn_pressed)]->has_look(2))
        draw_title_item(each, *items[size_t(t->drawn_pressed)], 2, 255);
}

}  // namespace tovel::title
