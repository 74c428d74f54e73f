// The save and load menus' drawing: cards (background, thumbnail, five outlined texts, mark), the
// page frame's title, message line and bin, the lit tool and tab buttons and the dragged card.
#include "menus/toplevel/save_load_menu.h"

#include "engine/graphic/guards.h"
#include "engine/host/host.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "ui/menu2/menu2.h"
#include "ui/ui_host.h"

#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <cmath>

namespace {

using tovel::graphic::guard_stack_t;
using tovel::graphic::render_state_guard_t;
using tovel::graphic::sampler_state_guard_t;

const float kRing8[16] = {-1, 0, 1, 0, 0, -1, 0, 1, -1, -1, -1, 1, 1, -1, 1, 1};
const float kRing4[8] = {-2, 0, 2, 0, 0, -2, 0, 2};

float pixel_edge(float v) { return float(std::int32_t(v)) - 0.5f; }

std::uint32_t halve_rgb(std::uint32_t c) { return ((c >> 1) & 0x7F7F7Fu) | (c & 0xFF000000u); }

// The states every textured or filled quad of the menu needs, restored at the end of the scope.
void push_quad_states(guard_stack_t& guards)
{
    guards.push<render_state_guard_t>(D3DRS_ALPHABLENDENABLE, DWORD(TRUE));
    guards.push<render_state_guard_t>(D3DRS_SRCBLEND, DWORD(D3DBLEND_SRCALPHA));
    guards.push<render_state_guard_t>(D3DRS_DESTBLEND, DWORD(D3DBLEND_INVSRCALPHA));
    guards.push<tovel::graphic::fvf_guard_t>();
    guards.push<tovel::graphic::texture_guard_t>(0);
}

void fill_rect(float x, float y, float w, float h, std::uint32_t colour)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device)
        return;
    guard_stack_t guards;
    push_quad_states(guards);
    const float l = pixel_edge(x + 1), t = pixel_edge(y + 1), r = pixel_edge(x + w), b = pixel_edge(y + h);
    struct vertex_t {
        float x, y, z, rhw;
        std::uint32_t colour;
    } v[4] = {{l, t, 0, 1, colour}, {r, t, 0, 1, colour}, {l, b, 0, 1, colour}, {r, b, 0, 1, colour}};
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(vertex_t));
}

// A picture at (x, y) drawn w x h; the image fills the top-left part of its texture.
void draw_image(const std::shared_ptr<D3DTexture>& image, float x, float y, float w, float h, std::uint32_t colour,
                bool point_filter, DWORD mip_filter = D3DTEXF_NONE)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device || !image || !image->texture2d())
        return;
    guard_stack_t guards;
    push_quad_states(guards);
    guards.push<sampler_state_guard_t>(0, D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_CLAMP));
    guards.push<sampler_state_guard_t>(0, D3DSAMP_ADDRESSV, DWORD(D3DTADDRESS_CLAMP));
    const DWORD filter = point_filter ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    guards.push<sampler_state_guard_t>(0, D3DSAMP_MINFILTER, filter);
    guards.push<sampler_state_guard_t>(0, D3DSAMP_MAGFILTER, filter);
    guards.push<sampler_state_guard_t>(0, D3DSAMP_MIPFILTER, mip_filter);
    guards.push<tovel::graphic::texture_stage_state_guard_t>(0, D3DTSS_COLOROP, DWORD(D3DTOP_MODULATE));
    guards.push<tovel::graphic::texture_stage_state_guard_t>(0, D3DTSS_ALPHAOP, DWORD(D3DTOP_MODULATE));
    const float tw = float(std::max(1u, image->tex_width)), th = float(std::max(1u, image->tex_height));
    const float u1 = float(image->image_width ? image->image_width : image->tex_width) / tw;
    const float v1 = float(image->image_height ? image->image_height : image->tex_height) / th;
    const float l = pixel_edge(x), t = pixel_edge(y), r = pixel_edge(x + w), b = pixel_edge(y + h);
    struct vertex_t {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    } v[4] = {{l, t, 0, 1, colour, 0, 0}, {r, t, 0, 1, colour, u1, 0}, {l, b, 0, 1, colour, 0, v1},
              {r, b, 0, 1, colour, u1, v1}};
    device->SetTexture(0, image->texture2d());
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(vertex_t));
}

float image_w(const std::shared_ptr<D3DTexture>& t) { return float(ui::texture_width(t)); }
float image_h(const std::shared_ptr<D3DTexture>& t) { return float(ui::texture_height(t)); }

// A text in three passes: a soft outline at a third of its alpha, the outline, the text.
void draw_outlined(menu2::font_style_t* font, float x, float y, const std::wstring& text, std::uint32_t colour,
                   std::uint32_t outline)
{
    if (!font || text.empty())
        return;
    const std::uint32_t saved = font->colour;
    if (outline) {
        font->colour = ((outline >> 24) / 3) << 24 | (outline & 0xFFFFFFu);
        font->draw_at(x, y, kRing4, 4, text.c_str(), -1, font->flags);
        font->colour = outline;
        font->draw_at(x, y, kRing8, 8, text.c_str(), -1, font->flags);
    }
    font->colour = colour;
    font->draw_at(x, y, nullptr, 0, text.c_str(), -1, font->flags);
    font->colour = saved;
}

} // namespace

void save_load_menu_t::draw_card(const save_card_t& card, float x, float y, float, float, std::int32_t state,
                                 std::uint32_t colour, bool dragged)
{
    const bool dimmed = state == 2;
    const float s = float(scale);
    const float m = float(margin);
    auto dim = [dimmed](std::uint32_t c) { return dimmed ? halve_rgb(c) : c; };
    // 1. background
    const float w = float(card_w), h = float(card_h);
    if (dragged) {
        fill_rect(x, y, w, h, dim(0xA0000000u));
    } else if (card.slot >= 0 && (card.slot == acting_slot_ || card.slot == saving_slot_ || card.slot == loading_slot_)) {
        fill_rect(x, y, w, h, dim(card.slot == saving_slot_ ? 0xA0FF0000u : 0x64C0FF00u));
    }
    // 2. thumbnail
    if (card.thumbnail && card.slot < kSaveSlotCount) {
        const float alpha = dragged ? 0.5f : 1.0f;
        const bool greyed = (!card.enabled && card.valid) || (drag_.source >= 0 && card.slot == drag_.source && !dragged);
        const float grey = greyed ? 0.4f : 1.0f;
        const std::uint32_t a = std::uint32_t(alpha * 255.0f);
        const std::uint32_t g = std::uint32_t(grey * (dimmed ? 128.0f : 255.0f));
        // Mip levels are sampled (nearest level) only with the "MipMap" setting and never for a mosaic.
        const DWORD mip = tovel::host::record.mipmap_enabled && !card.mosaic ? D3DTEXF_POINT : D3DTEXF_NONE;
        draw_image(card.thumbnail, x + w - float(thumb_w) - m, y + m, float(thumb_w), float(thumb_h),
                   a << 24 | g << 16 | g << 8 | g, card.mosaic != 0, mip);
    }
    // 3. texts
    static const std::uint32_t kColours[kCardTextCount] = {0xFFFFFFFF, 0xFFC0FFC0, 0xFFFFFFFF, 0xFFFFFF80, 0xFFFFFF80};
    static const std::uint32_t kOutlines[kCardTextCount] = {0xFF000000, 0xFF000000, 0xFF000000, 0, 0xFF000000};
    for (int i = 0; i < kCardTextCount; ++i) {
        const save_card_t::text_t& text = card.texts[std::size_t(i)];
        if (text.text.empty())
            continue;
        std::uint32_t fore = colour == 0xFFFFFFFFu || dragged ? kColours[i] : colour;
        std::uint32_t outline = kOutlines[i];
        if (dimmed) {
            fore = 0xFF7F7F7F;
            outline = 0xFF303030;
        }
        draw_outlined(card_fonts_[i].get(), float(std::int32_t(x + text.x)), float(std::int32_t(y + text.y)),
                      text.text, fore, outline);
    }
    // 4. mark, in the lower left corner
    if (card.mark_image) {
        const float mw = image_w(card.mark_image) * s, mh = image_h(card.mark_image) * s;
        const std::uint32_t g = dimmed ? 128u : 255u;
        draw_image(card.mark_image, x + m, y + m + float(thumb_h) - mh, mw, mh, 0xFF000000u | g << 16 | g << 8 | g,
                   false);
    }
}

void save_load_menu_t::draw_frame_overlay()
{
    guard_stack_t guards;
    guards.push<render_state_guard_t>(D3DRS_ALPHATESTENABLE, DWORD(TRUE));
    guards.push<render_state_guard_t>(D3DRS_ALPHAFUNC, DWORD(D3DCMP_GREATER));
    guards.push<render_state_guard_t>(D3DRS_ALPHAREF, DWORD(0));
    guards.push<render_state_guard_t>(D3DRS_ZENABLE, DWORD(FALSE));
    guards.push<render_state_guard_t>(D3DRS_ZWRITEENABLE, DWORD(FALSE));
    const float s = float(scale);
    if (image_title_)
        draw_image(image_title_, title_x_, title_y_, image_w(image_title_) * s, image_h(image_title_) * s,
                   0xFFFFFFFF, false);
    if (!message_.empty() && message_font_) {
        const SIZE extent = message_font_->measure(message_.c_str(), -1, 0);
        const float mx = float(MessageLeft(*this, extent.cx)), my = float(message_top);
        const std::uint32_t saved = message_font_->colour;
        message_font_->colour = 0xFF000000;
        message_font_->draw_at(mx, my, kRing8, 8, message_.c_str(), -1, message_font_->flags);
        message_font_->colour = 0xFFC8FFFF;
        message_font_->draw_at(mx, my, nullptr, 0, message_.c_str(), -1, message_font_->flags);
        message_font_->colour = saved;
    }
    if (image_bin_)
        draw_image(image_bin_, float(bin_.left), float(bin_.top), image_w(image_bin_) * s, image_h(image_bin_) * s,
                   0xFFFFFFFF, false);
}

bool save_load_menu_t::drawn_last(const menu2::CMenu2& widget) const
{
    // Widgets are drawn back to front: the visible widget of the menu with the highest z key (the
    // latest of equal keys in the registry's order) is drawn last.
    const menu2::CWidgets& registry = menu2::CWidgets::GetInstance();
    const menu2::CWidget* last = nullptr;
    for (const auto& entry : registry.entries) {
        const menu2::CWidget* w = entry.widget;
        const bool ours = w == menu_.get() || w == frame_.get() || w == mode_menu_.get() || w == tool_menu_.get() ||
                          std::any_of(pages_.begin(), pages_.end(), [w](const auto& p) { return p.get() == w; });
        if (!ours || !w->IsVisible())
            continue;
        // Entries run front first: the first of ours is drawn last.
        last = w;
        break;
    }
    return last == &widget;
}

void save_load_menu_t::draw_drag()
{
    if (drag_.source < 0)
        return;
    const save_card_t* dragged = card(drag_.source);
    if (!dragged)
        return;
    std::int32_t px = 0, py = 0;
    pointer_client(px, py);
    guard_stack_t guards;
    guards.push<render_state_guard_t>(D3DRS_ZENABLE, DWORD(FALSE));
    draw_card(*dragged, float(px) + drag_.grab_x, float(py) + drag_.grab_y, dragged->drawn[2], dragged->drawn[3], 0,
              0xFFFFFFFF, true);
}

void save_load_menu_t::draw_tool_item(menu2::CMenu2& menu, const void* raw)
{
    const auto& param = *static_cast<const menu2::CMenu2Item::SDrawParam*>(raw);
    const std::int32_t value = param.item ? param.item->value.as_int(0) : 0;
    const std::int32_t source = tool_ == kToolCopyTarget ? kToolCopySource : tool_ == kToolMoveTarget ? kToolMoveSource : 0;
    if (value != 0 && (value == tool_ || value == source)) {
        fill_rect(param.x, param.y, param.width, param.height, 0x6400FFA0u);
        menu2::CMenu2Item::SDrawParam lit = param;
        const std::uint32_t glow = param.item->glow;
        param.item->glow = 0xFF000000u;
        menu2::CMenu2Item::CDefaultDraw{}(menu, lit);
        param.item->glow = glow;
        return;
    }
    menu2::CMenu2Item::CDefaultDraw{}(menu, param);
}

void save_load_menu_t::draw_tab_item(menu2::CMenu2& menu, const void* raw)
{
    const auto& param = *static_cast<const menu2::CMenu2Item::SDrawParam*>(raw);
    const std::int32_t page = param.column;
    const std::int32_t acting_page = acting_slot_ >= 0 ? SlotPage(acting_slot_) : -1;
    if (page == acting_page)
        fill_rect(param.x, param.y, param.width, param.height, 0x64C0FF00u);
    else if (page == page_)
        fill_rect(param.x, param.y, param.width, param.height, 0x6400FFA0u);
    if (page == page_ && param.item) {
        const std::uint32_t glow = param.item->glow;
        param.item->glow = 0xFF000000u;
        menu2::CMenu2Item::CDefaultDraw{}(menu, param);
        param.item->glow = glow;
        return;
    }
    menu2::CMenu2Item::CDefaultDraw{}(menu, param);
}
