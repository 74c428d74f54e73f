// The combine effect: two enemies merge into a third with their HP summed (rounded down, at least
// 1) and leave the field; a missing merged record, a partner of the player's side or one that is
// down, and a target alone of the partner type change nothing; a gathered partner with nowhere
// to go stays; the deciders' chance grows once per turn and stops after a combination.
#include "tests/battle/turn_test_support.h"

#include <climits>

#include "battle/act/suborders.h"
#include "battle/logic/combine_effect.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/effect_memo.h"
#include "battle/unit/enemy.h"

using turn_test::hero;

namespace {

// Each test writes its own unit records, places units on the field and hands a skill row built
// byte by byte to the effect through the fixture's run helper. What happened is then read from the
// units left in the battle, from the suborders gathered in the fixture's order, and from the
// acting enemy's controller. The tests of the chance skip the effect and call combine_chance and
// combine_applies directly. The order lives as long as the test, so suborders from several runs
// add up in it.
constexpr int32_t slime = 0x11000001;
constexpr int32_t blob = 0x11000002;
constexpr int32_t king = 0x11000003;

// Byte 32 chooses between merging (1) and gathering (0), 36 holds the partner's type, 40 the
// merged unit's record and 44 the value that comes back as combined_value. The floats at 52, 56,
// 60 and 64 are the start, end, low and high of the chance line; as set here a value of 4 gives a
// chance of 0.4.
info::skillinf_t combine_row(int32_t merge, int32_t merged = king)
{
    info::skillinf_t r = effect_record(0x22000620, 22);
    put_int(r, 32, merge);
    put_int(r, 36, blob);
    put_int(r, 40, merged);
    put_int(r, 44, 9);
    put_float(r, 52, 0.0f);
    put_float(r, 56, 10.0f);
    put_float(r, 60, 0.0f);
    put_float(r, 64, 1.0f);
    return r;
}

class Combine : public turn_test::TurnTest {
protected:
    void SetUp() override
    {
        TurnTest::SetUp();
        write_units({unit_record(slime, 2, 500.0f), unit_record(blob, 2, 500.0f), unit_record(king, 2, 500.0f)});
        begin();
        player = place(make_player(hero));
    }
    // The target's snapshot is taken anew on every call, so HP and positions have to be set before
    // it. The effect writes into the fixture's order, which is why the suborders can still be read
    // after the effect is gone. The partner is not passed in: the effect looks for it by the type
    // in the row.
    bool run(const info::skillinf_t& row, const std::shared_ptr<unit::unit_t>& who,
             const std::shared_ptr<unit::unit_t>& target, int32_t hit_state = 2)
    {
        action_parts_t parts(who);
        combine_t effect(order, parts.user, &parts.shared, parts.context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, target);
        act::subject_t subject;
        subject.hit_state = hit_state;
        return effect.apply(subject, t);
    }
    // Gives the first unit found with this record, or null, which the tests read as "not on the
    // field". With two units of one type it does not tell which of them comes back.
    std::shared_ptr<unit::unit_t> unit_of(int32_t id) const
    {
        for (const auto& [serial, u] : battle_->units)
            if (u && u->data_id() == id)
                return u;
        return nullptr;
    }
    act::action_t order;
    std::shared_ptr<unit::player_unit_t> player;
};

} // namespace

TEST_F(Combine, TwoEnemiesMergeIntoAThird)
{
    auto a = place(make_enemy(slime));
    auto b = place(make_enemy(blob));
    // 10.6 counts as 10 and 3.9 as 3, so the merged unit gets 13. Rounding the sum of 14.5 instead
    // would give 14, so these numbers show that each member is rounded alone.
    a->set_hp(10.6);
    b->set_hp(3.9);
    ASSERT_TRUE(run(combine_row(1), a, a));
    auto made = unit_of(king);
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->hp(), 13.0);
    EXPECT_EQ(unit_of(slime), nullptr) << "the members left the field";
    EXPECT_EQ(unit_of(blob), nullptr);
    size_t combines = 0;
    for (const auto& so : order.suborders)
        if (auto* c = dynamic_cast<act::combine_t*>(so.get())) {
            ++combines;
            // The suborder names the found partner as its unit and the effect's target as its
            // partner, not the other way round.
            EXPECT_EQ(c->unit, uint32_t(b->serial));
            EXPECT_EQ(c->partner, uint32_t(a->serial));
            EXPECT_EQ(c->combined_value, 9);
            EXPECT_NE(c->keep, nullptr);
            EXPECT_EQ(c->placement, nullptr);
        }
    EXPECT_EQ(combines, 1u);
    // The shared pointer keeps the enemy readable after it has left the field. The value -1 is the
    // mark that combine_applies leaves uncounted from then on.
    EXPECT_EQ(get_ai(*a).combine_count, -1) << "the acting enemy does not try again";
}

TEST_F(Combine, TheMergedUnitCarriesWhatTheMembersCarried)
{
    auto a = place(make_enemy(slime));
    auto b = place(make_enemy(blob));
    // The two items have different ids so that their order can be checked: the target's item comes
    // first in the merged unit, the partner's second.
    a->add_item(tovel::data::item_t(tovel::tables::btUnit.find(hero), 0));
    b->add_item(tovel::data::item_t(tovel::tables::btUnit.find(king), 0));
    ASSERT_TRUE(run(combine_row(1), a, a));
    auto* made = dynamic_cast<unit::enemy_unit_t*>(unit_of(king).get());
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->state_record().items.size(), 2u);
    EXPECT_EQ(made->state_record().items[0].id, hero);
    EXPECT_EQ(made->state_record().items[1].id, king);
    // The items are moved, not copied: the member that left holds none.
    EXPECT_TRUE(a->state_record().items.empty());
}

TEST_F(Combine, FractionsOfHPAreDroppedPerMember)
{
    auto a = place(make_enemy(slime));
    auto b = place(make_enemy(blob));
    a->set_hp(1.0);
    b->set_hp(1.5);
    ASSERT_TRUE(run(combine_row(1), a, a));
    ASSERT_NE(unit_of(king), nullptr);
    EXPECT_DOUBLE_EQ(unit_of(king)->hp(), 2.0);
}

TEST_F(Combine, NothingHappensWithoutAMergedRecordOrAPartner)
{
    auto a = place(make_enemy(slime));
    // This id has no record in the table written by SetUp, so there is nothing to merge into.
    EXPECT_FALSE(run(combine_row(1, 0x11000099), a, a)) << "no merged record";
    EXPECT_FALSE(run(combine_row(1), a, a)) << "no partner";
    auto down = place(make_enemy(blob));
    // Any HP below 1 is enough to count as down here, not just 0. This unit stays on the field for
    // the later calls, so they must keep passing it over.
    down->set_hp(0.5);
    EXPECT_FALSE(run(combine_row(1), a, a)) << "the partner is down";
    auto friendly = place(make_enemy(blob, 1, 0x02));
    EXPECT_FALSE(run(combine_row(1), a, a)) << "the partner is not of the other side";
    EXPECT_FALSE(run(combine_row(1), a, a, 1)) << "not hit";
    // All five runs share this order, so one look shows that none of the refusals left a suborder
    // behind.
    EXPECT_TRUE(order.suborders.empty());
}

// The target itself has the type the row asks for, so a search by type alone would find it and
// merge it with itself. The partner search has to leave the target out.
TEST_F(Combine, ATargetIsNotItsOwnPartner)
{
    auto lone = place(make_enemy(blob));
    const double hp = lone->hp();
    EXPECT_FALSE(run(combine_row(1), lone, lone));
    EXPECT_EQ(unit_of(king), nullptr);
    EXPECT_DOUBLE_EQ(lone->hp(), hp);
    EXPECT_TRUE(combine_partners(*lone, combine_row(1)).empty());
}

TEST_F(Combine, AGatheredPartnerWithNowhereToGoStays)
{
    auto a = place(make_enemy(slime));
    auto b = place(make_enemy(blob));
    b->move_to(3, 0);
    // Gathering still answers true and writes its suborder although the partner could not be
    // moved.
    ASSERT_TRUE(run(combine_row(0), a, a));
    EXPECT_EQ(b->x, 3);
    EXPECT_EQ(b->z, 0);
    ASSERT_NE(unit_of(blob), nullptr) << "gathering keeps both";
    for (const auto& so : order.suborders)
        if (auto* c = dynamic_cast<act::combine_t*>(so.get())) {
            // A gathering suborder carries a placement, unlike a merge. INT_MIN as the cell and -1
            // as the direction mean that no place was found, so a reader must test for them before
            // using the cell.
            ASSERT_NE(c->placement, nullptr);
            EXPECT_EQ(c->placement->unit_cell.x, INT_MIN);
            EXPECT_EQ(c->placement->unit_direction, -1);
        }
}

TEST_F(Combine, TheChanceCurve)
{
    // The chance runs in a straight line from low to high: 4 on the way from 0 to 10 gives 0.4.
    // Equal ends leave no span to divide by and give 1.0 here, and equal low and high give a flat
    // 0.25. The line is not clamped: 20 gives 2.0, so a caller must accept chances above 1.
    struct case_t {
        float from, to, low, high;
        double value, chance;
    } cases[] = {
        {0.0f, 10.0f, 0.0f, 1.0f, 4.0, 0.4},
        {5.0f, 5.0f, 0.0f, 1.0f, 4.0, 1.0},
        {0.0f, 10.0f, 0.25f, 0.25f, 7.0, 0.25},
        {0.0f, 10.0f, 0.0f, 1.0f, 20.0, 2.0},
    };
    for (const case_t& c : cases) {
        info::skillinf_t r = combine_row(0);
        put_float(r, 52, c.from);
        put_float(r, 56, c.to);
        put_float(r, 60, c.low);
        put_float(r, 64, c.high);
        EXPECT_NEAR(combine_chance(r, c.value), c.chance, 1e-6);
    }
}

TEST_F(Combine, TheDecidersCountOncePerTurn)
{
    auto a = place(make_enemy(slime));
    auto b = place(make_enemy(blob));
    ai_t& ai = get_ai(*a);
    const info::skillinf_t row = combine_row(0);
    // The count goes up at most once for each value of turn_count: two calls in this turn leave it
    // at 1, and the first call of the next turn brings it to 2.
    ++battle_->turn_count;
    combine_applies(*a, *b, row, 0);
    combine_applies(*a, *b, row, 0);
    EXPECT_EQ(ai.combine_count, 1);
    ++battle_->turn_count;
    combine_applies(*a, *b, row, 0);
    EXPECT_EQ(ai.combine_count, 2);
    EXPECT_EQ(combine_applies(*a, *b, row, 1), applies_marked) << "option 1 answers yes";
    EXPECT_EQ(combine_applies(*a, *b, row, 2), applies);
    // With the count at -1 even a new turn adds nothing, so a unit that has combined is not drawn
    // in again.
    ai.combine_count = -1;
    ++battle_->turn_count;
    EXPECT_EQ(combine_applies(*a, *b, row, 0), applies);
    EXPECT_EQ(ai.combine_count, -1);
    EXPECT_EQ(combine_applies(*a, *player, row, 0), applies) << "a candidate of no other side";
}

TEST_F(Combine, AMergeIsAlwaysTriedByAUnitWithoutAController)
{
    auto a = place(make_enemy(slime));
    place(make_enemy(blob));
    info::skillinf_t row = combine_row(1);
    EXPECT_EQ(combine_applies(*player, *player, row, 0), applies) << "the player is of no other side";
    // Equal low and high make the chance flat, so the answer does not hang on the count or on a
    // random draw: 1 is a sure yes, 0 a sure no.
    put_float(row, 60, 1.0f);
    put_float(row, 64, 1.0f);
    EXPECT_EQ(combine_applies(*a, *a, row, 0), applies_marked) << "a sure chance";
    put_float(row, 60, 0.0f);
    put_float(row, 64, 0.0f);
    EXPECT_EQ(combine_applies(*a, *a, row, 0), applies) << "no chance";
}
