// Camp nodes: the live count and its input guard, paths, the focus stack, the result table and
// the menu node's rows, cursor and grid menu.
#include "camp/core/node.h"
#include "camp/core/shortcut_input.h"

#include <algorithm>
#include <cmath>

#include "camp/core/camp_sound.h"
#include "camp/core/system.h"
#include "ui/menu2/menu2.h"
#include "ui/widget/menu.h"

namespace tovel::camp {

namespace {

// Raised in detail::node_t's constructor and lowered in its destructor, so it counts node objects:
// a removed node that someone still holds stays counted.
std::int32_t g_live_nodes = 0;
bool g_toolkit_menus = true;

// Newest menu at the back. The entries are weak, so the stack keeps no menu alive; dead ones stay
// until focus() or focused_menu() drops them.
std::vector<std::weak_ptr<menu_node_t>>& focus_stack()
{
    static std::vector<std::weak_ptr<menu_node_t>> stack;
    return stack;
}

// Removes the node's own reference; the node may be gone afterwards.
void suicide_node(node_t& node)
{
    // The hook runs before the node gives up its own reference, while the whole object is still
    // there. menu_node_t uses it to drop its grid menu even if others still hold the node.
    if (auto* has = dynamic_cast<suicider::has_on_suicide*>(&node))
        has->on_suicide(false);
    node.suicide();
}

} // namespace

namespace detail {

node_t::node_t() { ++g_live_nodes; }

node_t::~node_t()
{
    // Going from 2 to 1 returns here; going from 1 to 0 falls through. A node that outlives
    // reset_node_globals takes the count to -1, which falls through too and is put back to 0.
    if (--g_live_nodes > 0)
        return;
    g_live_nodes = 0;
    // The last camp node: the key that closed it must not reach the screen beneath.
    if (auto system = current_system())
        system->hold_input();
}

} // namespace detail

node_t::node_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& parent_path)
    : enable_pre_shared_from_this(self), system(&system), io(system.io_raw)
{
    // Ancestors that are already gone are left out, so an index in this path need not match the
    // index in the parent's path. The entries, including the node's own, are weak and make no
    // ownership cycle.
    for (const auto& entry : parent_path)
        if (!entry.expired())
            path.push_back(entry);
    path.push_back(self);
    busy_token_ = std::make_shared<int>(0);
    system.busy_tokens().tokens.push_back(busy_token_);
}

node_t::~node_t() = default;

void node_t::activate(bool) {}

std::shared_ptr<node_t> parent(const node_t& node)
{
    // The last entry is the node itself, so a path of one has no parent. With {root, list, self}
    // the size is 3 and entry 1, the list, is returned, or null if it has gone.
    if (node.path.size() < 2)
        return {};
    return node.path[node.path.size() - 2].lock();
}

void focus(menu_node_t& node)
{
    auto& stack = focus_stack();
    if (!stack.empty() && stack.back().lock().get() == &node)
        return;
    // Dropping the node's older entry along with the dead ones keeps each menu in the stack once:
    // with A, B, C on it, focusing A gives B, C, A.
    std::erase_if(stack, [&node](const std::weak_ptr<menu_node_t>& entry) {
        auto live = entry.lock();
        return !live || live.get() == &node;
    });
    stack.push_back(std::static_pointer_cast<menu_node_t>(node.weak_from_this().lock()));
}

std::shared_ptr<menu_node_t> focused_menu()
{
    // Dead entries are popped on the way down, so this query also shortens the stack. Dead entries
    // beneath the first live one are left alone.
    auto& stack = focus_stack();
    while (!stack.empty()) {
        if (auto live = stack.back().lock())
            return live;
        stack.pop_back();
    }
    return {};
}

void refocus_top()
{
    if (auto top = focused_menu())
        top->notify_cursor();
}

void remove_node(node_t& node) { suicide_node(node); }

bool handle_result(node_t& node, std::int32_t result, inputter::state_t& state)
{
    // An unhandled code leaves accept_input as it was, so the caller can still act on the input.
    // Codes 0 to 6 consume it, even 0, which does nothing else.
    if (result < 0 || result > 6)
        return false;
    state.accept_input = 0;
    // Hold the path: removing nodes must not free the vector being walked.
    const auto path = node.path;
    // Walks from the newest node towards the root. Nodes that are gone or no longer owned are
    // skipped without ending the walk; the first owned node that keep_going refuses ends it, and
    // that node stays.
    auto remove_newest_while = [&path](auto keep_going) {
        for (auto i = path.size(); i-- > 0;) {
            auto live = path[i].lock();
            if (!live || !live->owned())
                continue;
            if (!keep_going(*live, i))
                break;
            suicide_node(*live);
        }
    };
    switch (result) {
    case 0:
        break;
    case 1:
        node.relayout();
        break;
    case 2:
        suicide_node(node);
        break;
    case 3: {
        // The parent is looked up first, because the node and its path may be gone after
        // suicide_node. The shared pointer also keeps the parent alive until its own turn.
        auto up = parent(node);
        suicide_node(node);
        if (up)
            suicide_node(*up);
        break;
    }
    case 4:
        suicide_node(node);
        // Down to the menu directly above the command menu, which stays.
        remove_newest_while([&path](node_t&, std::size_t i) {
            // The test looks one entry below the candidate. With {root, command menu, A, B, C} and
            // C as the node, C and B go and A stays, since the command menu lies right under it;
            // code 5 would remove A as well.
            if (i == 0)
                return false;
            auto below = path[i - 1].lock();
            return below && !below->is_command_menu();
        });
        break;
    case 5:
        suicide_node(node);
        remove_newest_while([](node_t& n, std::size_t) { return !n.is_command_menu(); });
        break;
    case 6:
        // Removing nodes runs their on_suicide hooks, which could come back here with code 6; a
        // non-zero count makes that inner call do nothing more.
        if (node.closing == 0) {
            ++node.closing;
            // Holds the node through the removals, since the count is lowered on it afterwards.
            auto keep = node.weak_from_this().lock();
            suicide_node(node);
            remove_newest_while([](node_t&, std::size_t) { return true; });
            --node.closing;
        }
        break;
    }
    return true;
}

std::int32_t live_node_count() { return g_live_nodes; }

void reset_node_globals()
{
    focus_stack().clear();
    g_live_nodes = 0;
}

void set_toolkit_menus(bool on) { g_toolkit_menus = on; }
bool toolkit_menus() { return g_toolkit_menus; }

// ---- menu nodes ----

menu_node_t::menu_node_t(const std::shared_ptr<node_t>& self, system_t& system,
                         const std::vector<std::weak_ptr<node_t>>& parent_path)
    : node_t(self, system, parent_path)
{
}

menu_node_t::~menu_node_t()
{
    attachments.clear();
    menu.reset();
}

void menu_node_t::activate(bool focus_it)
{
    // build_menu passes true the first time and false on later builds, when the node is already
    // shown and just its new grid menu has to be drawn and given input. Without a toolkit menu
    // there is nothing to push.
    if (menu) {
        system->draw_nodes().push(std::static_pointer_cast<draw::node_t>(menu));
        system->input_nodes().push(std::static_pointer_cast<inputter::node_t>(menu));
    }
    if (focus_it)
        node_t::activate(true);
}

void menu_node_t::relayout()
{
    place.x = std::numeric_limits<float>::quiet_NaN();
    // build_menu takes this row as the wanted cursor, so the position survives the refresh.
    // INT_MIN means no stored row and makes it fall back on `cursor`.
    place.row = rows.empty() ? INT_MIN : cursor;
    refresh();
}

void menu_node_t::notify_cursor() { hover_cursor(); }

void menu_node_t::on_switch_player(std::int32_t) { hover_cursor(); }

void menu_node_t::on_suicide(bool)
{
    attachments.clear();
    // The draw and input lists were handed this same menu and may hold it longer than the node
    // does, so the hooks are cut before the node lets go.
    if (menu) {
        menu->decide_hook = nullptr;
        menu->cancel_hook = nullptr;
        menu->cursor_hook = nullptr;
        menu->input_hook = nullptr;
        menu->frame_hook = nullptr;
    }
    menu.reset();
}

std::int32_t menu_node_t::on_input_id(std::int32_t, bool, bool) { return 0; }

void menu_node_t::cancel(inputter::state_t& state, bool)
{
    play_camp_sound(L"se002");
    state.accept_input = 0;
    // Comes last because the node may be destroyed inside the call; nothing of it may be touched
    // afterwards.
    remove_node(*this);
}

void menu_node_t::on_hover(const any::CAny*, std::vector<std::shared_ptr<void>>&) {}

const menu_row_t* menu_node_t::cursor_row() const
{
    if (cursor < 0 || cursor >= std::int32_t(rows.size()))
        return nullptr;
    // Points into `rows`, so it is valid only until the next build_menu clears them.
    return &rows[std::size_t(cursor)];
}

const any::CAny* menu_node_t::cursor_value() const
{
    const menu_row_t* row = cursor_row();
    return row ? &row->value : nullptr;
}

void menu_node_t::hover_cursor()
{
    // What hung on the previous row is released before on_hover attaches anything new. Without a
    // valid row on_hover gets a null value.
    attachments.clear();
    on_hover(cursor_value(), attachments);
}

std::int32_t menu_node_t::selectable_row(std::int32_t row, std::int32_t from) const
{
    const std::int32_t n = std::int32_t(rows.size());
    auto selectable = [&](std::int32_t at) { return (rows[std::size_t(at)].flags & menu2::ITEM_UNSELECTABLE) == 0; };
    // A row outside the list comes back unchanged, so callers can pass 0 for an empty list without
    // `rows` being indexed.
    if (row < 0 || row >= n || selectable(row))
        return row;
    const std::int32_t found = menu2::SelectableIndex(row, from, n, selectable);
    return found < 0 ? row : found;
}

void menu_node_t::set_cursor(std::int32_t row)
{
    const std::int32_t n = std::int32_t(rows.size());
    // With 5 rows, a request for row 9 is clamped to 4 and then moved off an unselectable row,
    // coming from the old cursor.
    const std::int32_t clamped = selectable_row(n == 0 ? 0 : std::clamp(row, 0, n - 1), cursor);
    if (clamped == cursor)
        return;
    // Set before the grid's cursor moves, so CursorChangedHook finds the row already current and
    // does not hover a second time.
    cursor = clamped;
    if (menu)
        menu->grid().SetCursor(menu2::GridT{std::max(0, menu->grid().GetColumnCount() - 1), cursor}, true);
    hover_cursor();
}

void menu_node_t::move_cursor(std::int32_t delta) { set_cursor(cursor + delta); }

bool menu_node_t::press_close_button(inputter::state_t& state, bool from_mouse)
{
    if (!close_button)
        return false;
    // decide may remove the node; this reference keeps it alive until the call has returned. The
    // row handed over is a local one holding just the value, with no label.
    const auto keep = weak_from_this().lock();
    menu_row_t row;
    row.value = any::CAny(*close_button);
    decide(row, row.value, state, from_mouse);
    return true;
}

void menu_node_t::install_hooks()
{
    // The node owns the menu and the menu owns its hooks, so a shared pointer captured here would
    // keep both alive for good. Each hook locks the node for its own run and does nothing once the
    // node is no longer owned.
    std::weak_ptr<node_t> weak = weak_from_this();
    auto lock = [weak]() { return std::static_pointer_cast<menu_node_t>(weak.lock()); };
    menu->decide_hook = [lock](inputter::state_t& state, menu2::CMenu2Item*&, any::CAny*& value, bool& from_mouse) {
        auto self = lock();
        if (!self || !self->owned())
            return;
        const menu_row_t* row = self->cursor_row();
        // The row comes from the node's cursor while the value comes from the grid menu. If either
        // is missing, the decide counts as a cancel.
        if (value && row)
            self->decide(*row, *value, state, from_mouse);
        else
            self->cancel(state, from_mouse);
    };
    menu->cancel_hook = [lock](inputter::state_t& state, menu2::CMenu2Item*& item, any::CAny*& value,
                               bool& from_mouse) {
        auto self = lock();
        if (!self || !self->owned())
            return;
        // The close button hands its own value without an item.
        widget::menu::aux_button_t* close = self->menu ? self->menu->aux_button(0) : nullptr;
        // Compares addresses, not contents: the value must be the close button's own object.
        // Otherwise, or when the node has no close button set, this is an ordinary cancel.
        if (!item && close && value == &close->value && self->press_close_button(state, from_mouse))
            return;
        self->cancel(state, from_mouse);
    };
    // The toolkit places the cursor through this hook.
    menu->cursor_hook = [lock](menu2::CMenu2& grid, std::int32_t& column, std::int32_t& row) {
        // A menu of several columns keeps its cursor in the last one.
        const std::int32_t columns = grid.GetColumnCount();
        if (columns >= 2)
            column = columns - 1;
        grid.SetCursor(menu2::GridT{column, row}, true);
        auto self = lock();
        if (!self || !self->owned())
            return;
        focus(*self);
        if (row != self->cursor && row >= 0 && row < std::int32_t(self->rows.size())) {
            self->cursor = row;
            self->hover_cursor();
        }
    };
    // A key or the pointer moves the grid's cursor: the menu's row follows, and with it what hangs
    // on the row under the cursor (a menu of several columns keeps its cursor in the last one).
    menu->grid().CursorChangedHook = [lock](menu2::CMenu2& grid, menu2::GridT at) {
        const std::int32_t columns = grid.GetColumnCount();
        // With 2 columns, a move to column 0 is sent on to column 1 of the same row. A position
        // already in the last column passes this test, so the redirect does not repeat.
        if (columns >= 2 && at.column != columns - 1) {
            grid.SetCursor(menu2::GridT{columns - 1, at.row}, true);
            return;
        }
        auto self = lock();
        if (!self || !self->owned())
            return;
        if (at.row != self->cursor && at.row >= 0 && at.row < std::int32_t(self->rows.size())) {
            self->cursor = at.row;
            self->hover_cursor();
        }
    };
    menu->frame_hook = [lock](inputter::state_t& state) {
        auto self = lock();
        if (!self || !self->owned())
            return false;
        const std::int32_t slot = shortcut_slot_pressed();
        // True only if a slot was pressed and the node used it; a negative slot means none was
        // pressed.
        return slot >= 0 && self->on_shortcut(slot, state);
    };
    menu->input_hook = [lock](inputter::state_t&, menu2::CMenu2&, menu2::Input_ID& id, bool& repeat, bool& from_mouse) {
        auto self = lock();
        if (!self || !self->owned())
            return false;
        const std::int32_t answer = self->on_input_id(std::int32_t(id), repeat, from_mouse);
        if (answer == 0)
            return false;
        // A non-zero answer replaces the input id, so a node can turn one input into another.
        id = menu2::Input_ID(answer);
        return true;
    };
}

void menu_node_t::build_menu(const row_filler_t& fill, std::int32_t row_height)
{
    // Listeners are added on the first build alone; doing it on each rebuild would announce one
    // player switch to this menu several times.
    if (first_build) {
        first_build = 0;
        system->switch_listeners.push_back(
            std::dynamic_pointer_cast<on_switch_player_t>(std::static_pointer_cast<menu_node_t>(weak_from_this().lock())));
    }
    // The stored place serves one build: it is copied for the filler and reset at once, so a later
    // refresh without relayout starts from `cursor`.
    const position_restorer_t::store_t kept = place;
    place = position_restorer_t::store_t{};
    rows.clear();
    captions.clear();
    close_button.reset();
    fill(rows, kept);
    const std::int32_t n = std::int32_t(rows.size());
    std::int32_t wanted = kept.row == INT_MIN ? cursor : kept.row;
    // A kept row of 7 with 5 new rows becomes 4, and an empty list gives 0; then an unselectable
    // row is passed over.
    cursor = selectable_row(n == 0 ? 0 : std::clamp(wanted, 0, n - 1), cursor);

    if (menu && system) {
        menu->decide_hook = nullptr;
        menu->cancel_hook = nullptr;
        menu->cursor_hook = nullptr;
        menu->input_hook = nullptr;
        menu->frame_hook = nullptr;
        menu.reset();
    }
    // Without the toolkit the rows, cursor, focus and hover below still work, since nothing after
    // this block needs a grid menu.
    if (toolkit_menus()) {
        menu = widget::menu::menu_t::create(0x7FFFFF81, row_height, two_columns, widget::vector2_t{layout.x, layout.y},
                                            layout.width < 0.0f ? std::numeric_limits<float>::quiet_NaN() : layout.width,
                                            layout.visible_rows,
                                            // A placed menu stands by its top-left corner.
                                            std::isnan(layout.x) ? widget::align_t{} : widget::align_t{-1, -1});
        if (menu) {
            menu->order = 0x7FFFFF81;
            menu->set_icon_image(make_shared_wstring(L"battle\\bt_icons16"));
            if (!captions.empty() && two_columns) {
                // A list's caption line: its first part from the left over the names, the others
                // at the right over the counts and prices.
                const std::wstring pad(menu->text_prefix().view());
                std::wstring rest;
                // Captions "Name", "Count" and "Price" give "Name" on the left and "Count  Price"
                // on the right.
                for (std::size_t i = 1; i < captions.size(); ++i)
                    rest += (rest.empty() ? L"" : L"  ") + captions[i].text;
                const std::uint32_t caption_flags = menu2::ITEM_HIDE_CURSOR | menu2::ITEM_UNSELECTABLE | menu2::ITEM_DECIDE_NO_CELL;
                menu->set_column_headers(
                    menu2::CMenu2Item(caption_flags, pad + captions.front().text, captions.front().colour, any::CAny()),
                    menu2::CMenu2Item(caption_flags | menu2::ITEM_ALIGN_RIGHT, rest + pad, captions.front().colour,
                                      any::CAny()));
            } else if (!captions.empty()) {
                // The grid menu has one caption line: further parts follow the first.
                std::wstring text;
                for (const auto& line : captions)
                    text += (text.empty() ? L"" : L"  ") + line.text;
                menu->add_caption(make_shared_wstring(text), captions.front().colour);
            }
            for (const auto& row : rows) {
                // A disabled row is only greyed: its value and flags are passed on unchanged, so
                // it can still be chosen, and decide has to look at row.enabled.
                const std::uint32_t colour = row.enabled ? row.colour : 0xFF808080u;
                if (two_columns)
                    menu->add_pair(make_shared_wstring(row.label), make_shared_wstring(row.value_text), row.value, colour,
                                   row.flags, row.flags);
                else
                    menu->add_item(make_shared_wstring(row.label + (row.value_text.empty() ? L"" : L"  " + row.value_text)),
                                   row.value, colour, row.flags);
            }
            if (close_button) {
                menu->add_close_button(any::CAny(*close_button));
                // A decide beside the rows while the button shows pressed closes too.
                if (widget::menu::aux_button_t* button = menu->aux_button(0))
                    button->close_on_outside_decide = 1;
            }
            install_hooks();
            // `cursor` already holds this row, so placing it changes nothing in the node; the
            // hover for the new rows comes at the end of the build.
            menu->grid().SetCursor(menu2::GridT{std::max(0, menu->grid().GetColumnCount() - 1), cursor}, false);
        }
    }
    focus(*this);
    if (!shown)
        activate(true);
    else if (menu)
        activate(false);
    shown = 1;
    // Runs before the hover, so on_hover sees whatever on_menu_built has set up.
    on_menu_built();
    hover_cursor();
}

} // namespace tovel::camp
