// The battle's side of the menus' data interface without a window: when an interface can be
// made, what it answers with and without a player, and that stale interfaces and bag indices
// outside the bag change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle_view/actor/commands.h"
#include "battle_view/hud/battle_log.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/radar.h"
#include "battle_view/hud/view.h"
#include "battle_view/hud/view_services.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rules_state.h"
#include "battle_view/system/battle_play.h"
#include "battle_view/system/battle_preview.h"
#include "battle_view/system/battle_io.h"
#include "battle_view/system/main_object.h"
#include "battle/system/floor_rows.h"
#include "battle/system/landing.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "camp_io/io.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/passives.h"
#include "data/item_container.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/process/process.h"
#include "foundation/memory/pre_shared.h"
#include "input_audio/input/key_config.h"
#include "script_scene/system_flags.h"
#include "tests/battle_view/system/play_test_support.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;
using camp_io = tovel::camp::io_t;
using tovel::data::item_t;

namespace {

constexpr std::int32_t herb_id = 0x21000001;
constexpr std::int32_t sword_id = 0x22000001;

class BattleIo : public play_test::MainObjectTest {
protected:
    std::wstring scratch_name() const override { return L"battle_io"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        herb = data_test::plain_item(herb_id, 9, 0x81);
        sword = data_test::equipment(sword_id, 7);
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{herb, sword});
        // The sword carries notice passives of kinds 58 and 59 (battle texts 300 and 301).
        write_table(L"btPassive", std::vector<tovel::info::passiveinf_t>{data_test::passive(sword_id, 58, 300.0f),
                                                                          data_test::passive(sword_id, 59, 301.0f)});
        start_battle();
        ASSERT_NE(battle, nullptr);
    }
    // A bag of a herb stack of 3, a sword worn by unit 10 and a single herb.
    void fill_bag()
    {
        item_t herbs(tovel::tables::btUnit.find(herb_id), 2);
        herbs.count = 3;
        item_t worn(tovel::tables::btUnit.find(sword_id), 2);
        worn.owner = 10;
        item_t one(tovel::tables::btUnit.find(herb_id), 2);
        tovel::data::bag().edit().entries = {herbs, worn, one};
    }
    std::vector<item_t> bag_now() { return tovel::data::bag().ensure_decoded().entries; }

    tovel::info::unitinf_t herb{};
    tovel::info::unitinf_t sword{};
};

bool same_bag(const std::vector<item_t>& a, const std::vector<item_t>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!tovel::data::item_equals(a[i], b[i]) || a[i].owner != b[i].owner || a[i].count != b[i].count)
            return false;
    return true;
}

TEST_F(BattleIo, MadeOnlyWhileTheMainObjectLives)
{
    EXPECT_EQ(make_io(), nullptr) << "the battle is being set up: no main object yet";
    make_main();
    const std::uint64_t serial = tovel::battle::logic::rules_state().order_serial;
    auto first = make_io();
    auto second = make_io();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(tovel::battle::logic::rules_state().order_serial, serial + 2) << "every interface advances the serial";
    EXPECT_TRUE(first->is_battle());
    main->remove_self();
    main.reset();
    EXPECT_EQ(make_io(), nullptr) << "the main object is gone";
    end_battle();
    EXPECT_EQ(make_io(), nullptr) << "no battle";
}

TEST_F(BattleIo, WithoutAPlayerTheStoredFiguresShow)
{
    make_main();
    tovel::data::party_condition().edit().hp = 42.0;
    auto io = make_io();
    const auto hp = io->get_hp();
    EXPECT_EQ(hp.current, 0.0);
    EXPECT_EQ(hp.max, 42.0);
    EXPECT_FALSE(io->has_player());
    EXPECT_FALSE(io->is_valet_absent(0x10000002)) << "no companion is called without a player";
}

TEST_F(BattleIo, SavingFollowsTheSystemFlagBeforeTheBattlesOwnSwitch)
{
    make_main();
    auto io = make_io();
    const std::int32_t flag = SystemFlag(1);
    SystemFlag(1) = 0;
    EXPECT_TRUE(io->is_player_free());
    battle->save_disabled = true;
    EXPECT_FALSE(io->is_player_free());
    SystemFlag(1) = 1;
    EXPECT_TRUE(io->is_player_free()) << "the system flag allows saving after the battle disabled it";
    SystemFlag(1) = flag;
}

TEST_F(BattleIo, WithAPlayerItsHitPointsShow)
{
    auto player = add_player();
    make_main();
    auto io = make_io();
    EXPECT_TRUE(io->has_player());
    const auto hp = io->get_hp();
    EXPECT_EQ(hp.max, player->max_hp());
    EXPECT_LE(hp.current, hp.max);
    player->set_hp(0.5);
    EXPECT_EQ(io->get_hp().current, 0.0) << "below one hit point shows none";
}

// Whether a bag entry is marked for throwing and may be thrown is the data interface's answer,
// asked with or without the battle's main object; every ask raises the order serial.
TEST_F(BattleIo, AMarkedThrowIsAThrowableEntryMarkedForThrowing)
{
    add_player();
    fill_bag();
    auto* record = const_cast<tovel::info::unitinf_t*>(tovel::tables::btUnit.find(herb_id));
    ASSERT_NE(record, nullptr);
    const std::int8_t kept = record->appraisal_sign;
    EXPECT_FALSE(battle->can_throw_marked(0)) << "a throwable herb without the mark";
    record->appraisal_sign = std::int8_t(kept | 0x04);
    const auto serial = tovel::battle::logic::rules_state().order_serial;
    EXPECT_TRUE(battle->can_throw_marked(0)) << "without a main object";
    EXPECT_EQ(tovel::battle::logic::rules_state().order_serial, serial + 1);
    make_main();
    EXPECT_TRUE(battle->can_throw_marked(0));
    EXPECT_TRUE(battle->can_throw_marked(2));
    EXPECT_FALSE(battle->can_throw_marked(1)) << "the worn sword";
    EXPECT_FALSE(battle->can_throw_marked(3)) << "past the bag";
    EXPECT_FALSE(battle->can_throw_marked(-1)) << "before the bag";
    record->appraisal_sign = kept;
}

// Every bag operation with an index outside the bag answers its refusal and touches nothing.
TEST_F(BattleIo, IndicesOutsideTheBagChangeNothing)
{
    add_player();
    make_main();
    fill_bag();
    auto io = make_io();
    const auto before = bag_now();
    camp_io::state_t state{};
    for (std::int32_t index : {-1, 3, 1000}) {
        bool stay = true;
        EXPECT_EQ(io->is_usable_item_now(index), 0) << index;
        EXPECT_FALSE(io->is_usable_item(index)) << index;
        EXPECT_FALSE(io->can_drop(index, false)) << index;
        EXPECT_FALSE(io->has_free_cell(index)) << index;
        EXPECT_FALSE(io->can_throw(index, 0)) << index;
        EXPECT_FALSE(io->can_throw_at(index, 2)) << index;
        EXPECT_FALSE(io->is_free_entry(index)) << index;
        EXPECT_FALSE(io->can_equip(index, true)) << index;
        EXPECT_EQ(io->use_in_camp(index, 0, 0, 0), camp_io::refused) << index;
        EXPECT_EQ(io->use_item_on(index, state, 0), camp_io::refused) << index;
        EXPECT_EQ(io->use_item(herb_id, index, state), camp_io::refused) << index;
        EXPECT_EQ(io->drop_item(index, &stay), camp_io::refused) << index;
        EXPECT_TRUE(stay) << index;
        EXPECT_EQ(io->equip(index, 0), camp_io::refused) << index;
        EXPECT_EQ(io->unequip(index), camp_io::refused) << index;
        tovel::camp::underfoot_t below;
        below.item = before[0];
        EXPECT_EQ(io->swap_with_underfoot(below, &stay, index), camp_io::refused) << index;
        EXPECT_TRUE(same_bag(bag_now(), before)) << index;
    }
}

// An item put down from the menu drops onto its cell as every item that appears in play does; a
// worn piece comes off first.
TEST_F(BattleIo, AnItemPutDownDropsOntoItsCell)
{
    tovel::battle::logic::grid_floor_t room(5, 5);
    tovel::battle::logic::floor_cell_t floor_cell;
    floor_cell.kind = 0;
    floor_cell.passable = true;
    floor_cell.room = 1;
    for (std::int32_t y = 1; y <= 3; ++y)
        for (std::int32_t x = 1; x <= 3; ++x)
            room.set(x, y, floor_cell);
    battle->floor_view.cells = &room;
    add_player()->move_to(2, 2);
    make_main();
    fill_bag();
    std::vector<std::pair<std::shared_ptr<tovel::battle::unit::object_t>, double>> landed;
    tovel::battle::set_relocation_hook(*battle, [&landed](const std::shared_ptr<tovel::battle::unit::object_t>& o,
                                                          const std::shared_ptr<void>&, double wait) {
        landed.emplace_back(o, wait);
    });
    auto io = make_io();
    bool stay = true;
    EXPECT_NE(io->drop_item(1, &stay), camp_io::refused);
    tovel::battle::set_relocation_hook(*battle, nullptr);
    EXPECT_FALSE(stay);
    ASSERT_EQ(landed.size(), 1u);
    auto* item = dynamic_cast<tovel::battle::unit::litem_t*>(landed[0].first.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->item.id, sword_id);
    EXPECT_EQ(item->item.owner, 0) << "the piece lies off its wearer";
    EXPECT_EQ(landed[0].second, 0.0);
    EXPECT_EQ(bag_now().size(), 2u);
    battle->floor_view.cells = nullptr;
}

// An interface that outlives the battle's main object refuses every action.
TEST_F(BattleIo, AStaleInterfaceRefusesEveryAction)
{
    add_player();
    make_main();
    fill_bag();
    auto io = make_io();
    main->remove_self();
    main.reset();
    const auto before = bag_now();
    camp_io::state_t state{};
    bool stay = true;
    EXPECT_EQ(io->use_in_camp(0, 0, 0, 0), camp_io::refused);
    EXPECT_EQ(io->use_item_on(0, state, 0), camp_io::refused);
    EXPECT_EQ(io->drop_item(0, &stay), camp_io::refused);
    EXPECT_EQ(io->equip(1, 0), camp_io::refused);
    EXPECT_EQ(io->unequip(1), camp_io::refused);
    EXPECT_EQ(io->start_action(nullptr, state), camp_io::refused);
    EXPECT_EQ(io->pick_up_underfoot(&before[0], &stay), camp_io::refused);
    EXPECT_EQ(io->hand_to_battle(state, 0), camp_io::refused);
    EXPECT_TRUE(stay);
    EXPECT_TRUE(same_bag(bag_now(), before));
    EXPECT_TRUE(io->has_player()) << "queries still answer from the battle";
}

TEST_F(BattleIo, TakingOffCostsNoTurn)
{
    add_player();
    make_main();
    fill_bag();
    auto io = make_io();
    const std::int32_t turns = battle->pc_turns;
    EXPECT_EQ(io->unequip(1), camp_io::close);
    EXPECT_EQ(bag_now()[1].owner, 0);
    EXPECT_EQ(battle->pc_turns, turns);
}

TEST_F(BattleIo, TheSharedSlotsReadOnlyTheGameData)
{
    make_main();
    fill_bag();
    auto io = make_io();
    item_t extra(&herb, 2);
    EXPECT_TRUE(io->can_add_to_bag(&extra));
    item_t worn(&sword, 2);
    worn.owner = 10;
    EXPECT_FALSE(io->can_add_to_bag(&worn)) << "worn equipment does not go into the bag";
    const auto taken = io->take_from(&tovel::data::bag().edit(), 0, 2);
    EXPECT_EQ(taken.result, camp_io::close);
    EXPECT_EQ(taken.count, 2);
    EXPECT_EQ(bag_now()[0].count, 1) << "two of the stack of three were split off";
}

} // namespace

namespace {

std::vector<std::pair<std::int32_t, std::int32_t>> opened_facilities;
// The camp the last facility opened, while it runs.
std::shared_ptr<int> running_camp;

std::shared_ptr<void> record_facility(std::int32_t kind, std::int32_t index)
{
    opened_facilities.push_back({kind, index});
    running_camp = kind == 1 || kind == 10 ? std::make_shared<int>(kind) : nullptr;
    return running_camp;
}

} // namespace

TEST_F(BattleIo, TheMenuKeysOpenTheCampsBattleMenuAndShortcuts)
{
    add_player();
    make_main();
    auto& hooks = tovel::camp::battle_hooks();
    const auto saved = hooks.open_camp_facility;
    opened_facilities.clear();
    tovel::core::frame_record_t record;
    record.input_enabled = 1;
    record.accept_input = 1;

    hooks.open_camp_facility = nullptr;
    main->open_battle_menu(record);
    EXPECT_TRUE(main->menu_missing_logged) << "without the camp the key opens nothing and says so once";
    EXPECT_FALSE(main->latch_suppressed);

    hooks.open_camp_facility = &record_facility;
    main->repeat_latch = true;
    main->open_battle_menu(record);
    EXPECT_FALSE(main->repeat_latch);
    EXPECT_TRUE(main->latch_suppressed) << "the next repeated input after the menu is swallowed";
    // The camp's menus hold the battle while they run: it latches none of their keys (the Return
    // that confirms an item there would be an attack afterwards) and takes no command.
    EXPECT_TRUE(main->is_busy()) << "the battle menu is not among the battle's open menus";
    running_camp.reset();
    EXPECT_FALSE(main->is_busy()) << "the closed camp still holds the battle";
    EXPECT_TRUE(main->open_camp_menu(record, 10, 3));
    EXPECT_TRUE(main->is_busy()) << "the shortcut's menu is not among the battle's open menus";
    running_camp.reset();
    main->latch_suppressed = false;
    EXPECT_FALSE(main->open_camp_menu(record, 4, 0)) << "a facility that did not open";
    EXPECT_FALSE(main->latch_suppressed) << "only set again when a menu opened";
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{1, 0}, {10, 3}, {4, 0}};
    EXPECT_EQ(opened_facilities, expected);
    hooks.open_camp_facility = saved;
}

// A swap whose pick-up fails leaves the bag exactly as it was, its limit too; with room it goes
// through and the bag entry lies where the picked item lay.
TEST_F(BattleIo, AFailedSwapLeavesTheBagAsItWas)
{
    auto player = add_player();
    make_main();
    fill_bag();
    const tovel::info::unitinf_t* sword_row = tovel::tables::btUnit.find(sword_id);
    ASSERT_NE(sword_row, nullptr);
    item_t lying(sword_row, 2);
    ASSERT_NE(battle->add_item(*sword_row, {player->x, player->z}, 6, lying), nullptr);
    auto io = make_io();
    const tovel::camp::underfoot_t below = io->get_underfoot();
    ASSERT_EQ(below.item.id, sword_id);

    tovel::data::bag().edit().limit = 2;
    const auto before = bag_now();
    bool stay = true;
    EXPECT_EQ(io->swap_with_underfoot(below, &stay, 0), camp_io::refused) << "the bag takes nothing more";
    EXPECT_TRUE(stay);
    EXPECT_TRUE(same_bag(bag_now(), before));
    EXPECT_EQ(tovel::data::bag().ensure_decoded().limit, 2);
    EXPECT_EQ(io->get_underfoot().item.id, sword_id) << "the floor item stays where it lies";

    tovel::data::bag().edit().limit = 10;
    EXPECT_EQ(io->swap_with_underfoot(below, &stay, 0), camp_io::close_to_command);
    EXPECT_FALSE(stay);
    const auto after = bag_now();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after.back().id, sword_id) << "the floor item went into the bag";
    EXPECT_EQ(io->get_underfoot().item.id, herb_id) << "the bag entry lies in its place";
    EXPECT_EQ(io->get_underfoot().item.count, 3);
}

// Notice passives name a battle text while their conditions on what unit 10 wears hold.
TEST_F(BattleIo, EquipNoticesFollowWhatUnitTenWears)
{
    tovel::data::set_signed_value(tovel::data::active_player_id, 10);
    add_player();
    make_main();
    fill_bag();
    tovel::data::on_items_changed();
    auto io = std::static_pointer_cast<io_t>(make_io());
    ASSERT_TRUE(battle->get_player()->has_passive(tovel::info::passive::fixed_attack)) << "the worn sword's passives reach the player";
    EXPECT_EQ(io->equip_notice_text(), 300) << "kind 58 first";
    EXPECT_EQ(io->notice_text_of_kind(59), 301);
    EXPECT_EQ(io->unequip(1), camp_io::close);
    tovel::data::on_items_changed();
    EXPECT_EQ(io->equip_notice_text(), 0) << "taken off, the sword's passives are gone";
}

// The radar handle: one while any menu holds it, a new one after all are released.
TEST_F(BattleIo, TheRadarHandleIsSharedWhileHeld)
{
    make_main();
    auto io = make_io();
    auto first = io->squeeze_youkai();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(io->squeeze_youkai(), first) << "a second menu holds the same handle";
    first.reset();
    const auto* battle_io = static_cast<const io_t*>(io.get());
    EXPECT_TRUE(battle_io->radar_cache.expired()) << "the last holder released it";
    auto again = io->squeeze_youkai();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(battle_io->radar_cache.lock() == again);
}

// The targeting scope lives as long as the menu's handle.
TEST_F(BattleIo, TheTargetingScopeEndsWithItsHandle)
{
    battle->register_unit(add_player(), 1);
    make_main();
    auto io = make_io();
    EXPECT_EQ(tovel::battle::logic::current_relation_context().kind, 0);
    {
        auto scope = io->get_floor_view();
        ASSERT_NE(scope.first, nullptr);
        const auto& context = tovel::battle::logic::current_relation_context();
        EXPECT_EQ(context.kind, 1);
        EXPECT_EQ(context.cells.size(), 1u) << "the player's one cell";
    }
    EXPECT_EQ(tovel::battle::logic::current_relation_context().kind, 0) << "released with the handle";
}

// Without a player there is nothing to preview or mark.
TEST_F(BattleIo, WithoutAPlayerNoPreviewShows)
{
    make_main();
    auto io = make_io();
    tovel::info::skillinf_t skill{};
    skill.id = 0x22000001;
    const auto plain = io->get_targets(&skill);
    EXPECT_EQ(plain.part, nullptr);
    EXPECT_EQ(plain.flag, 0);
    const tovel::info::skillinf_t* own = nullptr;
    EXPECT_EQ(io->get_targets_of(&skill, own).part, nullptr);
    EXPECT_EQ(io->get_targets(nullptr).part, nullptr);
    EXPECT_EQ(io->get_room_of_player().first, nullptr);
}

// The arrow of a thrown skill: shortened by the facing, capped for a short throw.
TEST(BattlePreviewArrow, FollowsTheFacingAndTheThrowLength)
{
    struct case_t {
        std::int32_t d;
        float s;
        float expected_x, expected_y;
    };
    // Reach 10 from (5, 5): a long throw (s = 2) loses 0.15 cells, a short one (s = 0.5) 0.9.
    const case_t cases[] = {
        {0, 2.0f, 5.0f, 5.0f - 9.85f * 0.8f}, // up: four fifths
        {4, 2.0f, 5.0f, 5.0f + 9.85f * 1.2f}, // down: six fifths
        {2, 2.0f, 5.0f + 9.85f, 5.0f},        // right: unchanged
        {0, 0.5f, 5.0f, 1.0f},                // short, up: at most 4
        {4, 0.5f, 5.0f, 8.75f},               // short, down: at most 3.75
        {1, 0.5f, 9.0f, 1.0f},                // short, up-right: at most 4
        {5, 0.5f, 1.25f, 8.75f},              // short, down-left: at most 3.75
    };
    for (const case_t& c : cases) {
        const preview_arrow_t a = throw_arrow(5, 5, c.d, 10.0f, c.s);
        EXPECT_NEAR(a.end[0], c.expected_x, 1e-4) << c.d << " " << c.s;
        EXPECT_NEAR(a.end[1], c.expected_y, 1e-4) << c.d << " " << c.s;
        EXPECT_FLOAT_EQ(a.end[2], 3.75f);
        EXPECT_FLOAT_EQ(a.start[2], c.s < 1.0f ? 3.75f : 7.5f);
    }
    EXPECT_FLOAT_EQ(throw_arrow(0, 0, 2, 5.0f, 0.0f).arc, 0.01f) << "the arc never falls below a hundredth";
}

// Equipment that locks on when worn stays free while the player's character (unit 10) guards its
// equipment; before the player unit stands, the character's stored passives tell.
TEST_F(BattleIo, TheEquipmentGuardOfThePlayersCharacter)
{
    make_main();
    EXPECT_FALSE(std::static_pointer_cast<io_t>(make_io())->player_guards_equipment());
    main->remove_self();
    main.reset();
    end_battle();
    write_table(L"btPassive",
                std::vector<tovel::info::passiveinf_t>{
                    data_test::passive(10, std::int32_t(tovel::info::passive::equipment_guard))});
    battle = play_test::start_test_battle();
    ASSERT_NE(battle, nullptr);
    make_main();
    EXPECT_TRUE(std::static_pointer_cast<io_t>(make_io())->player_guards_equipment());
}

// The steps before a menu's item use: an appraisal tool makes the chosen item known, and its roll
// (btConfig 76) the rest of the bag, which the action then presents as such; a change tool names
// both items; equipment takes no step.
TEST_F(BattleIo, ItemUseStepsFollowTheUseCode)
{
    struct case_t {
        const char* name;
        float chance; // btConfig 76; negative: absent
        std::int32_t use_code;
        bool equipment;
        bool with_a, with_b;
        std::size_t appraised;
        bool whole_bag, change;
        std::uint32_t other_state; // the unchosen unknown item's appraisal state afterwards
    };
    const case_t cases[] = {
        {"appraisal without a roll", -1.0f, 1, false, false, true, 1, false, false, 1},
        {"appraisal with a sure roll", 1.0f, 1, false, false, true, 2, true, false, 2},
        {"appraisal without a chosen item", 1.0f, 1, false, false, false, 0, false, false, 1},
        {"equipment of the same use code", 1.0f, 1, true, false, true, 0, false, false, 1},
        {"change", -1.0f, 3, false, true, true, 0, false, true, 1},
        {"change without its first item", -1.0f, 3, false, false, true, 0, false, false, 1},
        {"another use", 1.0f, 2, false, true, true, 0, false, false, 1},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        end_battle();
        write_config({}, c.chance < 0.0f ? std::map<int, float>{} : std::map<int, float>{{76, c.chance}});
        battle = play_test::start_test_battle();
        ASSERT_NE(battle, nullptr);
        main.reset();
        add_player();
        make_main();
        tovel::info::unitinf_t tool = c.equipment ? data_test::equipment(0x21000050, 7) : data_test::plain_item(0x21000050, 9);
        tool.item.use_code = c.use_code;
        tovel::info::unitinf_t mystery = data_test::plain_item(0x21000051, 9, 0x00);
        tovel::info::unitinf_t other = data_test::plain_item(0x21000052, 9, 0x00);
        item_t used(&tool, 2);
        if (c.equipment)
            used.flags |= 0x01;
        tovel::data::bag().edit().entries = {item_t(&mystery, 1), item_t(&other, 1)};
        const item_t a = bag_now()[1];
        const item_t b = bag_now()[0];
        auto io = make_io();
        auto* battle_io = static_cast<io_t*>(io.get());
        tovel::info::skillinf_t use_record{};
        use_record.id = 0x21000050;
        use_record.presentation_id = 0x23000003;
        tovel::battle::logic::action_context_t context{};
        context.record = &use_record;
        const io_t::item_use_note_t note =
            battle_io->item_use_steps(used, c.with_a ? &a : nullptr, c.with_b ? &b : nullptr, &context);
        EXPECT_EQ(note.appraised.size(), c.appraised);
        // The whole bag's appraisal plays its own presentation through a copy the action owns.
        ASSERT_NE(context.record, nullptr);
        EXPECT_EQ(context.record != &use_record, c.whole_bag);
        EXPECT_EQ(context.record->presentation_id, c.whole_bag ? 0x23000009 : 0x23000003);
        EXPECT_EQ(context.record->id, use_record.id);
        EXPECT_EQ(context.owned_records.size(), c.whole_bag ? 1u : 0u);
        EXPECT_EQ(use_record.presentation_id, 0x23000003) << "the table's record stays as it was";
        EXPECT_EQ(note.whole_bag, c.whole_bag);
        EXPECT_EQ(note.change, c.change);
        const auto after = bag_now();
        const bool chosen_known = c.use_code == 1 && c.with_b && !c.equipment;
        EXPECT_EQ((after[0].flags >> 3) & 3, chosen_known ? 2u : 1u);
        EXPECT_EQ((after[1].flags >> 3) & 3, c.other_state);
        for (const auto& [id, item] : note.appraised)
            EXPECT_EQ((item.flags >> 3) & 3, 2u) << "the log names the item as now known";
        battle_io->tell_item_use(note);
    }
}

using play_test::headless_view_t;

// While a menu holds the radar handle the corner radar is off and the log ticker narrowed beside
// the menu; the last release brings both back.
TEST_F(BattleIo, TheRadarHandleSwitchesTheRadarAndNarrowsTheLog)
{
    make_main();
    headless_view_t screen(*battle);
    tovel::Interface::cockpit_t& cockpit = *screen.view->cockpit;
    cockpit.set_radar_mode(2);
    tovel::Interface::reset_narrowing_token();
    auto io = make_io();
    auto first = io->squeeze_youkai();
    auto second = io->squeeze_youkai();
    EXPECT_EQ(first, second);
    EXPECT_EQ(cockpit.radar->mode, 1) << "the corner radar is off while a menu is open";
    EXPECT_NE(tovel::Interface::live_narrowing_token(), nullptr);
    first.reset();
    EXPECT_EQ(cockpit.radar->mode, 1) << "another menu still holds its handle";
    second.reset();
    EXPECT_EQ(cockpit.radar->mode, 2) << "back in the corner";
    EXPECT_EQ(tovel::Interface::live_narrowing_token(), nullptr) << "the ticker widens again";
    cockpit.set_radar_mode(3);
    auto whole = io->squeeze_youkai();
    EXPECT_EQ(cockpit.radar->mode, 3) << "only the corner radar makes way";
}

// The radar shows from the battle's start in the mode the player left it in (stored 0 shows the
// corner), and a mode given later reaches the radar at once.
TEST_F(BattleIo, TheRadarComesUpInTheStoredMode)
{
    struct case_t {
        int32_t stored, shown;
    };
    for (const case_t c : {case_t{3, 3}, case_t{0, 2}, case_t{1, 1}}) {
        end_battle();
        battle = play_test::start_test_battle();
        ASSERT_NE(battle, nullptr);
        add_player();
        headless_view_t screen(*battle);
        tovel::data::set_signed_value(5, c.stored);
        begin(battle);
        tovel::Interface::cockpit_t& cockpit = *screen.view->cockpit;
        ASSERT_NE(cockpit.radar, nullptr) << "stored " << c.stored;
        EXPECT_EQ(cockpit.radar->mode, c.shown) << "stored " << c.stored;
        EXPECT_EQ(show_radar_mode(*battle, next_radar_mode(c.shown, 1)), next_radar_mode(c.shown, 1));
        EXPECT_EQ(cockpit.radar->mode, next_radar_mode(c.shown, 1));
        main.reset();
        end_battle();
    }
}

// Menu captions: the newest live menu's text shows, under the floor's name; an empty text keeps the
// caption before, an owner gone drops its entry at the next caption, a reset keeps only the new
// entry.
TEST_F(BattleIo, CaptionsFollowTheNewestLiveMenu)
{
    end_battle();
    write_texts(L"btText", {{0, {{40, {"Items"}}, {41, {"Skills"}}}}});
    battle = play_test::start_test_battle();
    ASSERT_NE(battle, nullptr);
    make_main();
    std::vector<std::string> notes;
    main->trace = [&](const std::string& event) { notes.push_back(event); };
    auto io = make_io();
    auto* battle_io = static_cast<io_t*>(io.get());
    auto items = std::make_shared<int>(0);
    auto skills = std::make_shared<int>(0);
    auto shown = [&] { return notes.empty() ? std::string() : notes.back(); };

    EXPECT_FALSE(io->show_caption(40, nullptr, 0)) << "a caption needs its menu";
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(io->show_caption(40, items, 0));
    EXPECT_TRUE(io->show_caption(41, skills, 0));
    EXPECT_EQ(shown(), "caption \"\" \"Skills\"");
    EXPECT_TRUE(io->show_caption(0, items, 0));
    EXPECT_EQ(battle_io->caption_stack.size(), 2u) << "an empty text pushes nothing";
    EXPECT_EQ(shown(), "caption \"\" \"Skills\"") << "the newest live caption shows again";
    skills.reset();
    EXPECT_TRUE(io->show_caption(0, items, 0));
    EXPECT_EQ(battle_io->caption_stack.size(), 1u) << "the closed menu's caption went";
    EXPECT_EQ(shown(), "caption \"\" \"Items\"");
    EXPECT_TRUE(io->show_caption(0, items, 1));
    ASSERT_EQ(battle_io->caption_stack.size(), 1u) << "a reset keeps the new entry, empty as it is";
    EXPECT_TRUE(battle_io->caption_stack.front().text.view().empty());
    items.reset();
    auto other = std::make_shared<int>(0);
    EXPECT_TRUE(io->show_caption(0, other, 0));
    EXPECT_TRUE(battle_io->caption_stack.empty());
    EXPECT_EQ(shown(), "caption \"\" \"\"") << "with every menu gone the given empty text shows";
}

// A log line of a menu waits for what the battle presents and carries the action serial.
TEST_F(BattleIo, AMenusLogLineCarriesTheActionSerial)
{
    make_main();
    headless_view_t screen(*battle);
    std::vector<std::string> notes;
    main->trace = [&](const std::string& event) { notes.push_back(event); };
    auto io = make_io();
    const std::uint64_t serial = tovel::battle::logic::rules_state().order_serial;
    io->gather_presentation(tovel::shared_wstring(L"Moved to storage."));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "log " + std::to_string(serial) + " \"Moved to storage.\"");
    EXPECT_FALSE(screen.view->get_shared_state()->empty()) << "queued on the view";
}

// Putting on equipment makes the floor's items of its id known: each is told to the player by its
// footer's new name (and in the trace); items of other ids, and known ones, stay as they are.
TEST_F(BattleIo, EquippingIdentifiesTheFloorItemsOfItsIdInTheirFooters)
{
    add_player();
    make_main();
    headless_view_t screen(*battle);
    std::vector<std::string> notes;
    main->trace = [&](const std::string& event) { notes.push_back(event); };
    tovel::data::bag().edit().entries = {item_t(tovel::tables::btUnit.find(sword_id), 2)};
    const tovel::info::unitinf_t* sword_row = tovel::tables::btUnit.find(sword_id);
    const tovel::info::unitinf_t* herb_row = tovel::tables::btUnit.find(herb_id);
    auto unknown_sword = battle->add_item(*sword_row, {5, 3}, 6, item_t(sword_row, 1));
    auto known_sword = battle->add_item(*sword_row, {6, 3}, 6, item_t(sword_row, 2));
    auto unknown_herb = battle->add_item(*herb_row, {7, 3}, 6, item_t(herb_row, 1));
    ASSERT_TRUE(unknown_sword && known_sword && unknown_herb);
    // The footers the view plays, by unit (with the view's trace on, commands name what they do).
    std::vector<std::int32_t> footers;
    tovel::Interface::view_services().trace = [](const std::string&) {};
    screen.view->get_shared_state()->on_start = [&](const tovel::driver::node_t& node) {
        const auto* command = dynamic_cast<const tovel::Interface::command_t*>(&node);
        const auto* actor = dynamic_cast<const tovel::Interface::has_actor_t*>(&node);
        if (command && actor && command->args.find("footer_text") != std::string::npos)
            footers.push_back(std::int32_t(actor->unit));
    };
    auto io = make_io();
    EXPECT_EQ(io->equip(0, 0), camp_io::close_all);
    screen.view->get_shared_state()->on_start = nullptr;
    tovel::Interface::reset_view_services();

    auto state = [](const auto& floor_item) { return (floor_item->item.flags >> 3) & 3; };
    EXPECT_EQ(state(unknown_sword), 2u) << "known now";
    EXPECT_EQ(state(known_sword), 2u);
    EXPECT_EQ(state(unknown_herb), 1u) << "another id stays unknown";
    EXPECT_EQ(footers, std::vector<std::int32_t>{unknown_sword->serial}) << "one footer, for the item identified";
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "identified 0x22000001 at (5,3)"), 1) << ::testing::PrintToString(notes);
}

// Taking a floor item that grants passives by its possession into the bag tells the party's items
// changed, so the passives are worked out again; a plain item does not.
TEST_F(BattleIo, TakingAPossessionItemOffTheFloorTellsTheItemsChanged)
{
    add_player();
    const tovel::info::unitinf_t* herb_row = tovel::tables::btUnit.find(herb_id);
    ASSERT_NE(herb_row, nullptr);
    tovel::info::unitinf_t charm = *herb_row;
    charm.item_flags |= 0x40;
    auto plain = battle->add_item(*herb_row, {5, 3}, 6, item_t(herb_row, 2));
    auto possessed = battle->add_item(charm, {6, 3}, 6, item_t(&charm, 2));
    ASSERT_TRUE(plain && possessed);
    const std::int32_t before = tovel::data::item_state_generation();
    ASSERT_GE(battle->take_floor_item(*plain), 0);
    EXPECT_EQ(tovel::data::item_state_generation(), before) << "a plain item";
    ASSERT_GE(battle->take_floor_item(*possessed), 0);
    EXPECT_NE(tovel::data::item_state_generation(), before) << "an item that grants passives by possession";
}

// The dungeon flag the floor's set-up gives stays until the battle is released; the set-up reads
// the dungeon's kind and depth from its serial when asked to.
TEST_F(BattleIo, TheDungeonFlagComesWithTheFloor)
{
    auto row = [](std::int32_t id, std::int32_t serial) {
        tovel::info::floorinf_t f{};
        f.id = id;
        f.serial = serial;
        return f;
    };
    end_battle();
    write_table(L"btFloorMarovel", std::vector<tovel::info::floorinf_t>{row(0x10, 0x25100008), row(0x20, 0x25100009),
                                                                         row(0x30, 0x2510000A), row(0x40, 0x25000001)});
    battle = play_test::start_test_battle();
    ASSERT_NE(battle, nullptr);
    make_main();
    auto io = make_io();
    struct case_t {
        std::int32_t id;
        bool detect;
        bool flag;
        std::int32_t serial; // 0: no floor
        std::int32_t kind, rank;
    };
    const case_t cases[] = {
        {0x10, true, false, 0x25100008, 1, 1},  // the first dungeon, first depth
        {0x25100009, true, true, 0x25100009, 1, 2},
        {0x30, true, false, 0x2510000A, 3, 3},
        {0x30, false, true, 0x2510000A, 0, 0},  // not detected: an ordinary floor
        {0x40, true, false, 0x25000001, 0, 0},  // a serial of no dungeon kind
        {0x99, true, true, 0, 0, 0},            // no floor: the settings stay, nothing is entered
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.id);
        tovel::data::set_signed_value(7, 0);
        EXPECT_EQ(init_floor(c.id, c.detect, 7, c.flag, 0), c.serial);
        const auto& g = tovel::data::dungeon_globals();
        EXPECT_EQ(g.dungeon_kind, c.kind);
        EXPECT_EQ(g.maze_rank, c.rank);
        EXPECT_EQ(g.floor_argument, 7);
        EXPECT_EQ(io->get_battle_flag(), c.flag);
        if (c.serial != 0)
            EXPECT_NE(tovel::data::signed_value_at(7), 0) << "the floor became the current one";
        else
            EXPECT_EQ(tovel::data::signed_value_at(7), 0);
    }
    tovel::data::reset_dungeon_globals();
    EXPECT_FALSE(io->get_battle_flag());
}

// A skill's description is its second text; a companion's skill (kind 75) keeps it while no
// companion of the battle carries the skill; a skill with a name only has none.
TEST_F(BattleIo, ASkillTellsItsSecondText)
{
    tovel::info::skillinf_t plain{};
    plain.id = 0x22000070;
    tovel::info::skillinf_t companion{};
    companion.id = 0x22000071;
    const std::int32_t kind = 75;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&companion) + 28, &kind, sizeof kind);
    end_battle();
    write_table(L"btSkill", std::vector<tovel::info::skillinf_t>{plain, companion});
    write_texts(L"btText", {{1,
                             {{0x22000070, {"Cut", "Cuts once."}},
                              {0x22000071, {"Call", "Calls help.", "Called", "Helps at once."}},
                              {0x22000072, {"Lone"}}}}});
    battle = play_test::start_test_battle();
    ASSERT_NE(battle, nullptr);
    add_player();
    make_main();
    auto io = make_io();
    EXPECT_EQ(std::wstring(io->get_name_text(0x22000070, &plain).view()), L"Cuts once.");
    EXPECT_EQ(std::wstring(io->get_name_text(0x22000071, &companion).view()), L"Calls help.")
        << "no companion carries the skill";
    EXPECT_TRUE(io->get_name_text(0x22000072, nullptr).view().empty()) << "a name only";
}

namespace {

// The companion-gate skill (kind 55 reaching the remembered formation) is usable only while the
// remembered formation holds exactly the active companions: same count, every one present.
TEST_F(BattleIo, TheCompanionGateSkillNeedsTheFormationOfTheActiveCompanions)
{
    tovel::info::skillinf_t gate{};
    gate.id = 0x22000090;
    const std::int32_t kind = 55, reach = 0x220000FB;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&gate) + 28, &kind, sizeof kind);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&gate) + 32, &reach, sizeof reach);
    add_player();
    make_main();
    auto io = make_io();
    struct case_t {
        bool mark;
        std::vector<std::int32_t> formation, active;
        bool usable;
    };
    const case_t cases[] = {
        {true, {0x10000010, 0x10000011}, {0x10000010, 0x10000011}, true},
        {false, {0x10000010}, {0x10000010}, false},
        {true, {0x10000010, 0x10000011}, {0x10000010}, false},
        {true, {0x10000010, 0x10000012}, {0x10000010, 0x10000011}, false},
    };
    for (const case_t& c : cases) {
        tovel::data::dungeon_run_t& run = tovel::data::dungeon_record().edit();
        run.repos_mark = c.mark;
        run.pair_map.clear();
        for (std::int32_t id : c.formation)
            run.pair_map[id] = {};
        tovel::data::active_valets().edit() = std::set<std::int32_t>(c.active.begin(), c.active.end());
        EXPECT_EQ(io->can_use_skill(&gate), c.usable) << c.mark << " " << c.formation.size() << " " << c.active.size();
    }
}

// The menus and the skill keys ask the player's test with the party's costs: a skill the MP cannot
// pay for is refused, unless the battle's difficulty waives MP, the waiver the charge reads.
TEST_F(BattleIo, TheMenusRefuseASkillTheMpCannotPayForUnlessTheDifficultyWaivesIt)
{
    tovel::info::skillinf_t five{};
    five.id = 0x22000091;
    reinterpret_cast<std::uint8_t*>(&five)[4] = 5;
    tovel::info::skillinf_t all_mp = five;
    reinterpret_cast<std::uint8_t*>(&all_mp)[4] = std::uint8_t(std::int8_t(-5));
    add_player();
    make_main();
    auto io = make_io();
    tovel::data::set_signed_value(tovel::data::party_mp_max, 20);
    tovel::info::difficultyinf_t waiving{};
    waiving.difficulty_flags = 0x02;
    const tovel::info::difficultyinf_t* plain = battle->difficulty;
    ASSERT_FALSE(battle->waives(system_t::waive_mp_cost));
    struct case_t {
        std::int32_t mp;
        const tovel::info::skillinf_t* skill;
        const tovel::info::difficultyinf_t* difficulty;
        bool usable;
    };
    const case_t cases[] = {
        {4, &five, nullptr, false},   {5, &five, nullptr, true},     {4, &all_mp, nullptr, false},
        {9, &all_mp, nullptr, true},  {0, &five, &waiving, true},    {0, &all_mp, &waiving, true},
    };
    for (const case_t& c : cases) {
        battle->set_difficulty(c.difficulty ? c.difficulty : plain);
        tovel::battle::unit::set_party_mp(c.mp);
        EXPECT_EQ(io->can_use_skill(c.skill), c.usable)
            << "mp " << c.mp << " code " << int(std::int8_t(reinterpret_cast<const std::uint8_t*>(c.skill)[4]))
            << (c.difficulty ? " waived" : "");
    }
    battle->set_difficulty(plain);
}

} // namespace
