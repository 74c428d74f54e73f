// The skill, companion-skill and repositioning lists.
#include "camp/menus/skill_menus.h"

#include <algorithm>

#include "camp/core/camp_io.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/menus/skill_target.h"
#include "camp/menus/storage_menus.h"
#include "camp/viewers/balloon_viewer.h"
#include "data/dungeon.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "foundation/strings/checked_format.h"

namespace tovel::camp {

namespace {

// The repositioning skills' target rule: an effect of this kind reaches the range its parameter
// names, over every cell.
constexpr std::int32_t moving_effect_kind = 55;
constexpr std::int32_t moving_target_kind = 0x220000F0;

io_t* io_of(const system_t* system) { return system ? system->io_raw : nullptr; }

// Help and targets of a skill row.
void skill_help(system_t& system, attachments_t& attachments, std::int32_t skill, const info::skillinf_t* record)
{
    if (system.balloon_viewer)
        attachments.push_back(system.balloon_viewer->show_skill_help(skill, record));
    if (record)
        if (io_t* io = io_of(&system))
            push_caption(system, attachments, io->get_targets(record));
}

} // namespace

bool uses_generic_key(const info::skillinf_t* record)
{
    return record && record->is_special();
}

bool is_reposition_skill(const info::skillinf_t* record)
{
    return record && record->repositions();
}

std::wstring skill_cost_text(const std::wstring& prefix, const info::skillinf_t& record, bool free_cost)
{
    std::int32_t value = 0;
    if (!free_cost) {
        if (record.mp_cost < 0)
            return camp_text(skill_text_all_mp);
        value = record.mp_cost;
    }
    return FormatTranslation(L" %s %d", L" %s %d", {prefix, value});
}

std::wstring valet_skill_cost_text(const std::wstring& prefix, const info::skillinf_t& record)
{
    if (record.is_extra_skill())
        return camp_text(skill_text_fixed);
    if (record.cost != 0)
        return FormatTranslation(L" %s %3d%s", L" %s %3d%s", {prefix, std::int32_t(record.cost), L"%"});
    return {};
}

std::int32_t take_initial_row(std::int32_t& initial_row)
{
    const std::int32_t row = initial_row;
    initial_row = -1;
    return row;
}

skill_list_plugin_t::skill_list_plugin_t(system_t& system, std::int32_t initial_row) : initial_row(initial_row)
{
    this->system = &system;
}

std::int32_t skill_list_plugin_t::initial_cursor() { return take_initial_row(initial_row); }

// ---- the player's skills ----

skill_menu_t::data_t::data_t(system_t& system, std::int32_t skill_id)
    : system(&system), skill(skill_id), record(find_skill(skill_id)), free_cost(data::skills_shown_free()),
      is_summon(record && record->id == summon_skill_id)
{
}

std::pair<std::int32_t, std::int32_t> skill_menu_t::data_t::key() const
{
    return {uses_generic_key(record) ? generic_skill_key : skill, 0};
}

std::wstring skill_menu_t::data_t::name() const { return camp_text(skill, 0, 1); }

std::wstring skill_menu_t::data_t::right_text() const
{
    return record ? skill_cost_text(L" ", *record, free_cost) : L"   0";
}

bool skill_menu_t::data_t::is_enabled() const
{
    if (is_summon)
        return true;
    io_t* io = io_of(system);
    return io && io->can_use_skill(record);
}

void skill_menu_t::data_t::balloon_text(attachments_t& attachments) const
{
    skill_help(*system, attachments, skill, record);
}

std::int32_t skill_menu_t::data_t::confirm(itemlike_menu_t& menu, inputter::state_t& state) const
{
    if (is_summon) {
        open_summon2_menu(menu, state, skill);
        return io_t::stay;
    }
    if (record && record->id == food_to_sweets_skill_id) {
        open_food2sweets_menu(menu, state, skill);
        return io_t::stay;
    }
    io_t* io = io_of(system);
    return io ? io->use_skill(record, state) : io_t::refused;
}

const std::vector<data::skill_list_element_t>& skill_menu_t::plugin_t::skills()
{
    const std::int32_t player = active_player_id();
    auto found = skill_cache.find(player);
    if (found == skill_cache.end()) {
        io_t* io = io_of(system);
        found = skill_cache.emplace(player, io ? io->get_master_ranges() : std::vector<data::skill_list_element_t>{})
                    .first;
    }
    return found->second;
}

std::int32_t skill_menu_t::plugin_t::row_count()
{
    const auto n = std::int32_t(skills().size());
    return std::min(15, is_battle() ? n : n + 1);
}

std::wstring skill_menu_t::plugin_t::caption() { return fixed_caption(skill_text_skills); }

std::wstring skill_menu_t::plugin_t::second_caption() { return fixed_caption(skill_text_cost); }

void skill_menu_t::plugin_t::add_rows(itemlike_menu_t&, menu_node_t::rows_t& rows)
{
    initial_row = -1;
    for (const data::skill_list_element_t& element : skills())
        if (element.entry)
            add_data_row(rows, std::make_unique<data_t>(*system, element.entry->skill_id));
}

// ---- the companions' skills ----

devil_menu_t::data_t::data_t(system_t& system, std::int32_t skill_id, bool usable)
    : system(&system), skill(skill_id), record(find_skill(skill_id)), usable(usable)
{
}

std::wstring devil_menu_t::data_t::name() const { return camp_text(skill, 0, 1); }

std::wstring devil_menu_t::data_t::right_text() const
{
    return record ? valet_skill_cost_text(L" ", *record) : std::wstring{};
}

bool devil_menu_t::data_t::is_enabled() const
{
    io_t* io = io_of(system);
    return usable && io && io->valet_skill_flag(skill);
}

void devil_menu_t::data_t::balloon_text(attachments_t& attachments) const
{
    skill_help(*system, attachments, skill, record);
}

std::int32_t devil_menu_t::data_t::confirm(itemlike_menu_t&, inputter::state_t& state) const
{
    io_t* io = io_of(system);
    return io ? io->start_action(record, state) : io_t::refused;
}

std::wstring devil_menu_t::plugin_t::caption() { return fixed_caption(skill_text_valet_skills); }

std::wstring devil_menu_t::plugin_t::second_caption() { return fixed_caption(skill_text_cost); }

void devil_menu_t::plugin_t::add_rows(itemlike_menu_t&, menu_node_t::rows_t& rows)
{
    initial_row = -1;
    io_t* io = io_of(system);
    if (!io)
        return;
    for (const data::skill_list_element_t& element : io->get_valet_skills())
        if (element.entry)
            add_data_row(rows, std::make_unique<data_t>(*system, element.entry->skill_id, element.enabled));
}

// ---- the repositioning skills ----

repos_menu_t::data_t::data_t(system_t& system, std::int32_t skill_id)
    : system(&system), skill(skill_id), record(find_skill(skill_id))
{
}

std::wstring repos_menu_t::data_t::name() const { return camp_text(skill, 0, 1); }

bool repos_menu_t::data_t::is_enabled() const
{
    io_t* io = io_of(system);
    return !data::active_valets().get().empty() && io && io->can_use_skill(record);
}

void repos_menu_t::data_t::balloon_text(attachments_t& attachments) const
{
    if (system->balloon_viewer)
        attachments.push_back(system->balloon_viewer->show_skill_help(skill, record));
    if (!record || !is_enabled())
        return;
    // The targets as the move aims them.
    info::skillinf_t aimed = *record;
    if (aimed.effect_kind == moving_effect_kind) {
        aimed.linked_id = aimed.effect_param;
        aimed.second_id = moving_target_kind;
    }
    if (io_t* io = io_of(system))
        push_caption(*system, attachments, io->get_targets(&aimed));
}

std::int32_t repos_menu_t::data_t::confirm(itemlike_menu_t&, inputter::state_t& state) const
{
    io_t* io = io_of(system);
    return io ? io->use_skill(record, state) : io_t::refused;
}

std::wstring repos_menu_t::plugin_t::caption() { return fixed_caption(skill_text_reposition); }

void repos_menu_t::plugin_t::add_rows(itemlike_menu_t&, menu_node_t::rows_t& rows)
{
    initial_row = -1;
    for (const info::skillinf_t* r = tables::btSkill.begin(); r != tables::btSkill.end(); ++r)
        if (is_reposition_skill(r))
            add_data_row(rows, std::make_unique<data_t>(*system, r->id));
}

// ---- opening ----

std::shared_ptr<itemlike_menu_t> open_skill_list(node_t& node, inputter::state_t& state, std::int32_t command)
{
    std::unique_ptr<itemlike_plugin_t> plugin;
    switch (command) {
    case skill_text_skills: plugin = std::make_unique<skill_menu_t::plugin_t>(*node.system); break;
    case skill_text_valet_skills: plugin = std::make_unique<devil_menu_t::plugin_t>(*node.system); break;
    default: plugin = std::make_unique<repos_menu_t::plugin_t>(*node.system); break;
    }
    return open_submenu(node, state, std::move(plugin), confirm_row);
}

} // namespace tovel::camp
