// The summoning list and the food list.
#include "camp/menus/skill_target.h"

#include "camp/core/camp_io.h"
#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/menus/storage_menus.h"
#include "camp/menus/submenu.h"
#include "camp/viewers/captions.h"
#include "camp/viewers/valet_parts.h"
#include "data/game_state.h"
#include "ui/menu2/widget.h"

namespace tovel::camp {

namespace {

// Builds two lists that choose what a skill acts on: a companion, or an entry of the bag. An
// opener creates the plugin, the plugin turns current game data into rows, and confirm_row hands a
// confirmation to the row's own confirm, which asks the data interface to act. Rows carry the
// skill record, and confirming without one is refused. A result of zero or more raises the shared
// data-changed flag.
enum skill_text : std::int32_t {
    text_valets = 130,
    text_level = 131,
};
constexpr std::int32_t food_group = 0x21000060;
constexpr std::int32_t sweets_group = 0x21000064;

void play_result_sound(std::int32_t result) { play_camp_sound(result != io_t::refused ? L"se001" : L"se003"); }

} // namespace

// ---- summon2 ----

std::pair<std::int32_t, std::int32_t> summon2_menu_t::data_t::key() const
{
    // Without a usable skill the rows of the list all share the key {0, 0}; with one, the
    // companion's id tells them apart.
    return skill ? std::pair<std::int32_t, std::int32_t>{skill->id, valet_id} : std::pair<std::int32_t, std::int32_t>{0, 0};
}

std::wstring summon2_menu_t::data_t::name() const { return camp_text(valet_id, 0, 1); }

std::wstring summon2_menu_t::data_t::right_text() const
{
    const auto& list = data::valets().get();
    // The level is looked up on every call, so a companion no longer in the valet list shows level
    // 1 instead of dereferencing end().
    const auto found = list.find(valet_id);
    return format_battle_text(text_level, L"Lv %d", {found == list.end() ? 1 : found->second.level});
}

bool summon2_menu_t::data_t::is_enabled() const
{
    return skill && system->io_raw && system->io_raw->is_valet_absent(valet_id);
}

std::uint32_t summon2_menu_t::data_t::color(bool enabled) const
{
    // Tested before the enabled state: a companion alive in the battle stays yellow even when its
    // row can't be chosen.
    if (system->io_raw && system->io_raw->is_unit_alive(valet_id))
        return 0xFFFFFF00u;
    return enabled ? 0xFFFFFFFFu : 0xFF808080u;
}

void summon2_menu_t::data_t::balloon_text(attachments_t& out) const
{
    if (auto card = valet_status_card(*system, valet_id))
        out.push_back(std::move(card));
}

std::int32_t summon2_menu_t::data_t::confirm(itemlike_menu_t&, inputter::state_t& state) const
{
    io_t* io = system->io_raw;
    // A null skill or interface short-circuits to a refusal, so no action is started.
    const std::int32_t result = skill && io ? io->start_action_toward(skill, valet_id, state) : io_t::refused;
    if (result >= 0)
        data_changed_flag() = true;
    play_result_sound(result);
    return result;
}

summon2_menu_t::plugin_t::plugin_t(system_t& system, std::int32_t skill_id)
    : skill_id(skill_id), skill(find_skill(skill_id))
{
    // The parameter hides the member of the same name, hence this->.
    this->system = &system;
}

summon2_menu_t::plugin_t::~plugin_t() { radar.reset(); }

void summon2_menu_t::plugin_t::hold_radar()
{
    if (system && system->io_raw)
        radar = system->io_raw->squeeze_youkai();
}

void summon2_menu_t::plugin_t::after_build(itemlike_menu_t&, const position_restorer_t::store_t&)
{
    menu2::DisarmLongCancel();
}

std::wstring summon2_menu_t::plugin_t::caption() { return camp_text(skill_id, 0, 1); }

std::wstring summon2_menu_t::plugin_t::second_caption() { return fixed_caption(text_valets); }

void summon2_menu_t::plugin_t::add_rows(itemlike_menu_t&, menu_node_t::rows_t& rows)
{
    io_t* io = system ? system->io_raw : nullptr;
    // Asked once per build and shared by the rows: a refusal gives each of them a null skill,
    // which disables them together.
    const info::skillinf_t* usable = io && io->can_use_skill(skill) ? skill : nullptr;
    for (const auto& [id, record] : data::valets().get())
        if (record.flag == 0)
            add_data_row(rows, std::make_unique<data_t>(*system, id, usable));
}

// ---- food2sweets ----

bool food2sweets_menu_t::data_t::is_enabled() const
{
    const auto& entries = data::bag().get().entries;
    // The index was taken when the row was built and the bag may have shrunk since. The negative
    // test comes first because the cast would turn -1 into a huge index.
    if (place.index < 0 || std::size_t(place.index) >= entries.size())
        return false;
    const info::unitinf_t* record = entries[std::size_t(place.index)].info;
    // Both bounds count: kind 6 or 10 passes and 11 fails, and the base id must also be one of the
    // two groups.
    return record && record->kind >= 6 && record->kind <= 10 &&
           (record->base_id == food_group || record->base_id == sweets_group);
}

std::int32_t food2sweets_menu_t::data_t::confirm(itemlike_menu_t&, inputter::state_t& state) const
{
    io_t* io = system->io_raw;
    const bool in_bag = place.index >= 0 && std::size_t(place.index) < data::bag().get().entries.size();
    const std::int32_t result = skill && io && in_bag ? io->use_item(skill->id, place.index, state) : io_t::refused;
    if (result >= 0)
        data_changed_flag() = true;
    play_result_sound(result);
    return result;
}

food2sweets_menu_t::plugin_t::plugin_t(system_t& system, std::int32_t skill_id)
    : bag_target_plugin_t(system), skill_id(skill_id), skill(find_skill(skill_id))
{
}

std::wstring food2sweets_menu_t::plugin_t::caption() { return camp_text(skill_id, 0, 1); }

std::unique_ptr<itemlike_data_t> food2sweets_menu_t::plugin_t::make_row(std::int32_t index)
{
    return std::make_unique<data_t>(*system, index, skill);
}

// ---- openers ----

std::shared_ptr<itemlike_menu_t> open_summon2_menu(node_t& node, inputter::state_t& state, std::int32_t skill_id)
{
    auto plugin = std::make_unique<summon2_menu_t::plugin_t>(*node.system, skill_id);
    // Must come before the move below, which leaves this pointer empty; the plugin then holds the
    // radar until it is destroyed.
    plugin->hold_radar();
    return open_submenu(node, state, std::move(plugin), confirm_row);
}

std::shared_ptr<itemlike_menu_t> open_food2sweets_menu(node_t& node, inputter::state_t& state, std::int32_t skill_id)
{
    return open_submenu(node, state, std::make_unique<food2sweets_menu_t::plugin_t>(*node.system, skill_id),
                        confirm_row);
}

} // namespace tovel::camp
