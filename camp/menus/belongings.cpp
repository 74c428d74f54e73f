// The belongings list and its action menu.
#include "camp/menus/belongings.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "camp/core/camp_io.h"
#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/menus/lower_menu.h"
#include "camp/menus/tool_target.h"
#include "camp/viewers/balloon_viewer.h"
#include "data/btText.h"
#include "data/game_state.h"
#include "data/item_names.h"

namespace tovel::camp {

namespace {

// Each id is also the text id of its label and the value of its row. A disabled row carries the
// negated id, so an id must be above 0.
enum action_id : std::int32_t {
    act_back = 43,
    act_use = 83,
    act_equip = 84,
    act_unequip = 85,
    act_use_near = 86,
    act_use_far = 87,
    act_throw = 88,
    act_put_down = 89,
    act_equip_alt = 95,
    act_unequip_alt = 96,
};


std::wstring label_of(std::int32_t text_id) { return camp_text(text_id); }

bool is_battle(const system_t& system) { return system.io_raw && system.io_raw->is_battle(); }

} // namespace

std::int32_t action_menu_shift(std::int32_t commands, std::int32_t cursor_row)
{
    // The menu moves up in proportion to the cursor row, by 24 for each command after the first.
    // Five commands give h = 96: row 0 shifts by 0, row 7 by -48, and row 14 or lower on the
    // screen by the full -96. With one command or none the shift is 0.
    const std::int32_t h = std::max(0, commands - 1) * 24;
    const double shift = std::clamp(-double(h) * double(cursor_row) / 14.0, -double(h), 0.0);
    return std::int32_t(shift);
}

// ---- the list ----

belongings_menu_t::plugin_t::plugin_t(system_t& system, std::int32_t caption_id)
    : packed_itemlike_plugin_t(system, &data::bag().ensure_decoded(), caption_id)
{
}

std::unique_ptr<itemlike_data_t> belongings_menu_t::plugin_t::make_row(std::int32_t index)
{
    return std::make_unique<data_t>(*system, index);
}

std::int32_t belongings_menu_t::data_t::confirm(itemlike_menu_t& menu, inputter::state_t& state) const
{
    const auto [ax, ay] = row_anchor(menu, 0);
    // The action menu gets its own copy of the row, so it does not depend on the list keeping this
    // one. A negative cursor row counts as 0. When the constructor throws, make_node logs it and
    // answers empty, so a failure arrives here as an empty pointer and not as an exception.
    auto made = make_node<belongings_menu_t>(*menu.system, &menu, clone(), std::max(0, visible_cursor_row(menu)), ax, ay);
    if (!keep_row_submenu(menu, made, state)) {
        play_camp_sound(L"se003");
        return io_t::refused;
    }
    play_camp_sound(L"se001");
    return io_t::stay;
}

std::shared_ptr<itemlike_menu_t> open_belongings(node_t& node, inputter::state_t& state, std::int32_t command)
{
    system_t& system = *node.system;
    // The callback hands the choice to the row's own confirm, which opens the action menu for it.
    return open_submenu(node, state, std::make_unique<belongings_menu_t::plugin_t>(system, command),
                        [](itemlike_menu_t& menu, const itemlike_data_t& data, inputter::state_t& input, bool) {
                            return data.confirm(menu, input);
                        });
}

// ---- the action menu ----

belongings_menu_t::belongings_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                                     const std::vector<std::weak_ptr<node_t>>& path,
                                     std::unique_ptr<itemlike_data_t> row_, std::int32_t cursor_row, std::int32_t x,
                                     std::int32_t y)
    : itemlike_submenu_ex(self, system, path, std::move(row_)), cursor_row(cursor_row), position_x(x), position_y(y)
{
    // This check comes before the first use of entry_row(), which the card and refresh() rely on.
    // The exception ends in make_node, which catches it and makes no menu.
    if (!dynamic_cast<const data_t*>(row.get()))
        throw std::invalid_argument("belongings_menu_t needs a belongings row");
    // The balloon viewer may be missing; the menu then works without an item card.
    if (system.balloon_viewer)
        item_card = system.balloon_viewer->item_card(entry_row().entry, 0, false);
    refresh();
}

belongings_menu_t::~belongings_menu_t()
{
    item_card.reset();
    pending_equip.clear();
}

void belongings_menu_t::refresh()
{
    // The commands are assumed not to depend on the active player until the equipment branch below
    // finds that they do.
    keep_on_switch = true;
    commands.clear();
    const auto& bag = data::bag().get();
    const std::int32_t i = bag_index();
    const bool battle = is_battle(*system);
    // The bag's present entry is preferred, since it holds the current owner; the row's own entry
    // serves when the index no longer lies in the bag.
    const data::item_t e = i >= 0 && std::size_t(i) < bag.entries.size() ? bag.entries[std::size_t(i)] : entry_row().entry;
    // In battle an entry of record kind 6 gets neither a use nor an equip command, only the battle
    // commands below.
    if (!(battle && e.record_kind() == 6)) {
        if (e.is_equipment()) {
            const std::int32_t p = active_player_id();
            // A player id of 0 never counts as the owner, so an entry with owner 0 is offered for
            // equipping and not for unequipping.
            if (e.owner == p && p != 0) {
                const bool ok = io->can_unequip(i, false);
                commands.push_back({act_unequip, ok});
                // The change that is possible is noted by player, true for equipping and false for
                // unequipping; on_hover_id shows a preview only when this note agrees with the
                // command.
                if (ok)
                    pending_equip[p] = false;
            } else {
                const bool ok = io->can_equip(i, false);
                commands.push_back({act_equip, ok});
                if (ok)
                    pending_equip[p] = true;
            }
            keep_on_switch = false;
        } else {
            commands.push_back({act_use, io->is_usable_item(i)});
        }
    }
    if (!battle) {
        commands.push_back({act_back, true});
    } else {
        // Using near, throwing and using far share one test, while putting down asks for a free
        // cell instead.
        const bool c = io->can_drop(i, false);
        commands.push_back({act_use_near, c});
        commands.push_back({act_throw, c});
        commands.push_back({act_use_far, c});
        commands.push_back({act_put_down, io->has_free_cell(i)});
    }
    // The shift depends on the number of commands, so it can only be worked out once the list is
    // complete.
    const std::int32_t shift = action_menu_shift(std::int32_t(commands.size()), cursor_row);
    layout.x = position_x == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : float(position_x);
    // INT_MIN means that no position was given and becomes NaN. It is tested before the shift is
    // added, because a negative shift on INT_MIN would overflow.
    layout.y = position_y == INT_MIN ? std::numeric_limits<float>::quiet_NaN() : float(position_y + shift);
    layout.width = -1.0f;
    layout.visible_rows = -1;
    title = std::wstring(data::compose_text(e, 0, 5, 10, 3, 8, true, true, false).view());
    // The lambda refers to locals of refresh(), so it must not be kept and run after refresh()
    // returns.
    build_menu(
        [&](rows_t& rows, const position_restorer_t::store_t&) {
            captions.push_back({title, 0xFF00FFFFu});
            for (const auto& [id, enabled] : commands) {
                menu_row_t r;
                r.label = label_of(id);
                // The sign carries the enabled state: a barred act_equip has the value -84, which
                // matches no case in decide_id or on_hover_id.
                r.value = any::CAny(enabled ? id : -id);
                r.colour = enabled ? 0xFFFFFFFFu : 0xFF808080u;
                r.enabled = enabled;
                rows.push_back(std::move(r));
            }
            // Over a battle the back entry is the close button.
            if (battle)
                close_button = std::int32_t(act_back);
        },
        20);
}

std::int32_t belongings_menu_t::decide_id(std::int32_t id, inputter::state_t& state, bool)
{
    const std::int32_t i = bag_index();
    const auto& bag = data::bag().get();
    // Null when the index lies outside the bag. The pointer goes into the bag's own entries, so it
    // is read only before the io calls that may change the bag.
    const data::item_t* e = i >= 0 && std::size_t(i) < bag.entries.size() ? &bag.entries[std::size_t(i)] : nullptr;
    bool stay = true;
    std::int32_t result = io_t::refused;
    switch (id) {
    case act_back: play_camp_sound(L"se002"); return io_t::close;
    case act_use:
        if (e && e->info && e->info->is_plain_item()) {
            const std::int32_t use = e->info->item.use_code;
            // An item whose use code needs a target opens the target menu and is not used yet;
            // other items fall through to use_in_camp.
            if (opens_tool_menu(use, is_battle(*system))) {
                // The target menu plays its own sound.
                open_tool_menu(*this, state, use, tool_ref_t{e->id, i, nullptr}, false);
                return io_t::stay;
            }
        }
        result = io->use_in_camp(i, 0, 0, 0);
        break;
    case act_equip:
    case act_equip_alt: result = io->equip(i, 0); break;
    case act_unequip:
    case act_unequip_alt: result = io->unequip(i); break;
    // The last argument is the mode: 0 near, 1 far, 2 throw. on_hover_id passes the same numbers
    // to push_mode_targets, so the two must be changed together.
    case act_use_near: result = io->use_item_on(i, state, 0); break;
    case act_use_far: result = io->use_item_on(i, state, 1); break;
    case act_throw: result = io->use_item_on(i, state, 2); break;
    // drop_item can clear stay, and then no sound is played below; for the other actions stay
    // remains true.
    case act_put_down: result = io->drop_item(i, &stay); break;
    default: play_camp_sound(L"se003"); return io_t::refused;
    }
    // Putting an item down takes no turn: the battle keeps the changed bag and floor for the next
    // save as the underfoot menu's changes.
    if (id == act_put_down && result > io_t::refused)
        run_after_menu_action(true, false, false);
    if (stay)
        play_camp_sound(result != io_t::refused ? L"se001" : L"se003");
    return result;
}

void belongings_menu_t::on_hover_id(std::int32_t v, attachments_t& out)
{
    if (v == 0)
        return;
    const std::int32_t p = active_player_id();
    const auto pending = pending_equip.find(p);
    switch (v) {
    case act_use: entry_row().describe(out, 3); break;
    case act_use_near:
    case act_use_far:
    case act_throw:
        // The targets shown are those of the mode that decide_id would use for the same command.
        if (io)
            push_mode_targets(*system, *io, out, v == act_use_near ? 0 : v == act_use_far ? 1 : 2, entry_row().entry);
        break;
    case act_equip:
    case act_equip_alt:
        // The equip preview appears only when refresh() noted that the active player can equip the
        // entry.
        if (pending != pending_equip.end() && pending->second)
            entry_row().describe(out, 1);
        break;
    case act_unequip:
    case act_unequip_alt:
        if (pending != pending_equip.end() && !pending->second)
            entry_row().describe(out, 2);
        break;
    default: break;
    }
    // Disabled rows have negative values and so get no card; neither does a command whose second
    // text is empty.
    if (v > 0 && !camp_text(v, 1).empty() && system->balloon_viewer)
        out.push_back(system->balloon_viewer->command_card(v, &entry_row().entry));
}

void belongings_menu_t::on_switch_player(std::int32_t value)
{
    // refresh() clears the flag for equipment, whose commands depend on who is active; such a menu
    // is laid out again instead of taking the base class's handling.
    if (keep_on_switch)
        menu_node_t::on_switch_player(value);
    else
        relayout();
}

} // namespace tovel::camp
