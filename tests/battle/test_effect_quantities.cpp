// Shared effect operations: quantities read and written through snapshots, the party change
// record of a subject, moves reported to the order, and the order of a skill's effect rows.
#include "tests/battle/effect_test_support.h"

#include "battle/act/targets.h"
#include "battle/logic/effect_quantities.h"
#include "battle/logic/pipeline.h"
#include "battle/unit/hug.h"
#include "battle/unit/player.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x11000001;
constexpr int32_t foe = 0x11000002;
constexpr int32_t skill = 0x22000040;

// Writes one skill with effect rows on both sides of its own record and a second skill with an
// early row alone; the ordering case reads both back through btSkill.
class Quantities : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        // The rows of a skill carry its id with bit 23 set, here 0x22800040 for 0x22000040. As the
        // three rows share that id, the costs 1, 2 and 3 serve as tags to tell them apart. The
        // last argument sets byte 85 bit 5, which puts this row ahead of the own record.
        info::skillinf_t late = effect_record(skill | 0x800000, 4, 0, 0x20);
        late.cost = 1;
        info::skillinf_t early = effect_record(skill | 0x800000, 2);
        early.cost = 2;
        info::skillinf_t early2 = effect_record(skill | 0x800000, 3);
        early2.cost = 3;
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(foe, 2, 50.0f)});
        write_table<info::skillinf_t>(L"btSkill", {effect_record(skill, 1), late, early, early2,
                                                   effect_record(skill + 1, 4), [] {
                                                       info::skillinf_t r = effect_record((skill + 1) | 0x800000, 2, 0,
                                                                                          0x20);
                                                       return r;
                                                   }()});
        write_table<info::levelinf_t>(L"btLevel", level_table());
    }
};

} // namespace

TEST_F(Quantities, KindsReadTheirSnapshot)
{
    auto player = make_player(hero);
    auto enemy = make_enemy(foe);
    enemy->set_hp(20.0);
    const auto a = make_unit_snapshot(player);
    const auto d = make_unit_snapshot(enemy);
    // Kinds 6 and 10 are read from the first snapshot, 19 and 23 from the second. The last
    // argument is the fallback; -1 cannot be mistaken for an HP value.
    EXPECT_DOUBLE_EQ(stat_value(*a, *d, 23, -1.0), 20.0);
    EXPECT_DOUBLE_EQ(stat_value(*a, *d, 10, -1.0), player->clamp_to_hp(a->max_hp));
    EXPECT_DOUBLE_EQ(stat_value(*a, *d, 6, -1.0), a->max_hp);
    EXPECT_DOUBLE_EQ(stat_value(*a, *d, 19, -1.0), d->max_hp);
    // Kinds 0, 27 and 29 give no value here, so the fallback comes back unchanged.
    EXPECT_DOUBLE_EQ(stat_value(*a, *d, 0, -1.0), -1.0);
    EXPECT_DOUBLE_EQ(stat_value(*a, *d, 27, -1.0), -1.0);
    EXPECT_DOUBLE_EQ(stat_value(*a, *d, 29, -1.0), -1.0);
    // Kind 27 alone has no value; the second kind says which maximum is meant. With 23 it is the
    // maximum HP of the second unit, while 24 needs a player there and falls back for an enemy.
    EXPECT_DOUBLE_EQ(stat_value_with_max(*a, *d, 27, 23, -1.0), d->max_hp);
    EXPECT_DOUBLE_EQ(stat_value_with_max(*a, *d, 27, 24, -1.0), -1.0); // the other is no player
}

TEST_F(Quantities, WritesReachOnlyTheirUnits)
{
    auto player = make_player(hero);
    auto enemy = make_enemy(foe);
    auto valet = make_valet(hero);
    const auto e = make_unit_snapshot(enemy);
    const auto v = make_unit_snapshot(valet);
    // Taken before the write, so the comparison holds whatever amount the party starts with.
    const int32_t mp = tovel::battle::unit::party_mp_raw();
    EXPECT_FALSE(write_quantity(*e, 24, 5.0));
    EXPECT_EQ(tovel::battle::unit::party_mp_raw(), mp);
    // A false result does not mean that nothing was written: the valet's write returns false and
    // still sets the party's satiety, with 7.9 cut down to 7. The enemy's MP write above returns
    // false and changes nothing.
    EXPECT_FALSE(write_quantity(*v, 25, 7.9));
    EXPECT_EQ(tovel::battle::unit::party_satiety_raw(), 7);
    EXPECT_TRUE(write_quantity(*e, 23, 3.0));
    EXPECT_DOUBLE_EQ(enemy->hp(), 3.0);
}

TEST_F(Quantities, PartyChangesKeepTheFirstValueAndSumTheChanges)
{
    auto enemy = make_enemy(foe);
    const auto e = make_unit_snapshot(enemy);
    act::subject_t s;
    // The numbers are the new value, the change and the old value. The first call stores 10 as the
    // starting value; the second brings 8 as its old value, which must not replace it. The changes
    // add up to -2 - 3 = -5 and the current value becomes 5.
    record_quantity_change(&s, *e, 24, 8.0, -2.0, 10.0, false);
    record_quantity_change(&s, *e, 24, 5.0, -3.0, 8.0, false);
    ASSERT_TRUE(s.panel);
    EXPECT_EQ((*s.panel)[0].first, 10);
    EXPECT_EQ((*s.panel)[0].current, 5);
    EXPECT_EQ((*s.panel)[0].fourth, -5);
    // INT32_MIN marks a slot without any recorded change, so a real value of 0 stays distinct from
    // it.
    EXPECT_EQ((*s.panel)[1].first, INT32_MIN); // satiety untouched
    // An HP change that leaves 0.5 already sets doa; the rest need not reach zero.
    record_quantity_change(&s, *e, 23, 0.5, -10.0, 10.5, false);
    EXPECT_EQ(s.doa, 1);
}

TEST_F(Quantities, MovesOfUnitsOutsideTheOrderGoToItsMoveMap)
{
    auto enemy = make_enemy(foe);
    act::action_t order;
    // The old rectangle has to be copied before the move, because the report is given it by the
    // caller and the unit then stands elsewhere.
    const tovel::stratum::grid_rect_t start = enemy->rect();
    enemy->move_to(4, 5);
    report_unit_moved(order, *enemy, start);
    const tovel::stratum::grid_rect_t first = enemy->rect();
    enemy->move_to(6, 5);
    // The second report starts at (4, 5), but the entry for this unit keeps the start of the first
    // one and replaces the end alone, so it spans the whole way to (6, 5).
    report_unit_moved(order, *enemy, first);
    ASSERT_EQ(order.moves.size(), 1u);
    const auto& [before, after] = order.moves.begin()->second;
    EXPECT_EQ(before.x0, start.x0);
    EXPECT_EQ(after.x0, 6);
    // Unlike the move map, the pending list is not merged by unit: two reports leave two entries.
    EXPECT_EQ(rules_state().pending_units.size(), 2u);
}

TEST_F(Quantities, EffectRowsRunOwnRecordBetweenTheTwoGroups)
{
    const info::skillinf_t* own = tovel::tables::btSkill.find(skill);
    ASSERT_NE(own, nullptr);
    // The own record is entered as 0 and the rows by their cost tags, so one list of numbers shows
    // the whole order.
    std::vector<int32_t> order;
    for (const info::skillinf_t* r : effect_records_of(*own))
        order.push_back(r->id == skill ? 0 : r->cost);
    // The rows with byte 85 bit 5 run before the own record, the others after, each group in
    // the order of its order word.
    EXPECT_EQ(order, (std::vector<int32_t>{1, 0, 2, 3}));
    // Only early rows: the own record last; no rows: the own record alone.
    const std::vector<const info::skillinf_t*> early = effect_records_of(*tovel::tables::btSkill.find(skill + 1));
    ASSERT_EQ(early.size(), 2u);
    EXPECT_EQ(early[1]->id, skill + 1);
    // This record is not in btSkill and has no rows there, so the list holds just the record
    // passed in.
    const info::skillinf_t alone = effect_record(0x22000050, 4);
    EXPECT_EQ(effect_records_of(alone).size(), 1u);
}

TEST_F(Quantities, ALinkedUnitCarriedAlongIsRememberedOnTheCarriersSnapshots)
{
    auto carrier = make_enemy(foe);
    auto held = make_enemy(hero);
    carrier->move_to(2, 2);
    held->move_to(3, 2);
    tovel::battle::unit::make_hug(*held, *carrier);
    act::action_t order;
    order.user.unit = uint32_t(carrier->serial);
    auto subject = std::make_shared<act::subject_t>();
    subject->unit = uint32_t(carrier->serial);
    // The order shares this subject with the test, so what the settling writes into it can be read
    // back through the local pointer.
    order.subjects[uint32_t(carrier->serial)] = subject;
    // The carrier moves first and the held unit stays at (3, 2) until the settling call, which
    // finds the two apart and brings the held one along.
    carrier->move_to(6, 4);
    settle_linked_unit_with(order, *carrier);
    const tovel::stratum::grid_point_t cell{6, 4};
    // The carrier is both the user and a subject of the order, so the new cell is stored in both
    // places, under the serial of the held unit and not that of the carrier.
    ASSERT_EQ(subject->moved_units.count(uint32_t(held->serial)), 1u);
    EXPECT_EQ(subject->moved_units.at(uint32_t(held->serial)), cell);
    ASSERT_EQ(order.user.moved_units.count(uint32_t(held->serial)), 1u);
    EXPECT_EQ(order.user.moved_units.at(uint32_t(held->serial)), cell);
    EXPECT_EQ(held->x, 6);
    // A linked unit already on the carrier's cell is not carried and not remembered.
    act::action_t again;
    // A fresh order is needed here, since the first one still holds the entry from the earlier
    // carry.
    again.user.unit = uint32_t(carrier->serial);
    settle_linked_unit_with(again, *carrier);
    EXPECT_TRUE(again.user.moved_units.empty());
}
