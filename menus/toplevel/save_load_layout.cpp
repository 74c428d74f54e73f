// The save and load menus' layout numbers.
#include "menus/toplevel/save_load_layout.h"

#include "foundation/transcode/grapheme.h"

#include <algorithm>
#include <cmath>

std::int32_t raw_save_load_menu_t::R(double n) const { return std::int32_t(unit * n + 0.5); }

raw_save_load_menu_t ComputeSaveLoadLayout(double scale, std::int32_t left, std::int32_t top,
                                           std::int32_t back_buffer_width, std::int32_t tabs)
{
    raw_save_load_menu_t l;
    l.scale = scale;
    l.unit = scale * 1.25;
    l.left = left;
    l.top = top;
    l.back_buffer_width = back_buffer_width;
    l.tabs = std::max(tabs, 1);
    const double u = l.unit;
    const float uf = float(u);

    l.card_w = l.R(360);
    l.card_h = l.R(88);
    l.grid_w = 2 * l.card_w;
    l.grid_h = 5 * l.card_h;
    l.tab_row_w = l.grid_w - l.R(60);
    l.tab_w = std::int32_t(double(l.tab_row_w) / l.tabs);
    l.tab_h = l.R(24);
    l.frame_w = l.grid_w;
    l.frame_h = l.grid_h + l.R(24);
    l.frame_x = std::int32_t((1024.0 - l.frame_w / u) * u * 0.67 + left + 0.5);
    l.frame_y = std::int32_t((576.0 - l.frame_h / u) * u * 0.5 + top + double(12.0f * uf) + 0.5);
    l.tab_row_x = float(l.frame_x + l.R(60));
    l.tab_row_y = float(l.frame_y) - 4.0f * uf;
    l.grid_x = l.frame_x;
    l.grid_y = std::int32_t(l.frame_y + l.R(24) + 0.5);
    l.thumb_h = std::int32_t(l.card_h * 85.0 / 100.0 + 0.5);
    l.thumb_w = std::int32_t(l.card_h * 1.7777778 * 85.0 / 100.0 + 0.5);
    l.margin = (l.card_h - l.thumb_h) / 2;
    l.title_top = std::int32_t(16.0 * u + top + 0.5);
    l.mode_gap = ((uf - 1.0f) * 2.5f + 1.0f) * 32.0f;
    l.tool_top = l.frame_y + l.frame_h - std::int32_t(3.0 * l.R(18) * 1.2 + 0.5);
    l.bin_anchor_x = std::int32_t(l.frame_x + l.grid_w + 16);
    l.bin_anchor_y = std::int32_t(l.frame_y + l.frame_h - (u - 1.0) * 32.0);
    l.message_font = l.R(22);
    l.message_top = std::int32_t(l.frame_y - l.message_font - ((u - 1.0) * 0.5 + 1.0) * 36.0);
    l.caption_allowance = std::int32_t(l.card_w - l.R(12) - l.thumb_w - 2 * l.margin + 0.5);
    const std::int32_t fonts[5] = {l.R(15), l.R(12), l.R(15), l.R(12), l.R(15)};
    std::copy(fonts, fonts + 5, l.card_fonts);
    l.frame_font = l.R(16);
    l.menu_font = l.R(18);
    return l;
}

float LabelAllowance(const raw_save_load_menu_t& layout, const std::vector<std::wstring>& texts,
                     const std::function<int(const std::wstring&)>& measure, int pixel_height)
{
    std::int32_t q = 0;
    if (measure && pixel_height > 0) {
        int widest = 0;
        for (const std::wstring& text : texts)
            widest = std::max(widest, measure(text));
        q = std::int32_t(4.0 * widest / pixel_height);
    } else {
        int most = 0;
        for (const std::wstring& text : texts) {
            int count = 0;
            ForEachGrapheme(text.c_str(), int(text.size()), [&](const GRAPHEME::SSEGMENT&) {
                ++count;
                return true;
            });
            most = std::max(most, count);
        }
        q = 2 * most;
    }
    return float(q) * float(layout.menu_font) * 0.5f;
}

std::int32_t SideMenuLeft(const raw_save_load_menu_t& layout, float allowance)
{
    const float u = float(layout.unit);
    return std::int32_t(float(layout.frame_x) - allowance - 67.2f - (u - 1.0f) * 48.0f + 0.5f);
}

std::int32_t ModeMenuTop(const raw_save_load_menu_t& layout, bool has_title, float title_height)
{
    if (!has_title)
        return layout.frame_y;
    return std::int32_t(float(layout.title_top) + title_height + layout.mode_gap);
}

std::int32_t TitleLeft(const raw_save_load_menu_t& layout, float width, float border)
{
    return std::int32_t((layout.frame_x + layout.left) / 2.0 - width / 2.0 - border / 2.0 + 0.5);
}

bin_rect_t BinRect(const raw_save_load_menu_t& layout, bool has_image, float width, float height)
{
    bin_rect_t r;
    if (!has_image)
        return r;
    r.left = std::int32_t(layout.bin_anchor_x + width / 2.0f);
    r.top = std::int32_t(layout.bin_anchor_y - height / 2.0f);
    r.right = std::int32_t(r.left + width);
    r.bottom = std::int32_t(r.top + height);
    return r;
}

std::int32_t MessageLeft(const raw_save_load_menu_t& layout, std::int32_t text_width)
{
    return std::int32_t(0.55 * layout.back_buffer_width - text_width / 2);
}

card_text_place_t CardTextPlace(const raw_save_load_menu_t& layout, int text, float w, float h)
{
    const float u = float(layout.unit);
    const float m = float(layout.margin);
    const float f15 = float(layout.R(15)), f12 = float(layout.R(12));
    const float W = float(layout.card_w), H = float(layout.card_h);
    card_text_place_t p;
    switch (text) {
    case 0: p = {m, 2 * m - (f15 - f12)}; break;
    case 1: p = {m + float(layout.R(30)), 2 * m}; break;
    case 2: p = {m + float(layout.R(12)), 2.75f * u + (H - 3 * m) / 2}; break;
    case 3: p = {W - float(layout.thumb_w) - 2 * m - w, H - m - h + 7 * u}; break;
    default: p = {m + float(layout.R(15) / 2), (f15 - f12) + H - m - h + (u - 1) * 2.5f}; break;
    }
    p.y -= 3.5f * u;
    return p;
}

std::vector<grid_line_t> FrameGridLines(const raw_save_load_menu_t& l)
{
    std::vector<grid_line_t> lines;
    const float grid_top = float(l.grid_y), grid_bottom = float(l.grid_y + l.grid_h);
    const float mid = float(std::int32_t(l.frame_x + l.grid_w / 2.0 + 0.5));
    lines.push_back({mid, float(std::int32_t(grid_top + 0.5f)), mid, float(std::int32_t(grid_bottom + 0.5f))});
    for (int r = 0; r < 5; ++r) {
        const float y = float(std::int32_t(float(r * l.card_h) + grid_top + 0.5f));
        lines.push_back({float(l.frame_x + 1), y, float(l.frame_x + l.grid_w), y});
    }
    for (int i = 0; i < l.tabs; ++i) {
        const float x = float(std::int32_t(double(i * l.tab_w) + l.frame_x + l.R(60) + 0.5));
        lines.push_back({x, float(std::int32_t(l.tab_row_y) + 1), x, float(std::int32_t(l.tab_row_y + float(l.tab_h)))});
    }
    return lines;
}

std::wstring FitCaption(const std::wstring& caption, std::int32_t allowance,
                        const std::function<int(const std::wstring&)>& measure)
{
    if (!measure || measure(caption) <= allowance)
        return caption;
    for (std::size_t n = caption.size(); n-- > 1;) {
        const std::wstring prefix = caption.substr(0, n);
        if (measure(prefix) <= allowance)
            return prefix;
    }
    return caption;
}
