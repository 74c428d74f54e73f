// The side and back step behaviours: the per-turn trial on the shared generators, the trigger
// searches and the life of a trigger.
#include <gtest/gtest.h>

#include <functional>

#include "battle/logic/controllers.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/step_behaviours.h"
#include "data/game_state.h"
#include "data/party_ops.h"
#include "tests/battle/rules_test_support.h"

using namespace tovel::battle::logic;
using rules_test::RulesTest;

namespace {

// Drives side_step_t and back_step_t through their whole cycle on a small drawn room. A test gives
// a unit the passive, kind 157 for the side step or 158 for the back step, then refresh loads it
// into data, observe runs the trial and may arm a target, and take_target hands that target out
// and clears it. The trials draw from generators kept in rules_state(), key 1 for the side step
// and key 0 for the back step, so seeds and turn have to be set before observe. A repeat
// observation in one turn is ignored, so a test that wants a fresh trial moves the turn on first.
class StepBehaviours : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // Integers 8 to 11 seed the shared generators, so zeroing them gives each test the same
        // known starting state.
        for (int i = 8; i <= 11; ++i)
            tovel::data::set_signed_value(i, 0);
        set_turn(1);
        set_floor({"########",
                   "#aaaaaa#",
                   "#aaaaaa#",
                   "#aaaaaa#",
                   "########"});
    }
    void set_turn(int32_t t) { tovel::data::set_signed_value(32, t); }
    // Gives the unit a passive of the kind with the chance (and guard id).
    void give(rules_test::plain_unit_t& u, int32_t kind, float chance, int32_t guard = 0)
    {
        // The id argument is computed before the record is added, so the first passive gets
        // 0x23000100 and the second 0x23000101.
        tovel::info::passiveinf_t& p = passives.emplace_back(data_test::passive(0x23000100 + int32_t(passives.size()), kind, chance));
        p.param = guard;
        if (!u.passives)
            u.passives = std::make_shared<tovel::data::passive_map_t>();
        // The entry keeps a raw pointer to the record in passives, so that record has to stay at
        // its address while the unit uses it.
        u.passives->emplace(kind, std::make_pair(tovel::data::passive_t{p.id, 1, &p}, 1u));
    }
    void carry(rules_test::plain_unit_t& u, int32_t id)
    {
        u.conditions.emplace(0, tovel::data::condition_entry_t{id, 1, nullptr, nullptr, 1.0});
    }
    // Returns a copy, so drawing from it leaves the stored generator alone. It looks up with find
    // because operator[] would create the entry and spoil the checks for an empty map.
    xorshift64_t shared(int32_t key)
    {
        auto it = rules_state().step_generators.find(key);
        return it == rules_state().step_generators.end() ? xorshift64_t(0) : it->second;
    }
    // A deque keeps its elements in place when emplace_back grows it; a vector could move them and
    // leave the units' passive pointers dangling.
    std::deque<tovel::info::passiveinf_t> passives;
};

TEST_F(StepBehaviours, TheSharedGeneratorIsSeededFromThePersistentIntegers)
{
    tovel::data::set_signed_value(8, 0x11);
    tovel::data::set_signed_value(9, 0x22);
    tovel::data::set_signed_value(10, 0x33);
    tovel::data::set_signed_value(11, 0x44);
    auto self = add(2, 2, 0x0100);
    auto player = add(3, 2, 0x01);
    give(*self, 157, 1.0f);
    side_step_t side;
    side.refresh(*self);
    side.observe(*self, *player);
    // With key 1 the low word is ~0x44 ^ 0x22 ^ 1 = 0xFFFFFF98 and the high word ~0x33 ^ 0x11 ^ 1
    // = 0xFFFFFFDC. Each of the four integers has its own value, so swapping two of them in the
    // seeding would show.
    const uint32_t lo = ~0x44u ^ 0x22u ^ 1u, hi = ~0x33u ^ 0x11u ^ 1u;
    EXPECT_EQ(shared(1).state(), (uint64_t(hi) << 32) | lo) << "a chance of 1 draws nothing";
    EXPECT_EQ(side.take_target(), player);

    // Both words 0 give the default state.
    rules_state().step_generators.clear();
    tovel::data::set_signed_value(8, 0);
    tovel::data::set_signed_value(9, 0);
    tovel::data::set_signed_value(10, -1);
    tovel::data::set_signed_value(11, -2);
    set_turn(2);
    back_step_t back;
    give(*self, 158, 1.0f);
    back.refresh(*self);
    back.observe(*self, *player);
    // key 0: lo = ~(-2) ^ 0 = 1, hi = ~(-1) ^ 0 = 0: not both zero.
    EXPECT_EQ(shared(0).state(), 1u);
}

TEST_F(StepBehaviours, ANewRunForgetsTheSharedGenerators)
{
    install_controller_hooks();
    auto self = add(2, 2, 0x0100);
    auto player = add(3, 2, 0x01);
    give(*self, 157, 1.0f);
    side_step_t side;
    side.refresh(*self);
    side.observe(*self, *player);
    // Proves the trial really stored a generator; otherwise the empty map after the reset would
    // show nothing.
    ASSERT_FALSE(rules_state().step_generators.empty());
    tovel::data::reset_run_data();
    EXPECT_TRUE(rules_state().step_generators.empty());
}

TEST_F(StepBehaviours, WithoutThePassiveNothingHappens)
{
    auto self = add(2, 2, 0x0100);
    auto player = add(3, 2, 0x01);
    side_step_t side;
    side.refresh(*self);
    EXPECT_FALSE(side.refresh_pending);
    EXPECT_FALSE(side.data);
    // With data still null, observe and expire must do nothing, and the trial must not even create
    // a generator.
    side.observe(*self, *player);
    side.expire();
    EXPECT_EQ(side.take_target(), nullptr);
    EXPECT_TRUE(rules_state().step_generators.empty());
}

TEST_F(StepBehaviours, ChanceDecidesWhetherTheTrialDraws)
{
    auto self = add(2, 2, 0x0100);
    auto player = add(3, 2, 0x01);
    give(*self, 157, 0.0f);
    side_step_t side;
    side.refresh(*self);
    ASSERT_TRUE(side.data);
    side.observe(*self, *player);
    EXPECT_EQ(side.take_target(), nullptr);
    const xorshift64_t before = shared(1);
    EXPECT_EQ(before.state(), 0xFFFFFFFEFFFFFFFEull) << "made by the first trial even when it draws nothing";

    // A chance between 0 and 1 draws two words when a trigger exists.
    side.data->chance = 0.5;
    set_turn(2);
    side.observe(*self, *player);
    // Steps a copy of the earlier state twice; the shared generator must end at the same point.
    // Whether the trial succeeds is left open.
    xorshift64_t g = before;
    g();
    g();
    EXPECT_EQ(shared(1).state(), g.state());
}

TEST_F(StepBehaviours, OneObservationPerBattleTurn)
{
    auto self = add(2, 2, 0x0100);
    auto player = add(3, 2, 0x01);
    auto away = add(6, 3, 0x01);
    give(*self, 157, 1.0f);
    side_step_t side;
    side.refresh(*self);
    side.observe(*self, *player);
    // This second observation falls in the same turn, so the target found by the first one has to
    // stay.
    side.observe(*self, *away);
    EXPECT_EQ(side.take_target(), player);
    side.observe(*self, *player);
    EXPECT_EQ(side.take_target(), nullptr) << "taken, and this turn has been observed";
}

TEST_F(StepBehaviours, ATrialWithoutTriggerConsumesNothing)
{
    auto self = add(2, 2, 0x0100);
    auto player = add(5, 2, 0x01);
    give(*self, 158, 0.999f);
    back_step_t back;
    back.refresh(*self);
    // Persistent integers 0 and key 0: both words all ones.
    xorshift64_t trial(0xFFFFFFFFFFFFFFFFull);
    // Runs the trial on a local copy of the expected seed. As the roll itself succeeds, the null
    // target below can come from the missing neighbour alone and not from bad luck.
    ASSERT_TRUE(bernoulli_xorshift64(trial, 0.999f)) << "the trial of this state succeeds";
    back.observe(*self, *player);
    EXPECT_EQ(back.take_target(), nullptr);
    EXPECT_EQ(shared(0).state(), 0xFFFFFFFFFFFFFFFFull) << "no adjacent unit: the generator is put back";
}

TEST_F(StepBehaviours, SideStepMayFindTheUnitItself)
{
    auto self = add(2, 2, 0x0100);
    auto player = add(6, 3, 0x01);
    give(*self, 157, 1.0f);
    side_step_t side;
    side.refresh(*self);
    side.observe(*self, *player);
    EXPECT_EQ(side.take_target(), self) << "every rectangle is next to itself";

    // Out of the room the side step does not apply.
    set_floor({"########",
               "#aaaa..#",
               "########"});
    // Without a new turn the observation would be skipped, and the null target would say nothing
    // about the floor.
    set_turn(2);
    side.observe(*self, *player);
    EXPECT_EQ(side.take_target(), nullptr);
}

TEST_F(StepBehaviours, BackStepStepsAwayFromAnAdjacentOpponent)
{
    auto self = add(3, 2, 0x0100);
    auto player = add(2, 2, 0x01);
    give(*self, 158, 1.0f, 0x24000050);
    back_step_t back;
    back.refresh(*self);
    auto* data = static_cast<back_step_t::data_t*>(back.data.get());
    ASSERT_TRUE(data);
    // The passive's param arrives here through refresh as the list of conditions that protect an
    // opponent.
    EXPECT_EQ(data->guard_ids, (std::vector<int32_t>{0x24000050}));
    back.observe(*self, *player);
    EXPECT_EQ(back.take_target(), player);
    // Rectangles are left, top, right, bottom with the last two excluded. The opponent's cell
    // (2,2) lies left of (3,2), so away is direction 2, to the right.
    EXPECT_EQ(direction_away({3, 2, 4, 3}, {2, 2, 3, 3}), 2);
    EXPECT_EQ(direction_away({3, 2, 4, 3}, {3, 2, 4, 3}), -1) << "never away from itself";

    // A guard id on the opponent, the condition 0x24000004 on the unit, or a wall behind stop it.
    struct case_t {
        const char* name;
        std::function<void()> arrange;
    };
    const case_t cases[] = {
        {"guarded opponent", [&] { carry(*player, 0x24000050); }},
        {"held unit", [&] { carry(*self, 0x24000004); }},
        {"wall behind",
         [&] {
             // Column 6 is the last one of the room, so stepping right, away from the opponent at
             // (5,2), would end in the wall at column 7.
             self->move_to(6, 2);
             player->move_to(5, 2);
         }},
    };
    int32_t turn = 2;
    for (const case_t& c : cases) {
        player->conditions.clear();
        self->conditions.clear();
        self->move_to(3, 2);
        player->move_to(2, 2);
        c.arrange();
        // Each case needs its own turn, here 2, 3 and 4; in a turn already observed the target
        // would be null whatever the case arranged.
        set_turn(turn++);
        back.observe(*self, *player);
        EXPECT_EQ(back.take_target(), nullptr) << c.name;
    }
}

TEST_F(StepBehaviours, ATriggerSurvivesOneExpiry)
{
    auto self = add(2, 2, 0x0100);
    auto player = add(3, 2, 0x01);
    give(*self, 157, 1.0f);
    side_step_t side;
    side.refresh(*self);
    side.observe(*self, *player);
    side.expire();
    EXPECT_FALSE(side.data->pending);
    // Reads the target directly because take_target would clear it and leave nothing for the
    // second expiry to drop.
    EXPECT_EQ(side.data->target.lock(), player);
    side.expire();
    EXPECT_EQ(side.take_target(), nullptr);
}

} // namespace
