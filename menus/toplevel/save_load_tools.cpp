// The save and load menus' behaviour: page tabs and page turning, the tools acting on slots
// (copy, move, delete), dragging a card onto a card or the bin, the hotkeys and switching between
// the two menus.
#include "menus/toplevel/messagebox.h"
#include "menus/toplevel/save_load_menu.h"
#include "menus/toplevel/save_steps.h"
#include "menus/toplevel/toplevel_local.h"

#include "locale/language/localized_texts.h"
#include "menus/save/thumbnails.h"
#include "script_scene/system_flags.h"
#include "ui/menu2/menu2.h"
#include "ui/ui_host.h"

#include <windows.h>

#include <cmath>
#include <functional>

namespace {

// Tint of the active tool's button, with alpha in the top byte; the remaining buttons take kWhite.
constexpr std::uint32_t kLitColour = 0xFF7FF4FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// Keys 1-9, 0 and minus choose page tabs 1-11; Delete deletes the card under the cursor.
constexpr int kHotkeys[12] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', VK_OEM_MINUS, VK_DELETE};
// Pointer travel that turns a press into a drag, so a slightly shaky click still counts as a
// click.
constexpr float kDragDistance = 16.0f;

// Indexes the slot table without a range check, so callers test the slot first (slot_has_data or
// slot_deletable). An empty slot gives an empty string.
std::wstring slot_caption(std::int32_t slot)
{
    const SaveSlotInfo& info = GetSaveSlotInfo(slot);
    if (info.valid)
        return SaveHeaderCaption(info.header);
    return info.damaged ? DamagedSlotText() : std::wstring();
}

// The range tests stand before the table lookup, so -1 (no slot) can be passed in and simply
// answers false.
bool slot_has_data(std::int32_t slot) { return slot >= 0 && slot < kSaveSlotCount && GetSaveSlotInfo(slot).valid; }

// A damaged file can still be deleted.
bool slot_deletable(std::int32_t slot)
{
    return slot_has_data(slot) || (slot >= 0 && slot < kSaveSlotCount && GetSaveSlotInfo(slot).damaged);
}

} // namespace

// The tab row's columns are the page numbers. Without a cell the decision applies to the column
// the row's cursor stands on.
void save_load_menu_t::on_decide(menu2::CMenu2&, bool accepted, const menu2::GridT* cell, bool)
{
    if (!accepted) {
        cancel();
        return;
    }
    const std::int32_t page = cell ? cell->column : menu_->GetCursor().column;
    if (page < 0 || page >= tabs) {
        PlayToplevelSound(L"se003");
        return;
    }
    PlayToplevelSound(L"se001");
    show_page(page);
}

void save_load_menu_t::choose_cell(std::int32_t column, std::int32_t row)
{
    if (column < 0 || row < 0)
        return;
    choose_slot(PageCellSlot(page_, column, row));
}

// Gate for a card choice: a slot without a card, or with one disabled under the current tool, is
// refused by sound alone. With no tool the choice goes to the save or load menu's own
// on_slot_chosen; otherwise the tool takes it. A drop does not come through here, so act_on_slot
// makes its own checks.
void save_load_menu_t::choose_slot(std::int32_t slot)
{
    const save_card_t* chosen = card(slot);
    if (!chosen || !chosen->enabled) {
        PlayToplevelSound(L"se003");
        return;
    }
    if (tool_ == kToolNone) {
        on_slot_chosen(slot);
        return;
    }
    act_on_slot(slot);
}

// Every change of tool clears the chosen source, so code entering a target stage must set
// acting_slot_ after this call, not before. The pages are dropped because whether a card is
// enabled depends on the tool.
void save_load_menu_t::set_tool(std::int32_t tool)
{
    tool_ = tool;
    acting_slot_ = -1;
    // The five tools have consecutive prompts: tool 1 shows text 37, tool 5 text 41. A missing
    // text gives an empty message, and no tool gives the menu's idle message.
    message_ = tool >= kToolCopySource && tool <= kToolMoveTarget
                   ? std::wstring(get_localized_text(LocalizedTextSaveload, std::uint32_t(36 + tool))
                                      ? get_localized_text(LocalizedTextSaveload, std::uint32_t(36 + tool))
                                      : L"")
                   : idle_message_text();
    colour_tool_buttons();
    drop_pages();
}

void save_load_menu_t::colour_tool_buttons()
{
    if (!tool_menu_)
        return;
    // Copy and move run in two stages but have one button each, so the target stage lights the
    // source stage's button.
    const std::int32_t lit = tool_ == kToolCopyTarget ? kToolCopySource : tool_ == kToolMoveTarget ? kToolMoveSource : tool_;
    for (std::int32_t row = 0; row < tool_menu_->GetItemCount(); ++row) {
        menu2::CMenu2Item* item = tool_menu_->GetItem({0, row});
        if (!item)
            continue;
        const std::uint32_t colour = item->value.as_int(0) == lit ? kLitColour : kWhite;
        // An unchanged item keeps its revision, so a new revision number stands for a real colour
        // change.
        if (item->colours[0] != colour) {
            item->colours[0] = item->colours[1] = colour;
            // Halves red, green and blue and keeps alpha. The mask removes the bit that each
            // channel's shift pushes into its neighbour: 0xFF7FF4FF becomes 0xFF3F7A7F.
            item->colours[2] = ((colour >> 1) & 0x7F7F7Fu) | (colour & 0xFF000000u);
            // The revision skips 0 when it wraps round.
            item->revision = item->revision + 1 == 0 ? 1 : item->revision + 1;
        }
    }
}

// Tools cannot change during a drag, since the drop returns to the tool saved when the drag began.
void save_load_menu_t::choose_tool(std::int32_t tool)
{
    if (tool < kToolCopySource || tool > kToolDelete || drag_.source >= 0) {
        PlayToplevelSound(L"se003");
        return;
    }
    const std::int32_t lit = tool_ == kToolCopyTarget ? kToolCopySource : tool_ == kToolMoveTarget ? kToolMoveSource : tool_;
    PlayToplevelSound(L"se001");
    // Choosing the lit tool again turns it off, also from its second stage: with tool 4 (copy
    // target), button 1 gives no tool, while button 2 starts a move.
    set_tool(tool == lit ? kToolNone : tool);
}

void save_load_menu_t::choose_mode(std::int32_t value)
{
    if (value == 2) {
        cancel();
        return;
    }
    // The row of the menu's own mode serves as a way out of a tool; with no tool active there is
    // nothing to do and it is refused.
    if (value == std::int32_t(mode_)) {
        if (tool_ != kToolNone) {
            PlayToplevelSound(L"se001");
            set_tool(kToolNone);
            return;
        }
        PlayToplevelSound(L"se003");
        return;
    }
    if ((value == 0 || value == 1) && switch_allowed_) {
        switch_mode();
        return;
    }
    PlayToplevelSound(L"se003");
}

// Steps back one stage at a time: from target to source, from source or delete to no tool, and
// from no tool to closing the menu through on_slot_chosen(-1). A drag must be dropped first.
void save_load_menu_t::cancel()
{
    if (drag_.source >= 0) {
        PlayToplevelSound(L"se003");
        return;
    }
    PlayToplevelSound(L"se002");
    switch (tool_) {
    case kToolCopySource:
    case kToolMoveSource:
    case kToolDelete: set_tool(kToolNone); return;
    case kToolCopyTarget: set_tool(kToolCopySource); return;
    case kToolMoveTarget: set_tool(kToolMoveSource); return;
    default: on_slot_chosen(-1); return;
    }
}

void save_load_menu_t::delete_key()
{
    if (drag_.source >= 0) {
        PlayToplevelSound(L"se003");
        return;
    }
    // The slot is read before set_tool, which drops the pages whose cursor it comes from.
    const std::int32_t slot = cursor_slot();
    // Player slots and the interrupt save can be deleted; the autosaves between them cannot.
    if (!((slot >= 0 && slot < kNormalSlotCount) || slot == kInterruptSlot)) {
        PlayToplevelSound(L"se003");
        return;
    }
    // The delete tool stays active after the question, whichever way it is answered.
    if (tool_ != kToolDelete)
        set_tool(kToolDelete);
    act_on_slot(slot);
}

// A tool finished with a slot: back to the tool a drag interrupted, else to next_tool.
void save_load_menu_t::tool_done(std::int32_t next_tool)
{
    // A pending restore_tool_ outranks next_tool. It is used once and cleared, so that a later
    // choice without a drag goes on to its own next stage.
    if (restore_tool_ >= 0) {
        const std::int32_t back = restore_tool_;
        restore_tool_ = -1;
        set_tool(back);
        // set_tool has just cleared the source, so the one picked before the drag is put back;
        // without it the restored target stage would have nothing to copy or move.
        if (back == kToolCopyTarget || back == kToolMoveTarget)
            acting_slot_ = restore_acting_;
        return;
    }
    set_tool(next_tool);
}

// Runs the current tool's stage on a slot, whether it comes from a card, the Delete key or a drop.
// For copy and move the first choice stores the source in acting_slot_ and the second names the
// target.
void save_load_menu_t::act_on_slot(std::int32_t slot)
{
    switch (tool_) {
    case kToolCopySource:
    case kToolMoveSource: {
        if (!slot_has_data(slot)) {
            PlayToplevelSound(L"se003");
            return;
        }
        PlayToplevelSound(L"se001");
        // The source is stored after set_tool because that call resets it.
        set_tool(tool_ == kToolCopySource ? kToolCopyTarget : kToolMoveTarget);
        acting_slot_ = slot;
        return;
    }
    case kToolDelete: ask_delete(slot); return;
    case kToolCopyTarget:
    case kToolMoveTarget: {
        const std::int32_t source = acting_slot_;
        const bool copy = tool_ == kToolCopyTarget;
        if (!slot_has_data(source)) {
            PlayToplevelSound(L"se003");
            return;
        }
        // Choosing the source again, or dropping a card back on itself, calls the operation off.
        if (slot == source) {
            PlayToplevelSound(L"se002");
            tool_done(kToolNone);
            return;
        }
        // An autosave or the interrupt save may be a source but not a target; copies and exchanges
        // write to player slots.
        if (slot < 0 || slot >= kNormalSlotCount) {
            PlayToplevelSound(L"se003");
            tool_done(kToolNone);
            return;
        }
        // A move exchanges the two slots, so nothing is overwritten and no question is asked, even
        // when the target holds a save.
        if (!copy) {
            const bool swapped = SwapSaveSlots(slot, source);
            refresh_after_operation();
            if (swapped) {
                PlayToplevelSound(L"se001");
                tool_done(kToolMoveSource);
            } else {
                PlayToplevelSound(L"se003");
                // After a failed exchange a drag returns to its earlier tool, while a move made by
                // choosing cards keeps its source so that another target can be tried.
                if (restore_tool_ >= 0) {
                    tool_done(kToolNone);
                } else {
                    set_tool(kToolMoveTarget);
                    acting_slot_ = source;
                }
            }
            return;
        }
        // A target without a valid save is copied to at once; an existing save is overwritten only
        // after a yes.
        if (!slot_has_data(slot)) {
            do_copy(slot);
            return;
        }
        // The text takes number and caption of the target, then of the source. Slots count from 0
        // in the code and from 1 on screen, so slot 12 is shown as 13.
        const std::wstring text =
            SaveTableText(43, "dsds",
                          {{L"", slot + 1, false}, {slot_caption(slot), 0, true}, {L"", source + 1, false},
                           {slot_caption(source), 0, true}});
        // The source is not captured: it waits in acting_slot_ while the question is open, and
        // do_copy reads it there. After a no, tool and source stay as they are, unless a drag has
        // an earlier tool to restore.
        ask(text, [slot](save_load_menu_t& self, bool yes) {
            if (yes) {
                self.do_copy(slot);
                return;
            }
            PlayToplevelSound(L"se002");
            if (self.restore_tool_ >= 0)
                self.tool_done(kToolNone);
        });
        return;
    }
    default: PlayToplevelSound(L"se003"); return;
    }
}

void save_load_menu_t::do_copy(std::int32_t target)
{
    // Kept in a local because set_tool clears acting_slot_, and a failed copy needs the source
    // again to stay in the target stage.
    const std::int32_t source = acting_slot_;
    const bool copied = CopySaveSlot(target, source);
    refresh_after_operation();
    if (copied) {
        PlayToplevelSound(L"se001");
        tool_done(kToolCopySource);
        return;
    }
    PlayToplevelSound(L"se003");
    if (restore_tool_ >= 0) {
        tool_done(kToolNone);
        return;
    }
    set_tool(kToolCopyTarget);
    acting_slot_ = source;
}

void save_load_menu_t::ask_delete(std::int32_t slot)
{
    // Accepts damaged files as well as valid saves. A refusal must still end a drop on the bin, or
    // the tool from before the drag would not come back.
    if (!slot_deletable(slot)) {
        PlayToplevelSound(L"se003");
        if (restore_tool_ >= 0)
            tool_done(kToolDelete);
        return;
    }
    PlayToplevelSound(L"se001");
    acting_slot_ = slot;
    const std::wstring text = SaveTableText(42, "ds", {{L"", slot + 1, false}, {slot_caption(slot), 0, true}});
    ask(text, [slot](save_load_menu_t& self, bool yes) {
        if (yes) {
            const bool deleted = DeleteSaveSlot(slot);
            self.refresh_after_operation();
            PlayToplevelSound(deleted ? L"se001" : L"se003");
        } else {
            PlayToplevelSound(L"se002");
        }
        // Runs after yes and no alike: a drop on the bin returns to the earlier tool, otherwise
        // delete stays active for the next card.
        self.tool_done(kToolDelete);
    });
}

void save_load_menu_t::ask(const std::wstring& text, std::function<void(save_load_menu_t&, bool)> then)
{
    // The box's callback holds the menu weakly, so an open question does not keep it alive, and an
    // answer that arrives after the menu has gone is ignored. Any answer other than IDYES counts
    // as no.
    std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
    push_toplevel_menu(std::make_shared<messagebox_t>(
        layer_, text.c_str(), nullptr, MB_YESNO | kMessageBoxSilent, [weak, then](std::int32_t answer) {
            if (auto self = std::static_pointer_cast<save_load_menu_t>(weak.lock()))
                then(*self, answer == IDYES);
        }));
}

menu2::Input_ID save_load_menu_t::page_input(menu2::Input_ID id, bool repeat, bool from_mouse, bool probe,
                                             bool tab_row)
{
    // A click that ends a drag is the drop, not a decision.
    if (drag_.source >= 0 && from_mouse && id == menu2::INPUT_DECIDE)
        return menu2::Input_ID(-1);
    // The mouse pointer follows the cursor for keys and pad input, but not when the mouse itself
    // turned the page or the input is a probe.
    const bool warp = !from_mouse && !probe;
    std::int32_t step = 0;
    switch (id) {
    // Left and right turn pages in the tab row alone. In a page grid they give step 0 and so
    // INPUT_NONE, which leaves them unconsumed.
    case menu2::INPUT_LEFT: step = tab_row ? -1 : 0; break;
    case menu2::INPUT_RIGHT: step = tab_row ? 1 : 0; break;
    case menu2::INPUT_PAGE_LEFT:
    case menu2::INPUT_PAGE_UP: step = -1; break;
    case menu2::INPUT_PAGE_RIGHT:
    case menu2::INPUT_PAGE_DOWN: step = 1; break;
    case menu2::INPUT_FIRST_COLUMN: step = kFirstPage; break;
    case menu2::INPUT_LAST_COLUMN: step = kLastPage; break;
    default: break;
    }
    if (step == 0)
        return menu2::INPUT_NONE;
    // The repeat flag serves as stop_at_ends: a held key halts at the first or last page, while a
    // fresh press wraps round.
    turn_page(step, repeat, warp);
    return menu2::Input_ID(-1);
}

// --- dragging ---

bool save_load_menu_t::begin_drag(std::int32_t slot)
{
    // One drag at a time, and only of a slot with a valid save. Autosaves can be dragged; the
    // interrupt slot cannot.
    if (drag_.source >= 0 || slot < 0 || slot >= kInterruptSlot || !slot_has_data(slot))
        return false;
    drag_.source = slot;
    drag_.saved_tool = tool_;
    // The drop overwrites acting_slot_ with the dragged card, so the active tool's source is saved
    // here for tool_done.
    restore_acting_ = acting_slot_;
    drag_.tool = DragTool(tool_, slot);
    drag_.moved = true;
    if (const save_card_t* taken = card(slot)) {
        // Offset from the press point to the card's corner: a card drawn at x 300 and pressed at
        // 340 gives -40, and adding that to the pointer's x keeps the card under the same grip.
        drag_.grab_x = taken->drawn[0] - float(drag_.down_x);
        drag_.grab_y = taken->drawn[1] - float(drag_.down_y);
    }
    return true;
}

void save_load_menu_t::drop_on_slot(std::int32_t slot)
{
    if (drag_.source < 0)
        return;
    const std::int32_t source = drag_.source;
    // Set before acting, so that however the operation ends, tool_done can return to the tool from
    // before the drag.
    restore_tool_ = drag_.saved_tool;
    const std::int32_t tool = drag_.tool;
    drag_.source = -1;
    set_bin_hover(false);
    // Assigned directly because set_tool would clear the source and drop the pages; the tool lasts
    // just for this operation.
    tool_ = tool;
    acting_slot_ = source;
    act_on_slot(slot);
}

void save_load_menu_t::drop_on_bin()
{
    if (drag_.source < 0)
        return;
    const std::int32_t source = drag_.source;
    restore_tool_ = drag_.saved_tool;
    drag_.source = -1;
    set_bin_hover(false);
    // Autosaves can be dragged but not deleted, so the bin refuses them and the earlier tool is
    // restored.
    if (source >= kNormalSlotCount) {
        PlayToplevelSound(L"se003");
        tool_done(restore_tool_);
        return;
    }
    tool_ = kToolDelete;
    ask_delete(source);
}

void save_load_menu_t::drop_elsewhere()
{
    if (drag_.source < 0)
        return;
    // The active tool is left alone while a card is carried, so a drop on nothing has no tool to
    // restore.
    drag_.source = -1;
    set_bin_hover(false);
    PlayToplevelSound(L"se002");
}

void save_load_menu_t::set_bin_hover(bool over)
{
    // Called on every frame of a drag; the cursor shape is set only when the pointer enters or
    // leaves the bin.
    if (over == over_bin_)
        return;
    over_bin_ = over;
    ui::set_cursor_type(over ? 2 : 1);
}

void save_load_menu_t::pointer_client(std::int32_t& x, std::int32_t& y) const
{
    POINT p{0, 0};
    // With no pointer position, a point far outside the menu makes the hit tests miss, so letting
    // go there counts as a drop elsewhere.
    if (!ui::pointer_position(p))
        p = POINT{-10000, -10000};
    x = p.x;
    y = p.y;
}

std::int32_t save_load_menu_t::slot_at_pointer(std::int32_t x, std::int32_t y)
{
    menu2::CMenu2* grid = page_grid(page_);
    if (!grid || !grid->IsVisible())
        return -1;
    const menu2::HitResult hit = grid->HitTest(float(x), float(y), false);
    if (hit.code < 0 || hit.index < 0)
        return -1;
    // For a page grid the hit's code is the column and its index the row.
    return PageCellSlot(page_, hit.code, hit.index);
}

// --- paging ---

void save_load_menu_t::turn_page(std::int32_t step, bool stop_at_ends, bool warp)
{
    const std::int32_t target = TurnPage(page_, step, tabs, stop_at_ends);
    if (target == page_)
        return;
    menu2::CMenu2* old = page_grid(page_);
    // Must be read before show_page changes the page. The new grid takes the front only if the old
    // one had it; when the tab row is in front, it keeps the input.
    const bool was_front = old && menu2::CWidgets::GetInstance().GetFront() == old;
    show_page(target);
    menu2::CMenu2* grid = page_grid(target);
    if (!grid)
        return;
    if (was_front)
        menu2::CWidgets::GetInstance().MoveToGroupFront(grid);
    if (warp && was_front)
        grid->WarpMouseToCursor(true, false);
}

// --- switching ---

void save_load_menu_t::switch_mode()
{
    const std::uint32_t target = mode_ == 1 ? 0u : 1u;
    // The system flag of the mode being entered decides, at the moment of switching; a cleared
    // flag shows a notice and this menu stays open.
    if (SystemFlag(target == 1 ? kSaveEnable : kLoadEnable) == 0) {
        const wchar_t* text = get_localized_text(LocalizedTextSaveload, target == 1 ? 50 : 51);
        push_toplevel_menu(
            std::make_shared<messagebox_t>(layer_, text ? text : L"", GetInformationCaption(), MB_OK, nullptr));
        return;
    }
    options_t options;
    options.layer = layer_;
    options.code_page = code_page_;
    options.script = script_;
    options.mode = target;
    options.switch_requested = switch_requested_;
    // The load menu has all the save menu's pages, so it opens on the current one. The save menu
    // lacks Auto and Suspend and therefore returns to the last normal page.
    options.first_page = target == 0 ? page_ : last_normal_page_;
    options.last_normal_page = last_normal_page_;
    if (menu2::CMenu2* grid = page_grid(page_)) {
        const menu2::GridT cell = grid->GetCursor();
        options.carried_column = cell.column;
        options.carried_row = cell.row;
    }
    // The layer stays open across the switch: the new menu holds it before the old one goes.
    std::shared_ptr<toplevel_menu_t> keep = shared_from_this();
    std::shared_ptr<save_load_menu_t> next;
    if (target == 1)
        next = std::make_shared<save_menu_t>(options);
    else
        next = std::make_shared<load_menu_t>(options);
    // The old menu closes after the new one exists and before it is built and pushed. The keep
    // pointer holds this object until the function returns, even if closing releases the other
    // references.
    close(false);
    next->build(options.first_page);
    push_toplevel_menu(next);
    PlayToplevelSound(L"se001");
}

// --- every frame ---

void save_load_menu_t::advance_frame()
{
    const bool in_front = menu_ && menu_->IsInFrontGroup() && menu_->IsInputEnabled();
    for (int i = 0; i < 12; ++i) {
        // Key states advance even while another menu is in front, so a key pressed there is not
        // taken for a new press once this menu returns.
        hotkeys_[i] = toplevel_local::advance_key(hotkeys_[i], toplevel_local::key_down(kHotkeys[i]));
        if (hotkeys_[i] != toplevel_local::kKeyPressed || !in_front)
            continue;
        if (i < 11) {
            // Keys beyond the last tab do nothing: minus has index 10 and needs an eleventh page,
            // which the save menu lacks.
            if (i < tabs) {
                PlayToplevelSound(L"se001");
                show_page(i);
            }
        } else {
            delete_key();
        }
        // A hotkey may have closed the menu or opened a question over it.
        if (!menu_ || !menu_->IsInFrontGroup())
            return;
    }

    std::int32_t x = 0, y = 0;
    pointer_client(x, y);
    const bool down = toplevel_local::mouse_left_down();
    if (down && !drag_.button) {
        // A press made while this menu is not in front records no card, so it cannot become a drag
        // later.
        drag_.pressed_slot = in_front ? slot_at_pointer(x, y) : -1;
        drag_.down_x = x;
        drag_.down_y = y;
    }
    if (down && drag_.source < 0 && drag_.pressed_slot >= 0) {
        const float dx = float(x - drag_.down_x), dy = float(y - drag_.down_y);
        // Straight-line distance: 10 across and 12 down is about 15.6 and still a click; 12 and 12
        // is about 17 and starts the drag.
        if (std::sqrt(dx * dx + dy * dy) >= kDragDistance) {
            const std::int32_t slot = drag_.pressed_slot;
            // Cleared before trying, so a card that begin_drag refuses is not tried again on each
            // frame of the same press.
            drag_.pressed_slot = -1;
            begin_drag(slot);
        }
    }
    if (drag_.source >= 0) {
        if (down) {
            set_bin_hover(bin_.contains(x, y));
            // A card carried over a tab shows that page.
            const menu2::HitResult tab = menu_->HitTest(float(x), float(y), false);
            if (tab.code >= 0 && tab.code < tabs && tab.code != page_)
                show_page(tab.code);
        } else {
            const std::int32_t target = slot_at_pointer(x, y);
            // The bin is tested before the cards and wins where both are hit.
            if (bin_.contains(x, y))
                drop_on_bin();
            else if (target >= 0)
                drop_on_slot(target);
            else
                drop_elsewhere();
        }
    }
    if (!down)
        drag_.pressed_slot = -1;
    drag_.button = down;
}
