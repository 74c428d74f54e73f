// Reinforcements and scattered objects: units called around the party each on a cell of its
// own, a user without a computer controller calling nobody, the number of thrown objects when the
// minimum is above the maximum, a floor too small to scatter on, the farther cells moved inward,
// the floor's spawn table, the auras called units bring, the queues of the player's follow-up actions, thrown traps hidden
// until their own discard sub-orders let their tokens go, and called units sitting out the turn of their call.
#include "tests/battle/effect_test_support.h"

#include <set>

#include "battle/act/suborders.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/follow_up_effects.h"
#include "battle/logic/npc_act.h"
#include "battle/logic/player_step.h"
#include "battle/logic/reinforcements.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/scatter_effects.h"
#include "battle/logic/turn_flow.h"
#include "battle/system/race_table.h"
#include "data/dungeon_record.h"
#include "tests/battle/rules_test_support.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace data = tovel::data;
using tovel::stratum::grid_point_t;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t imp = 0x11000002;
constexpr int32_t quick_imp = 0x11000003; // a kind-27 passive of its own: hasty
constexpr int32_t spikes = 0x01000002;

class Reinforcements : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit",
                                     {unit_record(hero, 1), unit_record(foe), unit_record(imp), unit_record(spikes, 4),
                                      unit_record(quick_imp)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_table<info::passiveinf_t>(L"btPassive", {passive(quick_imp, 27, 0)});
        begin();
        // Units the battle makes take serials after the test's own.
        battle_->serial_counter = 0x100;
    }
    void open_floor(const std::vector<std::string>& rows)
    {
        lay_floor(rows);
    }
    void open_room()
    {
        open_floor({"###########", "#aaaaaaaaa#", "#aaaaaaaaa#", "#aaaaaaaaa#", "#aaaaaaaaa#", "#aaaaaaaaa#",
                    "#aaaaaaaaa#", "###########"});
        player = place(make_player(hero, 3, 3));
        caller = place(make_enemy(foe, 1, 0x0100));
        caller->move_to(7, 3);
    }
    // The units the battle holds besides the ones placed by the test.
    std::vector<std::shared_ptr<tovel::battle::unit::unit_t>> newcomers(size_t placed)
    {
        std::vector<std::shared_ptr<tovel::battle::unit::unit_t>> out;
        size_t i = 0;
        for (const auto& [serial, u] : battle_->units)
            if (i++ >= placed)
                out.push_back(u);
        return out;
    }
    template <typename Effect>
    bool apply(const std::shared_ptr<tovel::battle::unit::unit_t>& user, const info::skillinf_t& row,
               act::action_t& order)
    {
        action_parts_t parts(user);
        Effect effect(order, parts.user, &parts.shared, parts.context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, player);
        act::subject_t subject;
        subject.hit_state = 2;
        return effect.apply(subject, t);
    }
    template <typename Effect>
    bool scatter(const info::skillinf_t& row, act::action_t& order)
    {
        action_parts_t parts(caller);
        Effect effect(order, parts.user, &parts.shared, parts.context, &row, nullptr);
        snapshot_list_t work;
        return effect.compute(work);
    }
    // A call for reinforcements of imps: up to `most` of them, `each` a turn, no limit on calls.
    static info::skillinf_t imp_call(int32_t most, int32_t each, int32_t called = imp)
    {
        info::skillinf_t row = effect_record(0x22000B00, 41);
        put_int(row, 32, called);
        put_int(row, 36, 0);
        put_int(row, 40, most);
        put_int(row, 44, 0x7FFFFFFF);
        put_int(row, 48, each);
        return row;
    }
    static info::skillinf_t bombs(int32_t lo, int32_t hi)
    {
        info::skillinf_t row = effect_record(0x22000B01, 45);
        put_int(row, 32, imp);
        put_int(row, 36, lo);
        put_int(row, 40, hi);
        put_int(row, 44, 5);
        put_int(row, 48, 1);
        return row;
    }
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
    std::shared_ptr<tovel::battle::unit::enemy_unit_t> caller;
};

} // namespace

TEST_F(Reinforcements, CalledUnitsEachTakeACell)
{
    open_room();
    battle_->floor_info.depth = 7;
    info::skillinf_t row = imp_call(3, 2);
    put_float(row, 52, 1.5f);
    put_float(row, 56, 0.0f);
    act::action_t order;
    EXPECT_TRUE(apply<e_summon_t>(caller, row, order));
    const auto made = newcomers(2);
    ASSERT_EQ(made.size(), 3u);
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const auto& u : made) {
        cells.insert({u->x, u->z});
        EXPECT_EQ(u->data_id(), imp);
    }
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(get_ai(*caller).summon_index, 1) << "the next call takes the next list";
    ASSERT_TRUE(order.appeared_ids);
    EXPECT_EQ(order.appeared_ids->size(), 3u);
    // The deciders' test: no limit means always worth it.
    EXPECT_EQ(ai_test_e_summon(*caller, nullptr, row), 0);
    put_int(row, 44, 1);
    EXPECT_EQ(ai_test_e_summon(*caller, nullptr, row), 2);
}

// A called unit comes onto the field with its auras at their own sizes: its actor sub-order
// carries each aura's kind and both sizes, as a condition refresh would show them.
TEST_F(Reinforcements, CalledUnitsBringTheirAurasAtTheirSizes)
{
    write_table<info::passiveinf_t>(L"btPassive", {passive(imp, 119, 0, 0, 0.7f, 1.5f), passive(imp, 95, 7)});
    open_room();
    const info::skillinf_t row = imp_call(1, 1);
    act::action_t order;
    ASSERT_TRUE(apply<e_summon_t>(caller, row, order));
    const auto made = newcomers(2);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(aura_entries(*made[0]), (std::vector<act::aura_entry_t>{{7, 0.7f, 1.5f}}));
    size_t added = 0;
    for (const auto& so : order.suborders)
        if (const auto* a = dynamic_cast<const act::add_actor_t*>(so.get())) {
            ++added;
            EXPECT_EQ(a->unit_copy, made[0]);
            EXPECT_EQ(a->list_b, (std::vector<act::aura_entry_t>{{7, 0.7f, 1.5f}})) << "the sizes come along";
        }
    EXPECT_EQ(added, 1u);
}

TEST_F(Reinforcements, PlayerCallsNobody)
{
    open_room();
    info::skillinf_t row = effect_record(0x22000B02, 41);
    put_int(row, 32, imp);
    put_int(row, 40, 2);
    put_int(row, 48, 1);
    act::action_t order;
    EXPECT_FALSE(apply<e_summon_t>(player, row, order));
    EXPECT_TRUE(newcomers(2).empty());
}

TEST_F(Reinforcements, ThrownCountWhenTheMinimumIsAboveTheMaximum)
{
    open_room();
    struct case_t {
        int32_t lo, hi;
    };
    for (const case_t& c : {case_t{3, 1}, case_t{0, 0}}) {
        const size_t before = battle_->units.size();
        act::action_t order;
        EXPECT_TRUE(scatter<take_bomb_t>(bombs(c.lo, c.hi), order)) << c.lo << " " << c.hi;
        EXPECT_EQ(battle_->units.size(), before + 1) << c.lo << " " << c.hi;
        ASSERT_TRUE(order.throws) << c.lo << " " << c.hi;
        EXPECT_EQ(order.throws->entries.size(), 1u);
    }
}

TEST_F(Reinforcements, SmallFloorThrowsNothing)
{
    open_floor({"#######", "#aaaaa#", "#aaaa##", "#######"});
    player = place(make_player(hero, 1, 1));
    caller = place(make_enemy(foe, 1, 0x0100));
    caller->move_to(4, 2);
    const uint32_t stream = data::dungeon_record().get().streams[size_t(rule_stream::reinforcement_scatter)];
    act::action_t order;
    EXPECT_TRUE(scatter<take_bomb_t>(bombs(2, 2), order));
    EXPECT_EQ(battle_->units.size(), 2u);
    EXPECT_FALSE(order.throws);
    tovel::xorshift32_t one{stream};
    one();
    EXPECT_EQ(data::dungeon_record().get().streams[size_t(rule_stream::reinforcement_scatter)], one.s);
}

TEST_F(Reinforcements, FartherCellsMoveInward)
{
    open_room();
    info::skillinf_t row = effect_record(0x22000B03, 93);
    put_int(row, 32, 0x01000002);
    action_parts_t parts(caller);
    scatter_foot_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    struct case_t {
        size_t farthest, moved;
    };
    for (const case_t& c : {case_t{8, 2}, case_t{2, 0}, case_t{6, 2}}) {
        scatter_buckets_t buckets;
        buckets[1] = {};
        for (size_t i = 0; i < c.farthest; ++i)
            buckets[2].push_back({int32_t(i), 0});
        tovel::xorshift32_t engine{12345};
        effect.adjust_buckets(buckets, engine);
        EXPECT_EQ(buckets[1].size(), c.moved) << c.farthest;
        EXPECT_EQ(buckets[2].size(), c.farthest - c.moved) << c.farthest;
    }
}

// Each trap thrown onto the floor is laid with a token of its own; its actor stays faded out while
// the token lives, and the discard sub-order the throw appends for it is what holds it.
TEST_F(Reinforcements, ThrownTrapsWaitForTheirOwnDiscards)
{
    open_room();
    std::vector<std::shared_ptr<void>> hidden_by;
    battle_->placement_hooks.object_added = [&](const std::shared_ptr<tovel::battle::unit::object_t>&,
                                                const tovel::battle::actor_callback_t& callback) {
        hidden_by.push_back(callback);
    };
    info::skillinf_t row = effect_record(0x22000B04, 93);
    put_int(row, 32, spikes);
    action_parts_t parts(caller);
    scatter_foot_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    const info::unitinf_t* trap = tovel::tables::btUnit.find(spikes);
    ASSERT_TRUE(trap);
    effect.begin_objects(2);
    for (const grid_point_t cell : {grid_point_t{2, 5}, grid_point_t{5, 5}})
        ASSERT_TRUE(effect.place_object(*trap, cell).placed);
    effect.finish_objects();
    std::vector<std::shared_ptr<void>> discarded;
    for (const auto& so : parts.order.suborders)
        if (const auto* d = dynamic_cast<const act::discard_object_t<3>*>(so.get()))
            discarded.push_back(d->object);
    ASSERT_EQ(hidden_by.size(), 2u);
    EXPECT_TRUE(hidden_by[0] && hidden_by[1] && !held_by_the_same(hidden_by[0], hidden_by[1]));
    ASSERT_EQ(discarded.size(), hidden_by.size());
    for (size_t i = 0; i < discarded.size(); ++i)
        EXPECT_TRUE(held_by_the_same(discarded[i], hidden_by[i])) << i;
    battle_->placement_hooks.object_added = nullptr;
}

TEST_F(Reinforcements, SpawnTableKeepsTheHeaviestLast)
{
    tovel::battle::race_table_t two({1, 2, 3, 4}, 1);
    two.entries = {{5.0, 10}, {2.0, 20}};
    two.prepare();
    EXPECT_EQ(two.entries.back().value, 10);
    EXPECT_EQ(two.high, 6.0);
    tovel::battle::race_table_t equal({1, 2, 3, 4}, 1);
    equal.entries = {{3.0, 10}, {3.0, 20}};
    equal.prepare();
    EXPECT_EQ(equal.entries.back().value, 20);
    // One entry of weight 1: the range is [0, 0] and every draw gives it.
    tovel::battle::race_table_t one({1, 2, 3, 4}, 1);
    one.entries = {{1.0, 30}};
    const auto before = one.generator;
    one.prepare();
    EXPECT_EQ(one.generator, before);
    EXPECT_EQ(tovel::battle::spawn_table_pick(one, -1), 30);
    // An empty table gives the fallback.
    tovel::battle::race_table_t none({1, 2, 3, 4}, 1);
    EXPECT_EQ(tovel::battle::spawn_table_pick(none, -1), -1);
}

TEST_F(Reinforcements, QueuesEndEmptyWithoutAPlayer)
{
    const info::skillinf_t row = effect_record(0x22000B04, 2);
    battle_->follow_ups.push_back({&row, 1});
    auto entry = std::make_unique<tovel::battle::system_t::handover_entry_t>();
    entry->record = &row;
    battle_->push_handover(std::move(entry));
    act::order_list_t orders;
    EXPECT_EQ(run_queued_player_actions(*battle_, orders), 0);
    EXPECT_TRUE(battle_->follow_ups.empty());
    EXPECT_TRUE(battle_->handovers.empty());
    EXPECT_TRUE(orders.empty());
}

// Units called during a turn sit that turn out: the enemies' phase does not ask them and their
// side's turn step, which came before them, does not come again (a hasty one still takes the
// hasty enemies' step after it). The next round's start clears what their call marked, so from
// then on they take their turn steps and are asked like every other enemy.
TEST_F(Reinforcements, CalledUnitsSitOutTheTurnOfTheirCallAndTakeTheirTurnsFromTheNextRound)
{
    struct row_t {
        const char* name;
        int32_t called;
        int32_t steps_first, steps_next;
    };
    for (const row_t& r : {row_t{"imps", imp, 0, 1}, row_t{"hasty imps", quick_imp, 1, 2}}) {
        SCOPED_TRACE(r.name);
        open_room();
        battle_->floor_info.depth = 7;
        info::skillinf_t row = imp_call(3, 2, r.called);
        put_float(row, 52, 1.5f);
        put_float(row, 56, 0.0f);
        std::map<uint32_t, int32_t> asked;
        bool called = false;
        // The caller's decision calls once; every other decision waits.
        npc_decider() = [&](const npc_decision_t& d) {
            ++asked[uint32_t(d.unit.serial)];
            if (d.unit.serial != caller->serial || called)
                return -1;
            called = true;
            auto order = std::make_shared<act::action_t>();
            EXPECT_TRUE(apply<e_summon_t>(caller, row, *order));
            d.orders.push_back(order);
            return 1;
        };
        run_player_step(*battle_);
        act::order_list_t first;
        run_turn(first, player, {}, false, false);
        const auto made = newcomers(2);
        ASSERT_EQ(made.size(), 3u);
        for (const auto& u : made) {
            EXPECT_EQ(enemy_turn_steps(first, *u), r.steps_first);
            EXPECT_EQ(asked[uint32_t(u->serial)], 0);
        }
        run_player_step(*battle_);
        act::order_list_t next;
        run_turn(next, player, {}, false, false);
        for (const auto& u : made) {
            EXPECT_EQ(enemy_turn_steps(next, *u), r.steps_next) << "the next round";
            EXPECT_EQ(asked[uint32_t(u->serial)], 1) << "the next round";
        }
        npc_decider() = nullptr;
        for (const auto& [serial, u] : std::map<uint32_t, std::shared_ptr<tovel::battle::unit::unit_t>>(battle_->units))
            battle_->remove_unit(serial);
    }
}
