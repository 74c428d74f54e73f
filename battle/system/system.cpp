// The battle system object: construction from the game data, teardown and the scaled amounts.
#include "battle/system/system.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/tuning.h"
#include "data/deviltry.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/numeric.h"
#include "data/passives.h"
#include "battle/logic/rules_state.h"
#include "battle/system/fill_bindings.h"
#include "battle/system/landing.h"
#include "battle/system/script_services.h"
#include "battle/system/snapshot.h"
#include "battle/system/system_backup.h"
#include "battle/system/system_view.h"
#include "engine/core/script_link.h"
#include "input_audio/input/input_state.h"
#include "foundation/strings/string_cast.h"
#include "script/LuaScript.h"
#include "script/script_frames.h"

#include <lua.hpp>

namespace tovel::battle {

namespace {

// Persistent integers the battle writes when it begins.
constexpr int32_t placement_x_index = 19, placement_dir_index = 21;

// The companions' skill set: one for every battle of the run, rebuilt when the number of regular
// companions changes; the reset of the game data drops it.
data::deviltry_holder g_valet_skills;
int32_t g_valet_skills_count = -1;

std::function<bool()>& exclamation_setting()
{
    static std::function<bool()> query;
    return query;
}

// A new battle starts from a collected script state.
void collect_script_garbage()
{
    if (ScriptContext* context = GetScriptContext(); context && context->state)
        lua_gc(context->state, LUA_GCCOLLECT, 0);
}

} // namespace

system_t::system_t(const std::shared_ptr<system_t>& self, std::shared_ptr<core::has_3d_t> layer3d, bool first,
                   bool mp_restored)
    : core::stepping::core_t(self, layer3d.get(), &adv_part_),
      difficulty((collect_script_garbage(), &data::current_difficulty())),
      seed(battle_seed_from(data::signed_values())),
      battle_state(data::difficulty_reveals_floor(difficulty)),
      no_first_flag(!first),
      mp_restored_flag(mp_restored),
      first_flag(first),
      layer3d_part_(std::move(layer3d)),
      adv_part_(this)
{
    set_difficulty(difficulty);
    exclamation = exclamation_setting() && exclamation_setting()();
    busy_tokens().tokens.push_back(stepping_token_);
    // Scenes the battle asks for without a script name ("kill", "seize") run in the scenario
    // that started the battle.
    adv_part_.default_script = core::current_script_name();
    attach_battle_saver(*this);
    // Persistent integer 25 mirrors the state word the battle starts with.
    data::set_signed_value(25, battle_state.state_word_1 != 0 ? 1 : 0);
    floor_info.mode = floor_mode_from(data::signed_values());
    floor_view = {&seed, nullptr, &serial_counter, nullptr};
    // Every battle numbers its actions (and the log lines they write) from 1.
    logic::rules_state().order_serial = 1;
    // The defeats' kotodama and the bosses' rank ask the scenario that runs the battle.
    script_queries.opened_kotodama = [](int32_t group) {
        return ask_script_integer(script_state(), "BTL_GetOpenedKotodama", group);
    };
    script_queries.stage_rank = [](int32_t floor) {
        return ask_script_integer(script_state(), "BTL_GetStageRank", floor);
    };
    if (const auto& make_view = view_maker().make_view) {
        view_parts_t parts = make_view(*this);
        view_owner_ = std::move(parts.owner);
        view_ref = parts.facade;
        view_implementation = parts.implementation;
    }
    generators = battle_generators_from(seed);
    valet_skill_stamp = logic::rules_state().companion_changes - 1;
    busy_tokens().tokens.push_back(setup_token);
    busy_tokens().tokens.push_back(run_token);

    // A new battle has no result yet; the dungeon record is written again at the next save.
    data::reset_latest_result();
    data::dungeon_record().touch();
    // A lure's calls start over on every floor: no spawn turn is set yet.
    data::dungeon_record().edit().count_e = 0;
    // The battle's saves resume where the scenario last saved: at the label that made it.
    {
        const std::wstring label = utf8_to_wstring(SavedScriptLabel().c_str(), int(SavedScriptLabel().size()));
        battle_save_label() = label.empty() ? shared_wstring() : shared_wstring(label.c_str(), int(label.size()));
    }
    data::set_signed_value(placement_x_index, INT_MIN);
    data::set_signed_value(placement_dir_index - 1, INT_MIN);
    data::set_signed_value(placement_dir_index, 4);
    finish_core();
}

void system_t::set_difficulty(const info::difficultyinf_t* record)
{
    difficulty = record;
    if (data::difficulty_waives_mp_cost(record))
        cost_waivers |= waive_mp_cost;
    else
        cost_waivers &= uint8_t(~waive_mp_cost);
}

void system_t::finish_core()
{
    if (layer3d_part_ && view_maker().attach_layer)
        view_maker().attach_layer(*this);
    input::di_application().SyncKeyState(input::key_clear_switch != 0);
}

void system_t::release_view()
{
    // The view's hooks hold its facade, which goes with it.
    view_hooks = {};
    set_relocation_hook(*this, nullptr);
    view_ref = nullptr;
    view_implementation = nullptr;
    view_owner_.reset();
}

system_t::~system_t()
{
    // Companions bound by a kind-131 passive leave the active party with the battle.
    std::set<int32_t>& active = data::active_valets().edit();
    logic::walk_units(ordered_units, walk_depth, [&](uint32_t, unit::unit_t& u) {
        if (is_alive(u) && u.has_passive(info::passive::darkness) && u.data)
            active.erase(u.data->id);
        return false;
    });
    // What the scene loaded stays loaded for the next battle.
    store_resource_backup(collect_scene_resources());
    detach_battle_saver(*this);
    // Units first: a unit's destructor may still ask the battle about its neighbours. The view
    // goes after them and before the 3D layer and the core.
    ordered_units.clear();
    top_units.clear();
    units_by_id.clear();
    units.clear();
    ++units_revision;
    main_ref.reset();
    run_token.reset();
    setup_token.reset();
    aux_id_set.reset();
    release_view();
    adv_part_.teardown();
    layer3d_part_.reset();
}

int32_t system_t::spawn_level(int32_t level, int32_t level_mode, bool strong) const
{
    if (level == INT_MIN)
        level = floor_info.depth;
    if (level_mode == 1 && difficulty) {
        const auto& table = strong ? difficulty->threshold_table_b : difficulty->threshold_table_a;
        static const int16_t none = 0;
        level = data::saturate_to_int32(double(level) + data::threshold_lookup(floor_info.depth, table, none));
    }
    return level;
}

int32_t system_t::scaled_amount(int32_t amount, bool top)
{
    // The top factor is the run's; the rate factor is read again when the warning level changes.
    if (rate_index >= 0 && rate_index != rate_factor_for) {
        rate_factor = tuning::warning_reward_factor(rate_index);
        rate_factor_for = rate_index;
    }
    const float scale = difficulty ? difficulty->multipliers[3] : 1.0f;
    return battle::scaled_amount(amount, top, run_top_reward_factor(), rate_index, rate_factor, scale);
}

int32_t system_t::scaled_config_amount(int32_t entry)
{
    const int32_t amount = tuning::dp_reward_amount(entry);
    const bool top = !tuning::dp_entry_ignores_top(entry) && has_live_top();
    return scaled_amount(amount, top);
}

const data::deviltry_skills_t* system_t::refresh_valet_skills()
{
    // The companions are counted again only once the change counter has moved: a companion that
    // joined since shows its skills after the next raise (a capture, or the script's word that it
    // added summons), so the lists before and after a raise tell what the change brought.
    const int32_t changes = logic::rules_state().companion_changes;
    if (valet_skill_stamp != changes || !g_valet_skills) {
        int32_t count = 0;
        for (const auto& [id, record] : data::valets().get())
            if (record.flag == 0)
                ++count;
        if (!g_valet_skills || g_valet_skills_count != count) {
            data::replace_deviltry_skills(g_valet_skills, data::build_deviltry_skills(count));
            g_valet_skills_count = count;
        }
        valet_skill_stamp = changes;
    }
    valet_skills = g_valet_skills.get();
    return valet_skills;
}

std::shared_ptr<system_t> make_system(bool first_flag, bool mp_restored)
{
    std::shared_ptr<core::has_3d_t> layer;
    if (const auto& make_layer = view_maker().make_layer)
        layer = make_layer();
    return pre_shared::make<system_t>(std::move(layer), first_flag, mp_restored);
}

view_maker_t& view_maker()
{
    static view_maker_t maker;
    return maker;
}

skip_speed_query_t& skip_speed_query()
{
    static skip_speed_query_t query;
    return query;
}

double system_t::skip_speed()
{
    const skip_speed_query_t& query = skip_speed_query();
    return query ? query(*this) : 5.0;
}

void drop_valet_skill_cache()
{
    data::replace_deviltry_skills(g_valet_skills, nullptr);
    g_valet_skills_count = -1;
}

void set_exclamation_setting(std::function<bool()> query)
{
    exclamation_setting() = std::move(query);
}

} // namespace tovel::battle

namespace tovel::battle {

int32_t system_t::roll_reward(int32_t entry) { return scaled_config_amount(entry); }

bool system_t::is_special_unit(const unit::unit_t& unit) const
{
    return (unit.hostile_side() & 0x06) != 0 || (unit.friendly_side() & 0x0C) != 0;
}

namespace {

// The smallest priority on top; equal priorities in arrival order. A null entry counts as
// priority 0.
bool handover_after(const std::unique_ptr<system_t::handover_entry_t>& a,
                    const std::unique_ptr<system_t::handover_entry_t>& b)
{
    const int32_t pa = a ? a->priority : 0, pb = b ? b->priority : 0;
    if (pa != pb)
        return pa > pb;
    return (a ? a->arrival : 0) > (b ? b->arrival : 0);
}

} // namespace

void system_t::push_handover(std::unique_ptr<handover_entry_t> entry)
{
    if (entry)
        entry->arrival = ++handover_arrivals;
    handovers.push_back(std::move(entry));
    std::push_heap(handovers.begin(), handovers.end(), handover_after);
}

std::unique_ptr<system_t::handover_entry_t> system_t::pop_handover()
{
    if (handovers.empty())
        return nullptr;
    std::pop_heap(handovers.begin(), handovers.end(), handover_after);
    std::unique_ptr<handover_entry_t> top = std::move(handovers.back());
    handovers.pop_back();
    return top;
}

} // namespace tovel::battle
