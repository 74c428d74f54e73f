// The widget menu: a grid menu (menu2::CMenu2) wrapped in a draw node and an input node, for the
// camp screens and the battle command panels. Rows carry a caller value; a menu has a label
// column and, optionally, a value column with its own font; fonts follow the pixel height the
// draw transform gives the nominal font size; an icon sheet serves icon codes inside texts. The
// grid menu's inputs and results are caught while the registry hands it input and replayed in
// the owner's input pass, where the owner's hooks see them with the row's value. Up to three
// picture buttons sit beside the grid: a close button at its top-right corner and two buttons
// that repeat while held.
//
// Widget menus are made only through `create` (the picture buttons hold the menu's shared
// owner). The owner pushes the menu into its draw and inputter containers, sets its hooks before
// the first frame, and keeps it alive. Game thread only.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "foundation/any/any.h"
#include "foundation/memory/pre_shared.h"
#include "foundation/strings/shared_string.h"
#include "ui/menu2/bokeh.h"
#include "ui/menu2/menu2.h"
#include "ui/widget/base.h"
#include "ui/widget/image_tables.h"

namespace tovel::graphic {
class file_texture_t;
}

namespace tovel::widget::menu {

class menu_t;

// The glow colour new widget menus give their items: 0 until the camp or the battle menus set
// 0xFF000000 before they build their menus.
void set_default_glow_colour(std::uint32_t colour);
std::uint32_t default_glow_colour();

// Sets the glow of every item, row header and (when some column has a header text) column
// header of a grid menu to 0xFF000000; an item whose glow changes gets a new revision.
void blacken_glows(menu2::CMenu2& grid);

// While a widget menu brought to the front keeps the program-wide menu-group token alive, widget
// menus leave their drawing to the registry.
bool menu_group_token_alive();
// The value column's input filter: left and right page up and down, first and last column go to
// the first and last row; inputs the grid menu makes itself pass unchanged (answers 0 = keep).
menu2::Input_ID filter_value_column_input(menu2::Input_ID id, bool generated);
// Scrolls the cell into view and, when it then lies closer than margin x the view to an edge,
// further, in whole cells.
void scroll_to_cell_with_margin(menu2::CMenu2& grid, menu2::GridT cell, float margin);

// One picture button beside a widget menu's grid.
class aux_button_t {
public:
    // What a press, a hold and a release do, and where the button sits.
    class traits_t {
    public:
        virtual ~traits_t() = default;
        // The picture's anchor, given the grid menu's visible rectangle.
        virtual vector2_t anchor(menu2::CMenu2& grid, const menu2::FloatRect& rect) = 0;
        virtual bool press() = 0;
        // {fire, repeat}
        virtual std::pair<bool, bool> hold(bool over) = 0;
        virtual bool release(bool over) = 0;
        virtual void reset() = 0;
        virtual void set_state(std::int32_t state) = 0;
        virtual std::int32_t get_state() const = 0;
        virtual std::shared_ptr<menu2::CVirtual> get_storage() = 0;
    };
    // Fires once, on a release over the button.
    class single_traits_t : public traits_t {
    public:
        bool press() override { return false; }
        std::pair<bool, bool> hold(bool) override { return {false, false}; }
        bool release(bool over) override { return over; }
        void reset() override {}
        void set_state(std::int32_t) override {}
        std::int32_t get_state() const override { return -1; }
        std::shared_ptr<menu2::CVirtual> get_storage() override { return {}; }
    };
    // Fires on a short click's release, or after the repeat delay and then every repeat interval
    // while held; the state and timing live in a storage an owner may keep across re-creations.
    class repeatable_traits_t : public traits_t {
    public:
        struct storage_t : public menu2::CVirtual {
            std::int32_t state = -1;
            double next = std::numeric_limits<double>::infinity();
            bool repeated = false;
        };
        explicit repeatable_traits_t(const std::weak_ptr<storage_t>& kept);
        bool press() override;
        std::pair<bool, bool> hold(bool over) override;
        bool release(bool over) override;
        void reset() override;
        void set_state(std::int32_t state) override { storage_->state = state; }
        std::int32_t get_state() const override { return storage_->state; }
        std::shared_ptr<menu2::CVirtual> get_storage() override { return storage_; }
        const storage_t& storage() const { return *storage_; }

    private:
        std::shared_ptr<storage_t> storage_;
    };

    struct picture_t {
        std::int32_t image_id = 0;
        std::optional<imageinf_t> record;
        std::shared_ptr<graphic::file_texture_t> texture;
    };
    // A second rectangle that also counts as the button, relative to a corner of the grid.
    struct extra_area_t {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool anchor_right = false, anchor_bottom = false;
        bool font_units = false;
        rect_t hit{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
    };
    // The action of a firing: (state, item, value, repeat, from mouse) -> handled.
    using action_t = std::function<bool(inputter::state_t&, menu2::CMenu2Item*&, any::CAny*&, bool&, bool&)>;

    aux_button_t(std::unique_ptr<traits_t> traits, const any::CAny& value, const picture_t pictures[3],
                 std::unique_ptr<extra_area_t> extra);
    ~aux_button_t();

    // One input step; true when the action ran.
    bool input(const std::shared_ptr<inputter::node_t>& node, inputter::state_t& state, const action_t& action,
               bool enabled);
    void draw(menu_t& menu, menu2::CMenu2& grid, bool active);
    // Forgets the placement (not drawn, not hit) until the next active draw.
    void unplace();

    std::unique_ptr<traits_t> traits;
    any::CAny value;
    picture_t pictures[4];
    const picture_t* current = nullptr;
    std::int32_t state = 0;       // 0 idle, 1 hovered, 2 pressed over, 3 pressed outside
    std::int32_t drawn_state = -1;
    std::shared_ptr<void> pointer_shape;
    rect_t hit{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
    rect_t picture_rect{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
    std::unique_ptr<extra_area_t> extra;
    vector2_t last_anchor{std::numeric_limits<float>::max(), 0};
    struct vertex_t {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    } vertices[4];
    std::int32_t close_on_outside_decide = 0;
    // The picture's texture coordinates (u0, v0, u1, v1).
    rect_t uv{};
};

class menu_t : public draw::node_t,
               public inputter::node_t,
               public pre_shared::enable_pre_shared_from_this<menu_t>,
               public writable_position_t<menu_t>,
               public writable_align_t<menu_t> {
public:
    struct value_column_t {
        std::shared_ptr<menu2::font_style_t> font;
        float text_offset_x = 0, text_offset_y = 0;
    };
    struct queued_input_t {
        menu2::Input_ID id;
        bool repeat, from_mouse;
    };
    struct result_t {
        bool decided;
        std::int32_t column, row;
        bool from_mouse;
    };
    struct command_t {
        menu2::Input_ID id;
        bool repeat, from_mouse;
        std::int32_t row;
    };
    class close_traits_t : public aux_button_t::single_traits_t {
    public:
        vector2_t anchor(menu2::CMenu2& grid, const menu2::FloatRect& rect) override;
    };
    class left_traits_t : public aux_button_t::repeatable_traits_t {
    public:
        using repeatable_traits_t::repeatable_traits_t;
        vector2_t anchor(menu2::CMenu2& grid, const menu2::FloatRect& rect) override;
    };
    class right_traits_t : public aux_button_t::repeatable_traits_t {
    public:
        using repeatable_traits_t::repeatable_traits_t;
        vector2_t anchor(menu2::CMenu2& grid, const menu2::FloatRect& rect) override;
    };

    using item_hook_t = std::function<void(inputter::state_t&, menu2::CMenu2Item*&, any::CAny*&, bool&)>;
    using aux_hook_t = aux_button_t::action_t;

    // Made through create only. A NaN position is the centre of the logical screen.
    menu_t(const std::shared_ptr<menu_t>& self, std::int32_t input_order, std::int32_t font_size, bool two_columns,
           vector2_t position, float requested_width, std::int32_t visible_rows, align_t align);
    ~menu_t() override;
    static std::shared_ptr<menu_t> create(std::int32_t input_order, std::int32_t font_size, bool two_columns,
                                          vector2_t position, float requested_width, std::int32_t visible_rows,
                                          align_t align)
    {
        return pre_shared::make<menu_t>(input_order, font_size, two_columns, position, requested_width, visible_rows,
                                        align);
    }

    // ---- rows (menu.cpp) ----
    void add_item(const shared_wstring& text, any::CAny value, std::uint32_t colour = 0xFFFFFFFFu, std::uint32_t flags = 0);
    void add_row(std::int32_t kind, const shared_wstring& text, any::CAny value, std::uint32_t colour = 0xFFFFFFFFu,
                 std::uint32_t flags = 0);
    void add_pair(const shared_wstring& label, const shared_wstring& value_text, any::CAny value,
                  std::uint32_t colour = 0xFFFFFFFFu, std::uint32_t label_flags = 0, std::uint32_t value_flags = 0);
    void add_number_row(const shared_wstring& text, any::CAny value);
    void add_caption(const shared_wstring& text, std::uint32_t colour = 0xFFFFFFFFu);
    void set_column_headers(menu2::CMenu2Item item0, menu2::CMenu2Item item1);
    void set_icon_image(const shared_wstring& name);
    any::CAny* value_of_row(std::int32_t row);
    any::CAny* value_of_item(const menu2::CMenu2Item* item);
    std::int32_t item_count() const;
    float get_scroll();
    void for_each_row(const std::function<bool(any::CAny&, menu2::CMenu2Item&, menu2::CMenu2Item*)>& visit);
    void bring_to_front();
    std::int32_t get_visible_row();
    void notify_cursor();

    // ---- input (menu_input.cpp) ----
    bool input(inputter::state_t& state) override;
    void post_decide();
    void post_cancel();
    std::shared_ptr<menu2::CVirtual> add_aux_button(std::int32_t slot, std::int32_t normal, std::int32_t hovered,
                                                    std::int32_t pressed, std::unique_ptr<aux_button_t::extra_area_t> extra,
                                                    const any::CAny& value, std::weak_ptr<inputter::node_t>* press_owner,
                                                    std::unique_ptr<aux_button_t::traits_t> traits);
    std::shared_ptr<menu2::CVirtual> add_close_button(const any::CAny& value);

    // ---- layout and drawing (menu_draw.cpp) ----
    void prepare(draw::context_t& context) override;
    void draw(draw::context_t& context) override;

    menu2::CMenu2& grid() const { return *grid_; }
    const std::shared_ptr<menu2::CMenu2>& grid_ptr() const { return grid_; }
    bool has_value_column() const { return value_column_ != nullptr; }
    value_column_t* value_column() const { return value_column_.get(); }
    aux_button_t* aux_button(int slot) const { return buttons_[slot].get(); }
    std::int32_t font_size() const { return font_size_; }
    std::int32_t current_pixel_height() const { return current_pixel_height_; }
    float laid_out_width() const { return laid_out_width_; }
    const std::deque<queued_input_t>& input_queue() const { return inputs_; }
    const std::deque<result_t>& result_queue() const { return results_; }
    const std::deque<command_t>& command_queue() const { return commands_; }
    const shared_wstring& text_prefix() const { return prefix_; }

    // Owner settings (read by the next layout and input step).
    std::int32_t row_height_percent = 120;
    std::int32_t tracked_row = INT_MIN;
    float scroll_target = std::numeric_limits<float>::quiet_NaN();
    std::int32_t scroll_mode = 0; // 0 none, 1 plain, 2 with a margin
    std::int32_t text_font_role = 8, value_font_role = 1;
    bool font_flag_switch = false;

    // Owner hooks, each empty until set. The frame hook runs once a frame while the menu takes
    // input, before its queued inputs; answering true consumes the frame's input.
    std::function<bool(inputter::state_t&)> frame_hook;
    std::function<bool(inputter::state_t&, menu2::CMenu2&, menu2::Input_ID&, bool&, bool&)> input_hook;
    std::function<void(menu2::CMenu2&)> layout_hook;
    std::function<void(menu2::CMenu2&, std::int32_t&, std::int32_t&)> cursor_hook;
    item_hook_t decide_hook;
    item_hook_t cancel_hook;
    aux_hook_t aux1_hook, aux2_hook;

private:
    friend class aux_button_t;
    menu2::Input_ID override_input(menu2::Input_ID id, bool repeat, bool from_mouse, bool generated);
    void add_row_items(menu2::CMenu2Item label, menu2::CMenu2Item value_item, any::CAny value);
    void append_to_insertion_column(menu2::CMenu2Item item);
    bool has_header_text() const;
    bool dispatch_results(inputter::state_t& state);
    void reset_buttons();
    void draw_item(menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& param);
    void draw_value_item(menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& param);
    void install_icons(menu2::font_style_t* font, const std::shared_ptr<D3DFont_UserIcon>& loaded);
    void lay_out(draw::context_t& context);
    void place_cursor(std::int32_t column, std::int32_t row);

    std::int32_t input_order_;
    std::unique_ptr<value_column_t> value_column_;
    vector2_t requested_position_;
    float requested_width_;
    float laid_out_width_;
    std::int32_t visible_rows_;
    std::int32_t font_size_;
    std::int32_t row_height_;
    std::int32_t seen_layout_;
    std::int32_t current_text_font_role_ = 10, current_value_font_role_ = 10;
    bool first_layout_pending_ = true;
    std::int32_t current_pixel_height_ = 0;
    float last_translation_[3] = {0, 0, 0}, last_scale_[3] = {0, 0, 0};
    std::deque<queued_input_t> inputs_;
    std::deque<result_t> results_;
    std::deque<command_t> commands_;
    std::shared_ptr<std::int32_t> group_token_;
    shared_wstring prefix_;
    shared_wstring icon_sheet_name_;
    std::int32_t icon_division_ = 0;
    std::vector<any::CAny> values_;
    std::shared_ptr<menu2::CMenu2> grid_;
    std::uint32_t glow_colour_;
    std::unique_ptr<aux_button_t> buttons_[3];
};

} // namespace tovel::widget::menu
