// The grid menu: a widget that shows cells in columns and rows inside a window frame, with a
// pulsing cursor on one cell, scroll bars and arrow buttons when the content does not fit, an
// optional row-header strip on the left and an optional column-header strip on top.
//
// Every cell is a CMenu2Item held by value in the menu's queues; pointers from GetItem stay valid
// until the queue holding the item changes. The menu does not know what its items mean: owners
// give each item texts, colours, flags and an any::CAny value and attach behaviour through the
// fifteen hooks, every one optional and tested before it is called.
//
// Geometry is computed lazily: setters only raise bits of the widget's state flags, and the
// next draw, query or input runs the update steps that are due (UpdateItemMetrics,
// UpdateViewport, UpdateDecorations). Nothing is measured per frame unless a bit is set.
//
// Menus are made as shared objects (std::make_shared) and register themselves with the widget
// registry for their lifetime; the registry holds them only by pointer. Game thread only; input
// and drawing run under the registry lock.
#pragma once

#include <windows.h>

#include <cfloat>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/any/any.h"
#include "ui/menu2/appearance.h"
#include "ui/menu2/font_style.h"
#include "ui/menu2/widget.h"
#include "ui/menu2/widgets.h"

namespace menu2 {

class clip_guard_t;
class CMenu2;

struct GridT {
    std::int32_t column = 0, row = 0;
    bool operator==(const GridT&) const = default;
};

// Item flags.
constexpr std::uint32_t ITEM_HIDE_CURSOR = 0x2;
constexpr std::uint32_t ITEM_UNSELECTABLE = 0x8;
constexpr std::uint32_t ITEM_DECIDE_NO_CELL = 0x10;
constexpr std::uint32_t ITEM_CANCEL_NO_CELL = 0x20;
constexpr std::uint32_t ITEM_NO_POINTER_SHAPE = 0x100;
constexpr std::uint32_t ITEM_NO_REPEAT_DECIDE = 0x200;
constexpr std::uint32_t ITEM_TRAILING_SUBSTITUTION = 0x400;
constexpr std::uint32_t ITEM_NO_MARKUP = 0x800;
constexpr std::uint32_t ITEM_SHRINK_X = 0x1000;
constexpr std::uint32_t ITEM_SHRINK_Y = 0x2000;
constexpr std::uint32_t ITEM_ALIGN_CENTRE = 0x10000;
constexpr std::uint32_t ITEM_ALIGN_RIGHT = 0x20000;
constexpr std::uint32_t ITEM_ALIGN_TOP = 0x100000;
constexpr std::uint32_t ITEM_ALIGN_BOTTOM = 0x200000;
constexpr std::uint32_t ITEM_LAYOUT_MASK = 0x333000;
constexpr std::uint32_t ITEM_HAS_BACKQUOTE = 0x40000000;

// Where the cursor goes for a target on an item that is not selectable, along one axis of
// `limit` cells: from the target one cell at a time, toward lower indices when the target lies
// below the current cursor, else toward higher ones, turning back once at an end; the first index
// `selectable` accepts, or -1 when both ends were reached.
std::int32_t SelectableIndex(std::int32_t target, std::int32_t current, std::int32_t limit,
                             const std::function<bool(std::int32_t)>& selectable);

// State bits of the menu (the widget's state flags word).
constexpr std::uint32_t STATE_FRAME = 0x1;
constexpr std::uint32_t STATE_DECORATIONS = 0xF30;
constexpr std::uint32_t STATE_MOVED = 0x10000;
constexpr std::uint32_t STATE_ITEMS = 0x1000000;
constexpr std::uint32_t STATE_VIEWPORT = 0x2000000;
constexpr std::uint32_t STATE_CURSOR = 0x4000000;
constexpr std::uint32_t STATE_METRICS_NEW = 0x8000000;
constexpr std::uint32_t STATE_ITEM_READ = 0xC000000;

// The measured layout of one cell's text, owned by its item.
struct STextLayoutCache {
    std::int32_t revision = 0;
    const void* style = nullptr;
    float cell_width = 0, cell_height = 0;
    float style_scale_x = 1.0f, style_scale_y = 1.0f;
    float scale_x = 1.0f, scale_y = 1.0f;
    float offset_x = 0, offset_y = 0;
};

class CMenu2Item {
public:
    CMenu2Item(std::uint32_t flags, std::wstring text, any::CAny value);
    // Colours c, c and c dimmed (red, green and blue halved, alpha kept).
    CMenu2Item(std::uint32_t flags, std::wstring text, std::uint32_t colour, any::CAny value);
    CMenu2Item(const CMenu2Item& other);
    CMenu2Item(CMenu2Item&& other) noexcept;
    // Takes texts, colours, glow, flags and value; the revision moves on and the layout is dropped
    // (a move also hands over the source's layout and moves the source's revision on).
    CMenu2Item& operator=(const CMenu2Item& other);
    CMenu2Item& operator=(CMenu2Item&& other) noexcept;
    ~CMenu2Item();

    struct SDrawParam {
        font_style_t* style;
        CMenu2Item* item;
        std::int32_t state; // 0 focused, 1 front group, 2 behind
        std::int32_t column, row;
        float x, y, width, height;
        clip_guard_t* clip;
    };
    struct SBalloonParam {
        CMenu2Item* item;
        std::uint8_t state;
        float x, y, width, height;
    };
    // The default draw hook: the text in the state's colour with the item's glow.
    struct CDefaultDraw {
        void operator()(CMenu2& menu, const SDrawParam& param) const;
    };
    // The default balloon hook: the second text as a tooltip above the cell's middle.
    struct CDefaultBalloon {
        std::uint32_t operator()(CMenu2& menu, const SBalloonParam& param) const;
    };

    std::wstring text;
    std::wstring second_text;
    std::uint32_t colours[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF7F7F7Fu};
    std::uint32_t glow = 0;
    std::uint32_t flags = 0;
    any::CAny value;
    std::int32_t revision = 1;
    std::unique_ptr<STextLayoutCache> layout;

    bool selectable() const { return (flags & ITEM_UNSELECTABLE) == 0; }
};

// A grid menu's hit: a body cell (code = column >= 0, index = row) or a decoration.
struct HitResult {
    std::int32_t code = -1, index = 0;
    bool operator==(const HitResult&) const = default;
};
constexpr std::int32_t HIT_NOTHING = -1, HIT_THUMB = -2, HIT_TRACK_BEFORE = -3, HIT_TRACK_AFTER = -4,
                       HIT_ARROW = -5, HIT_OUTSIDE = -6;

class CMenu2 : public CWidget, public CAdvancable, public CHasChangeMouseCursor {
public:
    struct Column {
        CMenu2Item header{0, L"", any::CAny()};
        std::deque<CMenu2Item> rows;
    };
    struct MoveResult {
        bool valid = false, moved = false;
    };
    struct PressRecord {
        bool valid = false;
        GridT cell{-1, -1};
        std::int32_t x = 0, y = 0;
        CMenu2* menu = nullptr;
        HitResult hit;
        Input_ID button = INPUT_NONE;
        GridT cursor;
        float scroll_x = 0, scroll_y = 0;
        double time = 0;
        bool moved = false;
    };
    struct Decoration {
        std::shared_ptr<CAppearance> appearance;
        AppearancePlacement placement;
        float extra_x = 0, extra_y = 0;
    };

    using SelectHookT = std::function<void(CMenu2&, bool decided, const GridT* cell, bool from_mouse)>;
    using InputHookT = std::function<Input_ID(CMenu2&, Input_ID, bool repeat, bool from_mouse, bool probe)>;

    // Hooks, each empty until an owner sets it.
    SelectHookT SelectHook;
    std::function<void(CMenu2&)> DestroyHook;
    std::function<bool(CMenu2&, std::int32_t x, std::int32_t y, GridT cell, std::int32_t kind)> MouseMoveHook;
    InputHookT InputFilterHook;
    InputHookT InputOverrideHook;
    std::function<bool(CMenu2&, GridT cell, const FloatRect& rect, float x, float y)> HitTestHook;
    std::function<void(CMenu2&, GridT cursor)> CursorChangedHook;
    std::function<void(CMenu2&, float requested_x, float requested_y, float applied_x, float applied_y)> ScrollHook;
    std::function<void(CMenu2&, bool)> FocusHook;
    std::function<void(CMenu2&, bool)> FrontGroupHook;
    std::function<void(CMenu2&, double seconds)> AdvanceHook;
    std::function<void(CMenu2&, const CMenu2Item::SDrawParam&)> DrawItemHook;
    std::function<std::uint32_t(CMenu2&, const CMenu2Item::SBalloonParam&)> BalloonHook;
    std::function<bool(CMenu2&, bool frame_pass)> BeforeDrawHook;
    std::function<void(CMenu2&, bool frame_pass)> AfterDrawHook;

    // A width or height of FLT_MIN is sized from the content; an x or y of FLT_MIN centres.
    CMenu2(float x, float y, float width, float height, SelectHookT select = nullptr);
    ~CMenu2() override;

    // --- items and columns (menu2.cpp) ---
    CMenu2Item* GetItem(GridT cell);
    bool SetColumnCount(std::int32_t n);
    std::int32_t GetColumnCount() const { return std::int32_t(columns_.size()); }
    bool SetColumnHeader(const CMenu2Item& item, std::int32_t column);
    bool SetColumnHeader(CMenu2Item&& item, std::int32_t column);
    // The header item of a column, null for a column out of range.
    CMenu2Item* GetColumnHeader(std::int32_t column);
    void Clear();
    std::uint32_t GetMaxRowCount() const;
    bool HasLongCancel() const override { return long_cancel != nullptr; }
    // The rows of the insertion column (the row-header column for -1).
    std::deque<CMenu2Item>& GetInsertionRows();
    std::int32_t GetItemCount() const;
    // Appends an item to the insertion column (marks items, frame, viewport and cursor dirty).
    CMenu2Item& AppendItem(CMenu2Item item);
    void ClearColumn();
    void SetInsertionColumn(std::int32_t column);
    std::int32_t GetInsertionColumn() const { return insertion_column_; }
    void SetWrap(bool horizontal, bool vertical);
    void SetFixedCellSize(float width, float height);
    void SetHeaderSize(float row_header_width, float column_header_height);
    void SetPageSize(std::int32_t columns, std::int32_t rows);
    void SetPosition(float x, float y);
    void SetSize(float width, float height);
    float width() const { return width_; }
    float height() const { return height_; }
    const std::shared_ptr<font_style_t>& GetFont();
    void SetFont(std::shared_ptr<font_style_t> font);
    void SetFont(std::int32_t pixel_height, std::int32_t role);
    static std::int32_t GetItemRow(const CMenu2Item& item);
    static void SetItemRow(CMenu2Item& item, std::int32_t row);

    // --- layout (menu2_layout.cpp) ---
    void UpdateItemMetrics();
    void UpdateViewport();
    void RunUpdateSteps();
    void AutoSize();
    void UpdateDecorations();
    void Prepare();
    bool SetScroll(float x, float y);
    bool ApplyScroll();
    void GetScroll(float& x, float& y);
    FloatRect GetCellRect(GridT cell) const;
    // The cell clipped to the visible rectangle; false when nothing of it is visible.
    bool GetClippedCellRect(GridT cell, FloatRect& out) const;
    void ScrollToCell(GridT cell);
    GridT GetPageSize() const;
    FloatRect GetVisibleRect();

    // --- drawing and notifications (menu2_draw.cpp) ---
    void Draw(bool frame_pass) override;
    void OnFrontGroupChanged(bool in_front) override;
    void OnFocusChanged(bool focused) override;
    void Advance(double seconds) override;
    std::int32_t DrawState() const;

    // --- cursor (menu2_cursor.cpp) ---
    bool SetCursor(GridT target, bool scroll);
    void UpdateCursor();
    GridT GetCursor();
    CMenu2Item* GetCursorItem();
    CMenu2Item* GetItemAt(std::int32_t column, std::int32_t row);
    MoveResult MoveCursorTo(GridT target, bool warp, bool keep, std::int32_t scroll_mode);
    bool MoveLeft(std::int32_t n, bool warp, bool keep, bool scroll_blocked);
    bool MoveRight(std::int32_t n, bool warp, bool keep, bool scroll_blocked);
    bool MoveUp(std::int32_t n, bool warp, bool keep, bool scroll_blocked);
    bool MoveDown(std::int32_t n, bool warp, bool keep, bool scroll_blocked);
    bool WrapMoveLeft(std::int32_t n, bool warp, bool keep, bool scroll_blocked);
    bool WrapMoveRight(std::int32_t n, bool warp, bool keep, bool scroll_blocked);
    bool WrapMoveUp(std::int32_t n, bool warp, bool keep, bool scroll_blocked);
    bool WrapMoveDown(std::int32_t n, bool warp, bool keep, bool scroll_blocked);
    bool MoveHorizontal(std::int32_t n, bool keep, bool wrap_allowed, bool warp, bool scroll_blocked);
    bool MoveVertical(std::int32_t n, bool keep, bool wrap_allowed, bool warp, bool scroll_blocked);
    bool PageHorizontal(std::int32_t n, bool warp);
    bool PageVertical(std::int32_t n, bool warp);
    void SetCursorAppearance(std::shared_ptr<CCursorAppearance> appearance);
    bool WarpMouseToCursor(bool force, bool follow) override;
    // Where WarpMouseToCursor puts the pointer (client pixels).
    POINT CursorPointerPoint();

    // --- input (menu2_input.cpp) ---
    std::uint32_t OnInput(const InputEvent& event, std::uint32_t incoming) override;
    HitResult HitTest(float x, float y, bool report_outside);
    void RequestBalloon(HitResult hit);
    bool DoInput(Input_ID id, bool repeat, bool from_mouse);
    void FireSelect(bool decided, const GridT* cell, bool from_mouse);
    void DropStalePress();
    bool IsFocusCycled() const override { return true; }
    CHasChangeMouseCursor* MouseCursorPart() override { return pointer_shape_owner; }

    // --- fields ---
    CHasChangeMouseCursor* pointer_shape_owner;
    bool horizontal_wrap = false, vertical_wrap = false;
    bool decide_without_cell = false, cancel_without_cell = true;
    bool decide_needs_key = false, cancel_needs_key = false;
    CBalloonRequest balloon_request;
    double last_wheel_time = 0;
    std::int32_t auto_repeat_limit = 18;
    std::shared_ptr<CLongCancel> long_cancel;

    GridT cursor{0, 0};
    GridT previous_cursor{0, -1};
    std::unique_ptr<PressRecord> press;
    bool show_cursor = true, show_frame = true, show_scroll_bars = true;
    bool vertical_bar_left = false, horizontal_bar_top = false;
    bool show_arrows = true;
    // Derived by the layout.
    bool cursor_visible = false, can_scroll_x = false, can_scroll_y = false;
    bool vertical_bar_shown = false, horizontal_bar_shown = false;
    bool arrow_shown[4] = {}; // up, left, down, right
    bool snap_x = false, snap_y = true;

    // Layout fields.
    float requested_x = 0, requested_y = 0;
    float applied_x = 0, applied_y = 0;
    float fixed_cell_w = 0, fixed_cell_h = 0;
    float row_header_w = FLT_MIN, column_header_h = FLT_MIN;
    std::int32_t page_columns = 0, page_rows = 0;
    std::uint32_t count_columns = 0, count_rows = 0;
    float cell_w = 0, cell_h = 0;
    float column_strip_x = 0, column_strip_y = 0;
    float row_strip_x = 0, row_strip_y = 0;
    float column_header_cell_w = 0, column_header_cell_h = 0;
    float row_header_cell_w = 0, row_header_cell_h = 0;
    float content_w = 0, content_h = 0;
    float view_w = 0, view_h = 0;
    FloatRect visible;
    GridT origin_cell{0, 0};
    float origin_x = 0, origin_y = 0;
    float view_right = 0, view_bottom = 0;
    RECT body_clip[4]{}, row_header_clip[4]{}, column_header_clip[4]{};
    bool row_header_derived = true; // set by UpdateItemMetrics when the width came from the texts

    float cursor_w = 0, cursor_h = 0;
    AppearancePlacement cursor_placement;
    float frame_scale = 1.0f;
    bool has_focus = false;
    std::shared_ptr<CCursorAppearance> cursor_appearance;
    std::shared_ptr<CFrameAppearance> frame;
    AppearancePlacement frame_placement;
    Decoration bars[2];   // vertical, horizontal
    Decoration arrows[4]; // up, left, down, right

private:
    void mark(std::uint32_t bits) { state_flags |= bits; }
    std::shared_ptr<CMenu2> self();
    bool try_move(GridT target, bool warp, bool keep, bool& moved);
    bool rows_all_unselectable(std::int32_t column, std::int32_t from, std::int32_t to);
    float bar_thickness(int bar) const;
    std::uint32_t drag_thumb(const InputEvent& event, std::uint32_t incoming, bool& handled);
    // OnInput's pointer phases: the balloon and mouse-move hooks (false: the hook refused the
    // move), then the move itself.
    bool pointer_hooks(const InputEvent& event, std::uint32_t incoming);
    std::uint32_t pointer_moved(const InputEvent& event, std::uint32_t incoming);

    float width_, height_;
    std::shared_ptr<font_style_t> font_;
    std::deque<Column> columns_;
    std::deque<CMenu2Item> row_headers_;
    std::int32_t insertion_column_ = -1;
};

// Draws a cell's text laid out by the item's flags (alignment, shrink to fit), with an optional
// glow; the layout is cached in the item. A length of -1 draws up to the NUL.
void DrawCellText(const CMenu2Item::SDrawParam& param, font_style_t* style, std::uint32_t colour,
                  std::uint32_t glow, const float* offset, const wchar_t* text, std::int32_t length);
// The substitution rules of a text's last character for measuring (texts 227 and 228), built once.
struct trailing_rule_t {
    wchar_t look_for;
    wchar_t replacement;
};
const std::vector<trailing_rule_t>& BuildTrailingSubstitutions();
// The text the rules make of text for measuring (the text itself when no rule matches).
std::wstring ApplyTrailingSubstitutions(const std::wstring& text);
std::wstring ApplyTrailingSubstitutions(const std::wstring& text, const std::vector<trailing_rule_t>& rules);
// Glow alpha of a text colour alpha.
int GlowAlpha(int text_alpha);

} // namespace menu2
