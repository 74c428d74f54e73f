// The appraise, extra and transfer menus.
#include "camp/menus/tool_target.h"

#include <algorithm>

#include "camp/core/camp_io.h"
#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/menus/storage_menus.h"
#include "camp/menus/submenu.h"
#include "data/battle_message.h"
#include "data/btConfig.h"
#include "data/btText.h"
#include "data/game_state.h"
#include "data/item_names.h"
#include "data/item_rolls.h"
#include "data/tuning.h"
#include "ui/menu2/widget.h"

namespace tovel::camp {

namespace {

enum tool_text : std::int32_t {
    text_storage_full = 177,
    text_not_storable = 178,
    text_stored = 227,
};
enum effect_type : std::int32_t {
    effect_refine = 14,
    effect_property = 15,
};

data::item_container_t& bag() { return data::bag().ensure_decoded(); }
data::item_container_t& storage() { return data::storage().ensure_decoded(); }

// Points at the live entry, not a copy, so changes through it change the bag. An index outside the
// bag, such as -1, gives null.
data::item_t* bag_entry(std::int32_t index)
{
    auto& entries = bag().entries;
    return index >= 0 && std::size_t(index) < entries.size() ? &entries[std::size_t(index)] : nullptr;
}


// The tool can be used now: a copy through its use skill, a bag entry as a usable item.
bool tool_usable(io_t& io, const tool_ref_t& tool, std::int32_t tool_index)
{
    // A tool copy has no place in the bag, so it is judged by its record and tool_index is
    // ignored.
    if (tool.tool_item)
        return io.can_use_skill_record(tool.tool_item.get());
    return tool.tool_id != 0 && io.is_usable_item_now(tool_index) > 0;
}

} // namespace

// make_tool_target_plugin builds the menu for kind 4 without asking about a battle, so that rule
// is kept here. Each kind accepted here has a plugin there.
bool opens_tool_menu(std::int32_t use_kind, bool in_battle)
{
    return use_kind == 1 || use_kind == 3 || use_kind == 6 || (use_kind == 4 && !in_battle);
}

// "[F80]" becomes "[840]", since 15 gives 8, 8 gives 4 and 0 stays 0. Digits are replaced one for
// one, so the text keeps its length and the indexes stay good.
std::wstring darken_colour_tags(const std::wstring& text)
{
    std::wstring out = text;
    std::size_t i = 0;
    while ((i = out.find(L'[', i)) != std::wstring::npos) {
        std::size_t j = i + 1;
        while (j < out.size() && std::iswxdigit(out[j]))
            ++j;
        // A bracket counts as a tag only with at least one hex digit and a closing bracket.
        // Otherwise the search goes on at the character that ended the digits, which may itself
        // open a tag: in "[[F80]" the second bracket is still found.
        if (j == i + 1 || j >= out.size() || out[j] != L']') {
            i = j;
            continue;
        }
        for (std::size_t k = i + 1; k < j; ++k) {
            const wchar_t c = out[k];
            const int d = c <= L'9' ? c - L'0' : (c | 0x20) - L'a' + 10;
            // Adding 1 rounds the half up, so a digit of 1 stays 1 and only 0 gives 0.
            const int half = (d + 1) / 2;
            out[k] = wchar_t(half < 10 ? L'0' + half : L'A' + half - 10);
        }
        // Without the step past the closing bracket the same tag would be found and halved again.
        i = j + 1;
    }
    return out;
}

// ---- plugins ----

bag_target_plugin_t::bag_target_plugin_t(system_t& system) : packed_itemlike_plugin_t(system, &bag(), 0) {}

tool_target_plugin_t::tool_target_plugin_t(system_t& system, tool_ref_t tool_, bool tool_owned)
    : bag_target_plugin_t(system), tool(std::move(tool_)), tool_owned(tool_owned)
{
    if (system.io_raw)
        system.io_raw->refresh_player();
}

// With left 100, width 200 and gap 10 an owned tool's menu stands at 310; otherwise it stands at
// 168, whatever width and gap are.
float tool_target_plugin_t::place_x(float left, float width, float gap)
{
    return tool_owned ? left + width + gap : left + 68.0f;
}

void tool_target_plugin_t::after_build(itemlike_menu_t&, const position_restorer_t::store_t&)
{
    // A cancel key still held from the menu beneath does not close this one.
    menu2::DisarmLongCancel();
}

std::wstring tool_target_plugin_t::caption()
{
    return camp_text(tool.tool_item ? tool.tool_item->id : tool.tool_id, 0, 1);
}

// Every row gets its own copy of the tool; moving it here would leave nothing for the next row.
// The other two menus do the same.
std::unique_ptr<itemlike_data_t> appraise_menu_t::plugin_t::make_row(std::int32_t index)
{
    return std::make_unique<data_t>(*system, index, tool);
}

std::unique_ptr<itemlike_data_t> extra_menu_t::plugin_t::make_row(std::int32_t index)
{
    return std::make_unique<data_t>(*system, index, tool);
}

std::unique_ptr<itemlike_data_t> transfer_menu_t::plugin_t::make_row(std::int32_t index)
{
    return std::make_unique<data_t>(*system, index, tool);
}

std::unique_ptr<itemlike_plugin_t> make_tool_target_plugin(system_t& system, std::int32_t use_kind, tool_ref_t tool,
                                                           bool tool_owned)
{
    switch (use_kind) {
    case 1: return std::make_unique<appraise_menu_t::plugin_t>(system, std::move(tool), tool_owned);
    case 3:
    case 4: return std::make_unique<extra_menu_t::plugin_t>(system, std::move(tool), tool_owned);
    case 6: return std::make_unique<transfer_menu_t::plugin_t>(system, std::move(tool), tool_owned);
    default: return {};
    }
}

std::shared_ptr<itemlike_menu_t> open_tool_menu(node_t& node, inputter::state_t& state, std::int32_t use_kind,
                                                tool_ref_t tool, bool tool_owned)
{
    return open_submenu(node, state, make_tool_target_plugin(*node.system, use_kind, std::move(tool), tool_owned),
                        confirm_row);
}

// ---- rows ----

tool_target_data_t::tool_target_data_t(system_t& system, std::int32_t index, tool_ref_t tool)
    : belongings_item_data_t(system, index), tool(std::move(tool))
{
}

std::int32_t tool_target_data_t::use_tool(std::int32_t tool_index, std::int32_t target, bool before) const
{
    io_t* io = system->io_raw;
    if (!io)
        return io_t::refused;
    const std::int32_t before_index = before ? target : -1;
    if (tool.tool_item)
        return io->use_underfoot_item(tool.tool_item.get(), [] {}, before_index, target);
    if (tool.tool_id != 0)
        return io->use_in_camp(tool_index, 0, before_index, target);
    return io_t::refused;
}

// The target must exist, and the tool must be found again and be usable, before act() runs,
// because act() changes the target first and uses the tool after. If a check fails, the result
// stays refused and the target is untouched.
std::int32_t tool_target_data_t::confirm(itemlike_menu_t&, inputter::state_t&) const
{
    std::int32_t result = io_t::refused;
    io_t* io = system->io_raw;
    if (io && bag_entry(place.index)) {
        const auto [found, tool_index] = tool.locate();
        if (found && tool_usable(*io, tool, tool_index))
            result = act(tool_index);
    }
    // The flag needs a result of 0 or more, while the sound treats everything except refused as
    // accepted.
    if (result >= 0)
        data_changed_flag() = true;
    play_camp_sound(result != io_t::refused ? L"se001" : L"se003");
    return result;
}

// ---- appraise ----

bool appraise_menu_t::data_t::is_enabled() const
{
    const data::item_t* e = bag_entry(place.index);
    // An entry with id 0 can be chosen whatever is_identified says. The extra menu turns away
    // exactly the entries accepted here, so no entry fits both.
    return e && (e->id == 0 || !data::is_identified(*e));
}

// confirm() has already checked io_raw and the entry, so both are used here without a test. Call
// act() only through it.
std::int32_t appraise_menu_t::data_t::act(std::int32_t tool_index) const
{
    data::bag().touch();
    system->io_raw->appraise(bag_entry(place.index));
    return use_tool(tool_index, place.index, false);
}

// ---- extra ----

extra_menu_t::data_t::data_t(system_t& system, std::int32_t index, tool_ref_t tool_)
    : tool_target_data_t(system, index, std::move(tool_)),
      effect(find_skill(tool.tool_item ? tool.tool_item->id : tool.tool_id))
{
}

bool extra_menu_t::data_t::is_enabled() const
{
    const data::item_t* e = bag_entry(place.index);
    if (!effect || !e || e->id == 0 || !data::is_identified(*e))
        return false;
    switch (effect->effect_kind) {
    case effect_refine:
        return e->record_kind() == effect->effect_param2 && system->io_raw &&
               system->io_raw->can_refine(&bag(), place.index, effect->effect_param);
    case effect_property: {
        // can_add_append gets a throwaway copy, so asking cannot alter the bag entry; add_append
        // in act() works on the entry itself.
        data::item_t trial = *e;
        return e->record_kind() == 7 && data::can_add_append(trial, effect->effect_param);
    }
    default: return false;
    }
}

// Mode stays as given unless a refine tool meets identified equipment. It is then 1, or the
// negated number of levels gained when the row is enabled and there is room to rise.
void extra_menu_t::data_t::describe_mode(std::int32_t& mode) const
{
    if (!effect || effect->effect_kind != effect_refine || !entry.is_equipment() || !data::is_identified(entry))
        return;
    mode = 1;
    if (!is_enabled())
        return;
    const std::int64_t limit = tuning::refine_limit();
    // With a limit of 10, a level of 8 and an effect of 5, the sum 13 is clamped to 10 and mode
    // becomes -2. At level 10 nothing is gained and mode stays 1.
    const std::int64_t raised = std::clamp<std::int64_t>(std::int64_t(entry.level) + effect->effect_param, -limit, limit);
    if (raised - entry.level > 0)
        mode = -std::int32_t(raised - entry.level);
}

std::int32_t extra_menu_t::data_t::act(std::int32_t tool_index) const
{
    data::item_t* e = bag_entry(place.index);
    if (!effect || !e)
        return io_t::refused;
    data::bag().touch();
    switch (effect->effect_kind) {
    case effect_refine:
        // A refused change returns before use_tool, so the tool is not spent on it.
        if (system->io_raw->refine(&bag(), place.index, effect->effect_param).result == io_t::refused)
            return io_t::refused;
        break;
    case effect_property:
        if (!data::add_append(*e, effect->effect_param))
            return io_t::refused;
        break;
    default: return io_t::refused;
    }
    data::on_items_changed();
    return use_tool(tool_index, place.index, true);
}

// ---- transfer ----

namespace {

// The camp's line for an entry moved into the storage: its "<item>" is equipment's full name, else
// the name of the entry's id.
shared_wstring stored_line(const data::item_t& entry)
{
    const shared_wstring& format = data::battle_text_wide(data::get_battle_text(0, text_stored));
    data::battle_message_t line{std::wstring(format.view()), 0};
    if (entry.record_kind() == 7)
        data::replace_item_tag(line, entry);
    else
        data::replace_object_tag(line, std::uint32_t(entry.id));
    return make_shared_wstring(line.text);
}

} // namespace

std::wstring transfer_menu_t::data_t::name() const
{
    const std::wstring shown = item_data_t::name();
    return is_enabled() ? shown : darken_colour_tags(shown);
}

bool transfer_menu_t::data_t::is_enabled() const
{
    // The first answer is kept for the row's life and copied into its clones, so a bag that
    // changes later needs new rows. Storing -1 up front makes each early return below count as
    // disabled.
    if (enabled_cache != 0)
        return enabled_cache > 0;
    enabled_cache = -1;
    io_t* io = system->io_raw;
    data::item_t* e = bag_entry(place.index);
    if (!io || !io->is_battle() || !e || !e->info || e->info->not_transferable() || !data::is_identified(*e))
        return false;
    // The tool's own stack can be the target only while one stays to be used.
    if (!tool.tool_item && place.index == tool.hint_index && e->stack_count() <= 1)
        return false;
    // Answer 5 (storage full) leaves the row enabled, so that choosing it reaches act() and shows
    // the notice.
    const std::int32_t check = storage().check_transfer(bag(), e);
    if (check == 0 || check == 5)
        enabled_cache = 1;
    return enabled_cache > 0;
}

std::int32_t transfer_menu_t::data_t::act(std::int32_t tool_index) const
{
    data::item_t* e = bag_entry(place.index);
    if (!e)
        return io_t::refused;
    io_t* io = system->io_raw;
    // The check runs again because the cached answer may be older than the present state of the
    // bag and storage. Every answer but 0 returns before the tool is used.
    switch (storage().check_transfer(bag(), e)) {
    case 0: break;
    case 5: io->show_notice(0, text_storage_full); return io_t::close_all;
    case 9: io->show_notice(0, text_not_storable); return io_t::refused;
    default: return io_t::refused;
    }
    // Over a battle the tool's messages name the entry that goes, in the item colour; in the camp
    // the line that tells it goes to the io's log.
    if (io->is_battle()) {
        const std::int32_t tool_id = tool.tool_item ? tool.tool_item->id : tool.tool_id;
        store_tool_item_tag(data::signed_value_at(data::active_player_id), tool_id, *e);
    } else {
        io->gather_presentation(stored_line(*e));
    }
    // The messages above read the entry first, as the move below may take it out of the bag.
    data::storage().touch();
    data::bag().touch();
    const std::size_t before = bag().size();
    data::item_container_t::add_result_t moved;
    storage().add_entry(moved, bag(), e, false);
    // If the last of the stack went, the entries after it move down by one: with the target at 2
    // and the tool at 5, the tool is now at 4. With some of the stack left the size and the index
    // stay the same. A tool copy's -1 is never above the target, so it stays too.
    if (bag().size() < before && place.index < tool_index)
        --tool_index;
    return use_tool(tool_index, place.index, false);
}

} // namespace tovel::camp
