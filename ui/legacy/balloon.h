// The speech balloon: a box cut as a nine-slice from the picture "balloon" of the bitmap folder,
// a tail pointing at an anchor, an optional title, body lines and icon. List menus show one as
// the hover help of a row; the widget registry shows one for grid-menu items; other screens make
// sized balloons of their own and draw into them from the callback.
//
// Every live balloon sits in one global list (oldest first) that DrawAllBalloons draws once a
// frame after menus and widgets; the list never deletes a balloon: its owner does, with
// DeleteBalloon. Main thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "locale/fonts/d3d_font_desc.h"
#include "ui/legacy/menu_resources.h"

class CBalloon;

// Balloon flags.
constexpr std::uint32_t BALLOON_DRAWN = 0x1;           // drawn during this frame
constexpr std::uint32_t BALLOON_HIDDEN = 0x4;          // left out by DrawAllBalloons
constexpr std::uint32_t BALLOON_NO_FRAME = 0x100;
constexpr std::uint32_t BALLOON_NO_CLAMP = 0x10000;    // may reach outside the visible screen
constexpr std::uint32_t BALLOON_TAIL_UP = 0x1000000;
constexpr std::uint32_t BALLOON_TAIL_DOWN = 0x2000000;
constexpr std::uint32_t BALLOON_CENTRED = 0x4000000;   // centred on the anchor, no tail row
constexpr std::uint32_t BALLOON_LINE_BREAKS_ONLY = 0x8000000; // "/" does not break lines

enum CBalloonCode : std::int32_t {
    BALLOONCB_CREATED = 0,     // non-zero refuses the balloon
    BALLOONCB_BEFORE_DRAW = 1, // non-zero: the owner drew it
    BALLOONCB_AFTER_DRAW = 2,  // argument: pointer to the text origin (POINT)
    BALLOONCB_DELETED = 3,
};
using CBalloonCallback = std::int32_t (*)(CBalloon* balloon, std::int32_t code, std::intptr_t argument,
                                          std::intptr_t user);

class CBalloon {
public:
    CBalloon();
    ~CBalloon();
    CBalloon(const CBalloon&) = delete;
    CBalloon& operator=(const CBalloon&) = delete;

    // 1, or 0 when the balloon picture cannot be loaded.
    std::int32_t InitText(std::int32_t anchor_x, std::int32_t anchor_y, const wchar_t* text,
                          const D3DFontDesc* font_desc, std::uint32_t flags);
    void Place();
    std::int32_t Draw();
    // Cell size of the picture's 4 x 4 grid.
    int cell_width() const;
    int cell_height() const;

    ui::texture_ref image;
    ui::texture_ref icon;
    ui::font_ref font;
    double time = 0;
    std::int32_t no_tail = 0;
    std::uint32_t flags = 0;
    std::int32_t anchor_x = 0, anchor_y = 0;
    RECT rect{};
    std::int32_t line_height = 0;
    std::wstring title; // shown when has_title
    bool has_title = false;
    std::wstring body;  // "\n" separates lines
    std::uint32_t colour = 0xFFFFFFFF;
    CBalloonCallback callback = nullptr;
    std::intptr_t user = 0;
};

CBalloon* CreateTextBalloon(std::int32_t anchor_x, std::int32_t anchor_y, const wchar_t* text,
                            const D3DFontDesc* font_desc, std::uint32_t flags);
CBalloon* CreateSizedBalloon(std::int32_t anchor_x, std::int32_t anchor_y, std::int32_t inner_width,
                             std::int32_t inner_height, CBalloonCallback callback, std::intptr_t user,
                             std::uint32_t flags);
void DeleteBalloon(CBalloon* balloon);
void DrawAllBalloons();
// Clears the drawn mark of every balloon (frame step, before the scene).
void ClearBalloonDrawnMarks();
const std::vector<CBalloon*>& BalloonList();
// "\r\n", "\n" and (without BALLOON_LINE_BREAKS_ONLY) "/" become "\n"; empty for empty text.
std::wstring NormalizeBalloonText(const wchar_t* text, std::uint32_t flags);
// Every match of the expression in the text replaced (ECMAScript grammar).
std::wstring RegexReplaceText(const std::wstring& text, const std::wregex& expression, const wchar_t* replacement);
// Where a balloon is drawn: its rectangle moved into the visible screen unless BALLOON_NO_CLAMP.
RECT BalloonDrawRect(const CBalloon& balloon);
// The default balloon font: the menu font description set with the menu font size, weight 700.
D3DFontDesc DefaultBalloonFontDesc();

// Deleter for owners that hold a balloon in a unique_ptr.
struct CBalloonDeleter {
    void operator()(CBalloon* b) const { DeleteBalloon(b); }
};
