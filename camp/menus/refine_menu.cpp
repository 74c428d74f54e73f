// The refinery's list and its step menu.
#include "camp/menus/refine_menu.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/facility.h"
#include "camp/core/solid_flash.h"
#include "camp/core/system.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/captions.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/status_viewer.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_names.h"
#include "data/tuning.h"

namespace tovel::camp {

namespace {

// Raises the refine value of bag entries for money. List rows show in grey what cannot be refined
// and preview the first step. Confirming a row opens a step menu, whose rows come from
// refine_options, which adds up prices from the level table. On a chosen step count, decide
// refines through the io interface, charges for the count reported back and lays out the list
// beneath again. Both menus look the entry up in the bag by its index, and a shared flag tells the
// list whether step rows were built.
enum refine_text : std::int32_t {
    text_back = 43,
    text_caption = 44,
    text_no_money = 114,
    text_no_record = 117,
    text_at_top = 118,
    text_step = 121,
    text_not_weapon = 168,
};
constexpr std::int32_t row_height = 20;


data::item_container_t& bag() { return data::bag().ensure_decoded(); }

// Null when the index lies outside the bag, so callers test the result. The pointer leads into the
// bag's own entries, so it is fetched anew for each use and not stored.
const data::item_t* bag_entry(std::int32_t index)
{
    const auto& entries = bag().entries;
    return index >= 0 && std::size_t(index) < entries.size() ? &entries[std::size_t(index)] : nullptr;
}

money_viewer_t* money(const system_t& system) { return system.money_viewer.get(); }

// The entry shown with its refine value raised by k, and its card with the change.
void push_raise_preview(system_t& system, attachments_t& out, const data::item_t& entry, std::int32_t k)
{
    // The change is made on a copy, so previewing never alters the bag.
    data::item_t raised = entry;
    // The sum is taken in 64 bits: a level near INT32_MAX stops at that bound instead of
    // overflowing.
    raised.level = std::int32_t(std::clamp<std::int64_t>(std::int64_t(entry.level) + k, INT32_MIN, INT32_MAX));
    if (auto holder = status_preview(system, &raised, true, k))
        out.push_back(holder);
    // The card takes the unraised entry and k apart, while the status preview above takes the
    // raised copy.
    if (system.balloon_viewer)
        out.push_back(system.balloon_viewer->item_card(entry, k, false));
}

bool refinable_weapon(io_t* io, std::int32_t index, const data::item_t& entry)
{
    // The +1 asks about a single further step, so a true result says nothing about larger step
    // counts.
    return io && entry.record_kind() == 7 && io->can_refine(&bag(), index, +1);
}

} // namespace

bool& refine_options_shown()
{
    // One flag serves the whole program. refresh clears it and sets it again once step rows exist;
    // data_t::confirm reads it to choose its sound.
    static bool shown = false;
    return shown;
}

// With the table {0, 100, 150, 200}, value 1, a limit of 3 and 200 money, one step costs 150 and
// is stored as {2, -150}. The second brings the total to 350, which ends the offers. With
// first_free and no money, the one-step offer is still made.
bool refine_options(refine_options_t& options, const data::item_t& entry, std::int64_t money, bool first_free)
{
    options.clear();
    const std::vector<std::int32_t>& table = data::level_value_table();
    const std::int64_t size = std::int64_t(table.size());
    const std::int64_t value = entry.is_equipment() ? entry.level : 0;
    // A table of 4 elements has its top at value 3. The map is already cleared here, so false
    // comes with no offers.
    if (table.empty() || value + 1 >= size)
        return false;
    const std::int64_t limit = std::min<std::int64_t>(tuning::refine_limit(), size - 1);
    std::int64_t total = 0;
    // Counts steps from the current value and also advances over steps that are not offered. From
    // value -2, key 1 reaches -1 and is left out, and key 2 reaches 0 and is offered.
    std::int32_t key = 1;
    // Adds the step from `level`; false once the money is spent. Steps that would end below 0
    // are priced but not offered: the data interface keeps refine values within [0, limit], so
    // such a step would apply more than it says.
    auto offer = [&](std::int64_t level, std::int64_t price) {
        total += price;
        // Only the first step is let through for free. Its price stays in the total, so the second
        // step is tested against the sum of both.
        if (!first_free && total > money)
            return false;
        first_free = false;
        const std::int64_t reached = value + key;
        if (reached >= 0 && reached <= limit)
            options[key] = {std::int32_t(level), std::int32_t(std::max<std::int64_t>(-total, INT32_MIN))};
        ++key;
        return true;
    };
    if (entry.is_equipment() && value < 0) {
        // Each step from a negative value up to 0 costs the same: table[0], or table[1] when
        // table[0] is 0. With {0, 100, 150}, going from -2 to 0 costs 200, and going on to 1 costs
        // 300.
        const std::int64_t step = table[0] == 0 && size > 1 ? table[1] : table[0];
        for (std::int64_t level = value; level <= -1; ++level)
            if (!offer(level, step))
                return true;
    }
    // For a negative value this starts at 1, because the loop above has already priced the way to
    // 0.
    for (std::int64_t level = std::max<std::int64_t>(value + 1, 1); level <= size - 1; ++level)
        if (!offer(level, table[std::size_t(level)]))
            return true;
    return true;
}

// ---- the list ----

refine_menu_t::plugin_t::plugin_t(system_t& system)
    : packed_itemlike_plugin_t(system, &data::bag().ensure_decoded(), text_caption)
{
}

std::unique_ptr<itemlike_data_t> refine_menu_t::plugin_t::make_row(std::int32_t index)
{
    return std::make_unique<data_t>(*system, index);
}

std::uint32_t refine_menu_t::data_t::color(bool enabled) const
{
    const data::item_t* e = bag_entry(place.index);
    // Grey is only a mark. is_enabled stays true for the row, and the step menu gives the reason
    // in its message.
    return enabled && e && refinable_weapon(system->io_raw, place.index, *e) ? 0xFFFFFFFFu : 0xFF808080u;
}

void refine_menu_t::data_t::describe(attachments_t& out, std::int32_t mode) const
{
    const data::item_t* e = bag_entry(place.index);
    if (!e || !system->status_viewer || !refinable_weapon(system->io_raw, place.index, *e)) {
        item_data_t::describe(out, mode);
        return;
    }
    push_raise_preview(*system, out, *e, 1);
    if (money_viewer_t* viewer = money(*system)) {
        refine_options_t first;
        // first_free makes the price appear even when the player cannot pay it. The map can still
        // be empty, for example at the top of the table.
        refine_options(first, *e, viewer->amount(), true);
        if (!first.empty())
            out.push_back(viewer->preview(first.begin()->second.cost));
    }
}

std::int32_t refine_menu_t::data_t::confirm(itemlike_menu_t& menu, inputter::state_t& state) const
{
    const auto [x, y] = row_anchor(menu, 1);
    // The step menu gets its own copy of the row. Its constructor runs refresh, so the rows and
    // the shown flag are settled when this returns.
    auto made = make_node<refine_menu_t>(*menu.system, &menu, clone(), x, y);
    if (!keep_row_submenu(menu, made, state)) {
        play_camp_sound(L"se003");
        return io_t::refused;
    }
    // The flag tells here whether the new menu offers steps or only shows a message.
    play_camp_sound(refine_options_shown() ? L"se001" : L"se003");
    return io_t::stay;
}

std::shared_ptr<void> refine_player_status(system_t& system)
{
    if (!system.status_viewer || data::signed_values().empty())
        return {};
    const std::int32_t player = data::signed_value_at(data::active_player_id);
    const info::unitinf_t* record = tables::btUnit.find(player);
    if (!record)
        return {};
    return system.status_viewer->entry_view(data::item_t{}, record->refine_shows_status_as_it_stands() ? 3 : 1, player);
}

std::shared_ptr<itemlike_menu_t> open_refine_list(node_t& node, inputter::state_t& state)
{
    auto plugin = std::make_unique<refine_menu_t::plugin_t>(*node.system);
    // Must be set before the plugin is moved into the submenu, as the pointer is empty afterwards.
    plugin->player_status = refine_player_status(*node.system);
    return open_submenu(node, state, std::move(plugin),
                        [](itemlike_menu_t& menu, const itemlike_data_t& data, inputter::state_t& input, bool) {
                            return data.confirm(menu, input);
                        });
}

// ---- the step menu ----

refine_menu_t::refine_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                             const std::vector<std::weak_ptr<node_t>>& path, std::unique_ptr<itemlike_data_t> row_,
                             std::int32_t x, std::int32_t y)
    : itemlike_submenu_t(self, system, path, std::move(row_)), position_x(x), position_y(y)
{
    // entry_row casts without a check, so the type is tested once here, before the first refresh
    // uses it.
    if (!dynamic_cast<const data_t*>(row.get()))
        throw std::invalid_argument("refine_menu_t needs a refine row");
    if (system.balloon_viewer)
        item_card = system.balloon_viewer->item_card(entry_row().entry, 0, false);
    refresh();
}

refine_menu_t::~refine_menu_t()
{
    item_card.reset();
    options.clear();
}

void refine_menu_t::refresh()
{
    // Cleared before anything else, so a refresh that ends in a message leaves it false.
    refine_options_shown() = false;
    options.clear();
    // Without a money viewer the player counts as having no money.
    const std::int32_t m = system->money_viewer ? system->money_viewer->amount() : 0;
    const data::item_t* found = bag_entry(bag_index());
    // An index that no longer names an entry gives an empty one, whose missing info leads to the
    // no-record message.
    const data::item_t e = found ? *found : data::item_t{};
    bool has_options = false;
    message = 0;
    if (!e.info) {
        message = text_no_record;
    } else if (e.record_kind() == 7) {
        if (!refine_options(options, e, m, false)) {
            message = text_at_top;
        } else {
            has_options = true;
            if (options.empty())
                message = text_no_money;
        }
    } else {
        message = text_not_weapon;
    }
    // The given place is used only for step rows and a set x. Otherwise both coordinates are NaN.
    const bool placed = message == 0 && position_x != INT_MIN;
    layout.x = placed ? float(position_x) : std::numeric_limits<float>::quiet_NaN();
    layout.y = placed ? float(position_y) : std::numeric_limits<float>::quiet_NaN();
    layout.width = -1.0f;
    layout.visible_rows = message ? 1 : 10;
    title = std::wstring(data::compose_text(e, 0, 5, 10, 3, 8, true, true, false).view());
    // Rows run from the largest count down, so the cursor starts on the smallest. Three offers
    // give +3, +2, +1 and the back row, and row 2 is +1.
    if (message == 0)
        place.row = std::max(0, std::int32_t(options.size()) - 1);
    build_menu(
        [&](rows_t& rows, const position_restorer_t::store_t&) {
            if (message) {
                // The first step's price still shows while the message does.
                if (has_options)
                    refine_options(options, e, m, true);
                // This row gets no step count, which on_hover and decide treat as 0.
                menu_row_t r;
                r.label = camp_text(message);
                r.enabled = true;
                rows.push_back(std::move(r));
                return;
            }
            for (auto it = options.rbegin(); it != options.rend(); ++it) {
                menu_row_t r;
                r.label = format_battle_text(text_step, L"+%d", {it->first});
                r.value = any::CAny(std::int32_t(it->first));
                rows.push_back(std::move(r));
            }
            menu_row_t back;
            back.label = camp_text(text_back);
            // The back row carries a bool and step rows an integer; on_hover and decide tell them
            // apart by that kind.
            back.value = any::CAny(true);
            rows.push_back(std::move(back));
            refine_options_shown() = true;
        },
        row_height);
}

std::int32_t refine_menu_t::on_input_id(std::int32_t input_id, bool, bool)
{
    switch (input_id) {
    case 3: return 10;
    case 4: return 9;
    default: return 0;
    }
}

void refine_menu_t::on_hover(const any::CAny* value, attachments_t& out)
{
    money_viewer_t* viewer = money(*system);
    if (value && value->kind() == any::KIND_BOOL) {
        // A change of 0 takes the place of the price of a step hovered before.
        if (viewer)
            out.push_back(viewer->preview(0));
        if (value->as_int() != 0 && system->balloon_viewer)
            out.push_back(system->balloon_viewer->command_card(text_back));
        return;
    }
    const std::int32_t k = value && is_row_id(*value) ? row_id(*value) : 0;
    if (k < 0)
        return;
    const data::item_t* e = bag_entry(bag_index());
    if (!viewer) {
        // The qualified call passes over data_t::describe, which would add its own preview of one
        // step.
        entry_row().item_data_t::describe(out, 1);
        return;
    }
    // A row without a step count shows the price of the first step, which refresh put into the
    // options beside the message.
    const auto option = options.find(k == 0 ? 1 : k);
    if (option == options.end()) {
        entry_row().balloon_text(out);
        return;
    }
    out.push_back(viewer->preview(option->second.cost));
    // The raised stats appear only for a real step count on an entry that can be refined.
    // Otherwise the plain description goes with the price.
    if (e && k != 0 && system->status_viewer && refinable_weapon(io, bag_index(), *e))
        push_raise_preview(*system, out, *e, k);
    else
        entry_row().item_data_t::describe(out, 1);
}

void refine_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool)
{
    // Holds this menu alive to the end of the call, since remove_node and handle_result may drop
    // the other owners while members are still used.
    const auto keep = weak_from_this().lock();
    settle_input();
    if (value.kind() == any::KIND_BOOL) {
        if (value.as_int() == 0)
            return;
        play_camp_sound(L"se002");
        state.accept_input = 0;
        remove_node(*this);
        return;
    }
    const std::int32_t k = is_row_id(value) ? row_id(value) : 0;
    // Confirming the message row lands here and just closes the menu.
    if (k <= 0) {
        state.accept_input = 0;
        remove_node(*this);
        return;
    }
    money_viewer_t* viewer = money(*system);
    const auto offered = options.find(k);
    // The price of the steps asked for must be there before anything changes.
    if (!viewer || offered == options.end() || std::int64_t(viewer->amount()) + offered->second.cost < 0) {
        play_camp_sound(L"se003");
        return;
    }
    // The interface may apply fewer steps than asked. If 3 are asked and 2 applied, the price
    // charged is that of options[2]. It is read before handle_result, because a refresh would
    // clear the options.
    const counted_result_t r = io->refine(&bag(), bag_index(), k);
    if (const auto paid = options.find(r.count); r.result != io_t::refused && paid != options.end()) {
        // The cost is negative, so adding it pays: 500 with a cost of -300 leaves 200.
        const std::int64_t left = std::int64_t(viewer->amount()) + paid->second.cost;
        viewer->set_amount(std::int32_t(std::clamp<std::int64_t>(left, 0, INT32_MAX)));
        if (auto* refinery = dynamic_cast<refinery_t*>(system->facility_raw))
            refinery->refined = 1;
    }
    if (r.result != io_t::refused) {
        data_changed_flag() = true;
        make_solid_flash(*system);
        play_camp_sound(L"ef014");
        play_camp_sound(L"ef228");
    } else {
        play_camp_sound(L"se003");
    }
    // Fetched before handle_result, after which this menu may no longer be in the tree; owned()
    // below checks for that.
    const std::shared_ptr<node_t> up = parent(*this);
    handle_result(*this, r.result, state);
    // The list beneath shows the new value, and the player's status entry it keeps the new stats.
    if (r.result >= 0 && up && up->owned())
        if (auto* list = dynamic_cast<menu_node_t*>(up.get())) {
            if (auto* items = dynamic_cast<itemlike_menu_t*>(list))
                if (auto* refinery_list = dynamic_cast<plugin_t*>(items->plugin.get()))
                    refinery_list->player_status = refine_player_status(*system);
            list->relayout();
            // The focus returns here only if the menu is still open after the list was laid out.
            if (owned()) {
                focus(*this);
                notify_cursor();
            }
        }
}

} // namespace tovel::camp
