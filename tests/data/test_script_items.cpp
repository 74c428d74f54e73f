// The scripts' item operations, item rolls and party operations on the game data.
#include <gtest/gtest.h>

#include "data/btText.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/item_rolls.h"
#include "data/party_ops.h"
#include "data/script_items.h"
#include "data/valets.h"
#include "tests/data/game_state_support.h"

using namespace data_test;
using namespace tovel::data;

namespace {

class ScriptItems : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"scriptitems"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        tovel::info::unitinf_t player = unit_record(10, 0);
        player.unit.weapon_types = 1;
        player.unit.base_stats[0] = 100;
        tovel::info::unitinf_t sword = equipment(0x21000001, 7, 0x01 | 0x08);
        sword.item.stack_limit = 1;
        tovel::info::unitinf_t valet = unit_record(0x10000001, 1);
        valet.unit.min_level = 3;
        valet.unit.base_stats[0] = 50;
        // This flag is what makes the valet leave in ResetStatusRestartsAndRestores.
        valet.member_flags = 0x04;
        write_table<tovel::info::unitinf_t>(L"btUnit", {player, sword, valet, plain_item(0x21000010, 5)});
        write_table<tovel::info::passiveinf_t>(L"btPassive", {[] {
                                                   auto p = passive(0x21000001, 2);
                                                   p.param = 0x24000001;
                                                   return p;
                                               }()});
        write_texts(L"btText", {{0, {{282, {"Sharp"}}, {227, {"x", "Cursed"}}}}, {1, {{0x21000001, {"Sword"}}}}});
        storage().edit().limit = 10;
    }
    item_t make(int32_t id)
    {
        item_t i(tovel::tables::btUnit.find(id), 2);
        return i;
    }
    item_t potion(int32_t n)
    {
        item_t i = make(0x21000010);
        i.count = n;
        return i;
    }
};

} // namespace

TEST_F(ScriptItems, SelectingByPosition)
{
    bag().edit().append_copy(potion(1));
    bag().edit().append_copy(make(0x21000001));
    // Positions count from 1, and -1 counts back from the end, so it picks the second of the two
    // entries. 0 and 3 name no entry: they answer false and also clear the selection made before.
    EXPECT_TRUE(select_entry_at(bag(), -1));
    EXPECT_EQ(selected_container_entry()->id, 0x21000001);
    EXPECT_EQ(selection_group(), 1);
    EXPECT_FALSE(select_entry_at(bag(), 0));
    EXPECT_EQ(selection_group(), 0);
    EXPECT_FALSE(select_entry_at(bag(), 3));
    EXPECT_EQ(selected_container_entry(), nullptr);
}

TEST_F(ScriptItems, AddingAStorageEntryMovesOneUnit)
{
    storage().edit().append_copy(potion(4));
    ASSERT_TRUE(select_entry_at(storage(), 1));
    // 0 is the answer that lets the add go ahead, not a refusal. The check moves nothing: the
    // counts below, 3 left of 4 and 1 in the bag, come from the one add.
    EXPECT_EQ(can_add_selection(bag()), 0);
    ASSERT_TRUE(add_selection(bag()));
    EXPECT_EQ(storage().get().entries[0].count, 3);
    EXPECT_EQ(bag().get().entries[0].count, 1);
    EXPECT_EQ(selection_group(), 1);
    EXPECT_FALSE(bag().blob_valid());
}

TEST_F(ScriptItems, EraseTakesUnwornCopiesFirst)
{
    item_container_t& b = bag().edit();
    item_t worn = make(0x21000001);
    // 10 is the player's record id from SetUp. The worn sword goes in first, so an erase that
    // simply ran from the front would take it and fail the owner check below.
    worn.owner = 10;
    b.append_copy(worn);
    b.append_copy(make(0x21000001));
    b.append_copy(make(0x21000001));
    EXPECT_TRUE(erase_items_by_id(0x21000001, 2));
    ASSERT_EQ(bag().get().size(), 1u);
    EXPECT_EQ(bag().get().entries[0].owner, 10);
    // One copy is left where three are asked for. The call still answers true and takes the worn
    // one; the next call finds no copy and answers false.
    EXPECT_TRUE(erase_items_by_id(0x21000001, 3));
    EXPECT_EQ(bag().get().size(), 0u);
    EXPECT_FALSE(erase_items_by_id(0x21000001, 1));
    EXPECT_FALSE(erase_items_by_id(0, 1));
}

TEST_F(ScriptItems, StoreAllKeepsWornPiecesOnTheirWearer)
{
    item_container_t& b = bag().edit();
    item_t worn = make(0x21000001);
    worn.owner = 10;
    b.append_copy(worn);
    b.append_copy(potion(3));
    EXPECT_EQ(can_store_all(2), 0);
    // False tells that something stayed behind, not that nothing moved: the three potions are in
    // the storage afterwards. can_store_all answered 0 for the same bag.
    EXPECT_FALSE(store_all(2)) << "the worn sword stays in the bag";
    ASSERT_EQ(bag().get().size(), 1u);
    EXPECT_EQ(bag().get().entries[0].owner, 10);
    EXPECT_EQ(storage().get().entries.at(0).count, 3);
    EXPECT_TRUE(store_all(0));
}

TEST_F(ScriptItems, FlagsFromTheScripts)
{
    ASSERT_TRUE(make_selection_item(0x21000010));
    EXPECT_EQ(selection_group(), -1);
    // True does not mean that the flag was taken: the potion stays unlocked.
    EXPECT_TRUE(set_selection_flags(0x20));
    EXPECT_EQ(selected_container_entry()->flags & item_locked, 0u) << "a potion does not lock";
    ASSERT_TRUE(make_selection_item(0x21000001));
    EXPECT_TRUE(set_selection_flags(0x20 | (1u << 10)));
    item_t* sword = selected_container_entry();
    EXPECT_EQ(sword->flags & item_locked, item_locked);
    EXPECT_EQ(sword->appends[0], 3);
    EXPECT_FALSE(reroll_selection(0x999)) << "no such floor";
}

TEST_F(ScriptItems, AppendsFillSlotsAndRefuseRepeats)
{
    item_t sword = make(0x21000001);
    EXPECT_TRUE(add_append(sword, 1));
    EXPECT_TRUE(add_append(sword, 5));
    EXPECT_FALSE(add_append(sword, 1)) << "1 is already there";
    EXPECT_TRUE(add_append(sword, 3));
    EXPECT_TRUE(has_append(sword, 3));
    // The seed and a copy of the item are kept to show that can_add_append only tries the add. If
    // it used up the seed or changed the item, asking first could alter what a later add_append
    // does.
    int32_t seed = signed_value_at(append_seed);
    item_t copy = sword;
    EXPECT_TRUE(can_add_append(sword, 4));
    EXPECT_TRUE(item_equals(copy, sword));
    EXPECT_EQ(signed_value_at(append_seed), seed);
    EXPECT_FALSE(add_append(sword, 0));
    item_t p = potion(1);
    EXPECT_FALSE(add_append(p, 3));
}

TEST_F(ScriptItems, OutsideABattleNewItemsAreIdentified)
{
    item_t sword(tovel::tables::btUnit.find(0x21000001), 1);
    // False is no failure here: the sword is identified and locked after the call.
    EXPECT_FALSE(settle_item_kind_state(sword, fallback_item_generators(), 1, 0));
    EXPECT_TRUE(is_identified(sword));
    EXPECT_EQ(sword.flags & item_locked, item_locked);
}

TEST_F(ScriptItems, ScriptItemsTakeTheAppraisalOfNewItemsOfTheRun)
{
    // For this test btUnit is written anew. The blade with the sign -1 starts unknown, and the
    // last plain item carries 0x04, the record that always needs appraisal.
    tovel::info::unitinf_t unknown_blade = equipment(0x21000002, 7, 0x00);
    unknown_blade.appraisal_sign = -1;
    write_table<tovel::info::unitinf_t>(L"btUnit", {equipment(0x21000001, 7, 0x01 | 0x08), unknown_blade,
                                                    plain_item(0x21000010, 5), plain_item(0x21000011, 5, 0x04)});
    // Each call makes a new item, so the answer depends on what the run knows at that moment. The
    // mask leaves out other flags, such as the lock.
    const auto state_of = [](int32_t id) {
        EXPECT_TRUE(make_selection_item(id));
        return selected_container_entry()->flags & item_appraisal_mask;
    };
    // Outside a battle every item the script makes is known.
    for (int32_t id : {0x21000001, 0x21000002, 0x21000010, 0x21000011})
        EXPECT_EQ(state_of(id), item_identified) << std::hex << id;
    EXPECT_EQ(selected_container_entry()->count, 1);
    // In a battle: a record known without appraisal, a kind the run has not met and that starts
    // unknown, a record that always needs appraisal.
    struct in_battle_t {
        // The battle test is kept outside this test case, so the destructor removes it on the way
        // out; otherwise later tests would count as being in a battle.
        in_battle_t() { set_battle_running_test([] { return true; }); }
        ~in_battle_t() { set_battle_running_test(nullptr); }
    } in_battle;
    EXPECT_EQ(state_of(0x21000001), item_identified);
    EXPECT_EQ(state_of(0x21000002), item_unidentified);
    EXPECT_EQ(state_of(0x21000010), item_identified);
    EXPECT_EQ(state_of(0x21000011), item_unidentified);
    // Once the run knows the kind, a later one is known.
    dungeon_kind_allows(0x21000002);
    // The same record answered unidentified above. The call in between makes the difference: it
    // has an effect on the run even though its result is dropped.
    EXPECT_EQ(state_of(0x21000002), item_identified);
}

TEST_F(ScriptItems, EquipmentTexts)
{
    item_t sword = make(0x21000001);
    sword.owner = 10;
    sword.level = 3;
    bag().edit().append_copy(sword);
    // The level 3 shows as "+3" and the append's text follows the comma; the last argument turns
    // both on. Nothing is worn at 8, so that text is empty.
    EXPECT_EQ(equipment_name_text(10, 7, false, true), "Sword+3,Sharp");
    EXPECT_EQ(equipment_name_text(10, 7, false, false), "Sword");
    EXPECT_EQ(equipment_name_text(10, 8, false, true), "");
    EXPECT_EQ(record_static_flags(*tovel::tables::btUnit.find(0x21000001)), 1 | (1 << 4) | (1 << 10));
    EXPECT_EQ(record_static_flags(*tovel::tables::btUnit.find(0x21000010)), 1 << 4);
}

TEST_F(ScriptItems, ResetStatusRestartsAndRestores)
{
    level_record_t& pc = player_level_for_write();
    pc = {12, 12, 3000};
    // Key 0 is the player's. The 3000 set above exceeds the remembered 2000, so the restart keeps
    // 3000 here while the experience goes to 0, and reset_status(false) brings the 3000 back.
    best_exp_map().edit()[0] = 2000;
    add_valet(0x10000001, 1);
    active_valets().edit().insert(0x10000001);
    EXPECT_TRUE(reset_status(true));
    EXPECT_EQ(player_level().level, 1);
    EXPECT_EQ(player_level().exp, 0);
    EXPECT_EQ(best_exp_map().get().at(0), 3000);
    EXPECT_EQ(valets().get().count(0x10000001), 0u) << "a valet with its flag leaves";
    EXPECT_TRUE(active_valets().get().empty());
    EXPECT_TRUE(reset_status(false));
    EXPECT_EQ(player_level().exp, 3000);
}

TEST_F(ScriptItems, RunResetDrawsNewSeeds)
{
    // The access creates the record. Without it the null check below would hold even if
    // reset_run_data dropped nothing.
    dungeon_record();
    reset_run_data();
    int32_t first = signed_value_at(8);
    EXPECT_EQ(dungeon_record_if_exists(), nullptr);
    reset_run_data();
    EXPECT_NE(signed_value_at(8), first);
}

TEST_F(ScriptItems, TestStatusSetsTheParty)
{
    add_valet(0x10000001, 1);
    test_status(0, 0.5, 20, 0.25, 60, 2, 1.0);
    EXPECT_EQ(player_level().level, 1);
    EXPECT_EQ(player_level().exp, 0);
    EXPECT_EQ(party_condition().get().satiety, 60);
    // This is the largest finite double, not a computed condition, so it is compared exactly.
    EXPECT_EQ(valet_condition(0x10000001), 1.7976931348623157e308);
    EXPECT_EQ(valets().get().at(0x10000001).level, 2);
}

TEST_F(ScriptItems, RerollInABattleDrawsFromTheBattleAtTheScenariosDifficulty)
{
    tovel::info::floorinf_t floor{};
    floor.id = 0x40;
    floor.weapon_level_range[1] = 6;
    write_table<tovel::info::floorinf_t>(L"btFloorMarovel", {floor});
    ASSERT_TRUE(make_selection_item(0x21000001));

    int battle_words = 0;
    int difficulty_reads = 0;
    // Returning true tells that a battle runs and that the generators are filled in. The hooks
    // count in this test's locals by reference, so they must be gone before the test returns. The
    // checks from here on are EXPECT, which do not return early and so cannot skip the removal at
    // the end.
    set_battle_item_generators([&battle_words](item_generators_t& out) {
        for (word_source_t& g : out.g)
            g = [&battle_words] { return uint32_t(++battle_words) * 0x9E3779B9u; };
        return true;
    });
    set_difficulty_reader([&difficulty_reads] { return ++difficulty_reads, 2; });
    EXPECT_TRUE(reroll_selection(0x40));
    EXPECT_GT(battle_words, 0) << "the battle's generators, not the ones outside battles";
    EXPECT_GT(difficulty_reads, 0) << "the scenario's \"Difficulty\"";

    // The hook stays installed but answers false and fills nothing in, so the reroll has to find
    // its generators elsewhere and the cleared count stays 0.
    set_battle_item_generators([](item_generators_t&) { return false; });
    battle_words = 0;
    EXPECT_TRUE(reroll_selection(0x40));
    EXPECT_EQ(battle_words, 0) << "no battle runs: the generators of their own";
    set_battle_item_generators(nullptr);
    set_difficulty_reader(nullptr);
}
