// Process bodies of game-mode cores: creation, parking below the scripts and finishing.
#include <gtest/gtest.h>

#include "engine/process/process.h"
#include "engine/host/host.h"
#include "engine/core/core.h"
#include "engine/core/registry.h"
#include "engine/process/mode_process.h"
#include "input_audio/input/input_state.h"

using namespace tovel::process;

namespace {

// Checks the owners that create the process bodies of the camp and battle cores. An owner's create
// calls a factory for the core and puts a body on the process list; the tests then compare the
// result code, the owner's body pointer and the list order. The owners outlast a single test, so
// the fixture deletes leftover bodies after each one. The battle core counts its on_stop calls,
// which shows whether parking stopped it.
class battle_core_t : public tovel::core::stepping::core_t {
public:
    using tovel::core::stepping::core_t::core_t;
    int stops = 0;
    void on_stop() override { ++stops; }
};

class ModeProcess : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        // Ends only because deleting the body clears the owner's pointer; if the destructor
        // stopped doing that, the second turn would delete the same body again.
        while (auto* body = immediate::camp_owner().body)
            delete body;
        while (auto* body = stepping::battle_owner().body)
            delete body;
        // Deleting the body is not relied on to clear this flag, and the owner is reused by the
        // next test.
        stepping::battle_owner().running = 0;
        reset();
    }
    static void reset()
    {
        ResetProcessList();
        tovel::host::reset();
        tovel::input::reset_input_state();
        tovel::core::core_registry_reset();
    }
    static std::shared_ptr<battle_core_t> make_battle()
    {
        return tovel::pre_shared::make<battle_core_t>(nullptr, nullptr);
    }
};

} // namespace

TEST_F(ModeProcess, CampRunsAtOnceAndOnlyOnce)
{
    auto& owner = immediate::camp_owner();
    // An empty factory gives 0 and leaves the owner free, so the next create can still succeed
    // with 1.
    EXPECT_EQ(owner.create({}), 0);
    EXPECT_EQ(owner.create([] { return tovel::pre_shared::make<tovel::core::core_t>(nullptr, nullptr); }), 1);
    ASSERT_NE(owner.body, nullptr);
    EXPECT_EQ(GetTopProcess(), owner.body);
    EXPECT_EQ(owner.body->step_mode, 1);
    EXPECT_EQ(owner.body->active, 1);
    EXPECT_EQ(owner.create([] { return tovel::pre_shared::make<tovel::core::core_t>(nullptr, nullptr); }), -1);
    // This factory gives 0 when the owner has no body, so -1 shows that the existing body decides
    // the result.
    EXPECT_EQ(owner.create([]() -> std::shared_ptr<tovel::core::core_t> { throw 1; }), -1);
}

TEST_F(ModeProcess, FailingFactoryMakesNoBody)
{
    auto& owner = immediate::camp_owner();
    // The exception must not leave create: it becomes the result 0, with no body and nothing on
    // the process list.
    EXPECT_EQ(owner.create([]() -> std::shared_ptr<tovel::core::core_t> { throw 1; }), 0);
    EXPECT_EQ(owner.body, nullptr);
    EXPECT_TRUE(process_list().empty());
}

TEST_F(ModeProcess, CampBodyGoesWhenItsCoreHasNothingMoreToShow)
{
    auto& owner = immediate::camp_owner();
    CProcess script("Script");
    std::weak_ptr<tovel::core::core_t> core;
    owner.create([&] {
        auto made = tovel::pre_shared::make<tovel::core::core_t>(nullptr, nullptr);
        core = made;
        return made;
    });
    owner.body->Update(0.016);
    // Draw deletes the body when it returns 0 here, so afterwards only the owner's pointer may be
    // read, not a saved body pointer.
    EXPECT_EQ(owner.body->Draw(), 0);
    EXPECT_EQ(owner.body, nullptr);
    EXPECT_TRUE(core.expired());
    EXPECT_EQ(GetTopProcess(), &script);
}

TEST_F(ModeProcess, BattleIsParkedBelowTheScriptsInTheirOrder)
{
    CProcess bottom("Title");
    CProcess first("Script");
    CProcess second("Script");
    auto& owner = stepping::battle_owner();
    ASSERT_EQ(owner.create(&ModeProcess::make_battle), 1);
    auto* body = owner.body;
    // Although it was created last, the body sits at index 1: below the lowest Script but above
    // Title, and the two scripts keep their order.
    EXPECT_EQ(process_list(), (std::vector<CProcess*>{&bottom, body, &first, &second}));
    EXPECT_EQ(body->active, 0);
    EXPECT_EQ(body->visible, 0);
}

TEST_F(ModeProcess, ParkingWithoutScriptsBelowOnlyStopsTheBattle)
{
    CProcess title("Title");
    auto& owner = stepping::battle_owner();
    battle_core_t* core = nullptr;
    owner.create([&] {
        auto made = make_battle();
        core = made.get();
        return made;
    });
    auto before = process_list();
    owner.run();
    EXPECT_EQ(owner.running, 1);
    EXPECT_EQ(owner.body->active, 1);
    owner.park();
    // With only Title below there is no script to go under, so parking clears the running and
    // active flags and leaves the list as it was.
    EXPECT_EQ(process_list(), before);
    EXPECT_EQ(owner.running, 0);
    EXPECT_EQ(owner.body->active, 0);
    EXPECT_EQ(core->stops, 1);
}

TEST_F(ModeProcess, ParkingABodyNotOnTopKeepsTheOrder)
{
    auto& owner = stepping::battle_owner();
    owner.create(&ModeProcess::make_battle);
    CProcess script("Script");
    CProcess other("Other");
    auto before = process_list();
    // The body is at index 0 with Script and Other above it. Parking moves a body only from the
    // top, so nothing shifts.
    owner.park();
    EXPECT_EQ(process_list(), before);
}

TEST_F(ModeProcess, DestroyingABodyThatIsNoLongerCurrentLeavesTheOwnerAlone)
{
    auto& owner = stepping::battle_owner();
    owner.create(&ModeProcess::make_battle);
    auto* old_body = owner.body;
    // Clearing the pointer by hand lets a second create succeed while the first body is still
    // alive.
    owner.body = nullptr;
    owner.create(&ModeProcess::make_battle);
    auto* current = owner.body;
    // The destructor may clear the owner's pointer only if it still names the body being
    // destroyed; otherwise the current body would be lost here.
    delete old_body;
    EXPECT_EQ(owner.body, current);
}
