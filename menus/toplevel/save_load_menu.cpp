// The save and load menus: making the widgets, the pages and the cards, and opening the menus.
#include "menus/toplevel/save_load_menu.h"
#include "menus/toplevel/toplevel_local.h"

#include "engine/graphic/guards.h"
#include "engine/host/host.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "locale/language/localized_texts.h"
#include "menus/save/save_menu_items.h"
#include "menus/save/thumbnail_texture.h"
#include "menus/system_menus.h"
#include "menus/toplevel/save_steps.h"
#include "script_scene/system_flags.h"
#include "ui/menu2/draw_guards.h"
#include "ui/menu2/menu2.h"
#include "ui/ui_host.h"

#include <windows.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace {

// Colours are 0xAARRGGBB, all fully opaque. The title colour also marks the tab of the shown page
// and the side menu row of the menu's own mode; grey marks what can't be chosen.
constexpr std::uint32_t kTitleColour = 0xFF7FF4FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::int32_t kColumns = 2, kRows = 5, kCardsPerPage = kColumns * kRows;

// The callers build std::wstring from the result, which must not be done from a null pointer, so a
// text that isn't found becomes an empty string.
const wchar_t* table_text(const LocalizedTextTable& table, std::uint32_t index)
{
    const wchar_t* text = get_localized_text(table, index);
    return text ? text : L"";
}
const wchar_t* save_text(std::uint32_t index) { return table_text(LocalizedTextSaveload, index); }
const wchar_t* main_text(std::uint32_t index) { return table_text(LocalizedTextSystem, index); }
constexpr std::uint32_t kDamagedSlotTextId = 62;

// The layout of the screen as it is now.
raw_save_load_menu_t layout_now(std::uint32_t mode)
{
    // The smaller of the two ratios wins, so the whole 1280 x 720 area fits: 1920 x 1200 gives
    // min(1.5, 1.667) = 1.5. The divisors are doubles because integer division would drop the
    // fraction.
    const auto& record = tovel::host::record;
    const double scale = std::min(record.screen_size.width / 1280.0, record.screen_size.height / 720.0);
    return ComputeSaveLoadLayout(scale, record.game_area.left, record.game_area.top, record.screen_size.width,
                                 mode == 1 ? 10 : 12);
}

// The page frame's look: the standard frame with the grid lines of the pages and the tabs.
class frame_appearance_t : public menu2::CStandardFrameAppearance {
public:
    // The lines are in back-buffer pixels, not relative to the widget: Draw uses them as they are,
    // whatever placement it is given. Moving the frame therefore needs new lines.
    frame_appearance_t(float width, float height, std::vector<grid_line_t> lines, std::uint32_t colour)
        : CStandardFrameAppearance(width, height), lines_(std::move(lines)), colour_(colour)
    {
    }
    void Draw(menu2::AppearancePlacement& placement) override
    {
        // The standard frame goes first, otherwise it would cover the grid lines.
        CStandardFrameAppearance::Draw(placement);
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        if (!device || lines_.empty())
            return;
        // The member order and size must match the vertex format set below: four floats for the
        // transformed position, then the 32-bit diffuse colour, 20 bytes with no padding.
        struct vertex_t {
            float x, y, z, rhw;
            std::uint32_t colour;
        };
        std::vector<vertex_t> v;
        v.reserve(lines_.size() * 2);
        for (const grid_line_t& l : lines_) {
            // The positions are already in screen space, so z is 0 and rhw is 1 and no transform
            // is applied to them.
            v.push_back({l.x0, l.y0, 0.0f, 1.0f, colour_});
            v.push_back({l.x1, l.y1, 0.0f, 1.0f, colour_});
        }
        tovel::graphic::texture_guard_t texture(0);
        tovel::graphic::fvf_guard_t fvf;
        device->SetTexture(0, nullptr);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        // The count is in primitives, not vertices: a line list takes two vertices for each line,
        // so 8 lines read the 16 entries of v. An empty list has already returned above.
        device->DrawPrimitiveUP(D3DPT_LINELIST, UINT(lines_.size()), v.data(), sizeof(vertex_t));
    }

private:
    std::vector<grid_line_t> lines_;
    std::uint32_t colour_;
};

// The card, message and menu fonts all come from here and differ only in height. The users of the
// result check it for null and go on without a font.
std::shared_ptr<menu2::font_style_t> make_font(std::int32_t height)
{
    menu2::shared_font_request_t request;
    request.height = height;
    request.role = 8;
    request.bold = false;
    request.second_style = true;
    return menu2::CreateSharedFont(request);
}

// A missing font measures 0, so any caption then counts as fitting its allowance and is not cut.
int measure_width(const std::shared_ptr<menu2::font_style_t>& font, const std::wstring& text)
{
    return font ? int(font->measure(text.c_str(), -1, 0).cx) : 0;
}

// The decision of a menu beside the frame: cancel, or the chosen row's value to the handler.
menu2::CMenu2::SelectHookT side_menu_select(std::weak_ptr<toplevel_menu_t> weak,
                                            void (save_load_menu_t::*choose)(std::int32_t))
{
    // The hook lives in a widget the menu owns, so a shared pointer in it would form a cycle and
    // the menu would never be freed. Locking the weak one also keeps the menu alive until the
    // handler returns, even when the handler closes it.
    return [weak, choose](menu2::CMenu2& grid, bool decided, const menu2::GridT*, bool) {
        auto self = std::static_pointer_cast<save_load_menu_t>(weak.lock());
        if (!self)
            return;
        resync_toplevel_input();
        if (!decided) {
            self->cancel();
            return;
        }
        // Without an item under the cursor, or without an integer in it, the handler receives -1.
        const menu2::CMenu2Item* item = grid.GetCursorItem();
        (self.get()->*choose)(item ? item->value.as_int(-1) : -1);
    };
}

} // namespace

std::wstring DamagedSlotText() { return save_text(kDamagedSlotTextId); }

// --- small rules ---

bool SaveCardEnabled(std::int32_t tool, std::int32_t slot, bool valid, bool usable, bool damaged)
{
    // The tool in hand decides which cards can be picked. Only without a tool does the menu's own
    // rule count, which arrives in usable: any normal slot for saving, a valid one for loading.
    switch (tool) {
    case kToolNone: return usable;
    case kToolCopySource: return valid && slot >= 0 && slot < kAutoSlotEnd;
    // Moving would empty its source, so it stops at the normal slots, while copying also accepts
    // autosaves.
    case kToolMoveSource: return valid && slot >= 0 && slot < kNormalSlotCount;
    // A damaged file can't be copied or moved but can still be deleted. Autosaves can't be deleted
    // here; the interrupt save can.
    case kToolDelete:
        return (valid || damaged) && ((slot >= 0 && slot < kNormalSlotCount) || slot == kInterruptSlot);
    // Validity doesn't matter for a target: an empty slot and an occupied one are both accepted,
    // as long as it is a normal slot.
    case kToolCopyTarget:
    case kToolMoveTarget: return slot >= 0 && slot < kNormalSlotCount;
    default: return false;
    }
}

// Ten cards make a page, so slot 37 is on page 3. The interrupt slot is the exception and has page
// 11, which exists only among the load menu's twelve tabs.
std::int32_t SlotPage(std::int32_t slot) { return slot == kInterruptSlot ? 11 : slot / kCardsPerPage; }

std::int32_t PageCellSlot(std::int32_t page, std::int32_t column, std::int32_t row)
{
    // Only the first cell of page 11 holds a save of its own. The other cells get the numbers that
    // follow it, and fill_card leaves those from kSaveSlotCount upwards blank and disabled.
    if (page == 11)
        return column == 0 && row == 0 ? kInterruptSlot : kInterruptSlot + column * kRows + row;
    // Slots run down a column before going to the next one: page 3, column 1, row 2 is 30 + 5 + 2
    // = 37. make_page_grid appends its items in the same order, and the two must stay in step.
    return page * kCardsPerPage + column * kRows + row;
}

std::int32_t DragTool(std::int32_t tool, std::int32_t slot)
{
    // An autosave is never moved out of the ring: dragging one copies it.
    if (slot >= kAutoSlotFirst)
        return kToolCopyTarget;
    // Dragging copies only while one of the copy tools is in hand; with any other tool, or none,
    // it moves.
    switch (tool) {
    case kToolCopySource:
    case kToolCopyTarget: return kToolCopyTarget;
    default: return kToolMoveTarget;
    }
}

std::int32_t TurnPage(std::int32_t page, std::int32_t step, std::int32_t pages, bool stop_at_ends)
{
    // With no pages the clamping below would return -1, so 0 is returned instead.
    if (pages <= 0)
        return 0;
    // These two step values are commands, not distances, and must be caught before the addition.
    if (step == save_load_menu_t::kFirstPage)
        return 0;
    if (step == save_load_menu_t::kLastPage)
        return pages - 1;
    // Overshooting does not carry the remainder over. With 12 pages, page 9 and step 5 give 14,
    // which becomes page 0, or page 11 when stopping at the ends.
    const std::int32_t next = page + step;
    if (next < 0)
        return stop_at_ends ? 0 : pages - 1;
    if (next >= pages)
        return stop_at_ends ? pages - 1 : 0;
    return next;
}

// --- the menu ---

save_load_menu_t::save_load_menu_t(const options_t& o)
    : raw_save_load_menu_t(layout_now(o.mode)), toplevel_menu_t(o.layer), mode_(o.mode),
      is_save_(o.mode == 1 ? 1 : 0), script_(o.script), code_page_(o.code_page),
      switch_requested_(o.switch_requested), first_page_hint_(o.first_page),
      last_normal_page_(std::clamp(o.last_normal_page, 0, 9)), carried_column_(o.carried_column),
      carried_row_(o.carried_row), line_colour_(o.mode == 1 ? 0xFF72869E : 0xFF9B7979)
{
    // A menu asks for the flag of the other mode, since that is where the switch would lead: the
    // save menu looks at the load flag and the load menu at the save flag.
    const int other_flag = is_save_ ? kLoadEnable : kSaveEnable;
    // An explicit request allows switching on any layer. Without one, only a menu of layer 1 may
    // switch, and only while the system flag is set.
    switch_allowed_ = switch_requested_ || (layer_ == 1 && SystemFlag(other_flag) != 0);
    for (auto& state : hotkeys_)
        state = toplevel_local::kKeyHeld;
}

save_load_menu_t::~save_load_menu_t()
{
    // The cursor type belongs to the whole program and outlives the menu, so a menu destroyed with
    // the pointer over the bin has to set it back here.
    if (over_bin_)
        ui::set_cursor_type(1);
    // A widget may outlive the menu for the rest of an input it is handling (the toolkit holds it
    // meanwhile): its drawing hooks, which reach the menu itself, go now. The decision hooks reach
    // the menu through a weak reference and may still be running, so they stay.
    for (auto* grid : {frame_.get(), mode_menu_.get(), tool_menu_.get(), menu_.get()})
        if (grid) {
            grid->DrawItemHook = nullptr;
            grid->AfterDrawHook = nullptr;
        }
    // Entries are null for tabs that were never shown, because pages are made on their first
    // visit.
    for (auto& page : pages_)
        if (page) {
            page->DrawItemHook = nullptr;
            page->AfterDrawHook = nullptr;
        }
}

// Hides the widgets and stops their input but does not release them; they go with the menu object.
// The tab row is not in the list and is left to the base class. Widgets are null when build() has
// not run, and unvisited pages are null too.
void save_load_menu_t::close(bool flag)
{
    for (auto* grid : {frame_.get(), mode_menu_.get(), tool_menu_.get()})
        if (grid) {
            grid->SetVisible(false);
            grid->SetInputEnabled(false);
        }
    for (auto& page : pages_)
        if (page) {
            page->SetVisible(false);
            page->SetInputEnabled(false);
        }
    toplevel_menu_t::close(flag);
}

// Must run before the side menus and the first page are made: both measure their texts with these
// fonts.
void save_load_menu_t::make_fonts()
{
    for (int i = 0; i < kCardTextCount; ++i)
        card_fonts_[i] = make_font(card_fonts[i]);
    message_font_ = make_font(message_font);
    menu_font_ = make_font(menu_font);
}

// Must run before make_frame and make_mode_menu, which need the title image's width and height to
// place the title and the menu under it.
void save_load_menu_t::load_images()
{
    image_new_ = menu2::LoadMenuImage(L"new");
    image_quick_ = menu2::LoadMenuImage(L"quick");
    image_title_ = menu2::LoadMenuImage(is_save_ ? L"save" : L"load");
    image_bin_ = menu2::LoadMenuImage(L"bin");
    const float s = float(scale);
    title_y_ = float(title_top);
    // Images are drawn at the plain screen scale, not at the layout unit. Without a bin image the
    // rectangle is all zero, and as its right and bottom edges are exclusive it contains no point.
    const float bin_w = float(ui::texture_width(image_bin_)) * s, bin_h = float(ui::texture_height(image_bin_)) * s;
    bin_ = BinRect(*this, image_bin_ != nullptr, bin_w, bin_h);
}

// The frame is only scenery: it has one title item, takes no input and shows no cursor. It lies
// behind everything else, and its hook adds the overlay once its items are drawn.
void save_load_menu_t::make_frame()
{
    frame_ = std::make_shared<menu2::CMenu2>(float(frame_x), float(frame_y), float(frame_w), float(frame_h));
    grid_lines_ = FrameGridLines(*this);
    auto appearance =
        std::make_shared<frame_appearance_t>(float(frame_w), float(frame_h), grid_lines_, line_colour_);
    frame_->frame = appearance;
    frame_->SetFont(frame_font, 8);
    frame_->SetFixedCellSize(float(tab_w), 0.0f);
    frame_->show_scroll_bars = false;
    frame_->show_arrows = false;
    frame_->show_cursor = false;
    frame_->pointer_flag = 0;
    frame_->SetInsertionColumn(0);
    frame_->AppendItem(menu2::CMenu2Item(0x101A, save_text(28), kTitleColour, any::CAny(std::int32_t(0))));
    frame_->SetInputEnabled(false);
    // This hook holds a plain this, as the other drawing hooks do. That is why the destructor
    // clears them: a widget can outlive the menu.
    frame_->AfterDrawHook = [this](menu2::CMenu2& widget, bool frame_pass) {
        if (frame_pass)
            return;
        draw_frame_overlay();
        // Each widget of the menu carries this same test, because the order in the group changes
        // as the input moves. The carried card must come after whichever is drawn last, or another
        // widget would cover it.
        if (drawn_last(widget))
            draw_drag();
    };
    // The title image stands centred over the gap left of the frame.
    menu2::AppearancePlacement at;
    at.x = float(frame_x);
    at.y = float(frame_y);
    // The difference of the inner and outer left edges is the width of the left border, which
    // TitleLeft needs along with the drawn width.
    const float border = appearance->GetRect(at).left - appearance->GetOuterRect(at).left;
    const float title_w = float(ui::texture_width(image_title_)) * float(scale);
    title_x_ = float(TitleLeft(*this, title_w, border));
}

void save_load_menu_t::make_mode_menu()
{
    auto measure = [this](const std::wstring& text) { return measure_width(menu_font_, text); };
    const int height = menu_font_ ? menu_font_->pixel_height() : 0;
    // A null measure function tells LabelAllowance that the font is missing, and it then estimates
    // from the number of graphemes. Passing the lambda regardless would report a width of 0
    // instead.
    const float allowance = LabelAllowance(*this, {main_text(120), main_text(121)}, menu_font_ ? std::function<int(const std::wstring&)>(measure) : nullptr,
                                           height);
    const float title_h = float(ui::texture_height(image_title_)) * float(scale);
    mode_menu_ = std::make_shared<menu2::CMenu2>(float(SideMenuLeft(*this, allowance)),
                                                 float(ModeMenuTop(*this, image_title_ != nullptr, title_h)),
                                                 FLT_MIN, FLT_MIN);
    std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
    mode_menu_->SelectHook = side_menu_select(weak, &save_load_menu_t::choose_mode);
    if (menu_font_)
        mode_menu_->SetFont(menu_font_);
    mode_menu_->SetWrap(false, true);
    mode_menu_->SetInsertionColumn(0);
    const std::uint32_t own = is_save_ ? 1u : 0u;
    // Value 2 is the row that is neither save nor load; it is always white and enabled. The other
    // two get the extra bit 0x10 when switching isn't allowed, the same bit make_page_grid gives
    // to disabled cards. The own mode keeps its title colour even then.
    auto add = [&](std::uint32_t text, std::int32_t value, bool own_mode) {
        std::uint32_t flags = 0x10000, colour = kWhite;
        if (value != 2) {
            if (own_mode)
                colour = kTitleColour;
            if (!switch_allowed_) {
                flags = 0x10010;
                colour = own_mode ? kTitleColour : kGrey;
            }
        }
        mode_menu_->AppendItem(menu2::CMenu2Item(flags, main_text(text), colour, any::CAny(value)));
    };
    add(120, 1, own == 1);
    add(121, 0, own == 0);
    add(226, 2, false);
    // The cursor starts on the mode one could switch to: row 1 (load) in the save menu, row 0
    // (save) in the load menu. If switching isn't allowed it starts on row 2, the only enabled
    // one.
    mode_menu_->SetCursor({0, switch_allowed_ ? (is_save_ ? 1 : 0) : 2}, false);
    // While a card is carried, a mouse decision is answered with -1 instead of INPUT_NONE, so that
    // letting go of the card over this menu doesn't choose a row. Keys are not affected.
    mode_menu_->InputFilterHook = [weak](menu2::CMenu2&, menu2::Input_ID id, bool, bool from_mouse, bool) {
        auto self = std::static_pointer_cast<save_load_menu_t>(weak.lock());
        if (self && self->drag_source() >= 0 && from_mouse && id == menu2::INPUT_DECIDE)
            return menu2::Input_ID(-1);
        return menu2::INPUT_NONE;
    };
    mode_menu_->AfterDrawHook = [this](menu2::CMenu2& widget, bool frame_pass) {
        if (!frame_pass && drawn_last(widget))
            draw_drag();
    };
}

void save_load_menu_t::make_tool_menu()
{
    auto measure = [this](const std::wstring& text) { return measure_width(menu_font_, text); };
    const int height = menu_font_ ? menu_font_->pixel_height() : 0;
    const float allowance = LabelAllowance(*this, {save_text(34), save_text(35), save_text(36)},
                                           menu_font_ ? std::function<int(const std::wstring&)>(measure) : nullptr, height);
    tool_menu_ = std::make_shared<menu2::CMenu2>(float(SideMenuLeft(*this, allowance)), float(tool_top), FLT_MIN,
                                                 FLT_MIN);
    tool_menu_->SelectHook = side_menu_select(weak_from_this(), &save_load_menu_t::choose_tool);
    if (menu_font_)
        tool_menu_->SetFont(menu_font_);
    tool_menu_->SetWrap(false, true);
    tool_menu_->pointer_flag = 0;
    tool_menu_->SetInsertionColumn(0);
    // The values 1 to 3 take the texts 34 to 36, the same three that were measured for the
    // allowance above.
    for (std::int32_t value = 1; value <= 3; ++value)
        tool_menu_->AppendItem(
            menu2::CMenu2Item(0x10000, save_text(std::uint32_t(33 + value)), kWhite, any::CAny(value)));
    // The filter is copied from the mode menu, so make_mode_menu must have run before.
    tool_menu_->InputFilterHook = mode_menu_->InputFilterHook;
    tool_menu_->DrawItemHook = [this](menu2::CMenu2& menu, const menu2::CMenu2Item::SDrawParam& param) {
        draw_tool_item(menu, &param);
    };
    tool_menu_->AfterDrawHook = [this](menu2::CMenu2& widget, bool frame_pass) {
        if (!frame_pass && drawn_last(widget))
            draw_drag();
    };
}

void save_load_menu_t::setup_tab_row()
{
    menu2::CMenu2& tabs_row = *menu_;
    tabs_row.SetPosition(tab_row_x, tab_row_y);
    tabs_row.SetSize(float(tab_row_w), float(tab_h));
    tabs_row.SetColumnCount(tabs);
    tabs_row.SetFixedCellSize(float(tab_w), float(tab_h));
    tabs_row.SetFont(frame_font, 8);
    tabs_row.show_frame = false;
    tabs_row.show_scroll_bars = false;
    tabs_row.show_arrows = false;
    tabs_row.SetWrap(true, false);
    tabs_row.pointer_flag = 0;
    for (std::int32_t page = 0; page < tabs; ++page) {
        std::wstring text;
        // The ten normal tabs put their own text into the common pattern 23, so page 3 inserts
        // text 13. The two further tabs of the load menu have complete texts.
        if (page < 10)
            text = SaveTableText(23, "s", {{save_text(std::uint32_t(10 + page)), 0, true}});
        else
            text = save_text(page == 10 ? 29 : 30);
        tabs_row.SetInsertionColumn(page);
        menu2::CMenu2Item item(0x11000, text, kWhite, any::CAny(page));
        // show_page recolours only the entries 0 and 1 when the page changes, so this third colour
        // stays as it is set here.
        item.colours[2] = 0xFF7F7F7F;
        tabs_row.AppendItem(std::move(item));
    }
    std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
    // The frame-by-frame work of the whole menu hangs on the tab row's advance; the other widgets
    // set no such hook.
    tabs_row.AdvanceHook = [weak](menu2::CMenu2&, double) {
        if (auto self = std::static_pointer_cast<save_load_menu_t>(weak.lock()))
            self->advance_frame();
    };
    tabs_row.CursorChangedHook = [weak](menu2::CMenu2&, menu2::GridT cursor) {
        // A card carried onto another tab shows that page at once.
        auto self = std::static_pointer_cast<save_load_menu_t>(weak.lock());
        // Without a carried card, moving the tab cursor shows nothing here. The comparison also
        // ends the exchange with show_page, which sets page_ before it moves the tab cursor.
        if (self && self->drag_source() >= 0 && cursor.column != self->current_page())
            self->show_page(cursor.column);
    };
    tabs_row.InputFilterHook = [weak](menu2::CMenu2&, menu2::Input_ID id, bool repeat, bool from_mouse, bool probe) {
        auto self = std::static_pointer_cast<save_load_menu_t>(weak.lock());
        // The last argument tells page_input where the input came from: true for the tab row,
        // false for a page grid.
        return self ? self->page_input(id, repeat, from_mouse, probe, true) : menu2::INPUT_NONE;
    };
    tabs_row.DrawItemHook = [this](menu2::CMenu2& menu, const menu2::CMenu2Item::SDrawParam& param) {
        draw_tab_item(menu, &param);
    };
    tabs_row.AfterDrawHook = [this](menu2::CMenu2& widget, bool frame_pass) {
        if (!frame_pass && drawn_last(widget))
            draw_drag();
    };
}

// Sets the two slots that get the "new" mark. They are kept apart, so one autosave and one other
// save can carry it at the same time. Must run before cards are filled, since fill_card compares
// against both.
void save_load_menu_t::find_newest()
{
    // The quick slot never counts as the newest save.
    newest_ = NewestSaveSlot(1, kNormalSlotCount);
    const SaveSlotInfo& interrupt = GetSaveSlotInfo(kInterruptSlot);
    // The test for a negative newest_ comes first, so no slot -1 is looked up when there is no
    // normal save. The comparison is strict: at equal times the normal slot keeps the mark.
    if (interrupt.valid && (newest_ < 0 || CompareFileTime(reinterpret_cast<const FILETIME*>(&interrupt.time),
                                                           reinterpret_cast<const FILETIME*>(
                                                               &GetSaveSlotInfo(newest_).time)) > 0))
        newest_ = kInterruptSlot;
    newest_auto_ = NewestSaveSlot(kAutoSlotFirst, kAutoSlotEnd);
}

// Runs after construction, not in the constructor, because weak_from_this() gives an empty pointer
// until a shared_ptr owns the menu. The order matters: fonts and images first, then the widgets
// that measure them, then the newest slots, then the first page, whose cards use all of these.
void save_load_menu_t::build(std::int32_t start_page)
{
    for (auto& state : hotkeys_)
        state = toplevel_local::kKeyHeld;
    UpdateSaveMenuItems(nullptr);
    make_fonts();
    load_images();
    make_frame();
    make_mode_menu();
    make_tool_menu();
    setup_tab_row();
    // Every tab gets an empty place, and show_page makes the grid on the first visit. Thumbnails
    // are thus loaded only for pages that are really shown.
    pages_.assign(std::size_t(tabs), nullptr);

    // The frame lies behind; the tab row, the side menus and the pages form one group in front.
    menu2::CWidgets& registry = menu2::CWidgets::GetInstance();
    registry.BringToFront(menu_.get());
    registry.JoinGroup(mode_menu_.get(), menu_.get());
    registry.JoinGroup(tool_menu_.get(), menu_.get());

    find_newest();
    const bool hinted = start_page >= 0;
    // A hint is any page from 0 up; a negative one means to open at the newest save, or at page 0
    // when there is none.
    std::int32_t first = hinted ? start_page : (newest_ >= 0 ? SlotPage(newest_) : 0);
    // The clamp is needed even without a hint: if the interrupt save is the newest, SlotPage gives
    // 11, and the save menu with its 10 tabs opens at page 9.
    first = std::clamp(first, 0, tabs - 1);
    show_page(first);
    menu2::CMenu2* grid = page_grid(first);
    // Who gets the input first depends on the hint: without one the page grid comes to the front,
    // with one the mode menu does, further below.
    if (!hinted && grid) {
        registry.MoveToGroupFront(grid);
        grid->pointer_flag = 1;
    }
    menu_->SetCursor({first, 0}, false);
    // A carried cell counts only when both its column and its row are known.
    if (grid && carried_column_ >= 0 && carried_row_ >= 0)
        grid->SetCursor({carried_column_, carried_row_}, false);
    message_ = idle_message_text();
    if (hinted) {
        registry.MoveToGroupFront(mode_menu_.get());
        mode_menu_->pointer_flag = 0;
    }
    colour_tool_buttons();
}

// Works out everything about a card that drawing needs: state, picture, texts and their places. It
// is also the rule for enabling, so a card has to be filled again when the tool or the slot's file
// changes.
void save_load_menu_t::fill_card(save_card_t& card, std::int32_t slot)
{
    // Starting from an empty card drops the picture, mark and texts of an earlier fill.
    card = save_card_t{};
    card.slot = slot;
    if (slot >= kSaveSlotCount) {
        card.valid = 0;
        card.enabled = 0;
        return;
    }
    SaveSlotInfo info;
    card.valid = get_slot_info(slot, info) ? 1 : 0;
    std::wstring caption;
    if (card.valid) {
        D3DTexture* texture = nullptr;
        bool mosaic = false;
        // The texture comes back as a raw pointer with a reference to be dealt with. On success
        // the card adopts it; if the call fails but still hands one over, it is released here, or
        // it would leak.
        if (LoadKeptThumbnail(slot, &texture, &mosaic, unsigned(code_page_), &caption) == 0 && texture) {
            card.thumbnail = ui::adopt_texture(texture);
            card.mosaic = mosaic ? 1 : 0;
        } else if (texture) {
            texture->Release();
        }
        // Cut with the same font the caption is drawn in, otherwise the measured width would not
        // match.
        caption = FitCaption(caption, caption_allowance,
                             [this](const std::wstring& t) { return measure_width(card_fonts_[kCardCaption], t); });
    }
    // A slot is damaged only when it is not valid; an empty slot is neither.
    const bool damaged = !card.valid && slot < kSaveSlotCount && GetSaveSlotInfo(slot).damaged;
    card.enabled = SaveCardEnabled(tool_, slot, card.valid != 0, is_slot_usable(slot, info), damaged) ? 1 : 0;
    // The quick slot is tested first, so its mark can't be replaced by the "new" one.
    if (slot == 0)
        card.mark = kMarkQuick;
    else if (slot == newest_ || slot == newest_auto_)
        card.mark = kMarkNew;
    wchar_t number[16];
    // Slots count from 0 but are shown from 1: slot 0 reads 001 and slot 36 reads 037. Sixteen
    // characters hold any 32-bit number with its terminator.
    swprintf(number, 16, L"%03d", slot + 1);
    card.texts[kCardNumber].text = number;
    // A damaged file says so, with its file's time, where an empty slot says "No data".
    card.texts[kCardHeader].text = card.valid ? SaveHeaderCaption(info.header)
                                              : (damaged ? DamagedSlotText() : std::wstring(save_text(22)));
    card.texts[kCardCaption].text = card.valid ? caption : std::wstring();
    card.texts[kCardDate].text = card.valid || damaged ? SaveTimeText(GetSaveSlotInfo(slot).time)
                                                       : std::wstring(save_text(21));
    // The label text is only the fallback for a missing mark image, so a card has one or the
    // other.
    if (card.mark == kMarkQuick) {
        card.mark_image = image_quick_;
        if (!image_quick_)
            card.texts[kCardLabel].text = save_text(26);
    } else if (card.mark == kMarkNew) {
        card.mark_image = image_new_;
        if (!image_new_)
            card.texts[kCardLabel].text = save_text(27);
    }
    if (!card.thumbnail) {
        // The flag is set whether or not the image loads, so a missing file is tried once and not
        // again for each empty card. All such cards share the one image.
        if (!empty_loaded_) {
            empty_loaded_ = true;
            image_empty_ = menu2::LoadMenuImage(L"thumbnail_empty");
        }
        card.thumbnail = image_empty_;
        card.mosaic = 0;
    }
    for (int i = 0; i < kCardTextCount; ++i) {
        // A missing font or an empty text counts as size 0 x 0, and the place is still computed.
        // Places are relative to the card's corner, so they hold wherever the card is drawn, also
        // while it is dragged.
        SIZE extent{0, 0};
        if (card_fonts_[i] && !card.texts[std::size_t(i)].text.empty())
            extent = card_fonts_[i]->measure(card.texts[std::size_t(i)].text.c_str(), -1, 0);
        const card_text_place_t place = CardTextPlace(*this, i, float(extent.cx), float(extent.cy));
        card.texts[std::size_t(i)].x = place.x;
        card.texts[std::size_t(i)].y = place.y;
    }
}

// Makes the grid of one page and fills its ten cards, reading the slots anew each time. Each item
// carries its slot number as its value, and that number is the link to cards_ when it is drawn.
std::shared_ptr<menu2::CMenu2> save_load_menu_t::make_page_grid(std::int32_t page)
{
    auto grid = std::make_shared<menu2::CMenu2>(float(grid_x), float(grid_y), float(grid_w), float(grid_h));
    std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
    grid->SelectHook = [weak](menu2::CMenu2& menu, bool decided, const menu2::GridT*, bool) {
        auto self = std::static_pointer_cast<save_load_menu_t>(weak.lock());
        if (!self)
            return;
        resync_toplevel_input();
        if (!decided) {
            self->cancel();
            return;
        }
        const menu2::GridT cursor = menu.GetCursor();
        self->choose_cell(cursor.column, cursor.row);
    };
    grid->SetColumnCount(kColumns);
    grid->SetFixedCellSize(float(card_w), float(card_h));
    grid->SetWrap(false, false);
    grid->pointer_flag = 0;
    grid->SetFont(card_fonts[kCardCaption], 8);
    grid->show_frame = false;
    grid->show_scroll_bars = false;
    grid->show_arrows = false;
    for (std::int32_t column = 0; column < kColumns; ++column) {
        // Items are appended to the insertion column, so the column is the outer loop, as in
        // PageCellSlot.
        grid->SetInsertionColumn(column);
        for (std::int32_t row = 0; row < kRows; ++row) {
            const std::int32_t slot = PageCellSlot(page, column, row);
            save_card_t& card = cards_[slot];
            fill_card(card, slot);
            const std::uint32_t colour = card.enabled ? kWhite : kGrey;
            // The flag 0x10 goes with the grey colour: the flag disables the item, the colour only
            // shows it.
            grid->AppendItem(menu2::CMenu2Item(card.enabled ? 0u : 0x10u, card.texts[kCardHeader].text, colour,
                                               any::CAny(slot)));
        }
    }
    grid->InputFilterHook = [weak](menu2::CMenu2&, menu2::Input_ID id, bool repeat, bool from_mouse, bool probe) {
        auto self = std::static_pointer_cast<save_load_menu_t>(weak.lock());
        return self ? self->page_input(id, repeat, from_mouse, probe, false) : menu2::INPUT_NONE;
    };
    grid->DrawItemHook = [this](menu2::CMenu2&, const menu2::CMenu2Item::SDrawParam& param) {
        const std::int32_t slot = param.item ? param.item->value.as_int(-1) : -1;
        // A card may be missing, as after refresh_after_operation has cleared them; then nothing
        // is drawn. A null item gives -1, which no card has, so param.item can be used below.
        auto it = cards_.find(slot);
        if (it == cards_.end())
            return;
        // The rectangle last drawn is kept with the card, in back-buffer pixels, in the order x,
        // y, width, height.
        it->second.drawn[0] = param.x;
        it->second.drawn[1] = param.y;
        it->second.drawn[2] = param.width;
        it->second.drawn[3] = param.height;
        const std::uint32_t colour = param.item->colours[param.state == 2 ? 2 : 0];
        // A caption too long for its card stays inside it.
        if (param.clip)
            param.clip->set(RECT{LONG(param.x), LONG(param.y), LONG(param.x + param.width), LONG(param.y + param.height)});
        draw_card(it->second, param.x, param.y, param.width, param.height, param.state, colour, false);
    };
    grid->AfterDrawHook = [this](menu2::CMenu2& widget, bool frame_pass) {
        if (!frame_pass && drawn_last(widget))
            draw_drag();
    };
    // A page made later has to join the tab row's group as well, or it would not be ordered
    // together with the tab row and the side menus.
    menu2::CWidgets::GetInstance().JoinGroup(grid.get(), menu_.get());
    return grid;
}

// Changes the page and takes the cursor cell along, so row 3 stays row 3. The old grid is hidden
// but kept, with its cards, for the next visit. Asking for the shown page or one out of range does
// nothing.
void save_load_menu_t::show_page(std::int32_t page)
{
    if (page == page_ || page < 0 || page >= tabs)
        return;
    menu2::GridT cell{0, 0};
    bool was_front = false;
    if (menu2::CMenu2* old = page_grid(page_)) {
        cell = old->GetCursor();
        was_front = menu2::CWidgets::GetInstance().GetFront() == old;
        old->SetVisible(false);
        old->SetInputEnabled(false);
    }
    // On the first call there may be no earlier page, and then there is no tab to turn back to
    // white.
    if (menu2::CMenu2Item* tab = menu_->GetItem({page_, 0}))
        tab->colours[0] = tab->colours[1] = kWhite;
    page_ = page;
    // Only pages 0 to 9 are remembered, the ones that the save menu has too.
    if (page < 10)
        last_normal_page_ = page;
    if (!pages_[std::size_t(page)])
        pages_[std::size_t(page)] = make_page_grid(page);
    menu2::CMenu2& grid = *pages_[std::size_t(page)];
    grid.SetVisible(true);
    grid.SetInputEnabled(true);
    grid.SetCursor(cell, false);
    // The new grid comes to the front only if the old one was there. When the page is turned from
    // the tab row, the input stays with the tab row.
    if (was_front)
        menu2::CWidgets::GetInstance().MoveToGroupFront(&grid);
    if (menu2::CMenu2Item* tab = menu_->GetItem({page, 0}))
        tab->colours[0] = tab->colours[1] = kTitleColour;
    if (menu_->GetCursor().column != page)
        menu_->SetCursor({page, 0}, false);
}

// Returns null for a number out of range, including a negative page_, and for a page not visited
// yet, so callers must check.
menu2::CMenu2* save_load_menu_t::page_grid(std::int32_t page) const
{
    return page >= 0 && std::size_t(page) < pages_.size() ? pages_[std::size_t(page)].get() : nullptr;
}

const save_card_t* save_load_menu_t::card(std::int32_t slot) const
{
    auto it = cards_.find(slot);
    return it == cards_.end() ? nullptr : &it->second;
}

// Returns -1 without a grid or a cursor. The result comes from the cell alone and says nothing
// about whether the slot holds a save or is enabled.
std::int32_t save_load_menu_t::cursor_slot() const
{
    menu2::CMenu2* grid = page_grid(page_);
    if (!grid)
        return -1;
    const menu2::GridT c = grid->GetCursor();
    return c.column < 0 || c.row < 0 ? -1 : PageCellSlot(page_, c.column, c.row);
}

// Throws away all grids and makes only the shown one again, with the same cursor cell and place in
// front. The others are made anew on their next visit, which is how they pick up a changed tool or
// changed files.
void save_load_menu_t::drop_pages()
{
    menu2::CMenu2* shown = page_grid(page_);
    const menu2::GridT cell = shown ? shown->GetCursor() : menu2::GridT{0, 0};
    const bool was_front = shown && menu2::CWidgets::GetInstance().GetFront() == shown;
    for (auto& page : pages_)
        if (page) {
            // The toolkit may still hold a grid whose input is being handled, so it is silenced
            // and hidden before the menu lets go of it.
            page->DrawItemHook = nullptr;
            page->AfterDrawHook = nullptr;
            page->SetVisible(false);
            page->SetInputEnabled(false);
            page.reset();
        }
    if (page_ < 0)
        return;
    // Making the grid fills its cards again, so the state of the slots is read at this point.
    pages_[std::size_t(page_)] = make_page_grid(page_);
    menu2::CMenu2& grid = *pages_[std::size_t(page_)];
    grid.SetCursor(cell, false);
    if (was_front)
        menu2::CWidgets::GetInstance().MoveToGroupFront(&grid);
}

// Belongs before drop_pages, not after it: clearing the cards once the grid is rebuilt would leave
// its cells undrawn. The newest slots are found again first, because the new cards take their
// marks from them.
void save_load_menu_t::refresh_after_operation()
{
    cards_.clear();
    find_newest();
}

// --- the two menus ---

bool save_load_menu2_t::get_slot_info(std::int32_t slot, SaveSlotInfo& out)
{
    // Slots out of range give false and a blank record in which only the header's size and version
    // are set, so the caller never reads leftovers of an earlier slot.
    if (slot >= 0 && slot < kSaveSlotCount) {
        out = GetSaveSlotInfo(slot);
        return out.valid;
    }
    out = SaveSlotInfo{};
    out.header.size = 272;
    out.header.version = 6;
    return false;
}

// The comma expression sets the mode in the constructor's own copy before the base class sees it,
// so the class and its mode agree whatever the caller passed.
save_menu_t::save_menu_t(options_t options) : save_load_menu2_t((options.mode = 1, options)) {}

// An empty slot is as good as a used one for saving. Autosaves and the interrupt slot are not open
// to the player's own saves.
bool save_menu_t::is_slot_usable(std::int32_t slot, const SaveSlotInfo&)
{
    return slot >= 0 && slot < kNormalSlotCount;
}

void save_menu_t::on_slot_chosen(std::int32_t slot)
{
    if (slot < 0) {
        close(false);
        return;
    }
    // Set before the call, because on_step_result puts it back to -1 when saving fails.
    saving_slot_ = slot;
    // The layer is copied, since the menu may be gone when the result arrives. Layer 1 then closes
    // the system menu without needing the menu object; any other layer closes the menu itself if
    // it still exists.
    const std::uint8_t layer = layer_;
    SaveAndNotify(slot, 0, layer_, 0, 0, 0, on_step_result(true, [layer](save_load_menu_t* self) {
                      if (layer == 1)
                          close_system_menu(false);
                      else if (self)
                          self->close(false);
                  }));
}

load_menu_t::load_menu_t(options_t options) : save_load_menu2_t((options.mode = 0, options)) {}

// Unlike saving, loading needs a valid file, but every kind of slot will do, autosaves and the
// interrupt save included.
bool load_menu_t::is_slot_usable(std::int32_t slot, const SaveSlotInfo& info)
{
    return slot >= 0 && slot < kSaveSlotCount && info.valid;
}

void load_menu_t::on_slot_chosen(std::int32_t slot)
{
    if (slot < 0) {
        close(false);
        return;
    }
    // Marks the load as under way; a failed result puts it back to -1.
    loading_slot_ = slot;
    LoadAndNotify(slot, 0, layer_, 0, 0, 0, on_step_result(false, [](save_load_menu_t* self) {
                      close_system_menu(true);
                      // A script's load menu is not of the system layer; the loaded game starts without it.
                      if (self)
                          self->close(true);
                  }),
                  load_and_notify_t{code_page_, 0});
}

// Wraps the end of a save or load so that it can arrive after the menu is gone. On success done
// always runs, with a null pointer if there is no menu left, so done must check it.
std::function<void(std::int32_t)> save_load_menu_t::on_step_result(bool saving,
                                                                   std::function<void(save_load_menu_t*)> done)
{
    std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
    return [weak, saving, done = std::move(done)](std::int32_t result) {
        auto self = std::static_pointer_cast<save_load_menu_t>(weak.lock());
        // On failure only the pending slot is cleared. The menu stays open and another slot can be
        // chosen.
        if (result != 0) {
            if (self)
                (saving ? self->saving_slot_ : self->loading_slot_) = -1;
            return;
        }
        // The shared pointer locked above lives until done returns, so the menu stays valid even
        // if done closes the system menu first.
        done(self.get());
    };
}

// --- opening ---

std::shared_ptr<save_load_menu_t> PushSaveLoadMenu(const save_load_menu_t::options_t& options)
{
    std::shared_ptr<save_load_menu_t> menu;
    if (options.mode == 1)
        menu = std::make_shared<save_menu_t>(options);
    else
        menu = std::make_shared<load_menu_t>(options);
    // build() needs the shared pointer made above, and it runs before the push so that the menu
    // enters the list complete.
    menu->build(options.first_page);
    push_toplevel_menu(menu);
    return menu;
}

// Finds the first menu of layer 0 with that mode, or null. Menus of the system layer are passed
// over even if their mode fits.
std::shared_ptr<save_load_menu_t> find_script_save_load_menu(std::uint32_t mode)
{
    for (const auto& menu : toplevel_menus()) {
        auto* found = dynamic_cast<save_load_menu_t*>(menu.get());
        if (found && found->layer() == 0 && found->mode() == mode)
            return std::static_pointer_cast<save_load_menu_t>(menu);
    }
    return nullptr;
}

// Counts menus of every layer, unlike is_script_save_load_menu_open, which looks at layer 0 only.
bool is_save_load_menu_open()
{
    const auto& menus = toplevel_menus();
    return std::any_of(menus.begin(), menus.end(),
                       [](const auto& m) { return dynamic_cast<save_load_menu_t*>(m.get()) != nullptr; });
}

bool is_script_save_load_menu_open()
{
    const auto& menus = toplevel_menus();
    return std::any_of(menus.begin(), menus.end(), [](const auto& m) {
        return dynamic_cast<save_load_menu_t*>(m.get()) != nullptr && m->layer() == 0;
    });
}

bool open_save_menu(bool from_script, bool allow_switch)
{
    // Only a menu of layer 0 blocks the opening, also when the new one would be of layer 1. One
    // already open on the system layer does not.
    if (is_script_save_load_menu_open())
        return false;
    save_load_menu_t::options_t options;
    options.layer = from_script ? 0 : 1;
    options.script = 1;
    options.mode = 1;
    options.switch_requested = allow_switch;
    PushSaveLoadMenu(options);
    return true;
}

bool open_load_menu(bool from_script)
{
    // Either kind blocks: an open script save menu also keeps the load menu from opening.
    if (is_script_save_load_menu_open())
        return false;
    save_load_menu_t::options_t options;
    options.layer = from_script ? 0 : 1;
    options.script = 1;
    options.mode = 0;
    PushSaveLoadMenu(options);
    return true;
}

// Opens without looking for a menu already there, so it always returns true. Any mode other than 1
// opens the load menu.
bool open_system_save_load_menu(int mode)
{
    save_load_menu_t::options_t options;
    options.layer = 1;
    options.script = 0;
    options.mode = mode == 1 ? 1u : 0u;
    PushSaveLoadMenu(options);
    return true;
}
