// Condition icons: cycling in ascending order every half second, replacing the list, dropping the
// group, and the auras that conditions bring.
#include <cmath>

#include "actor_test_support.h"

#include "battle_view/actor/icons.h"

namespace {

using namespace actor_test;

// Each test gives an actor a list through set_conditions, moves time with step, and reads back the
// group in a->conditions: the id shown, the time left until the next switch, and the auras set
// with it.
class IconTest : public ActorTest {
protected:
    // Gives -1 for an actor without a group, so a mismatch shows up as a failed comparison and not
    // as a null access.
    std::int32_t shown(actor_t& a) { return a.conditions ? a.conditions->current_id : -1; }
};

TEST_F(IconTest, SeveralIconsCycleInAscendingOrderEveryHalfSecond)
{
    auto a = add(1, 2);
    // Unsorted with a repeated 5: the group must keep each id once, in ascending order, as 5, 9,
    // 12.
    a->set_conditions({12, 5, 9, 5}, {});
    ASSERT_TRUE(a->conditions);
    EXPECT_EQ(a->conditions->ids, (std::vector<std::int32_t>{5, 9, 12}));
    // Two steps of 0.25 make one half-second period, so each id is seen twice; the seventh entry
    // shows the wrap from 12 back to 5.
    const std::int32_t expected[] = {5, 5, 9, 9, 12, 12, 5};
    for (std::int32_t id : expected) {
        EXPECT_EQ(shown(*a), id);
        step(0.25);
    }
    EXPECT_TRUE(a->conditions->current_image);
}

TEST_F(IconTest, ReplacingTheListKeepsTheShownIconWhileItCycles)
{
    struct case_t {
        const char* name;
        std::vector<std::int32_t> first;
        int quarter_steps;
        std::vector<std::int32_t> second;
        std::int32_t now;
        // An infinite timer is how a group with one icon says that no switch is due.
        bool single;
    } cases[] = {
        {"still listed: stays, single at the next switch", {12, 5, 9}, 2, {9}, 9, false},
        {"no longer listed: the new one at once", {12, 5, 9}, 0, {9}, 9, true},
        {"cycle goes on", {5}, 0, {5, 9}, 9, false},
        {"shown and cycling", {5, 9, 12}, 0, {5, 9}, 5, false},
    };
    UNIT_ID unit = 1;
    for (const auto& c : cases) {
        auto a = add(unit++, 2);
        a->set_conditions(c.first, {});
        // In the first row two quarter steps bring 9 up. The list {9} then leaves 9 and its
        // running timer alone, so the timer is still finite.
        for (int i = 0; i < c.quarter_steps; ++i)
            step(0.25);
        a->set_conditions(c.second, {});
        EXPECT_EQ(shown(*a), c.now) << c.name;
        EXPECT_EQ(std::isinf(a->conditions->timer), c.single) << c.name;
    }
}

TEST_F(IconTest, SingleIconWithAnotherAddedSwitchesAtOnce)
{
    auto a = add(1, 2);
    a->set_conditions({5}, {});
    EXPECT_TRUE(std::isinf(a->conditions->timer));
    a->set_conditions({5, 9}, {});
    EXPECT_EQ(shown(*a), 9) << "single-image mode moves on at once";
    EXPECT_DOUBLE_EQ(a->conditions->timer, 0.5);
}

TEST_F(IconTest, EmptyListDropsTheGroup)
{
    auto a = add(1, 2);
    a->set_conditions({3}, {});
    // A weak handle, so that the test itself does not keep the group alive.
    std::weak_ptr<conditions_t> group = a->conditions;
    a->set_conditions({}, {});
    EXPECT_FALSE(a->conditions);
    EXPECT_TRUE(group.expired()) << "the core's containers hold it weakly";
    // Steps once more with the group gone, so the core has to pass over its expired entry.
    step();
}

TEST_F(IconTest, ConditionAurasMergeToTheLargerParameters)
{
    auto a = add(1, 2);
    // Each entry is kind, p0, p1, and the maximum is taken for each parameter apart. Kind 2 gets
    // p0 = max(0, 0.5, 1.5) and p1 = max(0, 3, 1), from different entries.
    a->set_conditions({1}, {{2, 0.5f, 3.0f}, {2, 1.5f, 1.0f}, {7, -1.0f, -2.0f}});
    ASSERT_TRUE(a->auras[2]);
    EXPECT_FLOAT_EQ(a->auras[2]->p0, 1.5f);
    EXPECT_FLOAT_EQ(a->auras[2]->p1, 3.0f);
    ASSERT_TRUE(a->auras[7]);
    EXPECT_FLOAT_EQ(a->auras[7]->p0, 0.0f) << "merging starts from zero";
    EXPECT_FLOAT_EQ(a->auras[7]->p1, 0.0f);

    auto before = a->auras[2];
    a->set_conditions({1}, {{2, 0.5f, 3.0f}});
    EXPECT_NE(a->auras[2], before) << "a listed kind is switched on again";
    EXPECT_FALSE(a->auras[7]) << "a kind no longer listed goes off";
}

TEST_F(IconTest, GroupOutlivingItsActorStillDraws)
{
    auto a = add(1, 2);
    a->set_conditions({4, 8}, {});
    auto group = a->conditions;
    // Both the test's reference and the view's entry must go before the actor can die; the group
    // then lives on through the local reference alone.
    a.reset();
    view_->erase_actor(1);
    step(0.5);
    EXPECT_EQ(group->current_id, 8) << "cycling goes on without the actor";
}

} // namespace

namespace {

using namespace actor_test;

TEST_F(IconTest, ConditionAndAuraCommandsReachTheActor)
{
    auto a = add(1, 2);
    // The ids arrive as 7, 3, and the lowest is shown first.
    run(make_conditions_command(view_.get(), 1, {7, 3}, {{4, 1.0f, 2.0f}}));
    ASSERT_TRUE(a->conditions);
    EXPECT_EQ(a->conditions->current_id, 3);
    EXPECT_TRUE(a->auras[4]);
    run(make_aura_command(view_.get(), 1, {4, 1.0f, 1.0f}, false));
    EXPECT_FALSE(a->auras[4]);
    // No actor was added for unit 99, so the command has to run without a target.
    run(make_conditions_command(view_.get(), 99, {1}, {}));
    EXPECT_EQ(a->conditions->current_id, 3) << "another unit's command leaves this actor alone";
}

} // namespace
