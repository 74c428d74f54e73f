#include "battle/system/running_battle.h"

#include <utility>

#include "battle/act/motion_table.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/message_effect.h"
#include "battle/logic/rules_state.h"
#include "battle/system/battle_host.h"
#include "battle/system/fill_items.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "battle/unit/unit_host.h"
#include "camp_io/io.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/item_rolls.h"
#include "engine/process/mode_process.h"

#include <stdexcept>

namespace tovel::battle {

namespace {

int32_t active_companions()
{
    return int32_t(data::active_valets().get().size());
}

void reset_battle_data()
{
    drop_valet_skill_cache();
    reset_script_services();
    logic::reset_rules_state();
    logic::rules_state().active_companion_count = active_companions;
}

// The presentation's tables of the last game: the motions are read again on their next use.
void reset_battle_presentation()
{
    act::reset_motion_table();
}

} // namespace

system_t* running_system()
{
    auto* body = process::stepping::battle_owner().body;
    return body ? dynamic_cast<system_t*>(body->core_ptr) : nullptr;
}

namespace {
std::uint32_t g_battles_made = 0;
}

std::uint32_t battles_made() { return g_battles_made; }

bool create_battle(bool first_flag, bool mp_restored)
{
    auto& owner = process::stepping::battle_owner();
    if (owner.body)
        return true;
    const int made = owner.create([first_flag, mp_restored]() -> std::shared_ptr<core::stepping::core_t> {
        return make_system(first_flag, mp_restored);
    });
    if (made != 1)
        return owner.body != nullptr;
    ++g_battles_made;
    logic::forget_disguise_choices();
    if (system_t* battle = running_system(); battle && battle_created_hook())
        battle_created_hook()(*battle);
    return true;
}

void release_battle()
{
    if (auto* body = process::stepping::battle_owner().body)
        body->Release();
}

system_t& begin_battle(bool first_flag, bool mp_restored)
{
    // The old battle goes before the new one reads the game data.
    end_battle();
    if (!create_battle(first_flag, mp_restored) || !running_system())
        throw std::runtime_error("the battle could not be made");
    return *running_system();
}

std::function<void(system_t&)>& battle_created_hook()
{
    static std::function<void(system_t&)> hook;
    return hook;
}

void add_battle_created_step(std::function<void(system_t&)> step)
{
    auto& hook = battle_created_hook();
    hook = [before = std::move(hook), step = std::move(step)](system_t& battle) {
        if (before)
            before(battle);
        step(battle);
    };
}

void end_battle()
{
    // The body forgets itself before it lets the battle go: a unit's destructor that asks for
    // the running battle finds none.
    release_battle();
}

std::int32_t player_unit_data_id()
{
    system_t* battle = running_system();
    if (!battle)
        return 0;
    auto player = battle->get_player();
    return player && player->data ? player->data->id : 0;
}

void install_battle_data_hooks()
{
    data::add_game_data_release_hook(end_battle);
    data::add_game_data_reset_hook(reset_battle_data, data::reset_step::battle_caches);
    data::add_game_data_reset_hook(reset_battle_presentation, data::reset_step::presentation);
    data::set_battle_running_test([] { return running_system() != nullptr; });
    // The scripts' re-rolls during a battle draw from the battle's own item generators.
    data::set_battle_item_generators([](data::item_generators_t& out) {
        system_t* battle = running_system();
        if (!battle)
            return false;
        out = battle_item_generators(*battle);
        return true;
    });
    logic::rules_state().active_companion_count = active_companions;
    unit::set_unit_host(&battle_unit_host());
    logic::install_controller_hooks();
    // A change made in the camp's menus during a battle (an item put down, thrown or used without
    // a turn) goes into the battle's image in memory at once, so the next save holds it.
    camp::set_after_menu_action([](bool accepted, bool second, bool third) {
        if (running_system())
            mark_battle_dirty(accepted, second, third);
    });
    // The transfer menu names the entry it moves for the unit whose tool moves it: the name is
    // remembered under that unit's serial for the tool's message.
    camp::set_tool_item_tag([](std::int32_t unit_id, std::int32_t tool_id, const data::item_t& entry) {
        system_t* battle = running_system();
        if (const system_t::unit_ptr unit = battle ? battle->unit_by_id(unit_id, false) : nullptr)
            logic::remember_item_name(unit->serial, tool_id, entry);
    });
}

} // namespace tovel::battle
