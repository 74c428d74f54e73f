// What the tests of the battle on its core start from: no processes, the host's defaults, no
// cores, clear input tables and the battle's game-data hooks.
#pragma once

#include <memory>

#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle_view/system/main_object.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/memory/pre_shared.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"
#include "tests/data/game_state_support.h"

namespace play_test {

inline void reset_battle_world()
{
    ResetProcessList();
    tovel::host::reset();
    tovel::core::core_registry_reset();
    ::input::ResetInputState();
    tovel::battle::install_battle_data_hooks();
}

// A new battle as the first step finds it, with the default key configuration and input state;
// null when it could not be made.
inline tovel::battle::system_t* start_test_battle()
{
    reset_battle_world();
    tovel::data::KEYCFG::reset_instance();
    tovel::battle::reset_main_input_state();
    if (!tovel::battle::create_battle(false, false))
        return nullptr;
    tovel::battle::system_t* battle = tovel::battle::running_system();
    battle->setup_token.reset();
    battle->run_token.reset();
    return battle;
}

// A player unit of a one-cell record 0x10000001 (kept in record) at 50 HP, added to the battle.
inline std::shared_ptr<tovel::battle::unit::player_unit_t> add_test_player(tovel::battle::system_t& battle,
                                                                          tovel::info::unitinf_t& record)
{
    record = data_test::unit_record(0x10000001, 1);
    record.size = 1;
    tovel::battle::unit::unit_init_t init;
    init.owner = &battle;
    init.serial = int32_t(tovel::battle::take_serial(battle.serial_counter));
    init.data = &record;
    init.type = 0x0001;
    auto player = std::make_shared<tovel::battle::unit::player_unit_t>(init);
    player->set_hp(50.0);
    battle.add_unit(player);
    return player;
}

// A battle on its core with its main object: the battle started by start_battle(), the main object
// made on demand, both gone at the tear-down with the input state and the processes.
class MainObjectTest : public data_test::GameStateTest {
protected:
    void start_battle() { battle = start_test_battle(); }
    void TearDown() override
    {
        main.reset();
        tovel::battle::end_battle();
        tovel::battle::reset_main_input_state();
        ResetProcessList();
        GameStateTest::TearDown();
    }
    std::shared_ptr<tovel::battle::unit::player_unit_t> add_player() { return add_test_player(*battle, player_record); }
    void make_main()
    {
        main = tovel::battle::main_t::make(*battle);
        battle->main_ref = main;
    }

    tovel::battle::system_t* battle = nullptr;
    std::shared_ptr<tovel::battle::main_t> main;
    tovel::info::unitinf_t player_record{};
};

// A view without a window for the battle under test: its own core and 3D layer, linked to the
// battle while it lives.
struct headless_view_t {
    explicit headless_view_t(tovel::battle::system_t& battle) : battle(battle)
    {
        core = tovel::pre_shared::make<tovel::core::core_t>(&layer, nullptr);
        layer.attach(*core);
        view = std::make_unique<tovel::Interface::implement_t>(*core, &layer);
        facade = std::make_unique<tovel::Interface::interface_t>(view.get(), core.get());
        battle.view_ref = facade.get();
    }
    ~headless_view_t()
    {
        battle.view_ref = nullptr;
        facade.reset();
        view.reset();
        core.reset();
    }
    tovel::battle::system_t& battle;
    tovel::core::has_3d_t layer;
    std::shared_ptr<tovel::core::core_t> core;
    std::unique_ptr<tovel::Interface::implement_t> view;
    std::unique_ptr<tovel::Interface::interface_t> facade;
};


} // namespace play_test
