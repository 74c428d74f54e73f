// The battle main object without a window: busy, ready and hold; the input latches; the phase
// machine that settles a command; the follow-up queues; the radar mode cycle and next_double_up.
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <string>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle_view/hud/battle_log.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/view.h"
#include "battle_view/hud/view_services.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/ai_steps.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/controllers.h"
#include "battle/logic/permissions.h"
#include "battle/logic/turn_flow.h"
#include "battle_view/system/battle_play.h"
#include "battle_view/system/floor_pick.h"
#include "battle_view/system/main_object.h"
#include "battle/system/running_battle.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/system/system_view.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "data/battle_record.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/passives.h"
#include "engine/core/core.h"
#include "engine/core/registry.h"
#include "engine/debugdraw/debug_draw.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_info.h"
#include "input_audio/input/input_state.h"
#include "input_audio/input/key_config.h"
#include "script/script_engine.h"
#include "tests/battle/plain_unit.h"
#include "tests/battle_view/system/play_test_support.h"
#include "tests/input_audio/log_text.h"
#include "tests/support/test_paths.h"
#include "foundation/log/debug_log.h"
#include "battle_view/hud/interface.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;

namespace {

class MainObject : public play_test::MainObjectTest {
protected:
    std::wstring scratch_name() const override { return L"main_object"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        start_battle();
        set_main_clock([this] { return now; });
        ASSERT_NE(battle, nullptr);
    }
    // The record of one frame with input allowed, with the battle's logical input read now.
    tovel::core::frame_record_t input_frame_record()
    {
        tovel::core::frame_record_t record;
        record.input_enabled = 1;
        record.accept_input = 1;
        record.time = 1.0 / 60.0;
        battle->update_logical_input();
        record.logical = &battle->logical_input();
        return record;
    }
    // One frame with input allowed.
    void frame()
    {
        tovel::core::frame_record_t record = input_frame_record();
        main->input(record);
        now += 1.0 / 60.0;
    }
    void acknowledge()
    {
        battle->acknowledged_turns[0] = battle->pc_turns;
        battle->acknowledged_turns[1] = battle->en_turns;
    }
    // An empty key configuration and the debug overlay's key read from overlay_key; the overlay
    // takes the keyboard while its key is held over its text page. close_debug_overlay puts the
    // overlay and the configuration back.
    tovel::data::KEYCFG& open_debug_overlay()
    {
        auto& config = tovel::data::KEYCFG::instance();
        config.assign(tovel::data::KEYCFG(tovel::data::KEYCFG::empty));
        tovel::debugdraw::set_key_hook([this] { return overlay_key; });
        return config;
    }
    void show_debug_page(bool key, bool page)
    {
        overlay_key = key;
        battle->node_state().debug->implementation->text_page->active = page;
    }
    void close_debug_overlay()
    {
        show_debug_page(false, false);
        tovel::debugdraw::set_key_hook(nullptr);
        tovel::data::KEYCFG::reset_instance();
    }

    double now = 100.0;
    bool overlay_key = false;
};

TEST(NextDoubleUp, StepsToTheNextRepresentableDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double denorm = std::numeric_limits<double>::denorm_min();
    struct case_t {
        double x, expected;
    };
    const case_t cases[] = {
        {0.0, denorm},
        {-0.0, denorm},
        {-inf, -DBL_MAX},
        {inf, inf},
        {1.0, std::nextafter(1.0, 2.0)},
        {-1.0, std::nextafter(-1.0, 0.0)},
        {DBL_MAX, inf},
        {-denorm, -0.0},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(next_double_up(c.x), c.expected) << c.x;
    }
    EXPECT_TRUE(std::isnan(next_double_up(std::nan(""))));
}

TEST(RadarMode, CyclesForwardAndBackThroughThreeModes)
{
    struct case_t {
        int32_t mode, amount, expected;
    };
    const case_t cases[] = {
        {1, -1, 3}, {3, 1, 1}, {1, 1, 2}, {2, 1, 3}, {3, -1, 2}, {2, -1, 1},
        {0, 1, 0},  {4, -1, 4}, {2, 0, 2},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(next_radar_mode(c.mode, c.amount), c.expected) << c.mode << " by " << c.amount;
}

TEST_F(MainObject, AStoredRadarModeOfZeroCountsAsTwo)
{
    tovel::data::set_signed_value(5, 0);
    EXPECT_EQ(stored_radar_mode(), 2);
    tovel::data::set_signed_value(5, 3);
    EXPECT_EQ(stored_radar_mode(), 3);
}

TEST_F(MainObject, ReadyOnlyWithCaughtUpTurnsAndPastTheHold)
{
    make_main();
    EXPECT_FALSE(main->is_ready()) << "the first turn is not acknowledged yet";
    EXPECT_TRUE(main->needs_step());
    acknowledge();
    EXPECT_TRUE(main->is_ready());
    EXPECT_FALSE(main->needs_step());

    main->hold_input(0.8);
    EXPECT_FALSE(main->is_ready());
    now += 0.5;
    main->hold_input(0.8);
    now += 0.4;
    EXPECT_FALSE(main->is_ready()) << "a second hold within 0.8 s extends the first";
    now += 0.41;
    EXPECT_TRUE(main->is_ready());
    main->hold_input(std::nan(""));
    EXPECT_TRUE(main->is_ready()) << "a NaN hold does nothing";
    main->hold_input(-5.0);
    EXPECT_TRUE(main->is_ready()) << "an earlier time does not replace a later hold";
}

// The rules' held input is the main object's input hold: held before the hold's end or while the
// right button's latch is set; an undefined end holds nothing; without a main object nothing is
// held, and a planned walk alone holds nothing either.
TEST_F(MainObject, TheHeldInputIsTheHoldOrTheRightButtonsLatch)
{
    auto player = add_player();
    make_main();
    struct case_t {
        const char* what;
        double hold_until;
        bool latch;
        bool walking;
        bool held;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const case_t cases[] = {
        {"nothing held", 0.0, false, false, false},
        {"before the hold's end", 100.5, false, false, true},
        {"at the hold's end", 100.0, false, false, false},
        {"past the hold's end", 99.0, false, false, false},
        {"an undefined end", nan, false, false, false},
        {"the right button's latch", 0.0, true, false, true},
        {"an undefined end with the latch", nan, true, false, true},
        {"a planned walk alone", 0.0, false, true, false},
        {"a planned walk under a hold", 101.0, false, true, true},
    };
    for (const case_t& c : cases) {
        main->hold_until = c.hold_until;
        main->repeat_latch = c.latch;
        if (c.walking)
            main->auto_walk = std::make_unique<tovel::battle::logic::auto_walk_t>();
        else
            main->auto_walk.reset();
        EXPECT_EQ(main->input_held(), c.held) << c.what;
        EXPECT_EQ(tovel::battle::logic::battle_input_held(*player), c.held) << c.what;
        EXPECT_EQ(battle->is_auto_walking(), c.walking) << c.what;
    }
    main->auto_walk.reset();
    main->hold_until = 0.0;
    main->hold_input(0.8);
    EXPECT_TRUE(tovel::battle::logic::battle_input_held(*player)) << "a hold of 0.8 s";
    now += 0.81;
    EXPECT_FALSE(tovel::battle::logic::battle_input_held(*player)) << "0.8 s later";
    main->hold_input(nan);
    EXPECT_FALSE(tovel::battle::logic::battle_input_held(*player)) << "a NaN hold holds nothing";
    main->repeat_latch = true;
    battle->main_ref.reset();
    EXPECT_FALSE(tovel::battle::logic::battle_input_held(*player)) << "no main object";
}

// Enemies that came into sight surprise a player outside every room once their showing has
// played (the shared handle gone): the battle holds for 0.8 s, and the noted enemies are told once.
TEST_F(MainObject, EnemiesComingIntoSightHoldACorridorPlayerOnceTheyShow)
{
    tovel::battle::logic::grid_floor_t corridor(4, 4);
    tovel::battle::logic::floor_cell_t passage; // a floor cell of no room
    passage.kind = 0;
    passage.passable = true;
    corridor.set(1, 1, passage);
    battle->floor_view.cells = &corridor;
    auto player = add_player();
    player->move_to(1, 1);
    make_main();
    acknowledge();
    auto handle = std::make_shared<int32_t>(0);
    battle->notice_ref = handle;
    battle->second_notice_set = {7};
    frame();
    EXPECT_TRUE(main->is_ready()) << "the enemies are still to show";
    EXPECT_EQ(battle->second_notice_set.size(), 1u);
    handle.reset();
    frame();
    EXPECT_TRUE(battle->second_notice_set.empty());
    EXPECT_FALSE(main->is_ready()) << "the surprise holds the battle";
    now += 0.81;
    EXPECT_TRUE(main->is_ready());
    frame();
    EXPECT_TRUE(main->is_ready()) << "told once";
    battle->floor_view.cells = nullptr;
}

TEST_F(MainObject, AnOpenMenuKeepsTheBattleBusy)
{
    make_main();
    acknowledge();
    auto menu = std::make_shared<int>(0);
    main->open_menus.push_back(menu);
    EXPECT_TRUE(main->is_busy());
    EXPECT_FALSE(main->is_ready());
    ++battle->pc_turns;
    EXPECT_FALSE(main->needs_step()) << "no phase step while busy";
    menu.reset();
    EXPECT_FALSE(main->is_busy());
    EXPECT_TRUE(main->open_menus.empty()) << "expired menus are dropped";
    EXPECT_TRUE(main->needs_step());
}

size_t count_in(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A presentation step that waits on an object nothing lets go: past 20 s the battle logs it once,
// with the step, what it waits on and the step queued behind it; the report of what the battle
// waits on (which the watch over the message loop logs after a stop) says the same.
TEST_F(MainObject, APresentationThatDoesNotEndIsLoggedOnceWithEachStepsWait)
{
    // A battle with its view: the battle's own view maker for this test only.
    struct view_maker_kept_t {
        view_maker_t saved = view_maker();
        ~view_maker_kept_t()
        {
            end_battle();
            view_maker() = saved;
        }
    } kept;
    install_battle_play();
    end_battle();
    start_battle();
    set_main_clock([this] { return now; });
    ASSERT_NE(battle, nullptr);
    make_main();
    acknowledge();
    ASSERT_NE(battle->view_ref, nullptr);
    const std::wstring log_path = marovel::test::scratch_folder(L"main_object") + L"\\long_presentation.log";
    ResetDebugLog(log_path.c_str());
    auto held = std::make_shared<int>(0);
    tovel::Interface::interface_t& view = *battle->view_ref;
    const auto watch = view.get_shared_state()->push(view.wait_watch(held));
    watch->push(view.invoke([] {}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(main->is_busy());
        EXPECT_FALSE(main->is_ready());
        now += 15.0;
    }
    const std::string waits = describe_running_battle_waits();
    held.reset();
    main.reset();
    const std::string log = marovel::test::ascii_log_text(log_path);
    ResetDebugLog();

    EXPECT_EQ(count_in(log, "battle: the presentation has run for 30 s without an end"), 1u) << log;
    for (const std::string& text : {log, waits}) {
        EXPECT_NE(text.find("shared steps:\ntovel::Interface::wait_watch_t started, 1 follow-ups; its watched object held\n"
                            "  then tovel::Interface::callback_t waiting, 0 follow-ups"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("player turns 1 (acknowledged 1)"), std::string::npos) << text;
        EXPECT_NE(text.find("\ncore steps:\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\neffects: "), std::string::npos) << text;
    }
}

TEST_F(MainObject, ALatchIsReadForThreeTenthsOfASecond)
{
    struct case_t {
        double age;
        int32_t expected;
    };
    const case_t cases[] = {{0.0, 7}, {0.3, 7}, {0.31, 0}, {5.0, 0}};
    for (const case_t& c : cases) {
        timed_value_t<int32_t> latch;
        latch.set(7, now);
        now += c.age;
        EXPECT_EQ(take_latch<int32_t>(latch, 0), c.expected) << c.age;
        EXPECT_EQ(take_latch<int32_t>(latch, 0), 0) << "reading clears the latch";
    }
}

// The phase machine after a command, as its table gives it.
TEST_F(MainObject, PhaseStepsSettleACaughtUpTurn)
{
    auto player = add_player();
    make_main();
    acknowledge();
    ++battle->pc_turns;
    ++battle->en_turns;
    main->step_phase = 0;
    const int32_t expected[] = {1, 2, 4, 4};
    for (int32_t phase : expected) {
        main->run_phase();
        EXPECT_EQ(main->step_phase, phase);
    }
    EXPECT_EQ(battle->acknowledged_turns[0], battle->pc_turns);
    EXPECT_EQ(battle->acknowledged_turns[1], battle->en_turns);
    EXPECT_TRUE(battle_changed());
}

// A settled round ends it: the units' per-turn flags clear (a player who walked last turn has not
// moved in the new one, so his companions stop following a trail he left), both sides' turn steps
// fall due again and the turn counts. The battle's first acknowledgement ends no round.
TEST_F(MainObject, ASettledRoundClearsTheTurnFlagsAndCountsTheTurn)
{
    auto player = add_player();
    make_main();
    tovel::battle::logic::log_t& controller = tovel::battle::logic::get_controller(*player);
    controller.moved = true;
    for (int i = 0; i < 8 && main->needs_step(); ++i)
        main->run_phase();
    EXPECT_TRUE(controller.moved) << "the battle's first acknowledgement ends no round";
    EXPECT_EQ(battle->turn_count, 0);

    battle->turn_flag_1 = battle->turn_flag_2 = false;
    ++battle->pc_turns;
    ++battle->en_turns;
    main->step_phase = 0;
    for (int i = 0; i < 8 && main->step_phase != 4; ++i)
        main->run_phase();
    EXPECT_FALSE(controller.moved) << "the new round starts with the flags clear";
    EXPECT_EQ(battle->turn_count, 1) << "the player's turn end counted the turn";
    EXPECT_TRUE(battle->turn_flag_1) << "the companions' turn steps are due";
    EXPECT_TRUE(battle->turn_flag_2) << "the enemies' turn steps are due";

    controller.moved = true;
    main->step_phase = 0;
    for (int i = 0; i < 8 && main->step_phase != 4; ++i)
        main->run_phase();
    EXPECT_TRUE(controller.moved) << "settling again without a new turn ends no round";
    EXPECT_EQ(battle->turn_count, 1);
}

TEST_F(MainObject, APlayerTurnAheadRunsTheOthersTurnStep)
{
    auto player = add_player();
    make_main();
    acknowledge();
    ++battle->pc_turns; // the player acted; the others have not
    main->step_phase = 2;
    main->run_phase();
    EXPECT_EQ(main->phase_mode, 5) << "the other units' turn step ran";
    EXPECT_EQ(battle->en_turns, battle->pc_turns) << "the others caught up";
    EXPECT_EQ(main->step_phase, 1) << "a turn step restarts the machine";
    for (int i = 0; i < 8 && main->needs_step(); ++i)
        main->run_phase();
    EXPECT_TRUE(main->is_ready());
}

// With the turns caught up, the player's turn end moves the turn on by itself for a player who
// cannot act (sealed in every category and the total seal, or bound by one or both binding
// conditions, which the log tells with the player's coloured name) and for a slowed player waiting
// out its slow turn; a free player, or a waiting one whose slowness is gone, is asked for a
// command. A slowed player who is not waiting moves on without the binding lines.
TEST_F(MainObject, APlayerWhoCannotActOrWaitsIsMovedOnByTheTurn)
{
    constexpr int32_t sealed = 0x24000071, sealed_part = 0x24000072, slowed = 0x24000073;
    constexpr int32_t bound_a = 0x24000002, bound_b = 0x24000004;
    tovel::info::passiveinf_t seal_all = data_test::passive(sealed, int32_t(tovel::info::passive::seal));
    seal_all.param = int32_t(tovel::battle::logic::seal_everything);
    tovel::info::passiveinf_t seal_some = seal_all;
    seal_some.id = sealed_part;
    seal_some.param = int32_t(tovel::battle::logic::seal_categories);
    const int32_t binding = int32_t(tovel::info::passive::condition_block);
    write_table(L"btPassive", std::vector<tovel::info::passiveinf_t>{
                                  data_test::passive(bound_a, binding), data_test::passive(bound_b, binding), seal_all,
                                  seal_some, data_test::passive(slowed, int32_t(tovel::info::passive::slowness))});
    std::vector<tovel::info::conditioninf_t> conditions;
    for (int32_t id : {bound_a, bound_b, sealed, sealed_part, slowed}) {
        tovel::info::conditioninf_t c{};
        c.id = id;
        conditions.push_back(c);
    }
    write_table(L"btCondition", conditions);
    write_texts(L"btText", {{1, {{0x10000001, {"Hero"}}}},
                            {2, {{129, {"<unit> is held fast."}}, {130, {"<unit> is bound."}}}}});
    struct case_t {
        const char* name;
        std::vector<int32_t> conditions;
        int32_t rest_phase;
        bool moved_on;
        std::vector<std::wstring> lines;
    };
    const std::wstring held = L"[80ffff]Hero[] is held fast.", bound = L"[80ffff]Hero[] is bound.";
    const case_t cases[] = {
        {"free", {}, 0, false, {}},
        {"sealed everywhere", {sealed}, 0, true, {}},
        {"sealed in the categories only", {sealed_part}, 0, false, {}},
        {"slowed and waiting", {slowed}, 1, true, {}},
        {"waiting without slowness", {}, 1, false, {}},
        {"bound by the first", {bound_a}, 0, true, {held}},
        {"bound by the second", {bound_b}, 0, true, {bound}},
        {"bound by both", {bound_a, bound_b}, 0, true, {bound, held}},
        {"bound and slowed, not waiting", {bound_b, slowed}, 0, true, {}},
        {"bound and slowed, waiting", {bound_b, slowed}, 1, true, {bound}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        main.reset();
        tovel::battle::end_battle();
        start_battle();
        ASSERT_NE(battle, nullptr);
        auto player = add_player();
        // The player's conditions live on in the party's records from one battle to the next.
        player->condition_map_mut().clear();
        player->invalidate_cache();
        for (const int32_t id : c.conditions) {
            int32_t key = 0;
            player->condition_map_mut().insert({key, tovel::data::make_condition_entry(id, 0, 5.0, &key)});
            player->invalidate_cache();
        }
        tovel::battle::logic::get_controller(*player).rest_phase = c.rest_phase;
        make_main();
        acknowledge();
        main->step_phase = 2;
        main->phase_mode = 0;
        play_test::headless_view_t screen(*battle);
        ASSERT_NE(screen.view->cockpit, nullptr);
        tovel::Interface::battle_log_t& log = *screen.view->cockpit->log;
        main->run_phase();
        EXPECT_EQ(main->phase_mode == 5, c.moved_on);
        if (c.conditions.empty() && c.rest_phase) {
            EXPECT_EQ(tovel::battle::logic::get_controller(*player).rest_phase, 0) << "the wait ends with the slowness";
        }
        for (int i = 0; i < 20; ++i)
            screen.view->get_shared_state()->drive_once(0.0);
        std::vector<std::wstring> lines;
        for (const auto& e : log.sorted_history()) {
            const std::wstring text(e.text.c_str(), std::size_t(e.text.length()));
            if (text.find(L"Hero") != std::wstring::npos)
                lines.push_back(text);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// A step onto a kind-4 trap draws its dud and its rate from the bomb stream: the stream that lays
// the floor's traps is the same with or without the step.
TEST_F(MainObject, ASteppedTrapLeavesTheTrapLayingStreamAlone)
{
    write_config({}, {{30, 0.5f}}); // a trap is a dud half the time
    main.reset();
    tovel::battle::end_battle();
    start_battle();
    ASSERT_NE(battle, nullptr);
    auto player = add_player();
    const auto before = battle->generators;
    for (int i = 0; i < 3; ++i)
        tovel::battle::stepped_trap_fires(*battle, *player);
    EXPECT_EQ(battle->generators.rtrap.hi, before.rtrap.hi);
    EXPECT_EQ(battle->generators.rtrap.lo, before.rtrap.lo);
    EXPECT_NE((battle->generators.rbomb.hi ^ before.rbomb.hi) | (battle->generators.rbomb.lo ^ before.rbomb.lo), 0u)
        << "the bomb stream took the draws";
}

TEST_F(MainObject, WithoutAPlayerTheQueuedFollowUpsAreDroppedInOneFrame)
{
    make_main();
    acknowledge();
    for (int i = 0; i < 3; ++i)
        battle->follow_ups.push_back({nullptr, uint8_t(i == 0)});
    frame();
    EXPECT_TRUE(battle->follow_ups.empty());
}

TEST_F(MainObject, TheFirstFramesAcknowledgeTheTurnAndOpenTheCommandPhase)
{
    auto player = add_player();
    make_main();
    frame();
    EXPECT_TRUE(main->command_phase);
    EXPECT_TRUE(main->undecided);
    EXPECT_TRUE(battle->is_input_ready());
}

// A driver's hold on the next command phase: a battle that does not wait yet does not begin to
// while it is held (its wait is not counted either), the phase that waits keeps waiting, and the
// let-go opens the phase in the next frame.
TEST_F(MainObject, AHeldNextCommandPhaseBeginsOnlyOnceLetGo)
{
    struct let_go_t {
        ~let_go_t() { hold_next_command_phase(false); }
    } let_go;
    auto player = add_player();
    make_main();
    hold_next_command_phase(true);
    const uint32_t waits = command_waits();
    frame();
    frame();
    EXPECT_FALSE(main->command_phase) << "the held phase began";
    EXPECT_FALSE(waiting_for_command());
    EXPECT_EQ(command_waits(), waits);
    hold_next_command_phase(false);
    frame();
    ASSERT_TRUE(main->command_phase);
    EXPECT_EQ(command_waits(), waits + 1);
    hold_next_command_phase(true);
    frame();
    EXPECT_TRUE(main->command_phase) << "the hold ended the phase that waits";
    // The turn goes on (a command was taken): the next phase waits for the let-go.
    ++battle->pc_turns;
    frame();
    EXPECT_FALSE(main->command_phase);
    acknowledge();
    frame();
    EXPECT_FALSE(main->command_phase) << "the held phase began after the turn";
    hold_next_command_phase(false);
    frame();
    EXPECT_TRUE(main->command_phase);
    EXPECT_EQ(command_waits(), waits + 2);
    (void)player;
}

// The decision slots look for an opponent only while the battle is ready for a command; a unit
// that asked before waits, and the command phase lets the waiting units decide.
TEST_F(MainObject, TheBattleIsIdleForDecisionsWhenReadyAndTheCommandPhaseRunsTheWaitingOnes)
{
    auto player = add_player();
    make_main();
    ASSERT_TRUE(battle->idle_check);
    EXPECT_FALSE(battle->idle_check()) << "the first turn is not acknowledged yet";
    battle->waiting_units.insert(0x2000FFFFu); // a unit that has left the battle since it asked
    frame();
    ASSERT_TRUE(main->command_phase);
    EXPECT_TRUE(battle->idle_check());
    EXPECT_TRUE(battle->waiting_units.empty()) << "the command phase ran the queued decisions";
    (void)player;
}

TEST_F(MainObject, ARecordedResultEndsTheMainObjectInTheCommandPhase)
{
    auto player = add_player();
    make_main();
    frame();
    ASSERT_TRUE(main->command_phase);
    tovel::data::latest_result().edit().result = 4;
    std::weak_ptr<main_t> weak = main;
    frame();
    main.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(MainObject, AFloorExitRecordsResultFourWithTheStopCodeOnlyOnce)
{
    auto player = add_player();
    make_main();
    main->finish_floor_exit({INT_MIN + 3, false, player->serial});
    EXPECT_EQ(tovel::data::latest_result().get().result, 4);
    EXPECT_EQ(tovel::data::latest_result().get().value, INT_MIN + 3) << "the exit's stop code, as the console's win records it";
    main.reset();
    tovel::data::latest_result().edit().result = 3;
    make_main();
    main->finish_floor_exit({INT_MIN + 1, false, player->serial});
    EXPECT_EQ(tovel::data::latest_result().get().result, 3) << "a recorded result stays";
}

// A skill key asks what the skill menu asks: a refused skill (here the kind-40 refusal of a player
// without that passive) plays the refusal and takes no turn; a usable one runs.
TEST_F(MainObject, ASkillKeyStartsOnlyASkillTheMenuAllows)
{
    tovel::info::skillinf_t refused{};
    refused.id = 0x10000050;
    reinterpret_cast<uint8_t*>(&refused)[85] = 0x80;
    tovel::info::skillinf_t usable{};
    usable.id = 0x10000051;
    end_battle();
    write_table(L"btSkill", std::vector<tovel::info::skillinf_t>{refused, usable});
    start_battle();
    ASSERT_NE(battle, nullptr);
    auto player = add_player();
    make_main();
    frame();
    ASSERT_TRUE(main->command_phase);
    tovel::core::frame_record_t record;
    record.input_enabled = 1;
    record.accept_input = 1;
    const int32_t turns = battle->pc_turns;
    EXPECT_FALSE(main->use_skill_by_key(record, 0x10000050));
    EXPECT_EQ(battle->pc_turns, turns) << "no turn";
    EXPECT_EQ(record.accept_input, 1) << "the click stays";
    EXPECT_TRUE(main->use_skill_by_key(record, 0x10000051));
    EXPECT_EQ(record.accept_input, 0);
}

// Queued follow-ups run one after another, the last with the turn; each one before it is an
// action of its own and starts as every action does, forgetting the plans of the one before.
TEST_F(MainObject, EachQueuedFollowUpStartsAnActionOfItsOwn)
{
    tovel::info::skillinf_t usable{};
    usable.id = 0x10000051;
    end_battle();
    write_table(L"btSkill", std::vector<tovel::info::skillinf_t>{usable});
    start_battle();
    ASSERT_NE(battle, nullptr);
    auto player = add_player();
    make_main();
    acknowledge();
    const tovel::info::skillinf_t* record = tovel::tables::btSkill.find(0x10000051);
    ASSERT_NE(record, nullptr);
    const int32_t before = tovel::data::battle_record().action_counter;
    for (int i = 0; i < 3; ++i)
        battle->follow_ups.push_back({record, uint8_t(i == 0)});
    frame();
    EXPECT_TRUE(battle->follow_ups.empty());
    EXPECT_EQ(tovel::data::battle_record().action_counter - before, 4)
        << "the command's start, the two follow-ups without the turn and the last one's step";
}

// Held skip speeds the battle up only while it plays something: at the command wait it runs at
// 1.0, unless the setting lets skip run the battle fast throughout.
TEST_F(MainObject, HeldSkipRunsAtOneWhileACommandIsAwaited)
{
    auto player = add_player();
    EXPECT_EQ(battle->skip_speed(), 5.0) << "no main object";
    make_main();
    frame();
    ASSERT_TRUE(main->command_phase);
    EXPECT_EQ(battle->skip_speed(), 1.0);
    auto& services = tovel::Interface::view_services();
    const auto kept = services.skip_enabled;
    services.skip_enabled = [] { return true; };
    EXPECT_EQ(battle->skip_speed(), 5.0) << "the setting on";
    services.skip_enabled = kept;
    auto menu = std::make_shared<int>(0);
    main->open_modal(menu, false);
    main->command_phase = false;
    EXPECT_EQ(battle->skip_speed(), 5.0) << "a menu keeps the battle busy";
}

// The turn flow asks the battle whether a planned walk is under way; the battle answers from its
// main object, and only for itself.
TEST_F(MainObject, TheWalkGateAsksTheBattlesOwnMainObject)
{
    auto player = add_player();
    EXPECT_FALSE(battle->is_auto_walking()) << "no main object";
    make_main();
    EXPECT_FALSE(battle->is_auto_walking());
    EXPECT_FALSE(tovel::battle::logic::has_pending_prompt(*battle));
    main->auto_walk = std::make_unique<tovel::battle::logic::auto_walk_t>();
    EXPECT_TRUE(battle->is_auto_walking());
    EXPECT_TRUE(tovel::battle::logic::has_pending_prompt(*battle));
    main->auto_walk.reset();
    EXPECT_FALSE(tovel::battle::logic::has_pending_prompt(*battle));
}

// A kind-3 floor greets the player once, with the lines of the units in their other form whose
// record speaks; a later battle on the same floor stays quiet. Elsewhere the player speaks, once,
// when the dungeon run asks for it (a fresh run does).
TEST_F(MainObject, TheFirstCommandPhaseOfAFloorPlaysItsEntryVoiceOnce)
{
    auto player = add_player();
    player_record.unit_flags = 0x20;
    std::vector<std::string> events;
    auto entry_voices = [&] {
        make_main();
        events.clear();
        main->trace = [&events](const std::string& e) { events.push_back(e); };
        frame();
        EXPECT_TRUE(main->command_phase);
        EXPECT_FALSE(battle->stage_entry_flag);
        return std::count(events.begin(), events.end(), std::string("entry voice, 1 lines"));
    };
    auto& dungeon = tovel::data::dungeon_record();
    EXPECT_TRUE(dungeon.get().switch_a) << "a fresh dungeon run asks for the player's line";
    dungeon.edit().switch_a = false;
    battle->floor_info.mode = 3;
    battle->floor_info.floor_id = 0x25000010;
    player->type |= 0x0400;
    EXPECT_EQ(entry_voices(), 1) << "the floor's first command phase";
    EXPECT_EQ(dungeon.get().entry_floor_serial, 0x25000010);
    EXPECT_EQ(entry_voices(), 0) << "no second greeting while the flag is down";
    battle->stage_entry_flag = true;
    EXPECT_EQ(entry_voices(), 0) << "the same floor again";
    player->type &= ~0x0400u;
    battle->floor_info.floor_id = 0x25000011;
    battle->stage_entry_flag = true;
    EXPECT_EQ(entry_voices(), 0) << "nobody in the other form: silence, the floor is still remembered";
    EXPECT_EQ(dungeon.get().entry_floor_serial, 0x25000011);

    battle->floor_info.mode = 0;
    battle->stage_entry_flag = true;
    EXPECT_EQ(entry_voices(), 0) << "another floor without the dungeon asking";
    dungeon.edit().switch_a = true;
    battle->stage_entry_flag = true;
    EXPECT_EQ(entry_voices(), 1) << "the player's line";
    EXPECT_FALSE(dungeon.get().switch_a);
}

// While the battle takes input, held skip is the player's skip binding: the main object lends it
// to the input layer and takes it back when input stops and when it goes.
TEST_F(MainObject, TheSkipBindingIsTheInputLayersSkipKeyWhileInputIsAllowed)
{
    auto& stack = tovel::input::key_binding_stack();
    stack.clear();
    auto player = add_player();
    make_main();
    frame();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.back()->key, tovel::data::KEYCFG::instance().slot(0).key);
    frame();
    EXPECT_EQ(stack.size(), 1u) << "registered once";
    tovel::core::frame_record_t record;
    main->input(record);
    EXPECT_TRUE(stack.empty()) << "no input: taken back";
    frame();
    ASSERT_EQ(stack.size(), 1u);
    battle->main_ref.reset();
    std::weak_ptr<main_t> weak = main;
    main.reset();
    end_battle();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(stack.empty()) << "the main object took it back as it went";
    start_battle();
}

// While input is allowed the battle's core reads the player's own direction keys (here W, A, S, D)
// in place of the arrows; taken back without input and when the main object goes.
TEST_F(MainObject, ThePlayersDirectionKeysAreTheCoresDirectionKeysWhileInputIsAllowed)
{
    tovel::input_info::ResetKeySets();
    auto& keys = tovel::data::KEYCFG::instance();
    const uint8_t wasd[4] = {'A', 'W', 'D', 'S'};
    std::copy(std::begin(wasd), std::end(wasd), keys.direction_keys);
    // The battle core's logical key direction with one key held: up or not.
    auto up_from = [this](uint8_t code) {
        auto& s = ::input::GetInputState();
        std::fill(std::begin(s.prevKeys), std::end(s.prevKeys), uint8_t(0));
        std::fill(std::begin(s.keys), std::end(s.keys), uint8_t(0));
        s.keys[code] = 0x80;
        battle->update_logical_input();
        s.keys[code] = 0;
        return battle->logical_input().keys.state == 1 && battle->logical_input().keys.dir8 == 0;
    };
    auto player = add_player();
    make_main();
    frame();
    EXPECT_TRUE(up_from('W'));
    EXPECT_FALSE(up_from(38)) << "the arrow is not the player's up key";
    frame();
    tovel::core::frame_record_t record;
    main->input(record);
    EXPECT_TRUE(up_from(38)) << "no input: the arrows again";
    EXPECT_FALSE(up_from('W'));
    frame();
    EXPECT_TRUE(up_from('W')) << "pushed once more";
    battle->main_ref.reset();
    main.reset();
    end_battle();
    start_battle();
    EXPECT_TRUE(up_from(38)) << "the main object took its keys back as it went";
    tovel::input_info::ResetKeySets();
}

// A direction key held against a unit the player cannot pass: the walk bumps into it (a turn
// spent facing it) when the unit is outside the party or its record blocks it, unless a hold keeps
// the unit; otherwise the player only turns toward it.
TEST_F(MainObject, AKeyWalkBumpsIntoAUnitThatBarsTheWayUnlessAHoldKeepsIt)
{
    // A passage one cell wide: no way round the unit.
    tovel::battle::logic::grid_floor_t passage(5, 5);
    tovel::battle::logic::floor_cell_t open;
    open.kind = 0;
    open.passable = true;
    for (int32_t x = 1; x <= 3; ++x)
        passage.set(x, 2, open);
    battle->floor_view.cells = &passage;
    auto player = add_player();
    player->move_to(1, 2);
    tovel::info::unitinf_t plain = data_test::unit_record(0x10000002, 1);
    plain.size = 1;
    tovel::info::unitinf_t fixed = plain; // byte 70 bit 1: the record blocks the unit
    fixed.unit_flags = 0x02;
    struct case_t {
        const char* what;
        uint32_t type;
        const tovel::info::unitinf_t* record;
        bool held_by_player; // the player holds the unit (else, for a companion, it holds the player)
        bool bump;
    };
    const case_t cases[] = {
        {"an enemy", 0x0200, &plain, false, true},
        {"an enemy the player holds", 0x0200, &plain, true, false},
        {"a companion holding the player", 0x0002, &plain, false, false},
        {"a companion its record blocks, holding the player", 0x0002, &fixed, false, true},
        {"a companion its record blocks, held by the player", 0x0002, &fixed, true, false},
    };
    auto& keys = ::input::GetInputState();
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        tovel::battle::unit::unit_init_t init;
        init.owner = battle;
        init.serial = int32_t(tovel::battle::take_serial(battle->serial_counter));
        init.data = c.record;
        init.type = c.type;
        auto other = std::make_shared<battle_test::plain_unit_t>(init);
        battle->add_unit(other);
        other->move_to(2, 2);
        if (c.held_by_player)
            tovel::battle::unit::make_hug(*other, *player);
        else
            tovel::battle::unit::make_hug(*player, *other);
        make_main();
        frame();
        ASSERT_TRUE(main->command_phase);
        // Right held over two reads, the second past the walk's first wait.
        std::fill(std::begin(keys.prevKeys), std::end(keys.prevKeys), uint8_t(0));
        std::fill(std::begin(keys.keys), std::end(keys.keys), uint8_t(0));
        keys.keys[39] = 0x80;
        move_command_t command;
        for (int read = 0; read < 2; ++read) {
            tovel::core::frame_record_t record = input_frame_record();
            command = main->read_move_command(record);
            std::copy(std::begin(keys.keys), std::end(keys.keys), std::begin(keys.prevKeys));
            now += 0.1;
        }
        keys.keys[39] = 0;
        if (c.bump) {
            EXPECT_EQ(command.kind, 2) << "a turn spent facing the unit";
            EXPECT_EQ(command.value, 2);
            EXPECT_TRUE(command.flag);
            EXPECT_FALSE(main->step_record);
        } else {
            EXPECT_EQ(command.kind, 0);
            EXPECT_TRUE(main->step_record) << "the player turns toward the unit";
            EXPECT_EQ(main->step_record ? *main->step_record : -1, 2);
        }
        player->hug = {};
        battle->remove_unit(uint32_t(other->serial));
        battle->main_ref.reset();
        main.reset();
        // The walk's timers start again (and with them the test's clock).
        reset_main_input_state();
        set_main_clock([this] { return now; });
    }
    battle->floor_view.cells = nullptr;
}

// Walking onto the exit with no box to ask leaves at once, and the result's value is the exit's
// stop code, the same value the console's "win" records for that exit.
TEST_F(MainObject, AWalkedExitRecordsTheStopCode)
{
    auto player = add_player();
    make_main();
    tovel::info::unitinf_t stop = data_test::unit_record(1016, 1);
    stop.kind = 3;
    stop.size = 1;
    stop.unit.weapon_types = 2; // the subkind byte: a stop
    auto exit = std::dynamic_pointer_cast<unit::ltrap_t>(battle->add_trap(stop, {1, 1}, INT_MIN + 3, 0));
    ASSERT_TRUE(exit);
    main_t::message_batch_t batch(*battle);
    main->trigger_trap(exit, player, batch, false);
    EXPECT_EQ(tovel::data::latest_result().get().result, 4);
    EXPECT_EQ(tovel::data::latest_result().get().value, INT_MIN + 3);
}

} // namespace

namespace {

TEST_F(MainObject, GainsAreToldToTheScriptsOncePerDistinctEntry)
{
    battle->capture_cells = {5, 7, 5, 5};
    EXPECT_TRUE(present_youkon(*battle));
    EXPECT_TRUE(battle->capture_cells.empty());
    EXPECT_EQ(Script::GetVar("BtlArg1"), 1) << "cell 5 (three) first, then cell 7 (one)";
    EXPECT_FALSE(present_youkon(*battle)) << "an empty list does nothing";

    battle->kotodama_results = {{(10 << 20) | 18, 3}};
    EXPECT_TRUE(present_kotodama(*battle));
    EXPECT_EQ(Script::GetVar("BtlArg0"), 18);
    EXPECT_EQ(Script::GetVar("BtlArg1"), 10);
    battle->kotodama_results = {{0, 3}};
    EXPECT_TRUE(present_kotodama(*battle));
    EXPECT_EQ(Script::GetVar("BtlArg0"), 0);
    EXPECT_EQ(Script::GetVar("BtlArg1"), 0);

    battle->capture_results = {{0x11000001, 4}, {0x11000001, 4}, {0x11000002, 6}};
    EXPECT_TRUE(present_captures(*battle));
    EXPECT_TRUE(battle->capture_results.empty());
    EXPECT_EQ(Script::GetVar("BtlArg0"), 0x11000002);
}

} // namespace

namespace {

TEST_F(MainObject, HandoversRunByPriorityAndEqualOnesInArrivalOrder)
{
    const int32_t priorities[] = {5, 1, 3, 3, 1, 3, 0, 3};
    for (int32_t i = 0; i < int32_t(std::size(priorities)); ++i) {
        auto entry = std::make_unique<system_t::handover_entry_t>();
        entry->priority = priorities[i];
        entry->reaction_value = i;
        battle->push_handover(std::move(entry));
    }
    const int32_t expected[] = {6, 1, 4, 2, 3, 5, 7, 0};
    for (int32_t index : expected) {
        auto entry = battle->pop_handover();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->reaction_value, index);
    }
    EXPECT_FALSE(battle->pop_handover());
}

} // namespace

namespace {

// The simulator's layout: a screen point at 32 pixels a cell reads back as that grid point.
void install_flat_ground()
{
    set_ground_provider([](float x, float y, float out[3]) {
        const tovel::stratum::world_point_t w = tovel::stratum::grid_float_to_world(x / 32.0f, y / 32.0f);
        out[0] = w.x;
        out[1] = w.y;
        out[2] = w.z;
        return true;
    });
}

TEST(FloorPick, ThePickedCellAndTheDirectionFromThePlayer)
{
    tovel::stratum::set_floor_grid_size(20, 12);
    install_flat_ground();
    const tovel::stratum::grid_rect_t player{5, 5, 6, 6};
    struct case_t {
        float x, y;
        bool with_player;
        int32_t cell_x, cell_y, direction;
        bool inside;
    };
    const case_t cases[] = {
        {5 * 32.0f, 3 * 32.0f, true, 5, 3, 0, true},     // straight up
        {7 * 32.0f, 5 * 32.0f, true, 7, 5, 2, true},     // right
        {3 * 32.0f, 7 * 32.0f, true, 3, 7, 5, true},     // down-left
        {5 * 32.0f, 6 * 32.0f, true, 5, 6, 4, true},     // the cell below
        {5 * 32.0f, 5 * 32.0f, true, 5, 5, -1, true},    // the player's own cell, its centre
        {5 * 32.0f + 10, 5 * 32.0f, true, 5, 5, 2, true}, // the own cell right of the centre
        {7 * 32.0f, 5 * 32.0f, false, 7, 5, -1, true},   // no player: no direction
        {1300.0f, 5 * 32.0f, true, 41, 5, 2, false},     // right of the screen
    };
    for (const case_t& c : cases) {
        cursor_pick_t pick;
        pick_floor(pick, c.x, c.y, false, 20, 12, c.with_player ? &player : nullptr);
        EXPECT_EQ(pick.cell_x, c.cell_x) << c.x << "," << c.y;
        EXPECT_EQ(pick.cell_y, c.cell_y) << c.x << "," << c.y;
        EXPECT_EQ(pick.direction, c.direction) << c.x << "," << c.y;
        EXPECT_EQ(pick.inside, c.inside) << c.x << "," << c.y;
    }
    cursor_pick_t pick;
    pick_floor(pick, 1300.0f, 0.0f, true, 20, 12, &player);
    EXPECT_TRUE(pick.inside) << "a captured pointer counts as inside";
    EXPECT_FALSE(pick.on_floor(20, 12));
    set_ground_provider(nullptr);
}

TEST(FloorPick, NoGroundPointPicksNoCell)
{
    set_ground_provider([](float, float, float*) { return false; });
    const tovel::stratum::grid_rect_t player{5, 5, 6, 6};
    cursor_pick_t pick;
    pick_floor(pick, 100.0f, 100.0f, false, 20, 12, &player);
    EXPECT_EQ(pick.cell_x, INT_MIN);
    EXPECT_EQ(pick.cell_y, INT_MIN);
    EXPECT_EQ(pick.direction, -1);
    EXPECT_TRUE(std::isnan(pick.angle));
    EXPECT_FALSE(pick.on_floor(20, 12));
    set_ground_provider(nullptr);
    // Without a device the 3D layer has no ground point either.
    pick_floor(pick, 100.0f, 100.0f, false, 20, 12, &player);
    EXPECT_EQ(pick.cell_x, INT_MIN);
}

class MainPointer : public MainObject {
protected:
    void SetUp() override
    {
        MainObject::SetUp();
        tovel::stratum::set_floor_grid_size(20, 12);
        install_flat_ground();
    }
    void TearDown() override
    {
        set_ground_provider(nullptr);
        MainObject::TearDown();
    }
    // One frame with the pointer over the cell and the mouse buttons held.
    void point(int32_t x, int32_t y, std::initializer_list<int> buttons = {})
    {
        auto& s = ::input::GetInputState();
        s.mousePrev = s.mouseNow;
        std::fill(std::begin(s.mouseNow.buttons), std::end(s.mouseNow.buttons), uint8_t(0));
        for (int b : buttons)
            s.mouseNow.buttons[b] = 0x80;
        cursor.x = float(x) * 32.0f;
        cursor.y = float(y) * 32.0f;
        tovel::core::frame_record_t record;
        record.input_enabled = 1;
        record.accept_input = 1;
        record.time = 1.0 / 60.0;
        record.cursor = &cursor;
        main->input(record);
        now += 1.0 / 60.0;
    }
    tovel::input_info::input_inf_t::cursor_t cursor;
};

TEST_F(MainPointer, ThePointerOverThePlayerRestsOnIt)
{
    auto player = add_player();
    player->move_to(5, 5);
    make_main();
    point(5, 5);
    EXPECT_EQ(main->pick.cell_x, 5);
    EXPECT_TRUE(main->hover.valid);
    EXPECT_TRUE(main->hover.on_player);
    point(9, 9);
    EXPECT_FALSE(main->hover.valid) << "nothing to act on there";
    EXPECT_FALSE(main->hover.on_player);
}

TEST_F(MainPointer, TheMouseCommandsOfACommandPhase)
{
    auto player = add_player();
    player->move_to(5, 5);
    make_main();
    point(5, 5);
    ASSERT_TRUE(main->command_phase);
    tovel::core::frame_record_t record;
    record.accept_input = 1;
    record.input_enabled = 1;
    auto& s = ::input::GetInputState();
    struct case_t {
        const char* what;
        bool left_before, left_now, right_now;
        int32_t phase_mode;
        int32_t kind;
    };
    const case_t cases[] = {
        {"no button", false, false, false, 0, 0},
        {"a new left press on the player waits", false, true, false, 0, 2},
        {"the left held from before does nothing in mode 0", true, true, false, 0, 0},
        {"both buttons attack", false, true, true, 0, 3},
        {"both held after an attack attack again", true, true, true, 3, 3},
        {"both held after a step do not", true, true, true, 1, 0},
        {"held on the player after a wait waits again", true, true, false, 2, 2},
    };
    for (const case_t& c : cases) {
        main->hover.valid = true;
        main->hover.on_player = true;
        main->phase_mode = c.phase_mode;
        std::fill(std::begin(s.mouseNow.buttons), std::end(s.mouseNow.buttons), uint8_t(0));
        std::fill(std::begin(s.mousePrev.buttons), std::end(s.mousePrev.buttons), uint8_t(0));
        s.mousePrev.buttons[0] = c.left_before ? 0x80 : 0;
        s.mouseNow.buttons[0] = c.left_now ? 0x80 : 0;
        s.mouseNow.buttons[1] = c.right_now ? 0x80 : 0;
        EXPECT_EQ(main->read_move_command(record).kind, c.kind) << c.what;
    }
    std::fill(std::begin(s.mouseNow.buttons), std::end(s.mouseNow.buttons), uint8_t(0));
    main->phase_mode = 2;
    main->read_move_command(record);
    EXPECT_EQ(main->phase_mode, 0) << "letting the button go ends the mouse's mode";
}

TEST_F(MainPointer, AClickLatchesTheCellForThreeTenthsOfASecond)
{
    auto player = add_player();
    player->move_to(5, 5);
    make_main();
    // While the battle holds, a click is kept for the command phase; the latch reads the cell
    // picked in the frame before.
    main->hold_input(1.0);
    point(8, 2);
    point(8, 2, {0});
    EXPECT_EQ(main->cell_latch.value, 8 + 2 * 20);
    EXPECT_TRUE(main->latched);
    point(30, 30);
    point(30, 30, {0});
    EXPECT_EQ(main->cell_latch.value, 8 + 2 * 20) << "a click off the floor latches nothing";
    EXPECT_EQ(take_latch<int32_t>(main->cell_latch, -1), 8 + 2 * 20);
    EXPECT_EQ(main->cell_latch.value, -1) << "reading clears it";
}

// A pad press of the move binding is latched for the command phase, except while a developer
// holds the overlay key over the debug overlay's text page: the keyboard is the overlay's then,
// and the pad's buttons do not count.
TEST_F(MainObject, APadPressLatchesTheMoveUnlessTheDebugOverlayTakesTheKeyboard)
{
    auto player = add_player();
    make_main();
    ASSERT_NE(battle->node_state().debug, nullptr);
    open_debug_overlay().slot(1).pad = 3;
    struct case_t {
        const char* what;
        bool key, page, latched;
    };
    const case_t cases[] = {
        {"no overlay", false, false, true},
        {"the overlay key without the text page", true, false, true},
        {"the text page without its key", false, true, true},
        {"the text page shown", true, true, false},
    };
    auto& s = ::input::GetInputState();
    for (const case_t& c : cases) {
        show_debug_page(c.key, c.page);
        EXPECT_EQ(main->debug_takes_keyboard(), c.key && c.page) << c.what;
        main->hold_input(1.0);
        main->move_latch.clear(0);
        s.padPrev.rgbButtons[2] = 0;
        s.pad.rgbButtons[2] = 0x80;
        frame();
        EXPECT_EQ(main->move_latch.value != 0, c.latched) << c.what;
        s.pad.rgbButtons[2] = 0;
        frame();
    }
    close_debug_overlay();
}

// While the debug page takes the keyboard, the menu binding and the skill bindings fire neither
// from the keyboard nor from the pad; the shortcut bindings still fire from both.
TEST_F(MainObject, TheDebugPageStopsTheMenuAndSkillKeysButNotTheShortcuts)
{
    auto player = add_player();
    make_main();
    ASSERT_NE(battle->node_state().debug, nullptr);
    auto& config = open_debug_overlay();
    // Menu, skill A and shortcut 1, each on a key and a pad button of its own.
    config.slot(7).key = 0x20;
    config.slot(7).pad = 3;
    config.slot(12).key = 0x2D;
    config.slot(12).pad = 4;
    config.slot(15).key = '1';
    config.slot(15).pad = 5;
    auto& s = ::input::GetInputState();
    enum class binding_t { menu, skill, shortcut };
    // Whether the binding's latch holds what its press gives.
    const auto latched = [&](binding_t b) {
        switch (b) {
        case binding_t::menu: return main->menu_latch.value != 0;
        case binding_t::skill: return main->command_latch.value == 0x10000050;
        case binding_t::shortcut: return main->shortcut_latch.value == 1;
        }
        return false;
    };
    struct case_t {
        const char* what;
        binding_t binding;
        int key, pad_button; // the key, or the pad button when it is not -1
    };
    const case_t cases[] = {
        {"the menu key", binding_t::menu, 0x20, -1},       {"the menu's pad button", binding_t::menu, 0, 2},
        {"skill key A", binding_t::skill, 0x2D, -1},       {"skill A's pad button", binding_t::skill, 0, 3},
        {"shortcut key 1", binding_t::shortcut, '1', -1},  {"shortcut 1's pad button", binding_t::shortcut, 0, 4},
    };
    for (const bool page : {false, true}) {
        show_debug_page(page, page);
        ASSERT_EQ(main->debug_takes_keyboard(), page);
        for (const case_t& c : cases) {
            main->hold_input(1.0);
            main->menu_latch.clear(0);
            main->command_latch.clear(0);
            main->shortcut_latch.clear(0);
            std::fill(std::begin(s.prevKeys), std::end(s.prevKeys), uint8_t(0));
            std::fill(std::begin(s.keys), std::end(s.keys), uint8_t(0));
            std::fill(std::begin(s.padPrev.rgbButtons), std::end(s.padPrev.rgbButtons), uint8_t(0));
            std::fill(std::begin(s.pad.rgbButtons), std::end(s.pad.rgbButtons), uint8_t(0));
            uint8_t& pressed = c.pad_button >= 0 ? s.pad.rgbButtons[c.pad_button] : s.keys[c.key];
            pressed = 0x80;
            frame();
            EXPECT_EQ(latched(c.binding), !page || c.binding == binding_t::shortcut)
                << c.what << (page ? " with the debug page" : " without the debug page");
            pressed = 0;
            frame();
        }
    }
    close_debug_overlay();
}

TEST_F(MainObject, RequestedActionsWaitForTheBattleAndDropEmptyRequests)
{
    auto player = add_player();
    make_main();
    frame();
    ASSERT_TRUE(main->command_phase);
    auto empty = std::make_shared<system_t::action_request_t>();
    battle->queued_actions.push_back(empty);
    battle->queued_actions.push_back(nullptr);
    battle->command_actions.push_back(empty);
    main->hold_input(1.0);
    frame();
    EXPECT_TRUE(battle->queued_actions.empty()) << "queued requests do not wait for a command";
    EXPECT_EQ(battle->command_actions.size(), 1u) << "command requests wait while the battle holds";
    now += 1.0;
    frame();
    EXPECT_TRUE(battle->command_actions.empty()) << "a request without an action is dropped";
    EXPECT_EQ(main->phase_mode, 0) << "nothing was started";
}

TEST_F(MainObject, TheConditionIconsRefreshOnceAQuarterSecondAfterTheTurnCountSettles)
{
    auto player = add_player();
    make_main();
    battle->ex_turns = 3;
    frame();
    ASSERT_TRUE(main->command_phase);
    EXPECT_EQ(battle->refresh_stamp, 3);
    EXPECT_EQ(battle->refresh_timer, 0.0);
    for (int i = 0; i < 14; ++i)
        frame();
    EXPECT_GT(battle->refresh_timer, 0.2);
    EXPECT_FALSE(std::isinf(battle->refresh_timer));
    frame();
    frame();
    EXPECT_TRUE(std::isinf(battle->refresh_timer)) << "shown once, then the timer stops";
    frame();
    EXPECT_TRUE(std::isinf(battle->refresh_timer));
    battle->ex_turns = 4;
    frame();
    EXPECT_EQ(battle->refresh_stamp, 4);
    EXPECT_EQ(battle->refresh_timer, 0.0) << "a new turn count starts the wait again";
}

} // namespace

namespace {

TEST_F(MainObject, TheRangePreviewFollowsTheFacingOrATenthOfASecond)
{
    auto player = add_player();
    player->dir = 2;
    make_main();
    frame();
    ASSERT_TRUE(main->command_phase);
    EXPECT_NEAR(main->range_preview.timer, now - 1.0 / 60.0 + 0.1, 1e-9) << "the first command frame starts it";
    frame();
    EXPECT_EQ(main->range_preview.facing, 2) << "a new facing is shown at once";
    EXPECT_EQ(main->range_preview.timer, std::numeric_limits<double>::max()) << "then it waits for the next";
    player->dir = 4;
    frame();
    EXPECT_EQ(main->range_preview.facing, 4);
    main->update_range_preview(true);
    EXPECT_EQ(main->range_preview.timer, 0.0) << "hidden";
    EXPECT_FALSE(main->range_preview.marker);
    frame();
    const double restarted = main->range_preview.timer;
    EXPECT_NEAR(restarted, now - 1.0 / 60.0 + 0.1, 1e-9);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(main->range_preview.timer, restarted) << "the same facing waits a tenth of a second";
    for (int i = 0; i < 2; ++i)
        frame();
    EXPECT_EQ(main->range_preview.timer, std::numeric_limits<double>::max());
}

TEST_F(MainObject, WithoutAFloorTheReachHasNoCells)
{
    auto player = add_player();
    player->dir = 2;
    EXPECT_TRUE(attack_reach_cells(*battle, *player).empty());
    player->dir = -1;
    EXPECT_TRUE(attack_reach_cells(*battle, *player).empty());
}

} // namespace

namespace {

TEST_F(MainPointer, AKeyTakesOverFromThePointer)
{
    auto player = add_player();
    player->move_to(5, 5);
    make_main();
    point(5, 5);
    ASSERT_TRUE(main->hover.pointer_active);
    ASSERT_TRUE(main->command_phase);
    main->step_record = std::make_unique<int32_t>(6);
    tovel::core::frame_record_t record;
    record.accept_input = 1;
    record.input_enabled = 1;
    EXPECT_EQ(main->read_facing_key(record), 6) << "the direction that was not walked turns the player";
    EXPECT_FALSE(main->hover.pointer_active) << "the pointer rests until it moves again";
    EXPECT_EQ(main->hover.cached_x, INT_MIN);
    EXPECT_EQ(main->read_facing_key(record), -1) << "taken once";
}

} // namespace
