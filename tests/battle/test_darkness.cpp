// Floor darkness upkeep: a side's level falls when its last darkening unit goes, the darkness
// ends with the last one, and only a change queues an order.
#include <gtest/gtest.h>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/darkness.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "tests/battle/plain_unit.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;
using battle_test::plain_unit_t;

namespace {

// The units keep pointers to the two records held here, so a fixture must stay alive for as long
// as its battle runs.
class Darkness : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"darkness"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        record = data_test::unit_record(0x11000001, 2);
        record.size = 1;
        // The kind has to match the key 131 under which make files the passive.
        darkening.kind = 131;
        darkening.id = 0x11000001;
    }
    void TearDown() override
    {
        // The battle ends while the records its units point to still exist, and before the base
        // class takes down the game state.
        end_battle();
        GameStateTest::TearDown();
    }
    // A unit that does not darken gets an empty passive map, not a null one. Serials come from the
    // battle's own counter, so each unit can later be removed by its serial.
    std::shared_ptr<plain_unit_t> make(system_t& s, uint32_t type, bool darkens)
    {
        unit::unit_init_t init;
        init.owner = &s;
        init.serial = int32_t(take_serial(s.serial_counter));
        init.data = &record;
        init.type = type;
        auto u = std::make_shared<plain_unit_t>(init);
        u->type = type;
        u->passives = std::make_shared<tovel::data::passive_map_t>();
        if (darkens)
            u->passives->emplace(131, std::make_pair(tovel::data::passive_t{darkening.id, 1, &darkening}, 1u));
        s.add_unit(u);
        return u;
    }
    tovel::info::unitinf_t record{};
    tovel::info::passiveinf_t darkening{};
};

} // namespace

TEST_F(Darkness, TheLastHostileSourceLeavesAndTheFriendlyLevelShows)
{
    system_t& s = begin_battle(false, false);
    make(s, 0x0001, true);
    auto hostile = make(s, 0x0200, true);
    // The pair holds the friendly level first and the hostile one second. It is planted by hand
    // because make only adds units and sets no level.
    s.battle_state.dkfh = std::make_pair(0.25f, 0.75f);
    act::order_list_t orders;
    logic::push_show_dark_order(s, orders, nullptr, false);
    EXPECT_TRUE(orders.empty()); // both sources remain: no change
    // With the hostile source gone, its level drops from 0.75 to 0 and the friendly 0.25 is what
    // remains to be shown. The list was empty before, so the single order comes from this change.
    s.remove_unit(uint32_t(hostile->serial));
    logic::push_show_dark_order(s, orders, nullptr, false);
    ASSERT_EQ(orders.size(), 1u);
    auto* shown = dynamic_cast<act::show_dark_t*>(orders[0].get());
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->level, 0.25f);
    EXPECT_FLOAT_EQ(s.battle_state.dkfh->second, 0.0f);
}

TEST_F(Darkness, TheLastSourceEndsTheDarknessOnce)
{
    system_t& s = begin_battle(false, false);
    auto only = make(s, 0x0200, true);
    // A second unit without the passive stays behind: the darkness must end when no source is
    // left, even though the battle still has units.
    make(s, 0x0001, false);
    s.battle_state.dkfh = std::make_pair(0.0f, 0.5f);
    s.remove_unit(uint32_t(only->serial));
    act::action_t order;
    logic::push_show_dark_so(s, order, nullptr, false);
    ASSERT_EQ(order.suborders.size(), 1u);
    // The cast to a reference throws if the suborder is of another type, so no null check is
    // needed as with the pointer cast above.
    EXPECT_FLOAT_EQ(dynamic_cast<act::show_dark_so&>(*order.suborders[0]).level, 0.0f);
    EXPECT_FALSE(s.battle_state.dkfh.has_value());
    // The first call cleared the stored levels, so this one finds no darkness to end and the count
    // stays at 1.
    logic::push_show_dark_so(s, order, nullptr, false);
    EXPECT_EQ(order.suborders.size(), 1u);
}
