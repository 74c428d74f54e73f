// The layout of the save and load menus: every position and size of the page frame, the tab row,
// the page grid, the cards and their thumbnail box, the mode and tool menus, the bin and the
// message line, computed once from the screen scale and the letter box. All values are
// back-buffer pixels; a layout unit is u = scale x 1.25 (the 1280 x 720 game area is 1024 x 576
// units), R(n) = int(u x n + 0.5) in double precision, and the few values the menus have always
// computed in single precision are computed so here too (the goldens depend on the last pixel).
//
// Pure arithmetic: no device, no window. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct raw_save_load_menu_t {
    double scale = 1.0; // s
    double unit = 1.25; // u
    std::int32_t left = 0, top = 0; // letter box L, T
    std::int32_t back_buffer_width = 1280;
    std::int32_t tabs = 10; // N

    std::int32_t card_w = 0, card_h = 0;         // W, H
    std::int32_t grid_w = 0, grid_h = 0;         // GW, GH
    std::int32_t tab_w = 0, tab_h = 0;           // TW, R(24)
    std::int32_t frame_w = 0, frame_h = 0;       // FW, FH
    std::int32_t frame_x = 0, frame_y = 0;       // X0, Y0
    float tab_row_x = 0, tab_row_y = 0;          // X0 + R(60), Y0 - 4u
    std::int32_t tab_row_w = 0;                  // GW - R(60)
    std::int32_t grid_x = 0, grid_y = 0;         // the page grid's corner
    std::int32_t thumb_h = 0, thumb_w = 0;       // TH, TW2
    std::int32_t margin = 0;                     // m
    std::int32_t title_top = 0;
    float mode_gap = 0;                          // G
    std::int32_t tool_top = 0;
    std::int32_t bin_anchor_x = 0, bin_anchor_y = 0;
    std::int32_t message_top = 0;
    std::int32_t caption_allowance = 0;          // the widest thumbnail caption in pixels

    // Font heights of the card texts: number, header caption, thumbnail caption, date, label.
    std::int32_t card_fonts[5] = {};
    std::int32_t message_font = 0; // R(22)
    std::int32_t frame_font = 0;   // R(16)
    std::int32_t menu_font = 0;    // R(18)

    std::int32_t R(double n) const;
};

// The layout at a screen scale with the letter box's corner, the back buffer's width and the
// number of page tabs (10 save, 12 load).
raw_save_load_menu_t ComputeSaveLoadLayout(double scale, std::int32_t left, std::int32_t top,
                                           std::int32_t back_buffer_width, std::int32_t tabs);

// The label allowance of a menu beside the frame: q x R(18) x 0.5 with q = int(4 x the widest
// text's width / the font's pixel height); a missing font (measure null or pixel height 0) counts
// q = 2 x the most graphemes of the texts.
float LabelAllowance(const raw_save_load_menu_t& layout, const std::vector<std::wstring>& texts,
                     const std::function<int(const std::wstring&)>& measure, int pixel_height);
// The left edge of a menu beside the frame with that allowance (single precision).
std::int32_t SideMenuLeft(const raw_save_load_menu_t& layout, float allowance);
// The mode menu's top: under the title image (drawn height h) when there is one, else Y0.
std::int32_t ModeMenuTop(const raw_save_load_menu_t& layout, bool has_title, float title_height);
// The title image's left edge for its drawn width and the frame's left border width d.
std::int32_t TitleLeft(const raw_save_load_menu_t& layout, float width, float border);

struct bin_rect_t {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool contains(std::int32_t x, std::int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
};
// The bin for its drawn image size; all zero without an image.
bin_rect_t BinRect(const raw_save_load_menu_t& layout, bool has_image, float width, float height);

// The message line's left edge for the text's measured width.
std::int32_t MessageLeft(const raw_save_load_menu_t& layout, std::int32_t text_width);

// Where the five card texts go, relative to the card's corner (text extents w, h in their fonts).
struct card_text_place_t {
    float x = 0, y = 0;
};
card_text_place_t CardTextPlace(const raw_save_load_menu_t& layout, int text, float w, float h);

// A line of the page frame's grid: two points in back-buffer pixels.
struct grid_line_t {
    float x0, y0, x1, y1;
};
std::vector<grid_line_t> FrameGridLines(const raw_save_load_menu_t& layout);

// The caption cut to the longest prefix whose measured width fits the allowance; whole when not
// even one character fits.
std::wstring FitCaption(const std::wstring& caption, std::int32_t allowance,
                        const std::function<int(const std::wstring&)>& measure);
