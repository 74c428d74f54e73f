// The delivery list and its all-to-storage command.
#include "camp/menus/delivery_menu.h"

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/menus/notices.h"
#include "camp/menus/submenu.h"
#include "camp/viewers/captions.h"
#include "data/game_state.h"

namespace tovel::camp {

namespace {

enum delivery_text : std::int32_t {
    text_caption = 49,
    text_counts = 147,
    text_ask_all = 181,
    text_moved_all = 182,
    text_ask_some = 183,
    text_moved_some = 184,
    text_nothing = 185,
    text_storage_full = 186,
};

// These three go through ensure_decoded on every call, so the code below works on decoded entries
// and need not care who asked first.
data::item_container_t& bag() { return data::bag().ensure_decoded(); }
data::item_container_t& storage() { return data::storage().ensure_decoded(); }
data::item_container_t& deliveries() { return data::delivery_box().ensure_decoded(); }

// The delivery menu takes the focus again (after a message box), when it still exists.
void refocus(const std::weak_ptr<node_t>& weak)
{
    // A message box can outlast the menu. The cast of an expired pointer gives null, and owned()
    // filters out a node that still exists but has lost its place.
    auto node = std::dynamic_pointer_cast<menu_node_t>(weak.lock());
    if (!node || !node->owned())
        return;
    focus(*node);
    node->notify_cursor();
}

} // namespace

delivery_state_t delivery_state()
{
    delivery_state_t state;
    const data::item_container_t& list = deliveries();
    const data::item_container_t& to = storage();
    state.empty = list.entries.empty();
    // A full storage may still accept some entries, so the list counts as blocked only if the
    // trial on the const container moves none. An empty list skips the test, so empty and blocked
    // are never both set.
    if (!state.empty && std::uint32_t(to.size()) >= std::uint32_t(to.limit)) {
        std::int32_t moved = 0;
        to.can_move_all(list, moved);
        state.blocked = moved == 0;
    }
    return state;
}

bool move_deliveries_to_storage()
{
    // Both containers change in the move, so both are touched first. The moved count is not
    // needed; the result alone tells whether the list ended empty.
    data::storage().touch();
    data::delivery_box().touch();
    std::int32_t moved = 0;
    return storage().move_all(deliveries(), moved);
}

delivery_menu_t::plugin_t::plugin_t(system_t& system)
    : packed_itemlike_plugin_t(system, &deliveries(), text_caption)
{
}

std::wstring delivery_menu_t::plugin_t::caption() { return fixed_caption(text_caption); }

std::wstring delivery_menu_t::plugin_t::header_left()
{
    const auto& b = bag();
    const auto& s = storage();
    // With 12 of 40 in the bag and 7 of 100 in the storage the fallback format gives "12/40
    // 7/100".
    return format_battle_text(text_counts, L"%d/%d %d/%d",
                              {std::int64_t(b.size()), std::int64_t(b.limit), std::int64_t(s.size()), std::int64_t(s.limit)});
}

void delivery_menu_t::plugin_t::add_rows(itemlike_menu_t& owner, menu_node_t::rows_t& rows)
{
    // The command row goes in before the entries of the base class, and row_count in the header
    // counts it with its + 1. The two must change together.
    const delivery_state_t state = delivery_state();
    const bool enabled = !state.empty && !state.blocked;
    menu_row_t row;
    row.label = row_prefix() + camp_text(all_to_storage_id);
    row.enabled = enabled;
    row.colour = enabled ? 0xFFFFFFFFu : 0xFF808080u;
    auto body = std::make_unique<row_value_t>();
    body->text_id = all_to_storage_id;
    body->enabled = enabled;
    row.value = any::CAny(std::unique_ptr<any::CBody>(std::move(body)));
    rows.push_back(std::move(row));
    packed_itemlike_plugin_t::add_rows(owner, rows);
}

std::int32_t delivery_menu_t::plugin_t::confirm_text_row(std::int32_t text_id, bool enabled, inputter::state_t& state,
                                                         itemlike_menu_t& owner)
{
    if (text_id != all_to_storage_id)
        return packed_itemlike_plugin_t::confirm_text_row(text_id, enabled, state, owner);
    const std::weak_ptr<node_t> weak = owner.weak_from_this();
    if (!enabled) {
        // The row was built earlier, so the state is asked again. If the reason has gone
        // meanwhile, the base class handles the row instead of a notice with a wrong reason.
        const delivery_state_t now = delivery_state();
        if (!now.empty && !now.blocked)
            return packed_itemlike_plugin_t::confirm_text_row(text_id, enabled, state, owner);
        play_camp_sound(L"se003");
        show_notice(camp_text(now.empty ? text_nothing : text_storage_full), [weak] { refocus(weak); });
        return io_t::stay;
    }
    std::int32_t moved = 0;
    // A trial without moving anything. It chooses the question, and the captured result later
    // chooses the matching closing notice.
    const bool fits = storage().can_move_all(deliveries(), moved);
    play_camp_sound(L"se001");
    ask_question(camp_text(fits ? text_ask_all : text_ask_some), L"", [weak, fits](bool yes) {
        if (!yes) {
            refocus(weak);
            return;
        }
        // The answer comes after this function has returned, so the lambda holds only a weak
        // pointer and copies. The move does not depend on the menu; only the relayout needs it to
        // exist still.
        move_deliveries_to_storage();
        data_changed_flag() = true;
        if (auto node = std::dynamic_pointer_cast<menu_node_t>(weak.lock()); node && node->owned())
            node->relayout();
        show_notice(camp_text(fits ? text_moved_all : text_moved_some), [weak] { refocus(weak); });
    });
    return io_t::stay;
}

std::unique_ptr<itemlike_data_t> delivery_menu_t::plugin_t::make_row(std::int32_t index)
{
    return std::make_unique<data_t>(*system, container, index);
}

} // namespace tovel::camp
