// The save and load menus: the save slots as pages of ten thumbnail cards. Choosing a card saves
// into that slot or loads it (through the save and load steps); the tool buttons, the Delete key
// and dragging a card onto another card or onto the bin copy, move (exchange) and delete slots;
// the two menus switch into each other. The save menu has ten pages of player slots, the load
// menu adds "Auto" (the autosave ring) and "Suspend" (the interrupt save).
//
// Widgets: the page-tab row is the menu's own grid; the page frame lies behind it; the mode menu
// (Save, Load, Back) and the tool menu (Copy, Move, Delete) stand left of the frame; one grid per
// page, made when the page is first shown. The menus hold no message hook: their keys, pointer
// and dragging run every frame from the grids' advance hooks, and the scene beneath keeps
// stepping.
//
// Opening reads each slot file once (the slot table's scan) and only the thumbnails of the page
// shown; turning a page loads that page's; every texture goes with the menu.
//
// Main thread only.
#pragma once

#include "menus/save/save_slots.h"
#include "menus/toplevel/save_load_layout.h"
#include "menus/toplevel/toplevel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct D3DTexture;
namespace menu2 {
class font_style_t;
class CMenu2Item;
enum Input_ID : std::int32_t;
} // namespace menu2

// Tools: what choosing a card does.
enum save_tool_t : std::int32_t {
    kToolNone = 0,
    kToolCopySource = 1,
    kToolMoveSource = 2,
    kToolDelete = 3,
    kToolCopyTarget = 4,
    kToolMoveTarget = 5,
};

// Mark kinds of a card.
enum : std::uint16_t { kMarkPlain = 1, kMarkQuick = 4, kMarkNew = 5 };

enum card_text_t : int { kCardNumber, kCardHeader, kCardCaption, kCardDate, kCardLabel, kCardTextCount };

struct save_card_t {
    std::uint8_t valid = 0;
    std::uint8_t enabled = 0;
    std::uint16_t mark = kMarkPlain;
    std::int32_t slot = -1;
    struct text_t {
        std::wstring text;
        float x = 0, y = 0;
    };
    std::array<text_t, kCardTextCount> texts;
    std::shared_ptr<D3DTexture> thumbnail;
    std::uint8_t mosaic = 0;
    std::shared_ptr<D3DTexture> mark_image;
    float drawn[4] = {}; // x, y, width, height of the last draw
};

// Whether a card is enabled under a tool (usable: the menu's own rule for tool 0).
// A damaged slot (a file that does not read as a save) is one the delete tool takes.
bool SaveCardEnabled(std::int32_t tool, std::int32_t slot, bool valid, bool usable, bool damaged = false);
// The header text of a damaged slot's card (save text 62), in the game's language.
std::wstring DamagedSlotText();
// The page a slot stands on (slot 110 on page 11), and the cell of its card.
std::int32_t SlotPage(std::int32_t slot);
// The slot of a page's cell: the left column holds the first five slots from the top.
std::int32_t PageCellSlot(std::int32_t page, std::int32_t column, std::int32_t row);
// The drag tool a drag starts with under the active tool.
std::int32_t DragTool(std::int32_t tool, std::int32_t slot);
// The page an input moves to (previous -1, next +1), wrapping unless stop_at_ends.
std::int32_t TurnPage(std::int32_t page, std::int32_t step, std::int32_t pages, bool stop_at_ends);

class save_load_menu_t : public raw_save_load_menu_t, public toplevel_menu_t {
public:
    struct options_t {
        std::uint8_t layer = 0;
        std::int32_t code_page = 65001;
        std::uint8_t script = 0;
        std::uint32_t mode = 1; // 1 save, 0 load
        bool switch_requested = false;
        std::int32_t first_page = -1;
        std::int32_t last_normal_page = 0;
        std::int32_t carried_column = -1, carried_row = -1;
    };

    explicit save_load_menu_t(const options_t& options);
    ~save_load_menu_t() override;

    void close(bool flag) override;
    // The page-tab row's decision.
    void on_decide(menu2::CMenu2& menu, bool accepted, const menu2::GridT* cell, bool modifier) override;
    virtual void build(std::int32_t start_page);
    // -1: closes the menu.
    virtual void on_slot_chosen(std::int32_t slot) = 0;
    virtual std::wstring idle_message_text() const { return std::wstring(); }
    virtual bool get_slot_info(std::int32_t slot, SaveSlotInfo& out) = 0;
    virtual bool is_slot_usable(std::int32_t slot, const SaveSlotInfo& info) = 0;

    // --- what the player does (the widgets' hooks call these; tests call them too) ---
    void show_page(std::int32_t page);
    // A card of the current page was chosen (its cell).
    void choose_cell(std::int32_t column, std::int32_t row);
    void choose_slot(std::int32_t slot);
    void set_tool(std::int32_t tool);
    // A tool button (1 copy, 2 move, 3 delete).
    void choose_tool(std::int32_t tool);
    // A row of the mode menu (value 1 save, 0 load, 2 back).
    void choose_mode(std::int32_t value);
    // The grids' cancel input.
    void cancel();
    // The Delete key on the slot under the cursor.
    void delete_key();
    // A drag of the slot's card starts / ends on a card, the bin or elsewhere (-1).
    bool begin_drag(std::int32_t slot);
    void drop_on_slot(std::int32_t slot);
    void drop_on_bin();
    void drop_elsewhere();
    // Switches to the other mode (refused when its system flag is cleared).
    void switch_mode();
    // One frame of keys and pointer (the tab row's advance hook).
    void advance_frame();
    // Moves one page (-1, +1) or to the first (kFirstPage) / last (kLastPage) page.
    static constexpr std::int32_t kFirstPage = -100, kLastPage = 100;
    void turn_page(std::int32_t step, bool stop_at_ends, bool warp);
    // The page-turning inputs of the page grids and the tab row (consumed ones answer -1).
    menu2::Input_ID page_input(menu2::Input_ID id, bool repeat, bool from_mouse, bool probe, bool tab_row);

    // --- state ---
    std::uint32_t mode() const { return mode_; }
    std::uint8_t script_flag() const { return script_; }
    std::int32_t tool() const { return tool_; }
    std::int32_t acting_slot() const { return acting_slot_; }
    std::int32_t drag_source() const { return drag_.source; }
    std::int32_t current_page() const { return page_; }
    std::int32_t last_normal_page() const { return last_normal_page_; }
    std::int32_t newest_slot() const { return newest_; }
    std::int32_t newest_auto_slot() const { return newest_auto_; }
    bool switch_allowed() const { return switch_allowed_; }
    const std::wstring& message_text() const { return message_; }
    const save_card_t* card(std::int32_t slot) const;
    menu2::CMenu2* page_grid(std::int32_t page) const;
    menu2::CMenu2* mode_menu() const { return mode_menu_.get(); }
    menu2::CMenu2* tool_menu() const { return tool_menu_.get(); }
    menu2::CMenu2* frame_widget() const { return frame_.get(); }
    const bin_rect_t& bin() const { return bin_; }
    bool over_bin() const { return over_bin_; }
    std::int32_t saving_slot() const { return saving_slot_; }
    std::int32_t loading_slot() const { return loading_slot_; }
    // The slot under the current page's cursor (-1 none).
    std::int32_t cursor_slot() const;

    // Drawing (save_load_draw.cpp).
    void draw_card(const save_card_t& card, float x, float y, float w, float h, std::int32_t state,
                   std::uint32_t colour, bool dragged);
    void draw_frame_overlay();
    void draw_drag();
    void draw_tool_item(menu2::CMenu2& menu, const void* param);
    void draw_tab_item(menu2::CMenu2& menu, const void* param);
    // True when this widget is the last of the menu's widgets drawn (the drag is drawn after it).
    bool drawn_last(const menu2::CMenu2& widget) const;

protected:
    // The slot's save or load step ended: a failure frees the slot for another choice; a success
    // runs `done` with the menu (null when it has gone meanwhile).
    std::function<void(std::int32_t)> on_step_result(bool saving, std::function<void(save_load_menu_t*)> done);
    void make_fonts();
    void load_images();
    void make_frame();
    void make_mode_menu();
    void make_tool_menu();
    void setup_tab_row();
    void find_newest();
    void fill_card(save_card_t& card, std::int32_t slot);
    std::shared_ptr<menu2::CMenu2> make_page_grid(std::int32_t page);
    void drop_pages();
    void refresh_after_operation();
    void act_on_slot(std::int32_t slot);
    void ask_delete(std::int32_t slot);
    // A yes-or-no question over the menu; the answer comes to then while the menu lives.
    void ask(const std::wstring& text, std::function<void(save_load_menu_t&, bool yes)> then);
    void do_copy(std::int32_t target);
    void tool_done(std::int32_t next_tool);
    void colour_tool_buttons();
    void set_bin_hover(bool over);
    void pointer_client(std::int32_t& x, std::int32_t& y) const;
    std::int32_t slot_at_pointer(std::int32_t x, std::int32_t y);

    std::uint32_t mode_;
    std::uint8_t is_save_;
    std::uint8_t script_;
    std::int32_t code_page_;
    float aspect_ = 1.7777778f;
    bool switch_requested_;
    bool switch_allowed_ = false;

    std::shared_ptr<menu2::font_style_t> menu_font_;
    std::shared_ptr<menu2::font_style_t> card_fonts_[kCardTextCount];
    std::shared_ptr<menu2::font_style_t> message_font_;
    std::shared_ptr<D3DTexture> image_new_, image_quick_, image_title_, image_bin_, image_empty_;
    bool empty_loaded_ = false;
    float title_x_ = 0, title_y_ = 0;

    std::shared_ptr<menu2::CMenu2> frame_, mode_menu_, tool_menu_;
    std::vector<std::shared_ptr<menu2::CMenu2>> pages_;
    std::map<std::int32_t, save_card_t> cards_;
    std::int32_t newest_ = -1, newest_auto_ = -1;
    std::int32_t page_ = -1;
    std::int32_t first_page_hint_;
    std::int32_t last_normal_page_;
    std::int32_t carried_column_, carried_row_;

    bin_rect_t bin_;
    bool over_bin_ = false;

    struct drag_t {
        std::int32_t source = -1;
        std::int32_t saved_tool = 0;
        std::int32_t tool = 0;
        float grab_x = 0, grab_y = 0;
        std::int32_t down_x = 0, down_y = 0;
        std::int32_t pressed_slot = -1; // the card the button went down on
        bool moved = false;
        bool button = false; // the button was down last frame
    } drag_;
    std::int32_t restore_tool_ = -1;   // the tool a finished drag returns to
    std::int32_t restore_acting_ = -1; // and the source that tool had chosen

    std::int32_t tool_ = kToolNone;
    std::wstring message_;
    std::int32_t acting_slot_ = -1;
    std::int32_t saving_slot_ = -1;
    std::int32_t loading_slot_ = -1;

    std::uint8_t hotkeys_[12] = {};
    std::vector<grid_line_t> grid_lines_;
    std::uint32_t line_colour_;
};

// Both menus read the slot table the same way.
class save_load_menu2_t : public save_load_menu_t {
public:
    using save_load_menu_t::save_load_menu_t;
    bool get_slot_info(std::int32_t slot, SaveSlotInfo& out) override;
};

class save_menu_t : public save_load_menu2_t {
public:
    explicit save_menu_t(options_t options);
    void on_slot_chosen(std::int32_t slot) override;
    bool is_slot_usable(std::int32_t slot, const SaveSlotInfo& info) override;
};

class load_menu_t : public save_load_menu2_t {
public:
    explicit load_menu_t(options_t options);
    void on_slot_chosen(std::int32_t slot) override;
    bool is_slot_usable(std::int32_t slot, const SaveSlotInfo& info) override;
};

// Makes, builds and pushes a menu of that mode.
std::shared_ptr<save_load_menu_t> PushSaveLoadMenu(const save_load_menu_t::options_t& options);
// The topmost save or load menu that a script opened (layer 0) of that mode, or none.
std::shared_ptr<save_load_menu_t> find_script_save_load_menu(std::uint32_t mode);

