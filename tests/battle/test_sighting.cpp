// Sighting: one handle per hidden object, the handle handed over when it shows, a refresh outside
// any room hiding everything but the player, the always-sighted modes and the marker sub-order.
#include "tests/battle/effect_test_support.h"

#include "battle/act/suborders.h"
#include "battle/logic/sighting.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t sneak = 0x11000002; // kind 85: not always sighted

class Sighting : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe), unit_record(sneak)});
        write_table<info::passiveinf_t>(L"btPassive", {passive(sneak, 85)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
    }
};

} // namespace

TEST_F(Sighting, OneHandleWhileHidden)
{
    auto e = place(make_enemy(foe, 1, 0x0100));
    scoped_t c;
    set_object_sighted(c, *e, false, false);
    set_object_sighted(c, *e, false, false);
    ASSERT_EQ(c.hidden.size(), 1u);
    ASSERT_TRUE(e->sighting_handle);
    EXPECT_EQ(c.hidden[0].handle.lock(), e->sighting_handle);
    set_object_sighted(c, *e, true, true);
    set_object_sighted(c, *e, true, true);
    EXPECT_EQ(c.shown.size(), 1u);
    EXPECT_FALSE(e->sighting_handle);
    EXPECT_EQ(c.markers, std::set<int32_t>{e->serial});
    // The encounter sets stay untouched while the setting is off.
    EXPECT_TRUE(battle_->first_notice_set.empty());
    EXPECT_TRUE(battle_->second_notice_set.empty());
}

// With the setting on, an enemy that comes into sight is noted for the exclamation, and the one
// handle all such enemies share lives only as long as the discard that shows them holds it.
TEST_F(Sighting, AnEnemyComingIntoSightIsNotedUntilItShows)
{
    battle_->exclamation = true;
    auto e = place(make_enemy(foe, 1, 0x0100));
    {
        scoped_t c;
        set_object_sighted(c, *e, false, false);
    }
    battle_->first_notice_set.clear(); // the battle waited for a command since it went
    scoped_t c;
    set_object_sighted(c, *e, true, true);
    EXPECT_EQ(battle_->second_notice_set, std::set<int32_t>{e->serial});
    EXPECT_EQ(c.shown.size(), 2u) << "its sighting handle and the shared notice handle";
    EXPECT_FALSE(battle_->notice_ref.expired()) << "held while the discard is to play";
    c.shown.clear();
    EXPECT_TRUE(battle_->notice_ref.expired()) << "the battle does not hold it";
}

TEST_F(Sighting, OutsideAnyRoomEverythingButThePlayerHides)
{
    auto player = place(make_player(hero));
    auto a = place(make_enemy(foe, 1, 0x0100));
    auto b = place(make_enemy(sneak, 1, 0x0100));
    scoped_t c;
    refresh_sightings(c, *battle_, *player, 3, {a->serial, b->serial}, -1);
    EXPECT_EQ(c.hidden.size(), 2u);
    EXPECT_TRUE(c.markers.empty());
    EXPECT_FALSE(player->sighting_handle);

    act::action_t order;
    push_remove_objects_orders(order, *battle_, c, 0, 0, false);
    ASSERT_EQ(order.suborders.size(), 2u); // the hide, then the (empty) marker set
    EXPECT_NE(dynamic_cast<act::hides_so<5>*>(order.suborders[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<act::marker_so*>(order.suborders[1].get()), nullptr);
    EXPECT_TRUE(c.hidden.empty());
}

TEST_F(Sighting, AlwaysSightedModes)
{
    auto a = place(make_enemy(foe, 1, 0x0100));
    auto b = place(make_enemy(sneak, 1, 0x0100));
    EXPECT_FALSE(always_sighted(*a, 1));
    EXPECT_TRUE(always_sighted(*a, 2));
    EXPECT_FALSE(always_sighted(*b, 2));
    EXPECT_FALSE(always_sighted(*a, 0)); // a kind-2 record
}
