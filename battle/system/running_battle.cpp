#include "battle/system/running_battle.h"

#include "battle/logic/controllers.h"
#include "battle/logic/rules_state.h"
#include "battle/system/battle_host.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "battle/unit/unit_host.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/item_rolls.h"

namespace tovel::battle {

namespace {

std::unique_ptr<system_t> g_battle;

int32_t active_companions()
{
    return int32_t(data::active_valets().get().size());
}

void reset_battle_data()
{
    drop_valet_skill_cache();
    logic::reset_rules_state();
    logic::rules_state().active_companion_count = active_companions;
}

} // namespace

system_t* running_system()
{
    return g_battle.get();
}

system_t& begin_battle(bool first_flag, bool mp_restored)
{
    // The old battle goes before the new one reads the game data.
    end_battle();
    g_battle = std::make_unique<system_t>(first_flag, mp_restored);
    if (const auto& hook = battle_created_hook())
        hook(*g_battle);
    return *g_battle;
}

std::function<void(system_t&)>& battle_created_hook()
{
    static std::function<void(system_t&)> hook;
    return hook;
}

void end_battle()
{
    // Moved out first: a unit's destructor that asks for the running battle finds none.
    std::unique_ptr<system_t> ending = std::move(g_battle);
    ending.reset();
}

std::int32_t player_unit_data_id()
{
    if (!g_battle)
        return 0;
    auto player = g_battle->get_player();
    return player && player->data ? player->data->id : 0;
}

void install_battle_data_hooks()
{
    data::add_game_data_release_hook(end_battle);
    data::add_game_data_reset_hook(reset_battle_data);
    data::set_battle_running_test([] { return g_battle != nullptr; });
    logic::rules_state().active_companion_count = active_companions;
    unit::set_unit_host(&battle_unit_host());
    logic::install_controller_hooks();
}

} // namespace tovel::battle
