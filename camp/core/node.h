// The camp's menu nodes. Every camp screen is a node that knows its camp system and the chain of
// nodes that opened it (its path, root first, itself last); it removes itself when done. Menu
// nodes own a grid menu of the widget toolkit whose hooks call back into the node, and keep a row
// model (label, value text, colour, enabled, row value) that the grid menu shows and that headless
// drivers (camptool, tests) walk.
//
// Result codes (io_t::result_id) close a node, its parent, or the chain down to the command menu
// in one step. While any camp node lives the camp system holds a busy token, so the camp process
// ends when its last node has gone; the last node's destruction also makes the camp core ignore
// input for 0.25 s, so the key that closed the menu does not act on the screen beneath.
//
// Nodes are made only through `make_node` (pre-shared: the constructor has its weak self) and are
// owned by the core's owned-node list. Main thread only.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/any/any.h"
#include "camp_io/io.h"
#include "engine/node/nodes.h"
#include "foundation/memory/pre_shared.h"

namespace menu2 {
class CMenu2;
class CMenu2Item;
} // namespace menu2

namespace tovel::widget::menu {
class menu_t;
}

namespace tovel::camp {

class system_t;

namespace detail {
// Counts the live camp nodes; the last one to go arms the input guard.
class node_t {
public:
    node_t();
    virtual ~node_t();
};
} // namespace detail

class node_t : public detail::node_t,
               public suicider::node_t,
               public pre_shared::enable_pre_shared_from_this<node_t> {
public:
    node_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& parent_path);
    ~node_t() override;

    // With focus: takes input through the core's inputter container.
    virtual void activate(bool focus);
    virtual bool is_modal() { return true; }
    virtual void relayout() {}
    virtual void notify_cursor() {}
    // The command menu answers true (result codes 4 and 5 stop at it).
    virtual bool is_command_menu() const { return false; }
    // A short name for drivers and logs.
    virtual std::wstring caption() const { return L""; }

    system_t* system;
    std::vector<std::weak_ptr<node_t>> path;
    std::uint8_t shown = 0;
    std::int32_t closing = 0;
    io_t* io;

private:
    std::shared_ptr<int> busy_token_;
};

class on_switch_player_t {
public:
    virtual ~on_switch_player_t() = default;
    virtual void on_switch_player(std::int32_t value) = 0;
    virtual bool follows_player() { return true; }
};

// The cursor store a menu keeps across rebuilds.
struct position_restorer_t {
    struct store_t {
        float x = std::numeric_limits<float>::quiet_NaN();
        std::int32_t row = INT_MIN;
        std::int32_t page = 0;
        std::int32_t page_count = 1;
    };
};

// One row as the menu shows it.
struct menu_row_t {
    std::wstring label;
    std::wstring value_text;
    any::CAny value;
    std::uint32_t colour = 0xFFFFFFFFu;
    bool enabled = true;
    // The grid menu's item flags (menu2::ITEM_*): a list's header row is neither highlighted nor
    // selectable nor decided, so the cursor passes over it.
    std::uint32_t flags = 0;
};

// Where a menu's grid menu stands: its top-left corner on the logical screen (NaN: centred), its
// width (negative: as wide as its texts) and the rows it shows at once (negative: all).
struct menu_layout_t {
    float x = std::numeric_limits<float>::quiet_NaN();
    float y = std::numeric_limits<float>::quiet_NaN();
    float width = -1.0f;
    std::int32_t visible_rows = -1;
};

// A caption line above the rows.
struct menu_caption_t {
    std::wstring text;
    std::uint32_t colour = 0xFF00FFFFu;
};

class menu_node_t : public node_t, public on_switch_player_t, public suicider::has_on_suicide {
public:
    using rows_t = std::vector<menu_row_t>;
    using row_filler_t = std::function<void(rows_t& rows, const position_restorer_t::store_t& store)>;

    menu_node_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& parent_path);
    ~menu_node_t() override;

    void activate(bool focus) override;
    void relayout() override;
    void notify_cursor() override;
    void on_switch_player(std::int32_t value) override;
    void on_suicide(bool by_owner) override;

    virtual float place_x(float left, float width, float gap) { return left + width + gap; }
    // (Re)builds the rows, usually through build_menu.
    virtual void refresh() = 0;
    // 0: not handled (the grid menu translates the input itself).
    virtual std::int32_t on_input_id(std::int32_t input_id, bool repeat, bool from_mouse);
    virtual void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) = 0;
    // "se002", the input consumed, the node removed.
    virtual void cancel(inputter::state_t& state, bool from_mouse);
    virtual void on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments);
    virtual void on_menu_built() {}
    // A shortcut input (slot 0-9) pressed while the menu has the focus; true when it was used.
    virtual bool on_shortcut(std::int32_t, inputter::state_t&) { return false; }

    // Builds the rows (and, with the toolkit, the grid menu) at the remembered cursor.
    void build_menu(const row_filler_t& fill, std::int32_t row_height = 25);
    // The close button at the grid menu's top-right corner: it chooses its row value as a row
    // would (the back entry of a menu over a battle). False without a close button.
    bool press_close_button(inputter::state_t& state, bool from_mouse);
    // The row under the cursor (null without rows).
    const menu_row_t* cursor_row() const;
    const any::CAny* cursor_value() const;
    // Moves the cursor by rows (clamped), as the arrow keys do; the hover follows.
    void move_cursor(std::int32_t delta);
    void set_cursor(std::int32_t row);
    // The row the cursor takes for `row` coming from `from`: the row itself when it may be
    // selected, else the grid menu's search past the rows that may not (the same row when none
    // may).
    std::int32_t selectable_row(std::int32_t row, std::int32_t from) const;

    std::uint8_t first_build = 1;
    // Rows of a name and a right-hand text (a list's counts and prices): the grid menu gets a
    // value column, the name at the left of its row and the text at its right. Without it a row's
    // two texts are one centred label.
    bool two_columns = false;
    std::shared_ptr<widget::menu::menu_t> menu;
    position_restorer_t::store_t place;
    std::vector<std::shared_ptr<void>> attachments;
    rows_t rows;
    std::int32_t cursor = 0;
    std::wstring title;
    // Read by build_menu; captions are emptied before each fill and filled by the row filler.
    menu_layout_t layout;
    std::vector<menu_caption_t> captions;
    // The row value of the close button, set by the row filler (emptied before each fill); none
    // without a close button.
    std::optional<std::int32_t> close_button;

private:
    void hover_cursor();
    void install_hooks();
};

// The node before this one in its path, or empty.
std::shared_ptr<node_t> parent(const node_t& node);
// Makes the node the newest entry of the focus stack.
void focus(menu_node_t& node);
// Tells the newest live menu of the focus stack to announce its cursor again.
void refocus_top();
// The newest live menu of the focus stack.
std::shared_ptr<menu_node_t> focused_menu();
// Applies a result code; false (input still pending) for codes it does not handle.
bool handle_result(node_t& node, std::int32_t result, inputter::state_t& state);
// Removes a node (its grid menu goes at once).
void remove_node(node_t& node);

// The number of live camp nodes.
std::int32_t live_node_count();
// The focus stack and the live count back to empty (tests).
void reset_node_globals();

// Makes a node of type N with (system, parent path, args...) and hands it to the core's
// owned-node list; activates it with focus. Empty when it could not be made.
template <class N, class... Args> std::shared_ptr<N> make_node(system_t& system, const node_t* parent_node, Args&&... args);

// Whether menu nodes build grid menus of the toolkit (false in headless drivers).
void set_toolkit_menus(bool on);
bool toolkit_menus();

} // namespace tovel::camp

#include "camp/core/node_make.h"
