// The debug console of the running battle over its view: view commands reach the view, a battle
// whose view is gone drops them, and the console's "save" switches the script engine's flag.
#include <gtest/gtest.h>

#include "battle_view/hud/interface.h"
#include "battle/system/console_view.h"
#include "battle_view/system/battle_play.h"
#include "battle_view/system/console_link.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"
#include "script_scene/system_flags.h"
#include "tests/battle_view/system/play_test_support.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;

namespace {

// Fixture whose SetUp leaves a battle with its view standing under a registered "Script" process.
// Typed characters, system flags and the input state are shared by the whole program, so they are
// reset around each test.
class ConsoleLink : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"console_link"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        play_test::reset_battle_world();
        ResetSystemFlags();
        tovel::data::typed_characters().clear();
        install_battle_play();
        script = new CProcess("Script");
        ASSERT_TRUE(initialize(false, false));
        battle = running_system();
        ASSERT_NE(battle, nullptr);
    }
    void TearDown() override
    {
        // The battle is ended first, while the script process still exists; the process list is
        // reset after both are gone.
        end_battle();
        if (script)
            script->Release();
        ResetProcessList();
        ::input::ResetInputState();
        ResetSystemFlags();
        tovel::data::typed_characters().clear();
        GameStateTest::TearDown();
    }

    CProcess* script = nullptr;
    system_t* battle = nullptr;
};

} // namespace

TEST_F(ConsoleLink, RadarSwitchesReachTheView)
{
    ASSERT_NE(battle->view_implementation, nullptr);
    auto view = make_facade_console_view(*battle);
    view->set_radar_switches(0x21);
    // The marker state is read after one drive of the shared state, with no time passed.
    battle->view_implementation->get_shared_state()->drive_once(0.0);
    EXPECT_EQ(battle->view_implementation->marker_state, 0x21);
}

TEST_F(ConsoleLink, WithoutAViewTheCommandsAreDropped)
{
    auto view = make_facade_console_view(*battle);
    // The console view was made while the view was still there, so the null must be noticed at
    // each call, not at creation. The pointer is put back at the end so that TearDown meets the
    // battle as it was made.
    tovel::Interface::interface_t* facade = battle->view_ref;
    battle->view_ref = nullptr;
    view->show_party_mp(3, 5);
    view->set_footer_number(1, 2.0, 3.0, true);
    view->refresh_markers(true);
    tovel::battle::act::order_list_t none;
    view->run_orders(none);
    std::wostringstream log;
    view->write_battle_log(log);
    EXPECT_TRUE(log.str().empty());
    battle->view_ref = facade;
}

TEST_F(ConsoleLink, SaveSwitchesTheScriptEnginesFlag)
{
    console_hooks_t hooks;
    hooks.command_phase = [] { return true; };
    battle_console_link_t link = make_battle_console(*battle, hooks, {});
    ASSERT_TRUE(link.console);
    EXPECT_TRUE(link.console_listeners.empty()) << "no cursor, no cursor texts";
    // The command flips the flag, so the value expected later is the opposite of this one.
    const int32_t before = SystemFlag(kSaveEnable);
    ::input::GetInputState().keys[0x5D] = 0x80;
    // The whole word is recorded before the single run call, which answers false although the
    // command took effect.
    for (const char c : std::string("save"))
        tovel::data::record_typed_character(c);
    tovel::inputter::state_t state;
    state.input_enabled = 1;
    EXPECT_FALSE(link.console->run(state));
    EXPECT_EQ(SystemFlag(kSaveEnable), before == 0 ? 1 : 0);
}
