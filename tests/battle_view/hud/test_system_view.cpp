// The battle system on the view facade: the player's actor when placed (mode 5) and when the
// active player switches (mode 1, the old actor swapping out); the player's panels after the
// battle's first placement; the companions a placement brings along and the follow-ups of a
// unit's actor as the battle is set up and as it is restored; the camera looks on the battle's
// own camera.
#include <climits>
#include <set>

#include "hud_test_support.h"

#include "battle/logic/range_floor.h"
#include "battle/system/battle_host.h"
#include "battle/system/landing.h"
#include "battle_view/system/main_object.h"
#include "battle_view/system/view_link.h"
#include "battle/system/snapshot_view.h"
#include "battle/system/system.h"
#include "battle/system/system_view.h"
#include "battle/unit/hug.h"
#include "battle/unit/player.h"
#include "battle/unit/unit_host.h"
#include "battle_view/actor/actor.h"
#include "battle_view/actor/creators.h"
#include "battle_view/actor/hug.h"
#include "battle_view/actor/icons.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/hud.h"
#include "battle_view/hud/view_services.h"
#include "data/game_data_chunk.h"
#include "data/valets.h"
#include "puppet/puppet.h"
#include "tests/data/game_state_support.h"

namespace tovel::battle {
void install_view_maker();
void install_battle_restore();
}

namespace {

using namespace hud_test;
using tovel::battle::system_t;

class SystemView : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        auto hero = data_test::unit_record(0x10000001, 0);
        hero.base_id = 1; // the hero's body
        hero.size = 1;
        auto pal = data_test::unit_record(companion_id, 0);
        pal.base_id = 1;
        pal.size = 1;
        actor_test::write_table(folder_, L"btUnit", std::vector<tovel::info::unitinf_t>{hero, pal});
        tovel::data::reset_game_data();
        for (int32_t y = 1; y < 9; ++y)
            for (int32_t x = 1; x < 9; ++x)
                floor.set(x, y, {0, 1, true});
        floor.exits = {{}};
    }
    bool has_actor(std::int32_t serial) { return view_->actors.count(serial) != 0; }
    // A battle being set up on the floor, its view connected.
    std::shared_ptr<system_t> connected_battle()
    {
        auto battle = tovel::battle::make_system(true, false);
        battle->floor_view.cells = &floor;
        tovel::battle::connect_view(*battle, *facade_);
        return battle;
    }
    // The actor's footer shows the unit's name and an HP gauge.
    bool has_hp_footer(std::int32_t serial)
    {
        const auto found = view_->actors.find(serial);
        return found != view_->actors.end() && found->second && found->second->footer &&
               found->second->footer->gauge && found->second->footer->text;
    }
    static constexpr std::int32_t companion_id = 0x10000002;
    tovel::battle::logic::grid_floor_t floor{10, 10};
};

TEST_F(SystemView, PlacedPlayersReplaceTheirActorAtOnce)
{
    const auto s_owner = connected_battle();
    system_t& s = *s_owner;
    const auto first = s.set_player(0x10000001, {2, 2}, 0, true);
    ASSERT_TRUE(first.ok);
    steps(3);
    ASSERT_TRUE(has_actor(first.player->serial));
    const auto second = s.set_player(0x10000001, {3, 3}, 0, true);
    ASSERT_TRUE(second.ok);
    steps(3);
    EXPECT_TRUE(has_actor(second.player->serial));
    EXPECT_FALSE(has_actor(first.player->serial));
}

TEST_F(SystemView, TheFirstPlacementSetsUpThePlayersPanelsOnce)
{
    // Not escapable: the battle's first placement finishes with the panels.
    const auto s_owner = tovel::battle::make_system(false, false);
    system_t& s = *s_owner;
    s.floor_view.cells = &floor;
    s.floor_info.number_and_type = 3;
    tovel::battle::connect_view(s, *facade_);
    ASSERT_TRUE(view_->cockpit && view_->cockpit->hud);
    tovel::Interface::hud_t& hud = *view_->cockpit->hud;
    EXPECT_FALSE(hud.pc) << "no panels before the player is placed";
    tovel::battle::unit::set_party_gauge(17.9f);
    const float gauge = tovel::battle::unit::party_gauge_raw();
    const auto first = s.set_player(0x10000001, {2, 2}, 0, true);
    ASSERT_TRUE(first.ok);
    steps(3);
    ASSERT_TRUE(hud.pc);
    ASSERT_TRUE(hud.floor);
    EXPECT_EQ(hud.floor->floor, 3);
    EXPECT_DOUBLE_EQ(hud.pc->hp.target, first.player->effective_hp());
    // The party gauge goes to the DP panel's value, truncated.
    EXPECT_EQ(hud.dp_value, std::int32_t(gauge));
    // A later placement keeps the panels the first one made.
    const auto panel = hud.pc;
    s.floor_info.number_and_type = 4;
    ASSERT_TRUE(s.set_player(0x10000001, {3, 3}, 0, true).ok);
    steps(3);
    EXPECT_EQ(hud.pc, panel);
    EXPECT_EQ(hud.floor->floor, 3);
}

TEST_F(SystemView, ASwitchedPlayerSwapsTheOldActorOut)
{
    const auto s_owner = connected_battle();
    system_t& s = *s_owner;
    const auto first = s.set_player(0x10000001, {2, 2}, 0, true);
    steps(3);
    const auto next = s.make_player_unit(0x10000001, {2, 2}, 0, 1);
    ASSERT_TRUE(next);
    steps(2);
    EXPECT_TRUE(has_actor(next->serial));
    EXPECT_TRUE(has_actor(first.player->serial)); // still swapping out
    steps(60);
    EXPECT_FALSE(has_actor(first.player->serial));
    EXPECT_TRUE(has_actor(next->serial));
    EXPECT_EQ(s.units.count(std::uint32_t(first.player->serial)), 0u);
}

// The player's line at a trap, as the view speaks it: situation 13 when a trap fails to go off
// (every step a dud) or a stop with the longer wait is reached; nothing when the trap works or
// the player's record does not speak.
TEST_F(SystemView, ThePlayerSpeaksWhenATrapFailsOrALongStopIsReached)
{
    constexpr std::int32_t trap_id = 0x01000009, stop_id = 0x2600000A;
    struct case_t {
        const char* name;
        std::int32_t record;
        bool speaks_record;
        float dud_chance;
        std::vector<std::string> voices;
    } cases[] = {
        {"a dud", trap_id, true, 1.0f, {"voice 268435457:0:13"}},
        {"a long-wait stop", stop_id, true, 0.0f, {"voice 268435457:0:13"}},
        {"a trap that works", trap_id, true, 0.0f, {}},
        {"a silent player at a dud", trap_id, false, 1.0f, {}},
    };
    for (const case_t& c : cases) {
        auto hero = data_test::unit_record(0x10000001, 0);
        hero.base_id = 1;
        hero.size = 1;
        hero.unit_flags = c.speaks_record ? 0x20 : 0x00;
        auto trap = data_test::unit_record(trap_id, 4);
        trap.size = 1;
        auto stop = data_test::unit_record(stop_id, 3);
        stop.size = 1;
        reinterpret_cast<std::uint8_t*>(&stop)[20] = 2;    // a stop with the longer wait
        reinterpret_cast<std::uint8_t*>(&stop)[71] = 0x04; // that says so
        actor_test::write_table(folder_, L"btUnit", std::vector<tovel::info::unitinf_t>{hero, trap, stop});
        write_config({}, {{30, c.dud_chance}});
        tovel::data::reset_game_data();
        std::vector<std::string> voices;
        // The lines the view speaks, each as "voice speaker:variant:situation".
        tovel::Interface::view_services().trace = [&](const std::string& line) {
            if (line.rfind("voice ", 0) == 0)
                voices.push_back(line);
        };
        {
            const auto s_owner = connected_battle();
            system_t& s = *s_owner;
            s.view_ref = facade_.get();
            const auto placed = s.set_player(0x10000001, {2, 2}, 0, true);
            ASSERT_TRUE(placed.ok) << c.name;
            const auto object = std::dynamic_pointer_cast<tovel::battle::unit::ltrap_t>(
                s.add_trap(*tovel::tables::btUnit.find(c.record), {3, 2}, 1, 0));
            ASSERT_TRUE(object) << c.name;
            steps(3);
            voices.clear();
            const auto main = tovel::battle::main_t::make(s);
            s.main_ref = main;
            tovel::battle::main_t::message_batch_t batch(s);
            main->trigger_trap(object, placed.player, batch, false);
            steps(3);
            s.view_ref = nullptr;
        }
        tovel::Interface::view_services().trace = nullptr;
        EXPECT_EQ(voices, c.voices) << c.name;
    }
}

// The unit the old player held, on the view: when the active player switches, the new player's
// actor holds it at once; when the held unit has left the battle, the switch lets its body go.
TEST_F(SystemView, ASwitchedPlayersActorTakesOverTheHold)
{
    auto* host = tovel::battle::unit::set_unit_host(&tovel::battle::battle_unit_host());
    const auto s_owner = connected_battle();
    system_t& s = *s_owner;
    const auto first = s.set_player(0x10000001, {2, 2}, 0, true);
    ASSERT_TRUE(first.ok);
    system_t::spawn_request_t request;
    request.record = tovel::tables::btUnit.find(companion_id);
    request.cell = {4, 4};
    auto held = s.spawn_unit(request);
    ASSERT_TRUE(held);
    const std::int32_t held_serial = held->serial;
    steps(3);
    ASSERT_TRUE(has_actor(held_serial));
    // The hold as the rules made it and the view showed it.
    tovel::battle::unit::make_hug(*held, *first.player);
    facade_->get_shared_state()->push(tovel::Interface::make_hug_at_once_command(
        view_.get(), tovel::Interface::UNIT_ID(held_serial), tovel::Interface::UNIT_ID(first.player->serial)));
    steps(2);
    const std::shared_ptr<tovel::Interface::actor_t> held_actor = view_->actors.at(held_serial);
    ASSERT_TRUE(held_actor->hug.lock());
    EXPECT_EQ(held_actor->hug.lock()->holder, view_->actors.at(first.player->serial).get());

    const auto second = s.make_player_unit(0x10000001, {2, 2}, 0, 1);
    ASSERT_TRUE(second);
    steps(2);
    ASSERT_TRUE(has_actor(second->serial));
    const auto hug = held_actor->hug.lock();
    ASSERT_TRUE(hug) << "the switch let the held body go";
    EXPECT_EQ(hug->holder, view_->actors.at(second->serial).get()) << "the new player's actor does not hold it";
    EXPECT_EQ(hug->state, 1) << "the hold was not taken over at once";
    steps(60);

    // The held unit leaves the battle while its body is still held: the next switch lets it go.
    s.remove_unit(std::uint32_t(held_serial));
    held.reset();
    const auto third = s.make_player_unit(0x10000001, {2, 2}, 0, 1);
    ASSERT_TRUE(third);
    steps(2);
    const auto kept = held_actor->hug.lock();
    EXPECT_TRUE(!kept || kept->state >= 2) << "the body of the unit that left is still held";
    EXPECT_TRUE(!kept || kept->holder != view_->actors.at(third->serial).get()) << "the new player took the hold";
    tovel::battle::unit::set_unit_host(host);
}

} // namespace

namespace {

TEST_F(SystemView, PlacedObjectsGetActorsThatKeepAttachedObjects)
{
    auto trap = data_test::unit_record(0x01000001, 3);
    trap.base_id = 2;
    const auto s_owner = tovel::battle::make_system(true, false);
    system_t& s = *s_owner;
    tovel::battle::connect_view(s, *facade_);
    auto object = s.add_trap(trap, {2, 3}, 0, 0);
    ASSERT_TRUE(object);
    // Before its actor exists nothing is attached, and nothing fails.
    object->attach_to_actor(std::make_shared<int>(1));
    steps(3);
    ASSERT_TRUE(has_actor(object->serial));
    auto actor = view_->actors.at(object->serial);
    const std::size_t before = actor->attachments.size();
    auto item = std::make_shared<int>(2);
    object->attach_to_actor(item);
    object->attach_to_actor(nullptr);
    ASSERT_EQ(actor->attachments.size(), before + 1);
    EXPECT_EQ(actor->attachments.back(), item);
    tovel::battle::unit::actor_attacher() = nullptr;
}

// An object an effect lays with its counter is faded out as soon as its actor stands and comes
// back once the counter goes (the action's discard sub-order lets it go as the action plays); an
// object placed without a counter shows at once.
TEST_F(SystemView, ALaidObjectStaysFadedOutUntilItsCounterGoes)
{
    auto trap = data_test::unit_record(0x01000001, 3);
    trap.base_id = 2;
    const auto s_owner = tovel::battle::make_system(true, false);
    system_t& s = *s_owner;
    tovel::battle::connect_view(s, *facade_);
    struct case_t {
        const char* name;
        bool counted;
    };
    for (const case_t& c : {case_t{"laid with a counter", true}, case_t{"placed without one", false}}) {
        auto counter = c.counted ? std::make_shared<std::int32_t>(0) : nullptr;
        auto object = s.add_trap(trap, {2 + int(c.counted), 3}, 0, 0, tovel::battle::callback_held_by(counter));
        ASSERT_TRUE(object) << c.name;
        steps(3);
        ASSERT_TRUE(has_actor(object->serial)) << c.name;
        const auto actor = view_->actors.at(object->serial);
        const tovel::Interface::UNIT_ID id(object->serial);
        EXPECT_EQ(facade_->is_actor_fading(id), c.counted) << c.name;
        if (c.counted) {
            ASSERT_TRUE(actor->fader) << c.name;
            EXPECT_EQ(*actor->fader->level, 0.0) << c.name;
            steps(30);
            EXPECT_TRUE(facade_->is_actor_fading(id)) << c.name << ": the counter still lives";
        }
        counter.reset();
        steps(30);
        EXPECT_FALSE(facade_->is_actor_fading(id)) << c.name;
        if (actor->fader) {
            EXPECT_EQ(*actor->fader->level, 1.0) << c.name;
        }
    }
    tovel::battle::unit::actor_attacher() = nullptr;
}

// A unit spawned in play with a callback (a division's part, held by the division's counter):
// its actor comes in faded out while the callback lives, the callback runs on it once, and it
// comes back gradually or at once by the fade flag. Without a callback the actor shows at once
// and nothing runs.
TEST_F(SystemView, ASpawnedUnitWithACallbackComesInFadedAndRunsItOnItsActor)
{
    const auto s_owner = connected_battle();
    system_t& s = *s_owner;
    ASSERT_TRUE(s.set_player(0x10000001, {2, 2}, 0, true).ok);
    steps(3);
    s.setup_token.reset(); // in play
    struct case_t {
        const char* name;
        bool callback;
        bool fade;
        int runs;
        bool hidden;
    };
    const case_t cases[] = {
        {"a callback, coming back gradually", true, true, 1, true},
        {"a callback, coming back at once", true, false, 1, true},
        {"no callback", false, true, 0, false},
    };
    int32_t x = 4;
    for (const case_t& c : cases) {
        int runs = 0;
        tovel::battle::actor_callback_t callback =
            c.callback ? std::make_shared<std::function<void()>>([&runs] { ++runs; }) : nullptr;
        system_t::spawn_request_t request;
        request.record = tovel::tables::btUnit.find(companion_id);
        request.cell = {x++, 5};
        request.callback = callback;
        request.fade = c.fade;
        const auto made = s.spawn_unit(request);
        ASSERT_TRUE(made) << c.name;
        request.callback.reset(); // only the test holds it now
        steps(3);
        ASSERT_TRUE(has_actor(made->serial)) << c.name;
        const tovel::Interface::UNIT_ID id(made->serial);
        EXPECT_EQ(runs, c.runs) << c.name;
        EXPECT_EQ(facade_->is_actor_fading(id), c.hidden) << c.name;
        const auto actor = view_->actors.at(made->serial);
        if (!c.hidden) {
            EXPECT_TRUE(!actor->fader || *actor->fader->level == 1.0) << c.name;
            continue;
        }
        ASSERT_TRUE(actor->fader) << c.name;
        EXPECT_EQ(*actor->fader->level, 0.0) << c.name << ": hidden at once";
        steps(30);
        EXPECT_TRUE(facade_->is_actor_fading(id)) << c.name << ": the callback still lives";
        callback.reset();
        steps(1);
        EXPECT_FALSE(facade_->is_actor_fading(id)) << c.name;
        const std::shared_ptr<double> level = actor->fader ? actor->fader->level : nullptr;
        if (c.fade)
            EXPECT_TRUE(level && *level > 0.0 && *level < 1.0) << c.name << ": it comes back over a while";
        else
            EXPECT_TRUE(!level || *level == 1.0) << c.name << ": it comes back at once";
        steps(30);
        EXPECT_TRUE(!actor->fader || *actor->fader->level == 1.0) << c.name;
        EXPECT_EQ(runs, 1) << c.name << ": the callback ran once";
    }
    tovel::battle::unit::actor_attacher() = nullptr;
}

// A new actor's fade and callback commands reached after their owner has gone: no fade, and
// the callback does not run; reached while it lives, both act.
TEST_F(SystemView, ANewActorsFadeAndCallbackActOnlyWhileTheCallbackLives)
{
    const auto s_owner = connected_battle();
    system_t& s = *s_owner;
    const auto placed = s.set_player(0x10000001, {2, 2}, 0, true);
    ASSERT_TRUE(placed.ok);
    steps(3);
    const tovel::Interface::UNIT_ID id(placed.player->serial);
    for (const bool gone : {true, false}) {
        const char* name = gone ? "gone before the commands are reached" : "alive when they are reached";
        int runs = 0;
        auto callback = std::make_shared<std::function<void()>>([&runs] { ++runs; });
        // Both wait behind what the view plays now.
        auto busy = facade_->get_shared_state()->push(view_->wait_time(0.1));
        busy->push(tovel::Interface::make_timed_color_fade_command(view_.get(), id, callback, true))
            ->push(tovel::Interface::make_weak_actor_command(view_.get(), id, callback));
        if (gone)
            callback.reset();
        steps(12);
        EXPECT_EQ(runs, gone ? 0 : 1) << name;
        EXPECT_EQ(facade_->is_actor_fading(id), !gone) << name;
        callback.reset();
        steps(30);
        EXPECT_FALSE(facade_->is_actor_fading(id)) << name;
    }
    tovel::battle::unit::actor_attacher() = nullptr;
}

// A unit that bursts into others fades out behind what plays and stays faded while the burst's
// counter lives.
TEST_F(SystemView, AQueuedFadeLastsAsLongAsItsOwner)
{
    const auto s_owner = connected_battle();
    system_t& s = *s_owner;
    const auto placed = s.set_player(0x10000001, {2, 2}, 0, true);
    ASSERT_TRUE(placed.ok);
    steps(3);
    const tovel::Interface::UNIT_ID id(placed.player->serial);
    ASSERT_TRUE(has_actor(placed.player->serial));
    EXPECT_FALSE(facade_->is_actor_fading(id));
    auto counter = std::make_shared<std::int32_t>(0);
    s.queue_actor_fade(*placed.player, counter);
    steps(30);
    EXPECT_TRUE(facade_->is_actor_fading(id)) << "the counter still lives";
    counter.reset();
    steps(30);
    EXPECT_FALSE(facade_->is_actor_fading(id));
    tovel::battle::unit::actor_attacher() = nullptr;
}

// A spawned enemy whose kind-41 passives name other bodies has them loaded as it spawns; the
// unset word (INT_MIN) names none.
TEST_F(SystemView, ASpawnedEnemyLoadsTheBodiesItsPassivesName)
{
    constexpr std::int32_t shifter_id = 0x11000001;
    auto shifter = data_test::unit_record(shifter_id, 1);
    shifter.base_id = 1;
    shifter.size = 1;
    auto hero = data_test::unit_record(0x10000001, 0);
    hero.base_id = 1;
    hero.size = 1;
    actor_test::write_table(folder_, L"btUnit", std::vector<tovel::info::unitinf_t>{hero, shifter});
    auto bodies = data_test::passive(shifter_id, 41);
    bodies.param = 0x11000002;
    bodies.param2 = INT_MIN;
    bodies.param3 = 0x11000003;
    actor_test::write_table(folder_, L"btPassive", std::vector<tovel::info::passiveinf_t>{bodies});
    tovel::data::reset_game_data();
    tovel::battle::install_battle_restore();
    const auto s_owner = connected_battle();
    system_t& s = *s_owner;
    s.view_ref = facade_.get();
    system_t::spawn_request_t request;
    request.record = tovel::tables::btUnit.find(shifter_id);
    request.cell = {4, 4};
    ASSERT_TRUE(s.spawn_unit(request));
    ASSERT_TRUE(view_->preload);
    std::set<std::int32_t> loaded;
    for (const auto& entry : *view_->preload)
        loaded.insert(entry.first);
    EXPECT_EQ(loaded, (std::set<std::int32_t>{0x11000002, 0x11000003}));
    s.view_ref = nullptr;
    tovel::battle::snapshot_view_hooks() = {};
    tovel::battle::unit::actor_attacher() = nullptr;
}

// A restored battle brings the units its snapshot had marked: once set up, their actors are marked
// and the others are not.
TEST_F(SystemView, ARestoredBattleMarksItsMarkedUnits)
{
    auto trap = data_test::unit_record(0x01000001, 3);
    trap.base_id = 2;
    const auto s_owner = tovel::battle::make_system(true, false);
    system_t& s = *s_owner;
    s.floor_view.cells = &floor;
    tovel::battle::connect_view(s, *facade_);
    s.view_ref = facade_.get();
    const auto placed = s.set_player(0x10000001, {2, 2}, 0, true);
    ASSERT_TRUE(placed.ok);
    auto marked = s.add_trap(trap, {4, 4}, 0, 0);
    auto unmarked = s.add_trap(trap, {5, 5}, 0, 0);
    ASSERT_TRUE(marked && unmarked);
    steps(3);
    ASSERT_TRUE(has_actor(marked->serial) && has_actor(unmarked->serial));
    s.aux_id_set = std::make_unique<std::set<std::int32_t>>(std::set<std::int32_t>{marked->serial});
    ASSERT_TRUE(s.setup_token);
    s.on_initialized();
    EXPECT_TRUE(view_->actors.at(marked->serial)->marker.in_set);
    EXPECT_FALSE(view_->actors.at(unmarked->serial)->marker.in_set);
    EXPECT_FALSE(view_->actors.at(placed.player->serial)->marker.in_set);
    s.view_ref = nullptr;
    tovel::battle::unit::actor_attacher() = nullptr;
}

// A body that keeps one resource alive for whoever asks, as a model body keeps its model.
struct resource_body_t : puppet_test::recording_body_t {
    std::shared_ptr<int> resource = std::make_shared<int>(7);
    void keep_alive(tovel::puppet::keep_alive_t& out) override { out.push_back(resource); }
};

// A finished battle keeps what its bodies loaded for the next one, never the bodies: nothing of
// it is drawn in the next battle.
TEST_F(SystemView, TheBackupKeepsWhatTheBodiesLoadedButNotTheBodies)
{
    std::vector<std::weak_ptr<int>> resources;
    puppet_maker() = [&resources](tovel::core::has_3d_t* layer3d, char kind, const wide_text_t& name, float scale,
                                  int, bool unregistered) {
        auto body = std::make_unique<resource_body_t>();
        resources.push_back(body->resource);
        return std::make_shared<tovel::puppet::puppet_t>(layer3d, kind, name, scale, std::move(body), true,
                                                         unregistered);
    };
    const tovel::battle::view_maker_t saved = tovel::battle::view_maker();
    tovel::battle::install_view_maker();
    std::vector<std::shared_ptr<const void>> kept;
    std::weak_ptr<tovel::puppet::puppet_t> body;
    {
        auto trap = data_test::unit_record(0x01000001, 3);
        trap.base_id = 2;
        const auto s_owner = tovel::battle::make_system(true, false);
        system_t& s = *s_owner;
        tovel::battle::connect_view(s, *facade_);
        auto object = s.add_trap(trap, {2, 3}, 0, 0);
        ASSERT_TRUE(object);
        steps(3);
        ASSERT_TRUE(has_actor(object->serial));
        body = view_->actors.at(object->serial)->body;
        s.view_implementation = view_.get();
        tovel::battle::view_maker().collect_resources(s, kept);
        s.view_implementation = nullptr;
        tovel::battle::unit::actor_attacher() = nullptr;
    }
    tovel::battle::view_maker() = saved;
    ASSERT_FALSE(resources.empty());
    ASSERT_FALSE(kept.empty());
    view_->actors.clear();
    steps(2);
    EXPECT_TRUE(body.expired()) << "the backup holds no body";
    for (const auto& r : resources)
        EXPECT_FALSE(r.expired()) << "what the bodies loaded stays loaded";
}

TEST_F(SystemView, WaitingPresentationReachesTheActorOnceItStands)
{
    auto trap = data_test::unit_record(0x01000001, 3);
    trap.base_id = 2;
    const auto s_owner = tovel::battle::make_system(true, false);
    system_t& s = *s_owner;
    auto* previous = tovel::battle::unit::set_unit_host(&tovel::battle::battle_unit_host());
    // Placed before the field is shown: no actor, so the object keeps what waits for it.
    auto early = s.add_trap(trap, {2, 2}, 0, 0);
    ASSERT_TRUE(early);
    auto kept = std::make_shared<int>(3);
    early->pending = kept;
    early->post_to_actor();
    EXPECT_EQ(early->pending, kept);
    // Placed on the shown field: it stands with its actor, which takes the presentation.
    tovel::battle::connect_view(s, *facade_);
    auto object = s.add_trap(trap, {2, 3}, 0, 0);
    ASSERT_TRUE(object);
    steps(3);
    ASSERT_TRUE(has_actor(object->serial));
    auto item = std::make_shared<int>(4);
    object->pending = item;
    object->post_to_actor();
    EXPECT_FALSE(object->pending);
    EXPECT_EQ(view_->actors.at(object->serial)->attachments.back(), item);
    tovel::battle::unit::set_unit_host(previous);
    tovel::battle::unit::actor_attacher() = nullptr;
}

// The player turned the camera away from the field's own orbit: a look that names only the pitch
// keeps the turned yaw and distance, its light reaches as far as the eye stands from its target,
// and the way back goes to the field's own orbit.
TEST_F(SystemView, CameraLooksStartFromTheCameraTheBattleLeft)
{
    const auto s_owner = tovel::battle::make_system(true, false);
    system_t& s = *s_owner;
    s.floor_view.cells = &floor;
    tovel::battle::connect_view(s, *facade_);
    auto& scene = layer_.implementation().scene;
    scene.env_loaded.camera.yaw = 0.25f;
    scene.env_loaded.camera.pitch = 0.5f;
    scene.env_loaded.camera.distance = 40.0f;
    tovel::graphic::cow_camera(scene.target_camera);
    scene.target_camera->yaw = 1.25f;
    scene.target_camera->pitch = 0.75f;
    scene.target_camera->distance = 55.0f;
    scene.env.camera.distance = 30.0f;
    for (auto& enabled : scene.env.lightEnable)
        enabled = 0;

    system_t::look_request_t look;
    look.framing = 0;
    look.pitch = 0.125;
    look.intensity = 2.0;
    look.time = 1.5;
    ASSERT_TRUE(s.look_boss(look));
    EXPECT_TRUE(s.orbit_changed);
    step();
    EXPECT_FLOAT_EQ(scene.target_camera->yaw, 1.25f);
    EXPECT_FLOAT_EQ(scene.target_camera->pitch, 0.125f);
    EXPECT_FLOAT_EQ(scene.target_camera->distance, 55.0f);
    bool lit = false;
    for (int i = 0; i < 8; ++i)
        if (scene.env.lightEnable[i] != 0) {
            lit = true;
            EXPECT_FLOAT_EQ(scene.env.lights[i].Range, 900.0f);
        }
    EXPECT_TRUE(lit);

    s.look_player(1.5);
    EXPECT_FALSE(s.orbit_changed);
    step();
    EXPECT_FLOAT_EQ(scene.target_camera->yaw, 0.25f);
    EXPECT_FLOAT_EQ(scene.target_camera->pitch, 0.5f);
    EXPECT_FLOAT_EQ(scene.target_camera->distance, 40.0f);
}

TEST_F(SystemView, RelocatedObjectsDropOntoTheirCell)
{
    auto trap = data_test::unit_record(0x01000001, 3);
    trap.base_id = 2;
    const auto s_owner = tovel::battle::make_system(true, false);
    system_t& s = *s_owner;
    auto object = s.add_trap(trap, {2, 3}, 0, 0);
    auto node = facade_->get_unit_sequences()->push(tovel::battle::make_object_actor_command(*facade_, *object, 2));
    tovel::battle::relocate_unit(*facade_, node, *object, nullptr, 0.0);
    tovel::battle::relocate_unit(*facade_, nullptr, *object, nullptr, 0.0); // nothing queued
    steps(2);
    ASSERT_TRUE(has_actor(object->serial));
    steps(120);
    EXPECT_TRUE(has_actor(object->serial));
    EXPECT_EQ(object->position_ref()->x, 2);
}

// The battle's view shows a dropped item landing: its actor, made as the item is placed, is lifted
// at once and falls back onto its cell a tenth of a second after the discard lets go. Another
// battle that goes leaves this one's landing be; once this battle goes, its view's landing goes
// with it, so that a battle made later in the same place shows nothing through a dead view.
TEST_F(SystemView, ADroppedItemLandsOnItsViewWhileTheBattleHasIt)
{
    auto gem = data_test::plain_item(0x21000001, 9);
    gem.base_id = 6; // the item sprite
    auto s_owner = tovel::battle::make_system(true, false);
    system_t& s = *s_owner;
    s.floor_view.cells = &floor;
    tovel::battle::connect_view(s, *facade_);
    tovel::battle::make_system(true, false).reset();

    const auto item = s.add_item(gem, {4, 5}, 5, tovel::data::item_t(&gem, 0));
    ASSERT_NE(item, nullptr);
    auto held = std::make_shared<int32_t>(0);
    tovel::battle::relocate_unit(s, item, held, 0.1);
    steps(3);
    ASSERT_TRUE(has_actor(item->serial)) << "the item's actor is made as it is placed";
    auto height = [&] { return view_->actors.at(item->serial)->field_position.y; };
    EXPECT_FLOAT_EQ(height(), 2.0f) << "lifted at once";
    steps(30);
    EXPECT_FLOAT_EQ(height(), 2.0f) << "held up while the discard holds its object";
    held.reset();
    steps(120);
    EXPECT_FLOAT_EQ(height(), 0.0f) << "landed";
    EXPECT_EQ(item->x, 4);
    EXPECT_EQ(item->z, 5);

    // The battle goes; a weak reference keeps its storage, so its address is what a battle made
    // there next would have.
    const std::weak_ptr<system_t> storage = s_owner;
    system_t* const place = s_owner.get();
    s_owner.reset();
    tovel::battle::relocate_unit(*place, item, nullptr, 0.0);
    steps(3);
    EXPECT_FLOAT_EQ(height(), 0.0f) << "the view's landing went with its battle";
}

// The party carries into a battle only the conditions marked to be kept: the player's actor,
// made showing both conditions' icons, is left showing the kept one's.
TEST_F(SystemView, APlacedPartyShowsOnlyTheConditionsItKeeps)
{
    constexpr std::int32_t kept = 0x24000001, lost = 0x24000002;
    std::vector<tovel::info::passiveinf_t> passives;
    std::vector<tovel::info::conditioninf_t> conditions;
    for (const std::int32_t id : {kept, lost}) {
        tovel::info::passiveinf_t icon = data_test::passive(id, 32);
        icon.param = id == kept ? 5 : 6; // the icon it shows
        passives.push_back(icon);
        tovel::info::conditioninf_t c{};
        c.id = id;
        c.condition_keep_flags = id == kept ? 0x02 : 0x00;
        conditions.push_back(c);
    }
    actor_test::write_table(folder_, L"btPassive", passives);
    actor_test::write_table(folder_, L"btCondition", conditions);
    tovel::data::reset_game_data();
    const auto s_owner = connected_battle();
    system_t& s = *s_owner;
    const auto first = s.set_player(0x10000001, {2, 2}, 0, true);
    ASSERT_TRUE(first.ok);
    for (const std::int32_t id : {kept, lost})
        ASSERT_TRUE(first.player->add_condition(*tovel::tables::btCondition.find(id), 5.0).changed);
    const auto second = s.set_player(0x10000001, {3, 3}, 0, true);
    ASSERT_TRUE(second.ok);
    s.place_party();
    steps(3);
    const auto found = view_->actors.find(second.player->serial);
    ASSERT_TRUE(found != view_->actors.end() && found->second);
    ASSERT_TRUE(found->second->conditions);
    EXPECT_EQ(found->second->conditions->ids, std::vector<std::int32_t>{5});
}

} // namespace

namespace {

using tovel::battle::unit::unit_t;

// The player placed at (4, 4) with the one active companion of the party, on a battle that is
// being set up; the view sees the placement only when connected.
struct party_t {
    std::shared_ptr<system_t> battle;
    std::vector<std::shared_ptr<unit_t>> units; // the player, then the companion
};

class PartyView : public SystemView {
protected:
    party_t place_party(bool connected)
    {
        tovel::data::add_valet(companion_id, 1);
        tovel::data::set_valet_active(companion_id, true);
        party_t p{tovel::battle::make_system(false, false), {}};
        p.battle->floor_view.cells = &floor;
        if (connected)
            tovel::battle::connect_view(*p.battle, *facade_);
        const auto placed = p.battle->set_player(0x10000001, {4, 4}, 0, true);
        if (placed.ok && placed.companions.size() == 1)
            p.units = {placed.player, placed.companions.front()};
        return p;
    }
};

TEST_F(PartyView, ACompanionThePlacementBringsGetsHerActorAndPanel)
{
    const party_t party = place_party(true);
    ASSERT_EQ(party.units.size(), 2u);
    const std::int32_t serial = party.units[1]->serial;
    steps(3);
    ASSERT_TRUE(has_actor(serial)) << "her actor stands beside the player";
    EXPECT_TRUE(has_hp_footer(serial));
    EXPECT_TRUE(has_hp_footer(party.units[0]->serial));
    ASSERT_TRUE(view_->cockpit && view_->cockpit->hud);
    EXPECT_EQ(view_->cockpit->hud->valets_by_unit.count(serial), 1u) << "her cockpit panel";
}

TEST_F(PartyView, RestoredActorsGetTheirFollowUpsButNoPanel)
{
    const party_t party = place_party(false);
    ASSERT_EQ(party.units.size(), 2u);
    for (const auto& u : party.units)
        facade_->get_unit_sequences()->push(tovel::battle::make_unit_actor_command(*facade_, *u, 1));
    steps(3);
    for (const auto& u : party.units) {
        ASSERT_TRUE(has_actor(u->serial));
        EXPECT_TRUE(has_hp_footer(u->serial)) << "the footer keeps its gauge after a restore";
    }
    ASSERT_TRUE(view_->cockpit && view_->cockpit->hud);
    EXPECT_TRUE(view_->cockpit->hud->valets_by_unit.empty()) << "the restore adds the panels itself";
}

} // namespace
