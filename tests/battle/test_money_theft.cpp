// Money theft: the party loses at most what it has, an enemy gives up at most its count rule and
// keeps the rest, a thief with money already set cannot take again, a full purse misses, a guard
// party thief moves nothing, and what a thief cannot hold never leaves its owner.
#include "tests/battle/effect_test_support.h"

#include "battle/logic/controllers.h"
#include "battle/logic/money_theft.h"
#include "battle/unit/enemy.h"
#include "data/game_state.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace data = tovel::data;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t valet = 0x10000002;
constexpr int32_t foe = 0x11000001;

info::skillinf_t take_row(int32_t count)
{
    info::skillinf_t r = effect_record(0x22000600, 62);
    put_int(r, 32, 0); // mode 0: the count
    put_int(r, 36, count);
    return r;
}

class Money : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit",
                                     {unit_record(hero, 1), unit_record(valet, 1), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
    }
    bool take(const std::shared_ptr<tovel::battle::unit::unit_t>& thief,
              const std::shared_ptr<tovel::battle::unit::unit_t>& victim, int32_t count)
    {
        const info::skillinf_t row = take_row(count);
        action_parts_t parts(thief);
        take_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, victim);
        act::subject_t subject;
        subject.hit_state = 2;
        return effect.apply(subject, t);
    }
    int32_t stock(tovel::battle::unit::enemy_unit_t& e) { return e.state_record().stock_set ? e.state_record().stock : -1; }
};

} // namespace

TEST_F(Money, PartyLosesWhatItHas)
{
    auto player = place(make_player(hero));
    auto thief = place(make_enemy(foe, 1, 0x0100));
    data::set_signed_value(3, 30);
    ASSERT_TRUE(take(thief, player, 50));
    EXPECT_EQ(data::signed_value_at(3), 0);
    EXPECT_EQ(stock(*thief), 30);
    EXPECT_GE(get_ai(*thief).post_theft_count, 10);
    // Its money set and positive, it cannot take again.
    data::set_signed_value(3, 30);
    EXPECT_FALSE(take_possible(*thief, *player));
    EXPECT_FALSE(take(thief, player, 50));
    EXPECT_EQ(data::signed_value_at(3), 30);
}

TEST_F(Money, EnemyKeepsTheRestAndAFullPurseMisses)
{
    auto companion = place(make_valet(valet));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    enemy->add_take_stock(100);
    data::set_signed_value(3, 99999999 - 40);
    ASSERT_TRUE(take(companion, enemy, 50));
    EXPECT_EQ(data::signed_value_at(3), 99999999);
    EXPECT_EQ(stock(*enemy), 60); // at most the room left: 40 taken
    EXPECT_FALSE(take(companion, enemy, 50));
    EXPECT_EQ(stock(*enemy), 60);
}

TEST_F(Money, NeverRobbedEnemyGivesUpItsCountRule)
{
    auto companion = place(make_valet(valet));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    data::set_signed_value(3, 0);
    ASSERT_TRUE(take(companion, enemy, 50));
    EXPECT_EQ(data::signed_value_at(3), 50);
    EXPECT_EQ(stock(*enemy), 0);
}

TEST_F(Money, CompanionRobbingThePartyMovesNothing)
{
    auto player = place(make_player(hero));
    auto companion = place(make_valet(valet));
    data::set_signed_value(3, 99999999 - 10);
    ASSERT_TRUE(take(companion, player, 50));
    EXPECT_EQ(data::signed_value_at(3), 99999999 - 10);
}

TEST_F(Money, DeciderTest)
{
    auto player = place(make_player(hero));
    auto thief = place(make_enemy(foe, 1, 0x0100));
    data::set_signed_value(3, 0);
    EXPECT_EQ(ai_test_take(*thief, *player, take_row(5)), 1);
    data::set_signed_value(3, 10);
    EXPECT_EQ(ai_test_take(*thief, *player, take_row(5)), 0);
}
