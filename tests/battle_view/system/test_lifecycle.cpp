// The battle as a game-mode core with its view: made through the battle process, its process-list
// moves, the lifecycle switches, the resource backup in the script state, the escape input of the
// main object and the battle script functions through the binding package.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include <lua.hpp>

#include "battle/logic/direction.h"
#include "battle_view/hud/click_wait.h"
#include "battle_view/hud/msgbox.h"
#include "battle/system/active_player.h"
#include "battle_view/system/battle_play.h"
#include "battle_view/system/main_object.h"
#include "battle/system/race_table.h"
#include "battle/system/running_battle.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/system/system_backup.h"
#include "battle/system/system_view.h"
#include "camp_io/io.h"
#include "data/dungeon.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "engine/core/has_3d.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "engine/process/mode_process.h"
#include "engine/process/process.h"
#include "input_audio/input/device_tables.h"
#include "script/LuaScript.h"
#include "script/bind/binding_package.h"
#include "script/script_frames.h"
#include "battle/unit/player.h"
#include "battle/system/battle_state.h"
#include "tests/battle_view/system/play_test_support.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;

namespace {

// Fixture that makes no battle itself: each test calls initialize and may leave the battle
// standing, because TearDown ends it. The processes and the Lua state belong to the fixture and
// are let go after the battle.
class BattleLifecycle : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"lifecycle"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        play_test::reset_battle_world();
        install_battle_play();
        // The view maker is shared by all tests, and some put in a collector that refers to their
        // own locals. The standing one is kept here and put back in TearDown.
        saved_collect = view_maker().collect_resources;
    }
    void TearDown() override
    {
        // The battle goes before the processes and the Lua state, so its teardown still finds the
        // process list and the script side in place.
        end_battle();
        view_maker().collect_resources = saved_collect;
        for (CProcess* p : owned)
            p->Release();
        owned.clear();
        if (L)
            lua_close(L);
        ResetProcessList();
        GameStateTest::TearDown();
    }
    // Constructing the process is enough to enter it in the process list, as names() shows without
    // a further call. The fixture keeps the pointer and gives the reference back in TearDown.
    CProcess* add_process(const char* name)
    {
        auto* p = new CProcess(name);
        owned.push_back(p);
        return p;
    }
    // Gives the names in list order, the top process last. A null entry shows as "-", so a hole in
    // the list fails a comparison instead of being dereferenced here.
    static std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (CProcess* p : process_list())
            out.push_back(p ? p->name() : "-");
        return out;
    }
    // The battle owner's body, without a reference of its own. The cast is unchecked and callers
    // dereference the result at once, so use it while a battle exists.
    static tovel::process::stepping::process_t::body_t* body()
    {
        return static_cast<tovel::process::stepping::process_t::body_t*>(
            tovel::process::stepping::battle_owner().body);
    }
    // Call this once in a test: L holds one state, and TearDown closes that one.
    lua_State* open_lua()
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        OpenBindingPackage(L);
        return L;
    }
    // Runs a chunk; the error text, empty when it ran.
    std::string run_lua(const char* chunk)
    {
        if (luaL_dostring(L, chunk) == 0)
            return {};
        // The text is copied before the pop, since Lua may free a string once it has left the
        // stack.
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    // lua_tonumber answers 0 for nil and for booleans. That is why the scripts below turn a
    // boolean into a number with "and 1 or 0" before it is read here; a 0 alone does not tell an
    // unset global from a false one.
    double lua_number(const char* global)
    {
        lua_getglobal(L, global);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }

    // A player unit of 50 HP on the battle.
    std::shared_ptr<tovel::battle::unit::player_unit_t> add_player(system_t& battle)
    {
        return play_test::add_test_player(battle, player_record);
    }

    // Lives in the fixture because a unit can be given a pointer to it as its data; it has to
    // outlast the battle's units.
    tovel::info::unitinf_t player_record{};
    std::vector<CProcess*> owned;
    lua_State* L = nullptr;
    // The collector found at SetUp, put back after the battle has ended.
    std::function<void(system_t&, std::vector<std::shared_ptr<const void>>&)> saved_collect;
};

TEST_F(BattleLifecycle, TheBattleIsMadeWithItsViewAndParkedBelowTheScript)
{
    add_process("Title");
    add_process("Script");
    ASSERT_TRUE(initialize(true, false));
    system_t* battle = running_system();
    ASSERT_NE(battle, nullptr);
    EXPECT_NE(battle->view_ref, nullptr) << "the view is always the facade";
    EXPECT_NE(battle->view_implementation, nullptr);
    ASSERT_NE(battle->layer3d(), nullptr);
    const auto& scene = battle->layer3d()->implementation().scene;
    EXPECT_EQ(scene.lag_record->yaw, 11.0f) << "the battle's camera approach";
    EXPECT_EQ(scene.perspective_lag->z_far, 11.0f);
    EXPECT_TRUE(battle->first_flag);
    // The new battle goes in directly below the script, not on top, and stays inactive and
    // invisible until it is run.
    EXPECT_EQ(names(), (std::vector<std::string>{"Title", "Battle", "Script"}));
    EXPECT_EQ(body()->active, 0);
    EXPECT_EQ(body()->visible, 0);
    EXPECT_EQ(body()->step_mode, 0);

    ASSERT_TRUE(run());
    // Running raises the battle above the script; the order of the others does not change.
    EXPECT_EQ(names(), (std::vector<std::string>{"Title", "Script", "Battle"}));
    EXPECT_EQ(body()->active, 1);
    EXPECT_EQ(body()->step_mode, 1);
    EXPECT_TRUE(tovel::process::stepping::battle_owner().running);
    // No Update is called in this test, so run by itself must begin the battle and drop both
    // tokens.
    EXPECT_TRUE(battle->begun_flag);
    EXPECT_FALSE(battle->setup_token) << "the first step runs the initialised step";
    EXPECT_FALSE(battle->run_token);
    EXPECT_TRUE(battle->aux_byte);

    // Beyond clearing the backup this call releases the running battle: its process leaves the
    // list and the other processes keep their places.
    clear_backup();
    EXPECT_EQ(running_system(), nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"Title", "Script"}));
}

TEST_F(BattleLifecycle, RunWithoutABattleIsFalseAndRunningTwiceOnlyRaises)
{
    EXPECT_FALSE(run());
    add_process("Script");
    ASSERT_TRUE(initialize(false, false));
    ASSERT_TRUE(run());
    // A process on top of the battle makes the second raise visible: without it the list would
    // look the same before and after.
    add_process("Other");
    // The first run set the mode to 1, so a 7 that is still there afterwards shows that the mode
    // was not written again.
    body()->step_mode = 7; // a second run does not start the battle again
    ASSERT_TRUE(run());
    EXPECT_EQ(names(), (std::vector<std::string>{"Script", "Other", "Battle"}));
    EXPECT_EQ(body()->step_mode, 7);
}

TEST_F(BattleLifecycle, TheStartRefusesInputForAQuarterSecondWhileTheWindowIsActive)
{
    add_process("Script");
    for (const bool active : {true, false}) {
        ASSERT_TRUE(initialize(false, false));
        system_t* battle = running_system();
        ASSERT_NE(battle, nullptr);
        auto& shared = battle->shared_state();
        shared.window_active = active ? 1 : 0;
        // Both values are zeroed before the run, so what is read afterwards comes from this start.
        // With an active window they become 0.25 and 1; with an inactive one both stay 0.
        shared.input_hold = 0.0;
        shared.just_deactivated = 0;
        ASSERT_TRUE(run());
        EXPECT_DOUBLE_EQ(shared.input_hold, active ? 0.25 : 0.0) << active;
        EXPECT_EQ(shared.just_deactivated, active ? 1 : 0) << active;
        shared.window_active = 0;
        clear_backup();
    }
}

TEST_F(BattleLifecycle, InitializeWhileTheBodyIsHeldElsewhereKeepsIt)
{
    ASSERT_TRUE(initialize(false, false));
    system_t* first = running_system();
    // The added reference plays another holder of the body. The second initialize then answers
    // true without making a battle, and its first argument is not applied: first_flag stays false
    // although true was passed.
    body()->AddRef();
    ASSERT_TRUE(initialize(true, false)) << "a body exists afterwards";
    EXPECT_EQ(running_system(), first) << "no new process is made";
    EXPECT_FALSE(first->first_flag);
    // Giving back the added reference takes the battle away at once, so after the second
    // initialize nothing else was holding the body.
    body()->Release();
    EXPECT_EQ(running_system(), nullptr);
}

TEST_F(BattleLifecycle, InitializeReplacesABattleThatIsNotHeld)
{
    ASSERT_TRUE(initialize(false, false));
    // A weak pointer is used because the new battle could be allocated at the old address;
    // comparing raw pointers would prove nothing.
    std::weak_ptr<tovel::core::core_t> first = running_system()->weak_from_this();
    ASSERT_TRUE(initialize(true, false));
    EXPECT_TRUE(first.expired()) << "the old battle was torn down";
    ASSERT_NE(running_system(), nullptr);
    EXPECT_TRUE(running_system()->first_flag);
    // One entry means that the replaced battle's process has left the list as well.
    EXPECT_EQ(process_list().size(), 1u);
}

TEST_F(BattleLifecycle, TheStartGivesBackOnePointOfMp)
{
    struct case_t {
        int32_t cap, mp, mp_after;
        bool restored;
    };
    // The MP is first taken into the range 0 to cap, and a point counts as restored if that value
    // is below the cap. With cap 5, an MP of -4 counts as 0 and becomes 1; an MP of 9 counts as 5,
    // so nothing is restored and the 9 is left as it is.
    const case_t cases[] = {
        {5, 2, 3, true},   // below the cap: one point back
        {5, 5, 5, false},  // at the cap: nothing
        {5, 9, 9, false},  // above the cap counts as the cap
        {0, 0, 1, false},  // a cap of 0: the MP becomes 1 but nothing is restored
        {5, -4, 1, true},  // a negative MP counts as 0
    };
    for (const case_t& c : cases) {
        // Signed value 14 is the cap. It and the MP must be set before initialize, which gives the
        // point back when its second argument is true.
        tovel::data::set_signed_value(14, c.cap);
        tovel::data::party_condition().edit().mp = c.mp;
        ASSERT_TRUE(initialize(false, true));
        EXPECT_EQ(tovel::data::party_condition().get().mp, c.mp_after) << c.cap << " " << c.mp;
        EXPECT_EQ(running_system()->mp_restored_flag, c.restored) << c.cap << " " << c.mp;
        clear_backup();
    }
}

TEST_F(BattleLifecycle, VisibleAndActiveSwitches)
{
    // Both switches must bear the absence of a battle, since there is no body to write to yet.
    set_visible(true); // no battle: nothing happens
    set_active(false, false);
    ASSERT_TRUE(initialize(false, false));
    set_visible(true);
    EXPECT_EQ(body()->visible, 1);
    set_visible(false);
    EXPECT_EQ(body()->visible, 0);
    struct case_t {
        bool active, keep;
        int32_t mode;
        uint8_t flag, active_byte;
    };
    // The second argument matters when the first is false: it chooses between mode 0, stopped, and
    // mode -1, suspended. The cases run on the same battle in this order, so the last one also
    // shows that leaving the suspended state clears the step flag.
    const case_t cases[] = {
        {true, false, 1, 0, 1},
        {false, true, 0, 0, 0},
        {false, false, -1, 1, 1}, // suspended: still active, with the step flag
        {true, true, 1, 0, 1},
    };
    for (const case_t& c : cases) {
        set_active(c.active, c.keep);
        EXPECT_EQ(body()->step_mode, c.mode);
        EXPECT_EQ(body()->step_flag, c.flag);
        EXPECT_EQ(body()->active, c.active_byte);
    }
}

TEST_F(BattleLifecycle, ReleaseWithoutLuaStillReleasesAndResetsTheDungeonSettings)
{
    // Each setting starts away from 0, so the zeros after the release can only come from the
    // reset. The valid mark still reads 1 afterwards.
    tovel::data::set_dungeon_globals(2, 3, 7, true);
    ASSERT_TRUE(initialize(false, false));
    clear_backup();
    EXPECT_EQ(running_system(), nullptr);
    const auto& g = tovel::data::dungeon_globals();
    EXPECT_EQ(g.dungeon_kind, 0);
    EXPECT_EQ(g.maze_rank, 0);
    EXPECT_EQ(g.floor_argument, 0);
    EXPECT_EQ(g.maze_flag, 0);
    EXPECT_EQ(g.dungeon_globals_valid, 1);
}

TEST_F(BattleLifecycle, TheBackupIsReplacedInTheScriptStateAndDroppedWithout)
{
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> first_weak = first;
    std::shared_ptr<const void> next = first;
    // The collector reads next by reference at the time a battle ends, so the test decides up to
    // that moment what is handed over.
    view_maker().collect_resources = [&next](system_t&, std::vector<std::shared_ptr<const void>>& out) {
        out.push_back(next);
    };
    // Without a script state the resources go at once.
    ASSERT_TRUE(initialize(false, false));
    next = first;
    // From here next is the test's one strong reference. The collector copies it during
    // end_battle; when next is dropped too, the weak pointer expires only if that copy was not
    // kept anywhere.
    first.reset();
    end_battle();
    next.reset();
    EXPECT_TRUE(first_weak.expired());

    // With one, the global keeps them until a later backup replaces them and the state collects.
    lua_State* state = luaL_newstate();
    auto kept = std::make_shared<int>(2);
    std::weak_ptr<int> kept_weak = kept;
    // This half needs no battle: the store and clear functions are called directly on a state of
    // the test's own.
    store_resource_backup(state, {kept});
    kept.reset();
    // A full collection would free the resource if the state did not reach it through a global.
    lua_gc(state, LUA_GCCOLLECT, 0);
    EXPECT_FALSE(kept_weak.expired());
    lua_getglobal(state, "btl_backuped_resource");
    EXPECT_EQ(lua_type(state, -1), LUA_TUSERDATA);
    lua_pop(state, 1);
    auto later = std::make_shared<int>(3);
    std::weak_ptr<int> later_weak = later;
    store_resource_backup(state, {later});
    later.reset();
    // Replacing the global only makes the earlier userdata unreachable. Its resource goes when the
    // collector finalises it, so the collection has to run before the check.
    lua_gc(state, LUA_GCCOLLECT, 0);
    EXPECT_TRUE(kept_weak.expired()) << "the earlier backup is replaced";
    EXPECT_FALSE(later_weak.expired());
    // No collection is forced between this call and the check: the clear must let go of the
    // resource by the time it returns.
    clear_resource_backup(state);
    EXPECT_TRUE(later_weak.expired()) << "the release clears the backup";
    lua_getglobal(state, "btl_backuped_resource");
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_close(state);
    clear_resource_backup(nullptr); // nothing to do without a state
}

TEST_F(BattleLifecycle, EachDestroyedBattleLeavesItsBackupInTheScriptState)
{
    ScriptContext context;
    context.state = luaL_newstate();
    // The ending battle finds the state through the script context, so the context has to be set
    // before a battle goes.
    SetScriptContext(&context);
    std::vector<std::weak_ptr<int>> made;
    view_maker().collect_resources = [&made](system_t&, std::vector<std::shared_ptr<const void>>& out) {
        // The number held is the position in made, so the first battle's resource is 0 and the
        // second's is 1. The test keeps weak pointers and so does not hold the resources itself.
        auto r = std::make_shared<int>(int(made.size()));
        made.push_back(r);
        out.push_back(r);
    };
    ASSERT_TRUE(initialize(false, false));
    ASSERT_TRUE(initialize(false, false)); // the first battle goes: its backup is stored
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(made[0].expired());
    lua_getglobal(context.state, "btl_backuped_resource");
    EXPECT_EQ(lua_type(context.state, -1), LUA_TUSERDATA);
    lua_pop(context.state, 1);
    // The collector runs for the second battle here, and the collection that follows frees the
    // resource of the first.
    end_battle(); // the second replaces it
    lua_gc(context.state, LUA_GCCOLLECT, 0);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[0].expired());
    EXPECT_FALSE(made[1].expired());
    // There is no battle any more, yet the call still clears what the last one left in the state.
    clear_backup(); // the release clears it
    EXPECT_TRUE(made[1].expired());
    // The context is a local of this test, so the pointer to it is withdrawn before it goes out of
    // scope.
    SetScriptContext(nullptr);
}

// A player that notes, when it goes, whether its battle still had its view.
struct watching_player_t : tovel::battle::unit::player_unit_t {
    using player_unit_t::player_unit_t;
    // This body runs before the members of the base class are destroyed, so owner can still be
    // read. The result goes through a pointer because the unit itself is gone when the test looks.
    ~watching_player_t() override
    {
        if (saw_view)
            *saw_view = owner && owner->view_ref != nullptr;
    }
    bool* saw_view = nullptr;
};

TEST_F(BattleLifecycle, TheUnitsGoBeforeTheView)
{
    ASSERT_TRUE(initialize(false, false));
    system_t& battle = *running_system();
    player_record = data_test::unit_record(0x10000001, 1);
    tovel::battle::unit::unit_init_t init;
    init.owner = &battle;
    init.serial = int32_t(take_serial(battle.serial_counter));
    init.data = &player_record;
    init.type = 0x0001;
    // Starts false, so it turns true only if the player was destroyed during the release with the
    // view still attached.
    bool saw_view = false;
    {
        // The inner scope drops the test's own reference. Otherwise the player would outlive
        // clear_backup, and its destructor would run too late to be observed.
        auto player = std::make_shared<watching_player_t>(init);
        player->saw_view = &saw_view;
        battle.add_unit(player);
    }
    clear_backup();
    EXPECT_TRUE(saw_view);
}

TEST_F(BattleLifecycle, TeardownLetsTheViewGoBeforeTheCore)
{
    ASSERT_TRUE(initialize(false, false));
    system_t* battle = running_system();
    std::weak_ptr<tovel::core::core_t> core = battle->weak_from_this();
    bool saw_view = false;
    // Setting the flag inside the collector proves two things at once: that the backup was asked
    // for, and that both the facade and the implementation were there at that moment.
    view_maker().collect_resources = [&saw_view](system_t& b, std::vector<std::shared_ptr<const void>>&) {
        // The backup is made while the view still stands.
        saw_view = b.view_ref != nullptr && b.view_implementation != nullptr;
    };
    clear_backup();
    EXPECT_TRUE(saw_view);
    // The weak pointer shows that the core itself is gone too, not just that running_system has
    // been emptied.
    EXPECT_TRUE(core.expired());
}

// A whole escapable battle on the battle core: run, the main object made by the first step,
// Escape, and the body parked below the script again.
TEST_F(BattleLifecycle, AnEscapableBattleEndsOnEscapeAndTheScriptComesBack)
{
    add_process("Script");
    ASSERT_TRUE(initialize(true, false));
    system_t& battle = *running_system();
    auto player = add_player(battle);
    ASSERT_TRUE(run());
    EXPECT_EQ(names(), (std::vector<std::string>{"Script", "Battle"}));
    auto* b = body();
    // The bound of 600 steps at 1/60 second is ten seconds of battle time. If the main object does
    // not appear, the assertion below fails instead of the loop running on.
    for (int i = 0; i < 600 && battle.main_ref.expired(); ++i)
        b->Update(1.0 / 60.0);
    ASSERT_FALSE(battle.main_ref.expired()) << "the first step makes the main object";
    EXPECT_TRUE(battle_changed());
    // The battle refers to its main object weakly. This lock is a strong reference and must be
    // dropped before main_ref can be expected to expire.
    auto main = battle.main_ref.lock();
    tovel::core::frame_record_t record_in;
    record_in.input_enabled = 1;
    // The opening turn settles and the floor's caption goes: then the player's command is awaited.
    for (int i = 0; i < 600 && !main->command_phase; ++i)
        b->Update(1.0 / 60.0);
    ASSERT_TRUE(main->command_phase);
    ::input::GetInputState().keys[0x1B] = 0x80;
    // The input is given straight to the main object, so Escape takes effect within this call and
    // needs no further Update.
    main->input(record_in);
    main.reset();
    EXPECT_EQ(tovel::data::latest_result().get().result, 1);
    EXPECT_TRUE(battle.main_ref.expired());
    // The ended battle's draw lets the body park: the script is on top again.
    tovel::process::stepping::battle_owner().on_finished();
    EXPECT_EQ(names(), (std::vector<std::string>{"Battle", "Script"}));
    // The body is still valid here: parking puts it below the script and makes it inactive, but
    // the release comes with the script call that follows.
    EXPECT_EQ(b->active, 0);
    open_lua();
    // The result is read in the same chunk before the release, and the release then takes the
    // battle out of the process list.
    ASSERT_EQ(run_lua("result = BTL_GetLatestResult() _BTL_Release()"), "");
    EXPECT_EQ(lua_number("result"), 1.0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Script"}));
    player.reset();
}

// A battle that ends while the boss light is still on: the light lets go of the battle's 3D layer
// with the view, so the battle ends, is released and goes with its layer without a crash (the
// freed layer's memory is held to that by the view's own test).
TEST_F(BattleLifecycle, ABattleEndsAndGoesWithTheBossLightOn)
{
    add_process("Script");
    ASSERT_TRUE(initialize(true, false));
    system_t& battle = *running_system();
    auto player = add_player(battle);
    ASSERT_TRUE(run());
    auto* b = body();
    for (int i = 0; i < 600 && battle.main_ref.expired(); ++i)
        b->Update(1.0 / 60.0);
    auto main = battle.main_ref.lock();
    ASSERT_TRUE(main);
    for (int i = 0; i < 600 && !main->command_phase; ++i)
        b->Update(1.0 / 60.0);
    ASSERT_TRUE(main->command_phase);
    ASSERT_TRUE(battle.layer3d());
    // Counts the enabled lights; each non-zero entry adds one, whatever its value.
    const auto lights_on = [&battle] {
        int on = 0;
        for (auto e : battle.layer3d()->implementation().scene.env.lightEnable)
            on += e != 0;
        return on;
    };
    // The scene may have lights of its own, so the boss light is recognised as exactly one more
    // than this count.
    const int before = lights_on();
    system_t::look_request_t look;
    look.intensity = 1.0;
    look.time = 0.5;
    ASSERT_TRUE(battle.look_boss(look));
    // Up to 120 steps, two seconds, are allowed for a look whose time is half a second, or 30
    // steps. The loop stops as soon as the count changes, so Escape arrives with the light still
    // on.
    for (int i = 0; i < 120 && lights_on() == before; ++i)
        b->Update(1.0 / 60.0);
    ASSERT_EQ(lights_on(), before + 1) << "the boss light is on";

    ::input::GetInputState().keys[0x1B] = 0x80;
    tovel::core::frame_record_t record_in;
    record_in.input_enabled = 1;
    main->input(record_in);
    ::input::GetInputState().keys[0x1B] = 0;
    main.reset();
    EXPECT_EQ(tovel::data::latest_result().get().result, 1);
    tovel::process::stepping::battle_owner().on_finished();
    open_lua();
    ASSERT_EQ(run_lua("_BTL_Release()"), "");
    EXPECT_EQ(names(), (std::vector<std::string>{"Script"}));
    player.reset();
    EXPECT_FALSE(running_system()) << "the battle went, with its view, its lights and its layer";
}

// The escape input as the main object reads it: one frame record with input, on a battle whose
// set-up tokens are dropped so that the main object's first frame settles the opening turn.
class EscapeInput : public BattleLifecycle {
protected:
    // Calls the main object's input directly, without the process list or a body update. The
    // answer is true when the input ended the battle.
    bool frame(system_t& battle, const std::shared_ptr<main_t>& main)
    {
        (void)battle;
        tovel::core::frame_record_t record;
        record.input_enabled = 1;
        return main->input(record);
    }
    // A battle with a player and its main object; the first frame's answer is kept.
    struct started_t {
        system_t* battle = nullptr;
        std::shared_ptr<tovel::battle::unit::player_unit_t> player;
        std::shared_ptr<main_t> main;
        bool first_frame = false;
    };
    // Builds the battle by hand instead of through run: the tokens are dropped, the player is
    // added, the main object is made and entered in the battle, and one frame is run. If
    // initialize fails, battle stays null, which is why each test asserts it first.
    started_t start(bool escapable)
    {
        started_t started;
        if (!initialize(escapable, false))
            return started;
        started.battle = running_system();
        started.battle->setup_token.reset();
        started.battle->run_token.reset();
        started.player = add_player(*started.battle);
        started.main = main_t::make(*started.battle);
        // The battle's reference is weak and does not keep the main object alive.
        started.battle->main_ref = started.main;
        // Ready for a command after this frame, so a test can press its key next and look at the
        // second frame alone.
        started.first_frame = frame(*started.battle, started.main);
        return started;
    }
};

TEST_F(EscapeInput, EscapeEndsAnEscapableBattleWithResultOne)
{
    started_t started = start(true);
    ASSERT_TRUE(started.battle);
    system_t& battle = *started.battle;
    // Moved out, not copied: a pointer left in started would keep the main object alive, and the
    // weak pointer below could not expire.
    auto main = std::move(started.main);
    EXPECT_FALSE(started.first_frame) << "no cancel input yet";
    EXPECT_TRUE(battle.is_input_ready()) << "the first frame settles the opening turn";
    auto& s = ::input::GetInputState();
    s.keys[0x1B] = 0x80;
    std::weak_ptr<main_t> weak = main;
    EXPECT_TRUE(frame(battle, main));
    EXPECT_EQ(tovel::data::latest_result().get().result, 1);
    main.reset();
    EXPECT_TRUE(weak.expired()) << "the main object removed itself";
    EXPECT_FALSE(battle.is_input_ready());
    bool any_token = false;
    // A token that is still alive means that something in the battle is busy, which would keep the
    // body from parking. All of them must have expired.
    for (const auto& t : battle.busy_tokens().tokens)
        any_token = any_token || !t.expired();
    EXPECT_FALSE(any_token) << "the ended battle lets its body park";
}

TEST_F(EscapeInput, TheFallenPlayerIsAskedOnceAndEitherAnswerEndsTheInput)
{
    for (const bool yes : {true, false}) {
        // The battle is not escapable, so its end here has to come from the defeat query and not
        // from a cancel input.
        started_t started = start(false);
        ASSERT_TRUE(started.battle);
        system_t& battle = *started.battle;
        auto player = std::move(started.player);
        auto main = std::move(started.main);
        ASSERT_TRUE(main->command_phase);
        // The unit is taken out of the battle and the test's own reference is dropped as well, so
        // the next frame finds no player.
        battle.remove_unit(uint32_t(player->serial));
        player.reset();
        frame(battle, main);
        EXPECT_FALSE(main->defeat_armed) << "the defeat runs once";
        ASSERT_EQ(main->open_menus.size(), 1u) << "the defeat query is open";
        EXPECT_TRUE(main->is_busy());
        // The cast is unchecked. It relies on the checks above, by which the one open menu is the
        // defeat query.
        auto box = std::static_pointer_cast<tovel::Interface::query_msgbox_t>(main->open_menus.back().lock());
        ASSERT_TRUE(box);
        frame(battle, main);
        EXPECT_EQ(main->open_menus.size(), 1u) << "no second query while the first is open";
        std::weak_ptr<main_t> weak = main;
        // Dropped before the answer is given, so that the weak pointer shows whether the answer
        // itself ends the main object.
        main.reset();
        // The answer has to be written before the box closes, because closing is what hands it on.
        box->answer = yes;
        box->suicide();
        if (yes) {
            // Yes waits for the player's click before the input ends.
            auto waiting = weak.lock();
            ASSERT_TRUE(waiting) << "yes waits for the click";
            ASSERT_FALSE(waiting->open_menus.empty());
            auto prompt = std::static_pointer_cast<tovel::Interface::click_wait_t>(waiting->open_menus.back().lock());
            ASSERT_TRUE(prompt) << "the click wait is the battle's open box";
            // This strong reference must go before the prompt is closed; otherwise it would keep
            // the main object alive past the final check.
            waiting.reset();
            prompt->suicide();
        }
        EXPECT_TRUE(weak.expired()) << (yes ? "yes" : "no") << " ends the battle's input";
        // The input has ended but the battle still stands, so it is released before the next pass
        // makes its own.
        clear_backup();
    }
}

TEST_F(EscapeInput, CancelInputsAndWhatTheyNeed)
{
    struct case_t {
        const char* name;
        bool first_flag;
        int key, mouse, pad;
        bool ends;
    };
    // Each of the three inputs has to be enough by itself. In the case that is not escapable all
    // three are down together, and still none of them gets through.
    const case_t cases[] = {
        {"escape", true, 0x80, 0, 0, true},
        {"right button", true, 0, 0x80, 0, true},
        {"pad button 2", true, 0, 0, 0x80, true},
        {"not escapable", false, 0x80, 0x80, 0x80, false},
        {"nothing", true, 0, 0, 0, false},
    };
    for (const case_t& c : cases) {
        // Without this reset the result 1 of an earlier case would still stand in a case that
        // expects -1.
        tovel::data::reset_latest_result();
        ::input::ResetInputState();
        started_t started = start(c.first_flag);
        ASSERT_TRUE(started.battle);
        system_t& battle = *started.battle;
        auto main = std::move(started.main);
        auto& s = ::input::GetInputState();
        // The inputs are pressed after start, because start already runs one frame and would end
        // the battle there.
        s.keys[0x1B] = uint8_t(c.key);
        s.mouseNow.buttons[1] = uint8_t(c.mouse);
        s.pad.rgbButtons[1] = uint8_t(c.pad);
        EXPECT_EQ(frame(battle, main), c.ends) << c.name;
        EXPECT_EQ(tovel::data::latest_result().get().result, c.ends ? 1 : -1) << c.name;
        clear_backup();
    }
}

TEST_F(EscapeInput, AHeldKeyDoesNotCount)
{
    started_t started = start(true);
    ASSERT_TRUE(started.battle);
    auto main = std::move(started.main);
    auto& s = ::input::GetInputState();
    s.keys[0x1B] = 0x80;
    // The key was already down in the previous state, so this is no new press. The battle ends
    // when a key goes down, not while it is held.
    s.prevKeys[0x1B] = 0x80;
    EXPECT_FALSE(frame(*running_system(), main));
    EXPECT_EQ(tovel::data::latest_result().get().result, -1);
}

TEST_F(BattleLifecycle, ScriptFunctionsDriveTheBattle)
{
    open_lua();
    // The requests are made between initialize and run, and the checks below read them from the
    // battle after the run. The result is -1 because no battle has ended yet.
    ASSERT_EQ(run_lua("made = _BTL_Initialize(true)\n"
                      "BTL_DisableSave()\n"
                      "BTL_ReserveMutant()\n"
                      "BTL_FinishAsSoonAsPossible()\n"
                      "rain = BTL_IsRainFloor() and 1 or 0\n"
                      "BTL_SetVisible(true)\n"
                      "BTL_Initialized()\n"
                      "ran = _BTL_Run()\n"
                      "result = BTL_GetLatestResult()\n"),
              "");
    EXPECT_EQ(lua_number("result"), -1.0);
    lua_getglobal(L, "made");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    system_t* battle = running_system();
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(battle->first_flag);
    EXPECT_TRUE(battle->save_disabled);
    EXPECT_EQ(battle->general_flag_1, 1);
    EXPECT_TRUE(battle->finish_asap);
    EXPECT_EQ(body()->visible, 1);
    // One weather word has to answer the three queries of the next chunk differently: snow and
    // hungry yes, rain no.
    battle->floor_weather = 0x402;
    // The last query of this chunk comes after the release, so it must answer without a battle
    // instead of failing.
    ASSERT_EQ(run_lua("snow = BTL_IsSnowFloor() and 1 or 0\n"
                      "hungry = BTL_IsAccelHungry() and 1 or 0\n"
                      "rain = BTL_IsRainFloor() and 1 or 0\n"
                      "_BTL_Release()\n"
                      "after = BTL_IsSnowFloor() and 1 or 0\n"),
              "");
    EXPECT_EQ(lua_number("snow"), 1.0);
    EXPECT_EQ(lua_number("hungry"), 1.0);
    EXPECT_EQ(lua_number("rain"), 0.0);
    EXPECT_EQ(lua_number("after"), 0.0) << "no battle answers neutrally";
    EXPECT_EQ(running_system(), nullptr);
}

TEST_F(BattleLifecycle, ScriptFunctionsCheckTheirArguments)
{
    open_lua();
    // A string is not accepted for a boolean, and neither is the number 1 below. The error text
    // names the function, so a script's author can find the call.
    const std::string error = run_lua("_BTL_SetActive('yes')");
    EXPECT_NE(error.find("error in function '_BTL_SetActive'."), std::string::npos) << error;
    EXPECT_NE(run_lua("_BTL_Initialize(1)").find("'_BTL_Initialize'"), std::string::npos);
    EXPECT_NE(run_lua("_BTL_Run(1)").find("'_BTL_Run'"), std::string::npos);
    EXPECT_EQ(running_system(), nullptr) << "a refused call makes nothing";
    // An id that is not known is no error: the call runs and gives nil. The check is lua_isnil,
    // since reading nil as a number would look like 0.
    EXPECT_EQ(run_lua("name = _BTL_GetFloorName(12345)"), "");
    lua_getglobal(L, "name");
    EXPECT_TRUE(lua_isnil(L, -1)) << "an unknown floor has no name";
    lua_pop(L, 1);
}

TEST_F(BattleLifecycle, LatestResultQueries)
{
    auto& r = tovel::data::latest_result().edit();
    r.result = 2;
    r.value = -7;
    // The highest bit is set on purpose. As an unsigned value Lua must see 2147483649; taken
    // through a signed int it would arrive as -2147483647.
    r.flags = 0x80000001u;
    r.boss_alive = true;
    open_lua();
    ASSERT_EQ(run_lua("a = BTL_GetLatestResult() b = BTL_GetLatestValue() c = BTL_GetLatestFlags()\n"
                      "d = BTL_IsBossAlive() and 1 or 0"),
              "");
    EXPECT_EQ(lua_number("a"), 2.0);
    EXPECT_EQ(lua_number("b"), -7.0);
    EXPECT_EQ(lua_number("c"), double(0x80000001u));
    EXPECT_EQ(lua_number("d"), 1.0);
}

TEST_F(BattleLifecycle, TheAutosaveAndTheChangedMark)
{
    int saves = 0;
    bool allowed = false;
    std::wstring caption;
    // The hooks are shared and refer to this test's locals, so they are emptied at the end of the
    // test.
    battle_save_hooks().saving_allowed = [&allowed] { return allowed; };
    battle_save_hooks().save = [&](const tovel::shared_wstring& c, const tovel::shared_wstring&, bool write,
                                   int buffer) {
        ++saves;
        caption = std::wstring(c.view());
        EXPECT_FALSE(write);
        EXPECT_EQ(buffer, 0);
    };
    // With all three arguments false the call sets the changed mark and saves nothing.
    mark_battle_dirty(false, false, false);
    EXPECT_TRUE(battle_changed());
    // The mark is cleared although nothing could be saved, so a refused save is not tried again
    // because of the old mark.
    mark_battle_dirty(true, false, true); // no battle, saving not allowed
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(battle_changed());
    allowed = true;
    mark_battle_dirty(true, false, true);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(caption, L"") << "without a battle the save has no caption";
    ASSERT_TRUE(initialize(false, false));
    mark_battle_dirty(true, false, true);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(caption, L"*");
    // Switched off on the battle itself, while the hook would still allow saving; the save count
    // has to stay at 2.
    running_system()->save_disabled = true;
    mark_battle_changed();
    mark_battle_dirty(true, false, true);
    EXPECT_EQ(saves, 2) << "saving disabled writes nothing";
    EXPECT_FALSE(battle_changed()) << "and still clears the mark";
    mark_battle_changed();
    // Resetting the game data clears the mark and also ends the running battle, as the next checks
    // show.
    tovel::data::reset_game_data();
    EXPECT_FALSE(battle_changed()) << "the reset of the game data puts the mark back";
    EXPECT_EQ(running_system(), nullptr);
    battle_save_hooks() = {};
}

TEST_F(BattleLifecycle, TheBattleSavesResumeAtTheLabelKeptWhenItWasMade)
{
    struct call_t {
        std::wstring caption, label;
        bool write;
        int buffer;
    };
    std::vector<call_t> calls;
    battle_save_hooks().saving_allowed = [] { return true; };
    battle_save_hooks().save = [&calls](const tovel::shared_wstring& c, const tovel::shared_wstring& label,
                                        bool write, int buffer) {
        calls.push_back({std::wstring(c.view()), std::wstring(label.view()), write, buffer});
    };
    // The label must be set before initialize, which keeps a copy for this battle. The later
    // change to "later" must not reach any of its saves.
    SetSavedScriptLabel("ruins");
    open_lua();
    ASSERT_TRUE(initialize(false, false));
    SetSavedScriptLabel("later");
    EXPECT_EQ(std::wstring(battle_save_label().view()), L"ruins") << "kept when the battle was made";
    // The named autosave (the camp's Save takes the same) and the interrupt save.
    mark_battle_dirty(true, false, true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, L"*");
    EXPECT_EQ(calls[0].label, L"ruins");
    EXPECT_FALSE(calls[0].write);
    // The interrupt save differs from the autosave in two arguments: it asks for the write at once
    // and names buffer 1, where the autosave passes false and 0.
    interrupt_save_battle();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].label, L"ruins");
    EXPECT_TRUE(calls[1].write) << "written to the interrupt slot at once";
    EXPECT_EQ(calls[1].buffer, 1);
    // A change made in the camp's menus during the battle is in memory at once.
    mark_battle_changed();
    // The camp's step saves because the mark is set, with an empty caption in place of the
    // autosave's "*", and clears the mark.
    EXPECT_TRUE(tovel::camp::run_after_menu_action(true, false, false));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].caption, L"");
    EXPECT_FALSE(battle_changed());
    // "BTL_DisableSave" stops them all.
    ASSERT_EQ(run_lua("BTL_DisableSave()"), "");
    mark_battle_dirty(true, false, true);
    interrupt_save_battle();
    tovel::camp::run_after_menu_action(true, false, false);
    EXPECT_EQ(calls.size(), 3u);
    // Without a battle the camp's step does nothing.
    end_battle();
    mark_battle_changed();
    tovel::camp::run_after_menu_action(true, false, false);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(battle_changed());
    // The hook refers to the local calls and the saved label is shared, so both are put back for
    // the tests that follow.
    battle_save_hooks() = {};
    SetSavedScriptLabel("");
}

TEST(BattleTexts, TheCheckedFormatterTakesOnlyItsOwnConversions)
{
    struct case_t {
        const wchar_t* pattern;
        const wchar_t* out;
    };
    // Each pattern gets the text "Cave" and the number 3. One conversion that is not accepted
    // leaves the whole pattern as it is: in "%x %s" the %s is not filled in either. "%d %s" shows
    // that the arguments are matched by kind, not by position.
    const case_t cases[] = {
        {L"%s B%dF", L"Cave B3F"},
        {L"100%% %s", L"100% Cave"},
        {L"plain", L"plain"},
        {L"%x %s", L"%x %s"},     // another conversion: the text as it is
        {L"%s %s", L"%s %s"},     // more conversions than arguments
        {L"%d", L"3"},
        {L"tail %", L"tail %"},   // a lone percent sign at the end
        {L"%n", L"%n"},
        {L"%n%s", L"%n%s"},       // a writing conversion
        {L"%5s", L"%5s"},         // widths are not honoured
        {L"%ls", L"%ls"},
        {L"%d %s", L"3 Cave"},    // each argument is met by its kind
        {L"%s%s%s%s%s%s%s%s", L"%s%s%s%s%s%s%s%s"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(format_checked(c.pattern, L"Cave", 3), c.out) << std::wstring(c.pattern).size();
    // A result that does not fit the text buffer leaves the pattern.
    const std::wstring long_name(1030, L'n');
    EXPECT_EQ(format_checked(L"<%s>", long_name, 0), L"<%s>");
    EXPECT_EQ(format_checked(L"%s", std::wstring(1023, L'n'), 0), std::wstring(1023, L'n'));
}

TEST(BattleDirections, AnglesToDirections)
{
    constexpr float pi = 3.14159265f;
    struct case_t {
        float angle;
        int32_t direction;
    };
    // Directions are steps of pi/4, and an angle goes to the nearest one. 3*pi/16 is 0.75 steps
    // and gives 1. Halves go to the even direction: pi/8 is 0.5 and gives 0, 3*pi/8 is 1.5 and
    // gives 2. The result wraps at 8, so -pi/2 is -2 and gives 6, and an angle just under 2*pi
    // gives 0.
    const case_t cases[] = {
        {0.0f, 0},        {pi / 2, 2},       {pi, 4},          {-pi / 2, 6},
        {pi / 16, 0},     {3 * pi / 16, 1},  {-pi / 16, 0},
        {2 * pi - 0.01f, 0}, {pi / 8, 0},      {3 * pi / 8, 2},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(tovel::battle::logic::angle_to_dir8(c.angle), c.direction) << c.angle;
    // An angle that is not a number has no nearest direction and gets -1, which is outside 0 to 7.
    EXPECT_EQ(tovel::battle::logic::angle_to_dir8(std::nanf("")), -1);
}

TEST_F(BattleLifecycle, QueriesWithoutABattleOrPlayerAnswerNeutrally)
{
    // The neutral direction is 4, while the other queries answer 0. The second half repeats this
    // with a battle that has no player.
    EXPECT_EQ(opposite_direction(1, 1, 0), 4);
    EXPECT_EQ(add_any_unit(0x11000001, 1, 1, 0, 1, 0), 0);
    EXPECT_EQ(add_select_item(1, 1), 0);
    EXPECT_EQ(player_unit_data_id(), 0);
    ASSERT_TRUE(initialize(false, false));
    EXPECT_EQ(opposite_direction(1, 1, 0), 4) << "no player";
    EXPECT_EQ(add_any_unit(12345, 1, 1, 0, 1, 0), 0) << "no such unit";
    open_lua();
    // The script calls leave out the trailing arguments that the C++ calls pass, so those must be
    // optional.
    EXPECT_EQ(run_lua("d = _Btl_GetOppositeDir(1, 2) s = _BTL_AddAnyUnit(12345, 1, 1)"), "");
    EXPECT_EQ(lua_number("d"), 4.0);
    EXPECT_EQ(lua_number("s"), 0.0);
}

TEST_F(BattleLifecycle, MpChangesStayWithinTheCap)
{
    // The sums are held within 0 and the cap of 5: 3 + 4 = 7 becomes 5, and 5 - 9 = -4 becomes 0.
    tovel::data::set_signed_value(14, 5);
    tovel::data::party_condition().edit().mp = 3;
    open_lua();
    EXPECT_EQ(run_lua("BTL_OnChangeMP(4)"), "");
    EXPECT_EQ(tovel::data::party_condition().get().mp, 5);
    EXPECT_EQ(run_lua("BTL_OnChangeMP(-9)"), "");
    EXPECT_EQ(tovel::data::party_condition().get().mp, 0);
}

TEST_F(BattleLifecycle, ActivePlayerOutsideABattle)
{
    EXPECT_FALSE(set_active_player(0).done) << "id 0 is refused";
    // Outside a battle the id goes straight into signed value 0, even with no members in the
    // party.
    EXPECT_TRUE(set_active_player(5).done);
    EXPECT_EQ(tovel::data::signed_value_at(0), 5);
    EXPECT_EQ(next_active_player().id, 0) << "no members";

    // Next and previous follow the order of this list. From 5 the next is 9, and from 9 it wraps
    // to 3; an active id that is not in the list starts from the nearer end for the direction
    // asked.
    tovel::data::party_members().edit() = {3, 5, 9};
    struct case_t {
        int32_t current;
        bool next;
        int32_t id;
    };
    const case_t cases[] = {
        {5, true, 9}, {9, true, 3}, {4, true, 3},   // after, wrapping; a non-member takes the first
        {5, false, 3}, {3, false, 9}, {4, false, 9}, // before, wrapping; a non-member takes the last
    };
    for (const case_t& c : cases) {
        tovel::data::set_signed_value(0, c.current);
        const active_player_change_t change = c.next ? next_active_player() : previous_active_player();
        EXPECT_TRUE(change.done) << c.current;
        EXPECT_EQ(change.id, c.id) << c.current << (c.next ? " next" : " previous");
        EXPECT_EQ(tovel::data::signed_value_at(0), c.id);
    }
    tovel::data::party_members().edit() = {7};
    tovel::data::set_signed_value(0, 7);
    // The answer is id 0 when there is nobody to change to, and the active id stays 7.
    EXPECT_EQ(next_active_player().id, 0) << "the only member is active already";
    EXPECT_EQ(tovel::data::signed_value_at(0), 7);
}

TEST_F(BattleLifecycle, ActivePlayerInABattleWaitsForTheCommandOrForce)
{
    ASSERT_TRUE(initialize(false, false));
    tovel::data::set_signed_value(0, 2);
    // A refused change must leave signed value 0 alone, so it still reads 2.
    EXPECT_FALSE(set_active_player(5).done) << "the battle is not ready for a command";
    EXPECT_EQ(tovel::data::signed_value_at(0), 2);
    int placed = 0;
    // The placement is replaced by one that counts its calls and makes no unit, so the change is
    // tried but cannot succeed.
    player_placement_hooks().place = [&placed](system_t&, int32_t id, int32_t x, int32_t y) {
        ++placed;
        EXPECT_EQ(id, 5);
        EXPECT_EQ(x, INT_MIN) << "the placement chooses the cell";
        EXPECT_EQ(y, INT_MIN);
        return std::shared_ptr<tovel::battle::unit::unit_t>();
    };
    // The force flag gets past the check for a ready battle that refused the call before, but
    // without a unit the change is still not done.
    EXPECT_FALSE(activate_player({1, true}, 5).done) << "forced, but the placement made nothing";
    EXPECT_EQ(placed, 1);

    // With a player and the battle ready for a command, the member swaps in.
    system_t& battle = *running_system();
    auto player = add_player(battle);
    auto main = main_t::make(battle);
    battle.main_ref = main;
    tovel::core::frame_record_t record;
    record.input_enabled = 1;
    // One frame with input settles the opening turn; after it the change is accepted without
    // force.
    main->input(record);
    int32_t swap_placement = 0;
    // The hook hands back the player already there, which lets the test see that the unit in the
    // result is the one the swap returned.
    player_placement_hooks().swap = [&](system_t&, int32_t id, int32_t placement) {
        EXPECT_EQ(id, 5);
        swap_placement = placement;
        return std::static_pointer_cast<tovel::battle::unit::unit_t>(player);
    };
    // Takes the changed mark down first, so that the mark found afterwards comes from the swap.
    mark_battle_dirty(true, false, false);
    const active_player_result_t r = set_active_player(5);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.unit, player);
    EXPECT_EQ(swap_placement, 1);
    EXPECT_TRUE(battle_changed()) << "the swap marks the battle changed";
    // The hooks refer to locals of this test and are emptied before those go.
    player_placement_hooks() = {};
}

// A floor row with everything else zero. The terrain byte is the upper half of the flag word, so
// 0x01 gives the flags 0x0100 and 0x41 gives 0x4100.
tovel::info::floorinf_t floor_row(int32_t id, int32_t serial, uint8_t terrain = 0)
{
    tovel::info::floorinf_t f{};
    f.id = id;
    f.serial = serial;
    f.terrain = terrain; // the high byte of the flag word at byte 14
    return f;
}

TEST_F(BattleLifecycle, FloorNamesTakeOnlyWellFormedPatterns)
{
    // Rows 0x10 and 0x20 share a serial, and with it the name, but differ in their flags. Row 0x40
    // has a serial for which no text is written below.
    write_table<tovel::info::floorinf_t>(L"btFloorMarovel",
                                         {floor_row(0x10, 0x25100008), floor_row(0x20, 0x25100008, 0x01),
                                          floor_row(0x30, 0x25100009, 0x41), floor_row(0x40, 0x11)});
    struct case_t {
        const char* pattern_128;
        const char* pattern_126;
        int32_t id;
        const wchar_t* name;
        const wchar_t* name_ex;
    };
    const case_t cases[] = {
        {"<%s>", "%s B%dF", 0x10, L"Cave", L"Cave B3F"},      // unflagged: the plain name
        {"<%s>", "%s B%dF", 0x20, L"<Cave>", L"Cave B3F"},    // flag 0x0100: through text 128
        {"<%s>", "%s B%dF", 0x30, L"Lake", L"Lake B3F"},      // 0x0100 with 0x4000: plain
        {"%n%s", "%s %p", 0x20, L"%n%s", L"%s %p"},           // other conversions: the text as it is
        {"%s%s", "%d%d%s", 0x20, L"%s%s", L"%d%d%s"},         // more conversions than arguments
        {"100%% %s", "%s", 0x20, L"100% Cave", L"Cave"},
        {"", "", 0x20, L"Cave", L"Cave"},                     // no pattern: the plain name
    };
    // The low half, 3, is the number that appears in "B3F"; the high half, 2, does not show in any
    // of the names.
    tovel::data::set_signed_value(6, (2 << 16) | 3);
    for (const case_t& c : cases) {
        texts_t texts{{1, {{0x25100008, {"Cave"}}, {0x25100009, {"Lake"}}}}};
        // An empty pattern leaves the text out altogether, so the last case tests a missing
        // pattern. The name functions then give the plain name.
        if (*c.pattern_128)
            texts[0][128] = {c.pattern_128};
        if (*c.pattern_126)
            texts[0][126] = {c.pattern_126};
        write_texts(L"btText", texts);
        tovel::data::set_signed_value(6, (2 << 16) | 3);
        // floor_name applies text 128 depending on the row's flags, while floor_name_ex applies
        // text 126 to every row tested here. With a pattern that is refused, the pattern itself is
        // returned and not the floor's name.
        EXPECT_EQ(std::wstring(floor_name(c.id).view()), c.name) << c.pattern_128;
        EXPECT_EQ(std::wstring(floor_name_ex(c.id).view()), c.name_ex) << c.pattern_126;
    }
    EXPECT_TRUE(floor_name(0x40).empty()) << "no name text";
    EXPECT_TRUE(floor_name(0x99).empty()) << "no floor";
    // Two rows carry this serial, and the first of them, 0x10, is the answer.
    EXPECT_EQ(find_entry_floor_id(0x25100008), 0x10);
    EXPECT_EQ(find_entry_floor_id(0x20), 0x10) << "a floor id leads through its serial";
    EXPECT_EQ(find_entry_floor_id(0x40), 0) << "a floor whose serial is none";
    EXPECT_EQ(find_entry_floor_id(0x2510FFFF), 0);
}

// The race chooser's edge cases.
TEST(Distributer, TwoEntriesAreNotShuffledButTheHeavierGoesLast)
{
    const xorshift128_t seed{1, 2, 3, 4};
    race_table_t t(seed, 1);
    // The entry of weight 5.0 stands first and must come out last. Below, equal weights keep the
    // order in which they were entered.
    t.entries = {{5.0, 10}, {2.0, 20}};
    t.prepare();
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.entries[0].value, 20);
    EXPECT_EQ(t.entries[1].value, 10);
    race_table_t equal(seed, 1);
    equal.entries = {{1.0, 10}, {1.0, 20}};
    equal.prepare();
    EXPECT_EQ(equal.entries[1].value, 20) << "equal weights: the second stays last";
}

TEST(Distributer, PrepareLeavesTheGeneratorAndOneEntryAlwaysWins)
{
    const xorshift128_t seed{9, 8, 7, 6};
    race_table_t t(seed, 1);
    t.entries = {{1.0, 42}};
    // A copy taken before prepare: with one entry there is nothing to shuffle, so no random number
    // may be drawn and the generator must be unchanged.
    const auto before = t.generator;
    t.prepare();
    EXPECT_EQ(t.generator.hi, before.hi);
    EXPECT_EQ(t.generator.lo, before.lo);
    EXPECT_EQ(t.low, 0.0);
    EXPECT_EQ(t.high, 0.0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(spawn_table_pick(t, -1), 42);
    // The fallback is used for an empty table; the picks above passed the same -1 and still got
    // 42.
    race_table_t empty(seed, 1);
    EXPECT_EQ(spawn_table_pick(empty, -1), -1) << "an empty chooser answers the fallback";
}

TEST(Distributer, ResetWithoutATotalKeepsTheRange)
{
    race_table_t t(xorshift128_t{1, 1, 1, 1}, 1);
    // A total of 4.0 sets the upper end to 3.0 and gives a hit chance. The totals after it, 0.0
    // and -2.0, are not positive and leave that upper end standing; at 0.0 the hit chance is 0.
    t.reset(4.0);
    EXPECT_EQ(t.high, 3.0);
    EXPECT_EQ(t.hit_chance, 0.1);
    t.reset(0.0);
    EXPECT_EQ(t.low, 0.0);
    EXPECT_EQ(t.high, 3.0);
    EXPECT_EQ(t.hit_chance, 0.0);
    t.reset(-2.0);
    EXPECT_EQ(t.high, 3.0);
}

// A save taken during a battle comes back through the script functions: BTL_HasRestore tells a
// saved battle is waiting, BTL_RestoreData makes the battle again and consumes it; a damaged one
// is refused and leaves no battle.
TEST_F(BattleLifecycle, ScriptsRestoreTheBattleASaveCarries)
{
    open_lua();
    ASSERT_EQ(run_lua("has = BTL_HasRestore() and 1 or 0\n"
                      "ok = BTL_RestoreData() and 1 or 0\n"),
              "");
    EXPECT_EQ(lua_number("has"), 0.0);
    EXPECT_EQ(lua_number("ok"), 0.0);
    EXPECT_EQ(running_system(), nullptr) << "nothing waits: nothing is made";

    ASSERT_TRUE(initialize(false, false));
    // Two values of the battle are set here so that they can be recognised in the restored one.
    running_system()->ex_turns = 5;
    running_system()->battle_state.loss = 3;
    std::vector<uint8_t> image;
    // Encoded while the battle is running, because the image has to carry it. The battle is then
    // released, so the one found after the restore can only come from the image.
    tovel::data::encode_game_data(image);
    clear_backup();
    ASSERT_TRUE(tovel::data::decode_game_data(image.data(), image.size()));
    ASSERT_EQ(run_lua("has = BTL_HasRestore() and 1 or 0\n"
                      "ok = BTL_RestoreData() and 1 or 0\n"
                      "again = BTL_HasRestore() and 1 or 0\n"),
              "");
    EXPECT_EQ(lua_number("has"), 1.0);
    EXPECT_EQ(lua_number("ok"), 1.0);
    EXPECT_EQ(lua_number("again"), 0.0) << "the restore consumes the saved battle";
    ASSERT_NE(running_system(), nullptr);
    EXPECT_EQ(running_system()->ex_turns, 5);
    EXPECT_EQ(running_system()->battle_state.loss, 3);
    EXPECT_FALSE(running_system()->first_flag);

    // The same image is decoded again with a battle running: loading has to end that battle before
    // any script asks for a restore.
    ASSERT_TRUE(tovel::data::decode_game_data(image.data(), image.size()));
    EXPECT_EQ(running_system(), nullptr) << "loading ends the running battle first";
    // A battle snapshot cut short: an object opened and never closed.
    std::vector<uint8_t> cut = {0x09, 0x27, 0x04};
    // Initialize has to come before the cut snapshot is put in, since it empties the saved battle.
    // It also leaves a battle running, so the checks below show that a refused restore ends that
    // one too and uses up the snapshot.
    ASSERT_TRUE(initialize(false, false));
    EXPECT_TRUE(tovel::data::battle_resume_image().empty()) << "a new battle empties the saved one";
    tovel::data::battle_resume_image() = cut;
    ASSERT_EQ(run_lua("ok = BTL_RestoreData() and 1 or 0\n"), "");
    EXPECT_EQ(lua_number("ok"), 0.0);
    EXPECT_EQ(running_system(), nullptr) << "a refused battle leaves no battle";
    EXPECT_TRUE(tovel::data::battle_resume_image().empty());
}

TEST_F(BattleLifecycle, TheRestoreFunctionsTakeNoArguments)
{
    open_lua();
    // An extra argument is refused whatever its type, a number in one call and a boolean in the
    // other. The search stops at the common prefix "BTL_" so that it fits both names.
    for (const char* call : {"BTL_HasRestore(1)", "BTL_RestoreData(true)"}) {
        SCOPED_TRACE(call);
        const std::string error = run_lua(call);
        EXPECT_NE(error.find("error in function 'BTL_"), std::string::npos) << error;
    }
}

} // namespace

