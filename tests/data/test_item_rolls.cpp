// Rolls of new equipment: appends, mark, lock and level from the floor's drop rows. The draws
// come from the caller's generators, so a fixed seed gives a fixed sequence of items on every
// build; the golden table below holds it.
#include <gtest/gtest.h>

#include <string>

#include "data/drops.h"
#include "data/item_rolls.h"
#include "data/passives.h"
#include "tests/data/game_state_support.h"

using namespace data_test;
using namespace tovel::data;

namespace {

word_source_t xorshift_source(uint32_t state)
{
    return [state]() mutable {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
}

tovel::info::droppedinf_t rate(int32_t id, int16_t percent_from, int16_t percent_to)
{
    tovel::info::droppedinf_t d{};
    d.id = id;
    d.weight_range[0] = {1, 10, percent_from, percent_to};
    d.dungeon_mask = 0x01;
    return d;
}

class ItemRolls : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"itemrolls"; }
    static constexpr int32_t blade = 0x21000001, mail = 0x21000002;
    void SetUp() override
    {
        GameStateTest::SetUp();
        tovel::info::unitinf_t b = equipment(blade, 7, 0x01 | 0x08); // two append slots
        b.item.bonus_base = 1.0f;
        tovel::info::unitinf_t m = equipment(mail, 8);
        m.wear_flags = 0x02; // always gets an append
        write_table<tovel::info::unitinf_t>(L"btUnit", {b, m});
        write_table<tovel::info::passiveinf_t>(L"btPassive", {passive(blade, 2, 1.0f)});
        // Weapon appends 1, 4 and 7 and armour append 23 (id 3); mark 19, lock 41.
        write_table<tovel::info::droppedinf_t>(L"btDropped", {rate(1, 60, 20), rate(4, 30, 30), rate(7, 10, 40),
                                                              rate(19, 50, 50), rate(23, 40, 40), rate(39, 0, 0),
                                                              rate(41, 25, 25)});
        write_config({}, {{104, 1.0f}, {106, 10.0f}, {105, 0.0f}, {107, 2.0f}});
        floor.floor_level = 4;
        floor.serial = 0x25100008;
        floor.weapon_level_range[0] = 1;
        floor.weapon_level_range[1] = 6;
        floor.armour_level_range[0] = 0;
        floor.armour_level_range[1] = 3;
    }
    std::string roll(int32_t id, item_generators_t& g)
    {
        item_t item(tovel::tables::btUnit.find(id), 2);
        roll_item_appends(item, floor, g, 0, 0, 2);
        return std::to_string(item.appends[0]) + "," + std::to_string(item.appends[1]) + " L" +
               std::to_string(item.level) + " F" + std::to_string(item.flags & (item_mark | item_locked));
    }
    tovel::info::floorinf_t floor{};
};

} // namespace

// A weapon's appends and its mark read the tables 1-9 and 19; armour's read them 20 further on.
TEST(DropTableKinds, WeaponsReadTheirKindArmourTwentyOn)
{
    using tovel::data::dropped_table_kind;
    EXPECT_EQ(dropped_table_kind(1, true), 1);
    EXPECT_EQ(dropped_table_kind(9, false), 29);
    EXPECT_EQ(dropped_table_kind(19, true), 19);
    EXPECT_EQ(dropped_table_kind(19, false), 39);
    EXPECT_EQ(dropped_table_kind(10, true), 0);
    EXPECT_EQ(dropped_table_kind(0, false), 0);
}

TEST_F(ItemRolls, GoldenSequenceOfNewEquipment)
{
    item_generators_t g{{xorshift_source(2463534242u), xorshift_source(88675123u), xorshift_source(521288629u),
                         xorshift_source(362436069u)}};
    std::vector<std::string> got;
    for (int i = 0; i < 6; ++i)
        got.push_back(roll(i % 3 == 2 ? mail : blade, g));
    // Appends in both slots, level, mark (512) and lock (32) flags. The mail always carries an
    // append (1 when none was rolled); levels spread over the floor's ranges shifted up by one
    // for the passive and append count.
    const std::vector<std::string> golden{"0,0 L5 F512", "0,0 L3 F512", "1,0 L3 F0",
                                          "1,0 L5 F512", "1,0 L2 F0",   "3,0 L1 F0"};
    EXPECT_EQ(got, golden);
}

TEST_F(ItemRolls, TheCallersFirstGeneratorMovesOneStepPerItem)
{
    // The appends and the level draw from a copy: two generators that start alike and are rolled
    // for different items stay alike.
    item_generators_t a{{xorshift_source(7u), xorshift_source(8u), xorshift_source(9u), xorshift_source(10u)}};
    item_generators_t b = a;
    roll(blade, a);
    roll(mail, b);
    EXPECT_EQ(a.g[0](), b.g[0]());
}
