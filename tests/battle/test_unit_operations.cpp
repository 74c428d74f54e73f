// The unit operations the turn rules define: an enemy's stir reaches its controller's generators,
// the player's pending flag lapses with its haste, and the player's corridor scope goes to its
// actor with the rest of what the player hands over.
#include "tests/battle/rules_test_support.h"

#include "battle/logic/controllers.h"
#include "battle/system/battle_host.h"
#include "battle/unit/enemy.h"
#include "battle/unit/object.h"

using namespace rules_test;
using namespace tovel::battle;

namespace {

// Checks three unit operations by their effects: a stir by comparing generator states with ones
// worked out beforehand, the pending flag by reading it around a change in the controller, and the
// hand-over by recording what the actor attacher receives. The stir clock, stir counter, attacher
// and unit host live outside the fixture, so SetUp fixes the first two for repeatable steps and
// TearDown takes the hooks down before the base TearDown runs.
class UnitOperations : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        set_floor({"......", "......"});
        unit::set_stir_clock([]() -> uint32_t { return 0; });
        unit::set_stir_counter(0);
    }
    void TearDown() override
    {
        unit::set_stir_clock(nullptr);
        // The hand-over test's attacher refers to a vector local to its body, so it must not stay
        // installed once that body has returned.
        unit::actor_attacher() = nullptr;
        unit::set_unit_host(nullptr);
        RulesTest::TearDown();
    }
    std::shared_ptr<unit::enemy_unit_t> enemy_at(int32_t x, int32_t y, uint32_t type)
    {
        // The unit is given a pointer to this record, so the record must stay in place while the
        // enemy lives; at() throws once the prepared records run out.
        tovel::info::unitinf_t& r = records.at(next_record++);
        r = data_test::unit_record(0x11000100 + int32_t(next_record), 2);
        r.size = 1;
        unit::unit_init_t init;
        init.owner = battle;
        init.serial = int32_t(take_serial(battle->serial_counter));
        init.data = &r;
        init.x = x;
        init.z = y;
        init.type = type;
        // next_record has already moved on: the enemy made from index 0 gets id 0x11000101 above
        // and 0x9E3779B9 + 1 here, so each enemy starts from its own seed.
        init.seed_lo = 0x9E3779B9u + uint32_t(next_record);
        init.seed_hi = 0x7F4A7C15u;
        unit::enemy_init_t e;
        e.start_level = 1;
        auto u = std::make_shared<unit::enemy_unit_t>(init, e);
        battle->add_unit(u);
        return u;
    }
};

} // namespace

TEST_F(UnitOperations, AStirAdvancesTheEnemysGeneratorsThenItsControllersByConsecutiveCounts)
{
    auto boss = enemy_at(1, 0, 0x0300);
    auto common = enemy_at(3, 0, 0x0100);
    for (auto* u : {boss.get(), common.get()})
        logic::get_ai(*u).aux_rng = std::make_unique<logic::xorshift64_t>(0x55AA55AAull);
    // With the clock at 0 the counter alone gives the steps: 0 for the unit's own generator, then
    // 1, 2, 3 and 4 for the controller's four and 5 for its linked one.
    auto expected = [](const unit::enemy_unit_t& u) {
        std::vector<uint64_t> states;
        logic::xorshift64_t own = u.seeds;
        states.push_back(own.state());
        const logic::ai_t& ai = *u.ai;
        for (size_t k = 0; k < ai.rng.size(); ++k) {
            logic::xorshift64_t g = ai.rng[k];
            g.discard(k + 1);
            states.push_back(g.state());
        }
        logic::xorshift64_t aux = *ai.aux_rng;
        aux.discard(5);
        states.push_back(aux.state());
        return states;
    };
    auto states = [](const unit::enemy_unit_t& u) {
        std::vector<uint64_t> s{u.seeds.state()};
        for (const auto& g : u.ai->rng)
            s.push_back(g.state());
        s.push_back(u.ai->aux_rng->state());
        return s;
    };
    // Taken before the stir, because the steps are counted from the states the generators hold
    // now.
    const std::vector<uint64_t> want = expected(*boss);
    unit::set_stir_counter(0);
    boss->stir();
    EXPECT_EQ(states(*boss), want);

    // Only the boss side stirs.
    const std::vector<uint64_t> before = states(*common);
    // The counter is not set back here: the boss's stir has moved it past 0, so even this unit's
    // own generator would change if it were stirred.
    common->stir();
    EXPECT_EQ(states(*common), before);
}

TEST_F(UnitOperations, ThePendingFlagLapsesOnceThePlayerHasNoHaste)
{
    auto player = add_player(0, 1);
    EXPECT_FALSE(logic::player_pending_flag(*player)) << "no controller yet";
    logic::get_pc(*player).haste_phase = true;
    EXPECT_FALSE(logic::player_pending_flag(*player));
    // The query itself has cleared the field set just above, so it is no pure read.
    EXPECT_FALSE(logic::get_pc(*player).haste_phase) << "cleared for good";
}

TEST_F(UnitOperations, ThePlayerHandsItsActorTheCorridorScopeWithWhatWasWaiting)
{
    std::vector<std::pair<int32_t, std::shared_ptr<void>>> attached;
    unit::actor_attacher() = [&attached](int32_t serial, const std::shared_ptr<void>& item) {
        attached.emplace_back(serial, item);
        return true;
    };
    unit::set_unit_host(&battle_unit_host());
    auto player = add_player(0, 1);
    auto scope = std::make_shared<int32_t>(2);
    logic::get_pc(*player).current_room = scope;
    auto waiting = std::make_shared<int32_t>(7);
    player->pending = waiting;
    player->post_to_actor();
    ASSERT_EQ(attached.size(), 2u) << (attached.empty() ? "none" : attached[0].second == scope ? "scope only" : "pending only");
    EXPECT_EQ(attached[0].first, player->serial);
    EXPECT_EQ(attached[0].second, scope);
    EXPECT_EQ(attached[1].second, waiting);
    EXPECT_FALSE(player->pending) << "handed over";

    // In a lit room there is no scope to hand over.
    attached.clear();
    logic::get_pc(*player).current_room.reset();
    // pending was emptied by the first call, so with the room gone too the attacher is not called
    // at all.
    player->post_to_actor();
    EXPECT_TRUE(attached.empty());
}
