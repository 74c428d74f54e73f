// The submenu's id dispatch.
#include "camp/menus/submenu.h"

#include <climits>
#include <cmath>

#include "camp/core/system.h"
#include "camp/menus/notices.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/money_viewer.h"

namespace tovel::camp {

// Carries a submenu's confirmation from row to result, and helps place submenus and handle amount
// rows. The chosen row becomes an id, decide_id acts on it, and a successful result raises the
// shared flag and rebuilds the list beneath. The flag is one static for all callers, and nothing
// here clears it.
bool& data_changed_flag()
{
    static bool changed = false;
    return changed;
}

void itemlike_submenu_ex::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool from_mouse)
{
    // Holds this submenu alive to the end of the call, even if handling the result closes it.
    const auto keep = weak_from_this().lock();
    settle_input();
    const std::int32_t id = row_id(value);
    // Fetched before the decision, which may detach this node from its parent.
    const std::shared_ptr<node_t> up = parent(*this);
    const std::int32_t result = decide_id(id, state, from_mouse);
    if (result >= 0)
        data_changed_flag() = true;
    if (!handle_result(*this, result, state)) {
        // Negative ids share the notice of their positive twin: -5 shows that of 5.
        show_refusal_notice(id < 0 ? -id : id);
        return;
    }
    // The list beneath shows the changed data.
    if (result >= 0 && up && up->owned())
        if (auto* list = dynamic_cast<menu_node_t*>(up.get())) {
            // The rebuilt list takes the focus; the menus above it (this submenu when it stays,
            // and a menu it opened) get it back in their order.
            const std::shared_ptr<menu_node_t> newest = focused_menu();
            list->relayout();
            if (newest && newest.get() != list && newest->owned()) {
                // Turns true only after the list is passed. For a path of root, list, submenu,
                // popup, the submenu and then the popup are focused, so the topmost ends up with
                // the focus.
                bool above = false;
                for (const auto& weak : newest->path) {
                    auto node = std::dynamic_pointer_cast<menu_node_t>(weak.lock());
                    if (node && above && node->owned())
                        focus(*node);
                    above = above || node.get() == list;
                }
                newest->notify_cursor();
            }
        }
}

void itemlike_submenu_ex::on_hover(const any::CAny* value, attachments_t& attachments)
{
    if (value)
        on_hover_id(row_id(*value), attachments);
}

std::pair<std::int32_t, std::int32_t> anchor_below_cursor(const node_t& node)
{
    const auto up = std::dynamic_pointer_cast<menu_node_t>(parent(node));
    // A NaN x means there is no position to anchor to; the INT_MIN pair reports that.
    if (!up || std::isnan(up->layout.x))
        return {INT_MIN, INT_MIN};
    // With x 100, width 200, y 50 and cursor row 2 this gives 293 and 110.
    return {round_half_even(double(up->layout.x) + double(up->layout.width) - 7.0),
            round_half_even(double(up->layout.y) + 20.0 * double(visible_cursor_row(*up) + 1))};
}

std::int32_t amount_page_keys(std::int32_t input_id) { return input_id == 3 ? 10 : input_id == 4 ? 9 : 0; }

bool hover_amount_back(system_t& system, const any::CAny& value, attachments_t& attachments)
{
    // False tells the caller the row is not a bool one and still needs handling.
    if (value.kind() != any::KIND_BOOL)
        return false;
    if (system.money_viewer)
        attachments.push_back(system.money_viewer->preview(0));
    if (value.as_int() != 0 && system.balloon_viewer)
        attachments.push_back(system.balloon_viewer->show_battle_text_help(back_row_id));
    return true;
}

} // namespace tovel::camp
