// The list menu: a framed, vertically scrolling list of text rows with one selected row, driven
// by one plain callback. Story choices, script menus, the title and the system menu stand on it.
//
// Every constructed menu sits in one global list (oldest first). At most one menu is active: it
// alone takes keys, pad, wheel and clicks and shows the selection highlight; the pointer moving
// over another menu can make that one active. The shell's frame step calls CMenu::UpdateAll once
// a frame and CMenu::DrawAll after the scene's processes drew; the main window procedure hands
// every message to CMenu::OnWindowMessage.
//
// Lifetime: `new CMenu` (joins the list), CMenu::Create, CMenu::AddItem for the rows, usually
// CMenu::SetActive; `delete` ends it. A callback may delete its own menu or any other: every
// walk of the toolkit checks the list again after each callback.
//
// Main thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "locale/fonts/d3d_font_desc.h"
#include "ui/legacy/main_frame.h"
#include "ui/legacy/menu_resources.h"

class CMenu;
class CBalloon;
namespace menu2 {
class CVirtual;
}

// Item flags.
constexpr std::uint32_t MENUITEM_NO_HIGHLIGHT = 0x2;  // never highlighted when selected
constexpr std::uint32_t MENUITEM_CENTRE = 0x4;        // text centred in the row
constexpr std::uint32_t MENUITEM_SKIP = 0x8;          // not selectable: cursor and pointer pass over
constexpr std::uint32_t MENUITEM_NO_DECIDE = 0x10;    // confirming it does nothing
constexpr std::uint32_t MENUITEM_RIGHT = 0x20;        // text right-aligned

// Menu flags.
constexpr std::uint32_t MENU_DRAWN = 0x1;             // drawn during this frame (internal)
constexpr std::uint32_t MENU_LOCKED = 0x2;            // no cursor, hover or highlight; clicks outside decide -1
constexpr std::uint32_t MENU_HIDDEN = 0x4;            // not drawn; still takes input when active
constexpr std::uint32_t MENU_SMOOTH = 0x8;            // scroll offset not rounded to rows
constexpr std::uint32_t MENU_NO_ARROWS = 0x10;
constexpr std::uint32_t MENU_NO_THUMB = 0x20;
constexpr std::uint32_t MENU_WRAP = 0x40;             // the cursor wraps at both ends
constexpr std::uint32_t MENU_MODAL = 0x80;            // keeps the activation; clicks outside decide -1
constexpr std::uint32_t MENU_NO_EDGES = 0x100;
constexpr std::uint32_t MENU_NO_BACKGROUND = 0x200;
constexpr std::uint32_t MENU_POINTER_UPDATE = 0x400;  // the next drawing places the pointer (internal)
constexpr std::uint32_t MENU_NO_GUARD = 0x800;        // no input guard at creation
constexpr std::uint32_t MENU_POINTER_JUMP = 0x1000;   // the pointer jumps onto the row instead of gliding
constexpr std::uint32_t MENU_POINTER_JUMP_ONCE = 0x2000;
constexpr std::uint32_t MENU_SCROLL_LIST = 0x4000;    // up and down scroll the list one row
constexpr std::uint32_t MENU_INERT = 0x8000;          // not drawn, no decide, cancel, cursor or balloon
constexpr std::uint32_t MENU_BACKDROP = 0x20000;      // blurred screen copy behind the background
constexpr std::uint32_t MENU_BACKDROP_USED = 0x40000; // (internal)

// Requested position or size "not given".
constexpr std::int32_t MENU_UNSET = std::int32_t(0x80000000u);

// Callback codes (see the table in the toolkit's notes; the argument is given beside each).
enum CMenuCode : std::int32_t {
    MENUCB_CREATED = 0,        // 0; non-zero deletes the menu and Create returns null
    MENUCB_DECIDE = 1,         // selection, or -1 for a click outside on a locked or modal menu
    MENUCB_CANCEL = 2,         // selection
    MENUCB_POINTER_FRAME = 3,  // pointer packed (y << 16) | (x & 0xFFFF)
    MENUCB_POINTER_SCROLL = 4, // as 3, over an arrow or the thumb outside the frame
    MENUCB_PAGE_UP = 5,        // non-zero skips the default page move
    MENUCB_PAGE_DOWN = 6,
    MENUCB_LEFT = 7,
    MENUCB_RIGHT = 8,
    MENUCB_UP = 9,             // non-zero skips the default move
    MENUCB_DOWN = 10,
    MENUCB_ARROW_UP = 11,      // sent before 9 when the scroll arrow is clicked or held
    MENUCB_ARROW_DOWN = 12,
    MENUCB_WHEEL = 13,         // steps, negative towards the first row; non-zero skips the scroll
    MENUCB_SELECT = 14,        // new selection, or -1 when the menu loses activation
    MENUCB_BEFORE_DRAW = 15,   // non-zero: the menu draws nothing itself
    MENUCB_ROW_DRAW = 16,      // pointer to a CMenuRowDraw; non-zero skips the row's text
    MENUCB_FRAME = 17,         // selection; non-zero keeps the frame time
    MENUCB_AFTER_DRAW = 18,
    MENUCB_OVERLAY = 19,       // after all menus drew
    MENUCB_DESTROY = 20,       // in the destructor, after the menu left the list
    MENUCB_LOSE_ACTIVE = 21,   // the menu becoming active; non-zero: no code 14 with -1
    MENUCB_GAIN_ACTIVE = 22,   // selection; non-zero: no code 14
};

// Arguments and user data carry pointers: they are pointer-sized.
using CMenuCallback = std::int32_t (*)(CMenu* menu, std::int32_t code, std::intptr_t argument,
                                       std::intptr_t user);

// One row. AddItem copies it; texts may hold "\n" line breaks; an empty text is "none".
struct CMenuItem {
    std::uint32_t flags = 0;
    std::wstring text;
    std::uint32_t colour = 0xFFFFFFFF;
    std::wstring balloon; // hover balloon text
    std::int32_t value = 0;
    RECT rect{};          // (0, 0, text width, row height), set by AddItem
};

// What callback code 16 points at.
struct CMenuRowDraw {
    std::int32_t index;
    RECT rect;
    CMenuItem* item;
};

class CMenu {
public:
    CMenu();
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Sets up the menu (see the header comment); null when code 0 refused it (the menu is then
    // deleted) or when called on null.
    static CMenu* Create(CMenu* menu, std::int32_t y, std::int32_t row_height, CMenuCallback callback,
                         std::intptr_t user, std::uint32_t flags);
    CMenu* Create(std::int32_t y, std::int32_t row_height, CMenuCallback callback, std::intptr_t user,
                  std::uint32_t flags)
    {
        return Create(this, y, row_height, callback, user, flags);
    }
    // Appends a row; its index.
    std::int32_t AddItem(const CMenuItem& item);
    void SetFont(const D3DFontDesc& description);
    // Frame pictures "<stem>0<ext>" .. "<stem>4<ext>" of the path; null empties all five. 1.
    std::int32_t SetFrame(const wchar_t* path);
    void SetActive();
    // The row (a negative index is the selection); null outside the rows.
    CMenuItem* GetItem(std::int32_t index);
    // The row's band across the content rectangle, clamped into it; 0 past the rows.
    std::int32_t GetItemRect(RECT* rect, std::int32_t index) const;
    std::int32_t CallCallback(std::int32_t code, std::intptr_t argument);
    void Layout();
    // 0 for a locked or inert menu, else 1.
    std::int32_t MoveCursor(std::int32_t delta);
    // 1, or 0 when a menu with rows has no font.
    std::int32_t Draw();

    std::size_t ItemCount() const { return items.size(); }
    bool IsActive() const;

    // The whole toolkit of list menus.
    static void UpdateAll(double seconds);
    static void DrawAll();
    static void OnMouseMove();
    // Never consumes the message: always 0.
    static std::intptr_t OnWindowMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
    static std::int32_t SetDefaultFrame(const wchar_t* path);
    static void SetDefaultFont(const D3DFontDesc& description);
    static bool IsAllHidden();
    static CMenu* GetActive();
    // Ends the activation of the active menu and activates the newest other menu that has rows
    // and is neither locked, hidden nor inert.
    static void ReleaseActive();
    static void ResetHover();
    // The live menus, oldest first.
    static const std::vector<CMenu*>& List();
    static bool Exists(const CMenu* menu);
    // Deletes every menu and puts the toolkit's globals back (tests, shutdown).
    static void ResetAll();

    // Frame pictures: 0 background, 1 side edges, 2 top and bottom edges, 3 corners, 4 scroll parts.
    ui::texture_ref frame[5];
    std::uint32_t colour = 0xFFFFFFFF;
    D3DFontDesc font_desc{};
    std::vector<std::unique_ptr<CMenuItem>> items;
    ui::font_ref font;
    std::vector<ui::font_ref> fitted_fonts;
    std::int32_t fit_text = 0;
    RECT up_arrow_rect{}, down_arrow_rect{}, thumb_rect{};
    std::int32_t selection = 0;
    CMenuCallback callback = nullptr;
    std::intptr_t user = 0;
    std::int32_t left_inset = 0, top_inset = 0, right_inset = 0, bottom_inset = 0;
    std::int32_t level = 0;
    POINT up_arrow_offset{}, down_arrow_offset{};
    std::shared_ptr<menu2::CVirtual> backdrop; // the blurred copy behind the background
    std::uint32_t flags = 0;
    std::int32_t x = MENU_UNSET, y = MENU_UNSET, width = MENU_UNSET, height = MENU_UNSET;
    std::int32_t content_width = 0, content_height = 0;
    std::int32_t row_height = 0;
    std::int32_t line_count = 1;
    std::int32_t scroll = 0;
    RECT frame_rect{}, content_rect{};
    double frame_time = 0;
    std::int32_t wheel_accumulator = 0;

private:
    bool ensure_font();
};
