// The battle main object without a window: busy, ready and hold; the input latches; the phase
// machine that settles a command; the follow-up queues; the radar mode cycle and next_double_up.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

#include "battle/system/play/battle_play.h"
#include "battle/system/play/main_object.h"
#include "battle/system/running_battle.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "data/game_state.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"
#include "script/script_engine.h"
#include "tests/battle/system/play/play_test_support.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;

namespace {

// The clock handed to the main object returns the member now, so time stands still until a test or
// frame() moves it. Tests call add_player() before make_main() when they need a player; without it
// the battle has none, which the follow-up test relies on.
class MainObject : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"main_object"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        battle = play_test::start_test_battle();
        set_main_clock([this] { return now; });
        // A fatal failure in SetUp makes gtest skip the test body, so no test dereferences a null
        // battle.
        ASSERT_NE(battle, nullptr);
    }
    void TearDown() override
    {
        // The main object was made from the battle by reference, so the fixture lets go of it
        // before end_battle() takes the battle away.
        main.reset();
        end_battle();
        reset_main_input_state();
        ResetProcessList();
        GameStateTest::TearDown();
    }
    std::shared_ptr<tovel::battle::unit::player_unit_t> add_player()
    {
        return play_test::add_test_player(*battle, player_record);
    }
    void make_main()
    {
        main = main_t::make(*battle);
        battle->main_ref = main;
    }
    // One frame with input allowed.
    void frame()
    {
        // The clock moves only after input() returns, so a frame sees the time at which it starts.
        // The record and the clock both use a sixtieth of a second and stay in step.
        tovel::core::frame_record_t record;
        record.input_enabled = 1;
        record.accept_input = 1;
        record.time = 1.0 / 60.0;
        main->input(record);
        now += 1.0 / 60.0;
    }
    // Copies both turn counters instead of counting up, so both sides are caught up whatever
    // values the counters have reached. Index 0 belongs to pc_turns and index 1 to en_turns.
    void acknowledge()
    {
        battle->acknowledged_turns[0] = battle->pc_turns;
        battle->acknowledged_turns[1] = battle->en_turns;
    }

    double now = 100.0;
    system_t* battle = nullptr;
    std::shared_ptr<main_t> main;
    tovel::info::unitinf_t player_record{};
};

TEST(NextDoubleUp, StepsToTheNextRepresentableDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double denorm = std::numeric_limits<double>::denorm_min();
    struct case_t {
        double x, expected;
    };
    // Both zeros step to the smallest denormal, and minus infinity steps to the lowest finite
    // value. EXPECT_EQ treats -0.0 and 0.0 as equal, so the last row does not check the sign of
    // the zero.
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
    // NaN compares unequal to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(next_double_up(std::nan(""))));
}

TEST(RadarMode, CyclesForwardAndBackThroughThreeModes)
{
    struct case_t {
        int32_t mode, amount, expected;
    };
    // Modes 1 to 3 wrap at both ends: 3 plus 1 gives 1, and 1 minus 1 gives 3. Modes outside that
    // range, here 0 and 4, come back unchanged, as does a step of 0.
    const case_t cases[] = {
        {1, -1, 3}, {3, 1, 1}, {1, 1, 2}, {2, 1, 3}, {3, -1, 2}, {2, -1, 1},
        {0, 1, 0},  {4, -1, 4}, {2, 0, 2},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(next_radar_mode(c.mode, c.amount), c.expected) << c.mode << " by " << c.amount;
}

// Signed value 5 holds the mode. A stored 0 is read as 2, while a stored 3 is read as itself.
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

    // The first hold runs from 100.0 to 100.8 and the second, taken at 100.5, to 101.3. At 100.9
    // only the second still blocks; at 101.31 both are over. If holds added up, the end would be
    // 101.6 and the last check would fail.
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

TEST_F(MainObject, AnOpenMenuKeepsTheBattleBusy)
{
    make_main();
    acknowledge();
    auto menu = std::make_shared<int>(0);
    // The list does not own the menu: dropping the local pointer below is enough to expire the
    // entry. The is_busy() call must come before the check for an empty list, since that call
    // removes expired entries.
    main->open_menus.push_back(menu);
    EXPECT_TRUE(main->is_busy());
    EXPECT_FALSE(main->is_ready());
    // Makes a phase step due, so the false below comes from the open menu and not from settled
    // turns.
    ++battle->pc_turns;
    EXPECT_FALSE(main->needs_step()) << "no phase step while busy";
    menu.reset();
    EXPECT_FALSE(main->is_busy());
    EXPECT_TRUE(main->open_menus.empty()) << "expired menus are dropped";
    EXPECT_TRUE(main->needs_step());
}

TEST_F(MainObject, ALatchIsReadForThreeTenthsOfASecond)
{
    struct case_t {
        double age;
        int32_t expected;
    };
    // The limit is inclusive: at an age of 0.3 the latch still gives 7, at 0.31 the fallback 0.
    // The second read happens at the same clock time, so in the first two rows its 0 can come only
    // from the clearing, not from age.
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
    // Both counters rise by one, so neither side is ahead and no turn step has to run. The machine
    // then goes from 0 through 1 and 2 straight to 4, where a further call leaves it.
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
    // The bound of eight steps keeps a machine that never settles from hanging the test; it would
    // fail the readiness check instead.
    for (int i = 0; i < 8 && main->needs_step(); ++i)
        main->run_phase();
    EXPECT_TRUE(main->is_ready());
}

TEST_F(MainObject, WithoutAPlayerTheQueuedFollowUpsAreDroppedInOneFrame)
{
    make_main();
    acknowledge();
    // Three entries without a unit, flagged 1, 0 and 0, must all go in a single frame() call,
    // whatever their flag.
    for (int i = 0; i < 3; ++i)
        battle->follow_ups.push_back({nullptr, uint8_t(i == 0)});
    frame();
    EXPECT_TRUE(battle->follow_ups.empty());
}

TEST_F(MainObject, TheFirstFramesAcknowledgeTheTurnAndOpenTheCommandPhase)
{
    auto player = add_player();
    make_main();
    // No acknowledge() comes first: the frame itself has to catch up the turn counters before it
    // can open the command phase.
    frame();
    EXPECT_TRUE(main->command_phase);
    EXPECT_TRUE(main->undecided);
    EXPECT_TRUE(battle->is_input_ready());
}

TEST_F(MainObject, ARecordedResultEndsTheMainObjectInTheCommandPhase)
{
    auto player = add_player();
    make_main();
    frame();
    ASSERT_TRUE(main->command_phase);
    tovel::data::latest_result().edit().result = 4;
    // The fixture keeps its own pointer through the frame, so the object cannot vanish during the
    // call. Once that pointer is reset, an expired weak pointer shows that nothing else still owns
    // it.
    std::weak_ptr<main_t> weak = main;
    frame();
    main.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(MainObject, AFloorExitRecordsResultFourOnlyOnce)
{
    auto player = add_player();
    make_main();
    main->finish_floor_exit(3);
    EXPECT_EQ(tovel::data::latest_result().get().result, 4);
    EXPECT_EQ(tovel::data::latest_result().get().value, 3);
    // A second main object meets a result of 3 that is already recorded, and its floor exit must
    // not replace it with 4.
    main.reset();
    tovel::data::latest_result().edit().result = 3;
    make_main();
    main->finish_floor_exit(1);
    EXPECT_EQ(tovel::data::latest_result().get().result, 3) << "a recorded result stays";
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

    // The low bits carry 18 and the bits from 20 upward carry 10, and the two reach the scripts as
    // separate arguments. The entry of 0 that follows must overwrite both, not leave 18 and 10
    // standing.
    battle->kotodama_results = {{(10 << 20) | 18, 3}};
    EXPECT_TRUE(present_kotodama(*battle));
    EXPECT_EQ(Script::GetVar("BtlArg0"), 18);
    EXPECT_EQ(Script::GetVar("BtlArg1"), 10);
    battle->kotodama_results = {{0, 3}};
    EXPECT_TRUE(present_kotodama(*battle));
    EXPECT_EQ(Script::GetVar("BtlArg0"), 0);
    EXPECT_EQ(Script::GetVar("BtlArg1"), 0);

    // Two equal entries and one other. BtlArg0 keeps the value told last, which is the second
    // distinct entry.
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
        // Stores the arrival index, so the popped order can be read back. Lower priorities leave
        // first: 0 (index 6), then the ones (1, 4), the threes (2, 3, 5, 7) and the five (0).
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
