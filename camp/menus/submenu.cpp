// The submenu's id dispatch.
#include "camp/menus/submenu.h"

#include "camp/menus/notices.h"

namespace tovel::camp {

bool& data_changed_flag()
{
    static bool changed = false;
    return changed;
}

void itemlike_submenu_ex::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool from_mouse)
{
    const auto keep = weak_from_this().lock();
    settle_input();
    const std::int32_t id = row_id(value);
    const std::shared_ptr<node_t> up = parent(*this);
    const std::int32_t result = decide_id(id, state, from_mouse);
    if (result >= 0)
        data_changed_flag() = true;
    if (!handle_result(*this, result, state)) {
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

} // namespace tovel::camp
