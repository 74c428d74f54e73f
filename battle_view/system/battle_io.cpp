// The battle's data interface: construction, the battle's state and the party, skills and the
// interface's maker.
#include "battle_view/system/battle_io.h"

#include <algorithm>
#include <deque>
#include <set>

#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/msgbox.h"
#include "battle_view/hud/radar.h"
#include "battle_view/hud/view.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/action_context.h"
#include "battle/logic/permissions.h"
#include "battle/logic/pipeline_support.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/unit_walks.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/player_skill_state.h"
#include "battle_view/system/main_object.h"
#include "battle/system/running_battle.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/btText.h"
#include "data/deviltry.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/passives.h"
#include "data/valets.h"
#include "script_scene/system_flags.h"

namespace tovel::battle {

namespace {

camp::stats_t player_stats(const unit::player_unit_t& player)
{
    camp::stats_t out;
    player.base_stats(out.v);
    return out;
}

// The companion-gate skill opens only while the remembered formation (kept once the companions
// were placed again) names exactly the active companions.
bool companion_gate_open()
{
    const data::dungeon_run_t& run = data::dungeon_record().get();
    if (!run.repos_mark)
        return false;
    const std::set<std::int32_t>& active = data::active_valets().get();
    if (run.pair_map.size() != active.size())
        return false;
    return std::all_of(active.begin(), active.end(), [&](std::int32_t id) { return run.pair_map.count(id) != 0; });
}

bool same_record(const unit::player_unit_t& player, std::int32_t unit_id)
{
    return player.data && player.data->id == unit_id;
}

// A text as the main object's trace writes it: printable ASCII, '?' for anything else.
std::string narrow_text(const shared_wstring& text)
{
    std::string out;
    for (const wchar_t c : text.view())
        out += (c >= 32 && c < 127) ? char(c) : '?';
    return out;
}

Interface::cockpit_t* cockpit_of(system_t& battle)
{
    Interface::interface_t* view = battle.view_ref;
    return view && view->view ? view->view->cockpit.get() : nullptr;
}

// While a menu holds it, a radar shown in the corner (mode 2) is switched off (mode 1) and the
// log ticker is narrowed beside the menu; the last holder's release switches the radar back, then
// lets the narrowing go (the ticker widens when no other holder keeps it).
struct auto_radar_t {
    explicit auto_radar_t(system_t& battle) : system(&battle)
    {
        Interface::cockpit_t* cockpit = cockpit_of(battle);
        mode = cockpit && cockpit->radar ? cockpit->radar->mode : 1;
        restore = mode == 2;
        if (cockpit)
            squeeze = cockpit->squeeze_log();
        if (restore)
            cockpit->set_radar_mode(1);
    }
    ~auto_radar_t()
    {
        if (!restore)
            return;
        // The battle may have ended while the menu was open: only a running one is switched back.
        if (running_system() != system)
            return;
        if (Interface::cockpit_t* cockpit = cockpit_of(*system))
            cockpit->set_radar_mode(mode);
    }
    auto_radar_t(const auto_radar_t&) = delete;
    auto_radar_t& operator=(const auto_radar_t&) = delete;

    system_t* system;
    std::int32_t mode = 1;
    bool restore = false;
    // Released after the radar is switched back (members go after the destructor's body).
    std::shared_ptr<void> squeeze;
};

} // namespace

io_t::io_t(system_t& battle, std::weak_ptr<main_t> main_object) : system(&battle), main(std::move(main_object))
{
    ++logic::rules_state().order_serial;
}

io_t::~io_t() = default;

// The dungeon settings' flag: _BTL_InitFloor sets it, the battle's release clears it.
bool io_t::get_battle_flag() { return data::dungeon_globals().maze_flag != 0; }

// Saving stays allowed while system flag 1 is on, even after the battle disabled it.
bool io_t::is_player_free() { return SystemFlag(1) != 0 || !system->save_disabled; }

Interface::interface_t* io_t::get_interface() { return system->view_ref; }

std::shared_ptr<const void> io_t::squeeze_youkai()
{
    if (auto held = radar_cache.lock())
        return held;
    std::shared_ptr<const void> handle = std::make_shared<const auto_radar_t>(*system);
    radar_cache = handle;
    return handle;
}

std::pair<std::shared_ptr<const void>, std::int32_t> io_t::get_floor_view()
{
    // Hidden units on the cells of the units standing now stay targetable while the handle lives.
    std::deque<std::int32_t> cells;
    const logic::floor_cells_t* floor = system->floor_view.cells;
    logic::walk_units(system->ordered_units, system->walk_depth, [&](std::uint32_t, unit::unit_t& u) {
        for (std::int32_t y = u.z; y < u.z_end; ++y)
            for (std::int32_t x = u.x; x < u.x_end; ++x)
                cells.push_back(floor ? floor->index_of({x, y}) : -1);
        return false;
    });
    return {logic::push_relation_context_cells(cells), 0};
}

camp::hp_pair_t io_t::get_hp()
{
    auto player = system->get_player();
    if (!player)
        return {0.0, std::max(0.0, data::party_condition().get().hp)};
    const double m = player->max_hp();
    const double c = player->hp();
    return {c < 1.0 ? 0.0 : std::min(c, m), m};
}

camp::stats_t io_t::get_player_base_stats()
{
    if (auto player = system->get_player())
        return player_stats(*player);
    return get_unit_base_stats(data::active_player_unit_id());
}

bool io_t::is_unit_alive(std::int32_t unit_id) { return system->has_unit(unit_id, true); }

// A menu's caption under the floor's name: the newest live menu's text, else the one given.
bool io_t::show_caption(std::int32_t text_id, const std::shared_ptr<void>& owner, std::int32_t reset)
{
    const shared_wstring text =
        text_id > 0 ? data::battle_text_wide(data::get_battle_text(0, std::uint32_t(text_id))) : shared_wstring();
    if (reset != 0)
        caption_stack.clear();
    if (!owner)
        return false;
    while (!caption_stack.empty() && caption_stack.back().owner.expired())
        caption_stack.pop_back();
    if (reset != 0 || !text.view().empty())
        caption_stack.push_back({text, owner});
    const shared_wstring shown = caption_stack.empty() ? text : caption_stack.back().text;
    const auto& ints = data::signed_values();
    const shared_wstring floor = floor_name(ints.size() > 7 ? ints[7] : 0);
    if (Interface::interface_t* view = system->view_ref)
        view->get_shared_state()->push(view->view->show_caption(floor, shown, owner));
    if (auto main_object = main.lock())
        main_object->note("caption \"" + narrow_text(floor) + "\" \"" + narrow_text(shown) + "\"");
    return true;
}

void io_t::refresh_player()
{
    // With a kind-143 passive the player knows every item of the bag when a menu opens.
    auto player = system->get_player();
    if (player && player->has_passive(info::passive::bag_appraisal))
        appraise_whole_bag();
}

void io_t::appraise_whole_bag()
{
    data::item_container_t& bag = data::decoded_bag();
    std::vector<std::int32_t> ids;
    for (const data::item_t& e : bag.entries) {
        if (e.id != 0 && logic::needs_appraisal(e))
            ids.push_back(e.id);
    }
    for (std::int32_t id : ids)
        logic::appraise_and_check_kind(id);
}

std::vector<data::skill_list_element_t> io_t::get_master_ranges()
{
    auto player = system->get_player();
    if (!player)
        return {};
    return player->skill_list().entries;
}

std::vector<data::skill_list_element_t> io_t::get_valet_skills()
{
    if (!system->get_player())
        return {};
    const data::deviltry_skills_t* list = system->refresh_valet_skills();
    return list ? list->skills : std::vector<data::skill_list_element_t>{};
}

// The skill's texts in table 1 are its name, its description, and for a companion's skill a
// third and a fourth: the fourth tells the skill while a companion carrying it is in the battle.
// The player's special skill, while the player cannot use it, tells why instead (group 8, keyed
// by the reason).
shared_wstring io_t::get_name_text(std::int32_t id, const info::skillinf_t* record)
{
    if (record && record->is_special())
        if (auto player = system->get_player()) {
            logic::special_skill_state_t state;
            logic::special_skill_state(state, *player, record);
            if (state.usable == 0) {
                const shared_wstring& why =
                    data::battle_text_wide(data::get_battle_text(8, std::uint32_t(state.refusal_text)));
                if (!why.view().empty())
                    return why;
            }
        }
    const shared_wstring& fourth = data::battle_text_wide(data::get_battle_text_variant(1, std::uint32_t(id), 3));
    if (!fourth.view().empty() && carried_by_companion(id))
        return fourth;
    return data::battle_text_wide(data::get_battle_text_variant(1, std::uint32_t(id), 1));
}

bool io_t::carried_by_companion(std::int32_t skill_id)
{
    const auto range = tables::btSkill.equal_range(skill_id);
    const bool companion_kind = std::any_of(range.first, range.second, [](const info::skillinf_t& r) {
        return logic::skill_effect_kind(r) == 75;
    });
    if (!companion_kind)
        return false;
    for (const auto& [key, u] : system->units) {
        if (!dynamic_cast<unit::valet_unit_t*>(u.get()))
            continue;
        for (const data::skill_list_element_t& e : u->skill_list().entries)
            if (e.entry && e.entry->skill_id == skill_id)
                return true;
    }
    return false;
}

bool io_t::valet_skill_flag(std::int32_t skill_id)
{
    const info::skillinf_t* skill = tables::btSkill.find(skill_id);
    auto player = system->get_player();
    if (!skill || skill->id != skill_id || !player || !logic::unit_can_use_skill(*player, *skill))
        return false;
    for (const data::skill_list_element_t& e : get_valet_skills())
        if (e.entry && e.entry->skill_id == skill_id)
            return e.enabled;
    return false;
}

// Whether the menus (and the skill keys) may use the skill now: the player's test with the party's
// costs (player_can_use_skill), whose MP waiver is the one the charge reads, so a skill the party
// cannot pay for is refused here and never charged below what it has. The player's own special
// skill asks only whether the player may act; the companion-gate skill needs the remembered
// formation to hold exactly the active companions.
bool io_t::can_use_skill(const info::skillinf_t* skill)
{
    auto player = system->get_player();
    if (!skill || !player)
        return false;
    if (skill->is_special() && player->attack_record().skill_id == skill->id) {
        logic::special_skill_state_t state;
        logic::special_skill_state(state, *player, skill);
        return state.usable != 0;
    }
    if (!logic::player_can_use_skill(*player, *skill))
        return false;
    if (skill->id == 0x1000002C && !has_player())
        return false;
    if (logic::skill_effect_kind(*skill) == 55 && skill->formation_id() == int32_t(logic::range_stored_cells))
        return companion_gate_open();
    return true;
}

bool io_t::has_player() { return system->get_player() != nullptr; }

bool io_t::is_valet_absent(std::int32_t id)
{
    if (!has_player() || system->has_unit(id, true))
        return false;
    const info::unitinf_t* row = tables::btUnit.find(id);
    if (!row || row->id != id || row->kind != 1)
        return false;
    return data::valets().get().count(id) != 0;
}

// The menus name a notice by its text table and id; the battle waits while the box is open.
void io_t::show_notice(std::int32_t table, std::int32_t text_id)
{
    auto main_object = main.lock();
    if (!main_object || !system->view_ref)
        return;
    const shared_wstring text = data::battle_text_wide(data::get_battle_text(std::uint32_t(table), std::uint32_t(text_id)));
    main_object->open_modal(Interface::make_notice_msgbox(system, 0.0f, text, {}), false);
}

// The line waits for everything the battle presents now.
void io_t::gather_presentation(const shared_wstring& text)
{
    const std::uint64_t serial = logic::rules_state().order_serial;
    if (Interface::interface_t* view = system->view_ref)
        view->get_shared_state()->gather_all()->push(view->log(serial, text));
    if (auto main_object = main.lock())
        main_object->note("log " + std::to_string(serial) + " \"" + narrow_text(text) + "\"");
}

camp::stats_t io_t::get_unit_base_stats(std::int32_t unit_id)
{
    if (auto player = system->get_player(); player && same_record(*player, unit_id))
        return player_stats(*player);
    return stored_unit_base_stats(unit_id);
}

camp::stats_t io_t::get_passive_bonus(std::int32_t unit_id, const camp::stats_t* base)
{
    auto player = system->get_player();
    if (player && base && same_record(*player, unit_id)) {
        camp::stats_t out;
        player->passive_stat_bonus(out.v, base->v);
        return out;
    }
    return stored_passive_bonus(unit_id, base);
}

bool io_t::player_guards_equipment()
{
    auto player = system->get_player();
    if (player && player->base_data && player->base_data->id == 10)
        return player->has_passive(info::passive::equipment_guard);
    const data::passive_map_ptr map = data::passives_of_unit_id(10);
    return map && data::has_passive_kind(std::int32_t(info::passive::equipment_guard), *map, nullptr);
}

std::shared_ptr<camp::io_t> make_io()
{
    system_t* battle = running_system();
    if (!battle)
        return {};
    std::weak_ptr<main_t> main_object = battle->main_ref;
    if (main_object.expired())
        return {};
    return std::make_shared<io_t>(*battle, std::move(main_object));
}

void install_bag_acceptance()
{
    // The weapon knocked out of the player's hands flies only from a bag entry the player could
    // throw now, marked for throwing.
    logic::equipped_entry_query() = [](const unit::unit_t& user, int32_t bag_index) {
        return user.owner && user.owner->can_throw_marked(bag_index);
    };
}

void install_battle_io()
{
    camp::battle_io_maker() = [] { return make_io(); };
    install_bag_acceptance();
}

} // namespace tovel::battle
