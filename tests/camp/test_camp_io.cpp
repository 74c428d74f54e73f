// The camp's side of the data interface on small tables: HP, MP and satiety clamps, the level
// record at and below the cap, taking, refining and moving items, the neutral battle answers, the
// skill lookup, the key fold and the shop catalogue.
#include "camp/core/camp_io.h"
#include "input_audio/input/key_config.h"
#include "camp/core/facility.h"
#include "data/game_state.h"
#include "tests/data/game_state_support.h"

using tovel::camp::camp_io_t;
using tovel::camp::io_t;
using tovel::data::item_t;

namespace {

class CampIo : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"camp_io"; }
    camp_io_t io;
};

// The entry keeps a pointer to the record, which has to outlive it. Without the equipment flag it
// counts as a stack.
item_t stack_of(const tovel::info::unitinf_t* record, std::int32_t count)
{
    item_t e;
    e.id = record->id;
    e.info = record;
    e.count = count;
    e.flags = tovel::data::item_identified;
    return e;
}

item_t gear(const tovel::info::unitinf_t* record, std::int32_t owner, std::int32_t plus)
{
    item_t e;
    e.id = record->id;
    e.info = record;
    e.flags = tovel::data::item_equipment | tovel::data::item_identified;
    e.owner = owner;
    e.level = plus;
    return e;
}

} // namespace

TEST_F(CampIo, HpIsTheStoredHpFlooredAtZero)
{
    // The current and the maximum value both come from the stored HP, so -3 shows as 0 of 0.
    for (const auto& [stored, shown] : {std::pair{120.5, 120.5}, {-3.0, 0.0}, {7.0, 7.0}}) {
        tovel::data::party_condition().edit().hp = stored;
        const auto hp = io.get_hp();
        EXPECT_DOUBLE_EQ(hp.current, shown);
        EXPECT_DOUBLE_EQ(hp.max, shown);
    }
}

TEST_F(CampIo, LevelInfoBelowAndAtTheCap)
{
    std::vector<tovel::info::levelinf_t> levels;
    // Rows 0 to 6 get the thresholds 0, 0, 100, 200, 300, 400 and 500. Level 3 looks at row 4, so
    // the next threshold is 300.
    for (int i = 0; i <= 6; ++i)
        levels.push_back({0.0, i <= 1 ? 0 : (i - 1) * 100});
    write_table(L"btLevel", levels);
    // Entry 6 caps the level at 5, although the table goes on to row 6.
    write_config({{6, 5}});
    tovel::data::set_signed_value(tovel::data::active_player_id, 0x01000001);
    auto& pc = tovel::data::player_level_for_write();
    pc.level = 3;
    pc.best_level = 4;
    pc.exp = 250;
    auto info = io.get_level_info();
    EXPECT_EQ(info.player_id, 0x01000001);
    EXPECT_EQ(info.level, 3);
    EXPECT_EQ(info.best_level, 4);
    EXPECT_EQ(info.exp, 250);
    EXPECT_EQ(info.next_exp, 300);
    // 300 - 250 = 50. With 320 the difference would be -20, which is raised to 1.
    EXPECT_EQ(info.exp_needed, 50);
    EXPECT_EQ(info.flag, 1);
    // Past the threshold already: still at least 1 needed.
    tovel::data::player_level_for_write().exp = 320;
    EXPECT_EQ(io.get_level_info().exp_needed, 1);
    // At the cap: no experience figures.
    tovel::data::player_level_for_write().level = 5;
    info = io.get_level_info();
    EXPECT_EQ(info.level, 5);
    EXPECT_EQ(info.exp, 0);
    EXPECT_EQ(info.exp_needed, 0);
}

TEST_F(CampIo, TakeFromAStackAndFromWornEquipment)
{
    const auto herb = data_test::plain_item(0x0A000001, 9);
    const auto sword = data_test::equipment(0x07000001, 7);
    tovel::data::set_signed_value(tovel::data::active_player_id, 0x01000001);
    auto& bag = tovel::data::bag().edit();
    bag.entries = {stack_of(&herb, 5), gear(&sword, 0x01000001, 0), stack_of(&herb, 1)};
    auto r = io.take_from(&bag, 0, 3);
    EXPECT_EQ(r.result, io_t::close);
    EXPECT_EQ(r.count, 3);
    ASSERT_EQ(bag.entries.size(), 3u);
    EXPECT_EQ(bag.entries[0].count, 2);
    // The sword's entry goes and the last herb stack moves from index 2 to 1. An index kept from
    // before such a take names another entry or none.
    r = io.take_from(&bag, 1, 1);
    EXPECT_EQ(r.result, io_t::close);
    EXPECT_EQ(r.count, 1);
    ASSERT_EQ(bag.entries.size(), 2u);
    EXPECT_EQ(bag.entries[1].id, herb.id);
    // Asking for more than a stack holds takes the whole stack.
    r = io.take_from(&bag, 0, 10);
    // The count tells what was really taken, 2 of the 10 asked for; the emptied entry is removed.
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(bag.entries.size(), 1u);
    EXPECT_EQ(io.take_from(&bag, 7, 1).result, io_t::refused);
    EXPECT_FALSE(tovel::data::bag().blob_valid());
}

TEST_F(CampIo, RefineStaysWithinTheLimit)
{
    // Entry 10 sets the highest refinement level, here 20.
    write_config({{10, 20}});
    const auto sword = data_test::equipment(0x07000001, 7);
    const auto herb = data_test::plain_item(0x0A000001, 9);
    auto& bag = tovel::data::bag().edit();
    bag.entries = {gear(&sword, 0, 18), stack_of(&herb, 2)};
    // The cases run on one entry and build on each other: 18 and +5 give 20 with 2 applied, and 17
    // and -40 give 0 with -17 applied. A step stopped wholly by a limit still returns 2, with 0
    // applied, while a delta of 0 returns -1.
    struct case_t {
        std::int32_t delta;
        std::int32_t result, applied, level;
    } cases[] = {
        {0, -1, 0, 18}, {+5, 2, 2, 20}, {+1, 2, 0, 20}, {-3, 2, -3, 17}, {-40, 2, -17, 0}, {-1, 2, 0, 0},
    };
    for (const auto& c : cases) {
        const auto r = io.refine(&bag, 0, c.delta);
        EXPECT_EQ(r.result, c.result) << c.delta;
        EXPECT_EQ(r.count, c.applied) << c.delta;
        EXPECT_EQ(bag.entries[0].level, c.level) << c.delta;
    }
    // The last case left the level at 0, so it can go up but not down; at 20 it is the reverse.
    // can_refine is stricter than refine, which accepts a step at the limit and applies 0.
    EXPECT_FALSE(io.can_refine(&bag, 0, -1));
    EXPECT_TRUE(io.can_refine(&bag, 0, +1));
    bag.entries[0].level = 20;
    EXPECT_FALSE(io.can_refine(&bag, 0, +1));
    EXPECT_TRUE(io.can_refine(&bag, 0, -1));
    // Only equipment is refined.
    EXPECT_FALSE(io.can_refine(&bag, 1, +1));
    EXPECT_EQ(io.refine(&bag, 1, +1).result, io_t::refused);
}

TEST_F(CampIo, TransferBetweenBagAndStorage)
{
    const auto herb = data_test::plain_item(0x0A000001, 9);
    write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{herb});
    const auto* record = tovel::tables::btUnit.find(herb.id);
    ASSERT_TRUE(record);
    auto& bag = tovel::data::bag().edit();
    auto& storage = tovel::data::storage().edit();
    bag.limit = -1;
    storage.limit = -1;
    bag.entries = {stack_of(record, 4)};
    storage.entries.clear();
    // The destination comes first and the source second; the index counts in the source.
    ASSERT_TRUE(io.can_transfer(&storage, &bag, 0));
    EXPECT_EQ(io.transfer(&storage, &bag, 0, 3), io_t::rebuild);
    ASSERT_EQ(storage.entries.size(), 1u);
    EXPECT_EQ(storage.entries[0].count, 3);
    ASSERT_EQ(bag.entries.size(), 1u);
    EXPECT_EQ(bag.entries[0].count, 1);
    EXPECT_FALSE(io.can_transfer(&storage, &bag, 5));
    EXPECT_EQ(io.transfer(&storage, &bag, 5, 1), io_t::refused);
}

TEST_F(CampIo, BattleOnlyQuestionsAnswerNeutrally)
{
    tovel::inputter::state_t state;
    // Menus can ask these questions without first checking for a battle. The answers are a
    // refusal, false, null or zero, while the speed factor stays at 1 and the player counts as
    // free.
    EXPECT_FALSE(io.is_battle());
    EXPECT_FALSE(io.get_battle_flag());
    EXPECT_TRUE(io.is_player_free());
    EXPECT_EQ(io.get_interface(), nullptr);
    EXPECT_EQ(io.get_speed_factor(), 1.0);
    EXPECT_FALSE(io.squeeze_youkai());
    EXPECT_EQ(io.get_underfoot().item.id, 0);
    EXPECT_FALSE(io.has_player());
    EXPECT_EQ(io.start_action(nullptr, state), io_t::refused);
    EXPECT_EQ(io.use_item(0, 0, state), io_t::refused);
    EXPECT_EQ(io.use_skill(nullptr, state), io_t::refused);
    EXPECT_EQ(io.use_item_on(0, state, 0), io_t::refused);
    EXPECT_EQ(io.drop_item(0, nullptr), io_t::refused);
    EXPECT_EQ(io.use_floor_object({}), io_t::refused);
    EXPECT_EQ(io.hand_to_battle(state, 0), io_t::refused);
    EXPECT_FALSE(io.can_throw(0, 0));
    EXPECT_FALSE(io.show_caption(0, nullptr, 0));
    EXPECT_EQ(io.get_targets(nullptr).part, nullptr);
}

TEST_F(CampIo, UsableItemsAndUseInCamp)
{
    tovel::info::skillinf_t heal{};
    // Item and skill are tied by an equal id. The potion shares 0x03000001 with this skill; the
    // refiner has 0x03000002, for which the table holds no skill.
    heal.id = 0x03000001;
    std::int32_t type = 15;
    // The type is written by byte position, four bytes at offset 28, so a change to the record's
    // layout has to be followed here.
    std::memcpy(reinterpret_cast<unsigned char*>(&heal) + 28, &type, 4);
    write_table(L"btSkill", std::vector<tovel::info::skillinf_t>{heal});
    // Usable by the item's use kind: 3 with a property skill (type 15), 2 at once; a use kind
    // without its skill type, or a record that is no item, is not.
    auto potion = data_test::plain_item(0x03000001, 9);
    potion.item.use_code = 3;
    auto plain = data_test::plain_item(0x02000001, 9);
    plain.item.use_code = 2;
    auto rock = data_test::plain_item(0x0A000001, 9);
    auto refiner = data_test::plain_item(0x03000002, 9);
    refiner.item.use_code = 3;
    auto monster = data_test::unit_record(0x02000002, 2);
    auto& bag = tovel::data::bag().edit();
    bag.entries = {stack_of(&potion, 2), stack_of(&plain, 1), stack_of(&rock, 1), stack_of(&refiner, 1),
                   stack_of(&monster, 1)};
    EXPECT_TRUE(io.is_usable_item(0));
    EXPECT_TRUE(io.is_usable_item(1));
    EXPECT_FALSE(io.is_usable_item(2));
    EXPECT_FALSE(io.is_usable_item(3)) << "use kind 3 needs a skill of type 15";
    EXPECT_FALSE(io.is_usable_item(4)) << "a unit kind that is no item";
    EXPECT_EQ(io.is_usable_item_now(0), 1);
    EXPECT_EQ(io.is_usable_item_now(2), 0);
    // One of two is used and the list is rebuilt. Using the last one removes the entry, so a
    // different result closes the menu that stood on it.
    EXPECT_EQ(io.use_in_camp(0, 0, 0, 0), io_t::rebuild);
    EXPECT_EQ(bag.entries[0].count, 1);
    EXPECT_EQ(io.use_in_camp(0, 0, 0, 0), io_t::close_to_above_command);
    EXPECT_EQ(bag.entries.size(), 4u);
    // With the potion gone the entries have moved up by one, so index 1 is now the rock, which
    // cannot be used. Index 9 is past the end.
    EXPECT_EQ(io.use_in_camp(1, 0, 0, 0), io_t::refused);
    EXPECT_EQ(io.use_in_camp(9, 0, 0, 0), io_t::refused);
}

TEST_F(CampIo, SkillLookupIsExact)
{
    std::vector<tovel::info::skillinf_t> skills(2);
    skills[0].id = 0x1000002C;
    skills[1].id = 0x100000A1;
    write_table(L"btSkill", skills);
    ASSERT_TRUE(tovel::camp::find_skill(0x1000002C));
    EXPECT_EQ(tovel::camp::find_skill(0x100000A1)->id, 0x100000A1);
    // One above a known id, then past the last, then zero: a near match must not come back as the
    // skill.
    EXPECT_EQ(tovel::camp::find_skill(0x1000002D), nullptr);
    EXPECT_EQ(tovel::camp::find_skill(0x7FFFFFFF), nullptr);
    EXPECT_EQ(tovel::camp::find_skill(0), nullptr);
}

// The key of a bag entry in the camp's lists: its id, and the wearer for equipment only.
TEST(CampKeys, EntryKeyNamesTheWearerOfEquipmentOnly)
{
    tovel::info::unitinf_t sword = data_test::equipment(0x21000001, 7);
    tovel::info::unitinf_t herb = data_test::plain_item(0x21000002, 5);
    tovel::data::item_t worn(&sword, 2), carried(&herb, 2);
    // Both get the wearer 10, but the herb's key carries 0, so stacks of one item share a key
    // whatever owner is stored.
    worn.owner = 10;
    carried.owner = 10;
    EXPECT_EQ(tovel::camp::entry_key(worn), (std::pair<std::int32_t, std::int32_t>{0x21000001, 10}));
    EXPECT_EQ(tovel::camp::entry_key(carried), (std::pair<std::int32_t, std::int32_t>{0x21000002, 0}));
}

// The key configuration menu stores a key as the key configuration folds it.
TEST(CampKeys, VirtualKeyFoldsRightHandModifiers)
{
    // The right Shift, Ctrl, Alt and Windows keys become the left ones. The left keys and the
    // ordinary ones listed pass unchanged, so folding a folded key again changes nothing.
    const std::pair<std::int32_t, std::uint8_t> cases[] = {
        {0xA1, 0xA0}, {0xA3, 0xA2}, {0xA5, 0xA4}, {0x5C, 0x5B}, {0x41, 0x41}, {0xA0, 0xA0}, {0x5B, 0x5B}, {0x0D, 0x0D},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(tovel::data::KEYCFG::normalise_key(in), out) << in;
}

TEST(CampKeys, JustPressedIsTheRisingEdge)
{
    std::uint8_t now[256] = {}, before[256] = {};
    // The high bit marks a key as down. Down now and up before is a press; down in both is a held
    // key; key 200 is up in both.
    now[0x41] = 0x80;
    EXPECT_TRUE(tovel::camp::key_just_pressed(now, before, 0x41));
    before[0x41] = 0x80;
    EXPECT_FALSE(tovel::camp::key_just_pressed(now, before, 0x41));
    EXPECT_FALSE(tovel::camp::key_just_pressed(now, before, 200));
}

TEST_F(CampIo, ShopCatalogueWithDuplicatesAndTheExpansion)
{
    std::vector<tovel::info::unitinf_t> units = {
        data_test::plain_item(0x0A000002, 9), data_test::plain_item(0x0A000001, 9),
        data_test::plain_item(tovel::camp::expansion_item_id, 1)};
    write_table(L"btUnit", units);
    // The set also names 0 and 0x0A0000FF, which have no record in btUnit and drop out of the
    // stock.
    std::vector<tovel::info::shopinf_t> sets = {{0x10, {0x0A000002, 0x0A000001, 0, 0x0A0000FF}}};
    write_table(L"btShop", sets);
    // 0x10 stands for the set and is replaced by its items. 0x0A000001 comes up three times but is
    // listed once, and 0x7F000009 finds no record. Of the two 0xFF codes, 5 and 3, the limit
    // becomes 5.
    const auto stock = tovel::camp::build_shop_stock({0x10, 0x0A000001, 0x0A000001, 0x7F000009, (std::int32_t)0xFF000005,
                                                      (std::int32_t)0xFF000003},
                                                     0);
    std::vector<std::int32_t> ids;
    for (const auto* r : stock.stock)
        ids.push_back(r->id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{tovel::camp::expansion_item_id, 0x0A000001, 0x0A000002}));
    EXPECT_EQ(stock.expansion_limit, 5);
    ASSERT_TRUE(stock.expansion_record);
    // The stock points at the expansion record it owns, not at the table's, so the stock object
    // has to live as long as this pointer is used.
    EXPECT_EQ(stock.stock[0], stock.expansion_record.get());
    EXPECT_NE(stock.stock[0], tovel::tables::btUnit.find(tovel::camp::expansion_item_id));

    // The trade set table for the other modes; no expansion there.
    write_table(L"btExchange", sets);
    // Mode 2 expands 0x10 from btExchange, and the 0xFF code adds neither a row nor a record.
    const auto trade = tovel::camp::build_shop_stock({0x10, (std::int32_t)0xFF000005}, 2);
    ids.clear();
    for (const auto* r : trade.stock)
        ids.push_back(r->id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{0x0A000001, 0x0A000002}));
    EXPECT_FALSE(trade.expansion_record);
}
