// Items knocked out of the bag: the number dropped, a limit of 0 dropping nothing, a floor
// without landing cells leaving the bag as it was, worn equipment kept, and equipment taken off
// or knocked off its wearer.
#include "tests/battle/effect_test_support.h"

#include "battle/act/action.h"
#include "battle/logic/item_drops.h"
#include "battle/unit/lower.h"
#include "data/game_state.h"
#include "data/item.h"
#include "tests/battle/rules_test_support.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace data = tovel::data;

namespace {

// Runs three effects that part the player from his items and compares the bag, the floor and the
// action's drop list, so that an item neither vanishes nor appears twice. The bag is shared data
// outside the battle, and each test replaces its entries as a whole. A test that expects items to
// land calls `open_floor` first; without it there is no landing cell.
constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t herb = 0x21000101;
constexpr int32_t salt = 0x21000102;
constexpr int32_t blade = 0x21000201;

// Kind 7 is equipment and does not stack; kind 6 stacks up to 9.
info::unitinf_t item_record(int32_t id, int32_t kind)
{
    info::unitinf_t r = unit_record(id, kind);
    r.kind = kind;
    r.base_id = kind == 7 ? 0x21000030 : 0x21000020;
    r.item.stack_limit = kind == 6 ? 9 : 1;
    return r;
}

// The record is looked up in btUnit, so the table must be written first. Equipment takes only
// `owner` and other items only `count`; the argument that does not apply is dropped without
// notice. Owner 0 means nobody wears it.
data::item_t bag_item(int32_t id, int32_t count, int32_t owner = 0)
{
    data::item_t e(tovel::tables::btUnit.find(id), 2);
    if (e.is_equipment())
        e.owner = owner;
    else
        e.count = count;
    return e;
}

class Drops : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe), item_record(herb, 6),
                                                 item_record(salt, 6), item_record(blade, 7)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        player = place(make_player(hero, 2, 2));
        enemy = place(make_enemy(foe, 1, 0x0100));
        data::bag().edit().limit = 20;
    }
    // The open cells run from 1 to 5 both ways, so the player at (2, 2) has all eight neighbours
    // free of walls.
    void open_floor()
    {
        lay_floor({"#######", "#aaaaa#", "#aaaaa#", "#aaaaa#", "#aaaaa#", "#aaaaa#", "#######"});
    }
    // The enemy acts and the player is the target. `lo` and `hi` are the bounds of the number
    // dropped. The action is made apart from `parts`, which ends with this call, because the
    // caller still reads its drop list.
    std::unique_ptr<act::action_t> knock(int32_t lo, int32_t hi, bool& result)
    {
        info::skillinf_t row = effect_record(0x22000800, 32);
        put_int(row, 32, lo);
        put_int(row, 36, hi);
        put_int(row, 40, 0);
        auto order = std::make_unique<act::action_t>();
        action_parts_t parts(enemy);
        drop_items_t effect(*order, parts.user, &parts.shared, parts.context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, player);
        act::subject_t subject;
        // Set by hand because `apply` is called directly here, without the steps that would have
        // filled the subject in.
        subject.hit_state = 2;
        result = effect.apply(subject, t);
        return order;
    }
    size_t floor_items()
    {
        size_t n = 0;
        for (const auto& e : battle_->cell_index.entries())
            n += dynamic_cast<tovel::battle::unit::litem_t*>(e.object.get()) != nullptr;
        return n;
    }
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
    std::shared_ptr<tovel::battle::unit::enemy_unit_t> enemy;
};

} // namespace

TEST_F(Drops, NoLandingCellLeavesTheBagAsItWas)
{
    data::bag().edit().entries = {bag_item(herb, 3), bag_item(salt, 1), bag_item(blade, 1)};
    bool result = false;
    auto order = knock(2, 2, result);
    // True although nothing fell, so the result can't be used to tell whether the bag changed.
    EXPECT_TRUE(result);
    EXPECT_EQ(data::bag().get().entries.size(), 3u);
    EXPECT_EQ(order->drops, nullptr);
    EXPECT_TRUE(order->suborders.empty());
}

TEST_F(Drops, NumberDroppedAndWornEquipmentKept)
{
    open_floor();
    struct case_t {
        int32_t lo, hi;
        size_t dropped;
    } cases[] = {{2, 2, 2}, {0, 0, 3}, {-1, -1, 3}, {9, 9, 3}}; // 0 or less: no limit
    // Three of the four entries may fall, as the blade is worn. A limit of 2 leaves two entries; 9
    // is more than there is and drops three, the same as 0 or -1.
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.lo);
        // All cases share one battle, so the items dropped by the case before would be counted
        // again without this.
        battle_->cell_index = {};
        data::bag().edit().entries = {bag_item(herb, 3), bag_item(salt, 1), bag_item(blade, 1, hero),
                                      bag_item(herb, 2)};
        bool result = false;
        auto order = knock(c.lo, c.hi, result);
        EXPECT_TRUE(result);
        EXPECT_EQ(floor_items(), c.dropped);
        EXPECT_EQ(data::bag().get().entries.size(), 4u - c.dropped);
        EXPECT_EQ(order->drops ? order->drops->items.size() : 0u, c.dropped);
        bool worn_kept = false;
        for (const data::item_t& e : data::bag().get().entries)
            worn_kept = worn_kept || (e.id == blade && e.owner == hero);
        EXPECT_TRUE(worn_kept);
    }
}

TEST_F(Drops, UnequipNeverTakesOffALockedPiece)
{
    data::item_t locked = bag_item(blade, 1, hero);
    locked.flags |= 0x20;
    data::bag().edit().entries = {locked};
    info::skillinf_t row = effect_record(0x22000801, 70);
    put_int(row, 32, 1);
    put_float(row, 52, std::nanf(""));
    action_parts_t parts(enemy);
    unequip_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    unit_snapshot_t t;
    unit_snapshot_init(t, player);
    act::subject_t subject;
    subject.hit_state = 2;
    EXPECT_FALSE(effect.is_hit(t));
    // The lock holds even though the subject is already marked as hit, so `apply` does not rely on
    // the caller having asked `is_hit`.
    EXPECT_FALSE(effect.apply(subject, t));
    EXPECT_EQ(data::bag().get().entries[0].owner, hero);

    // The same piece without the 0x20 flag, against the same target, so the flag alone explains
    // the different outcome.
    data::bag().edit().entries = {bag_item(blade, 1, hero)};
    unequip_t again(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    EXPECT_TRUE(again.apply(subject, t));
    // The piece is only taken off: it stays in the bag with owner 0, unlike the one knocked off in
    // the next test.
    EXPECT_EQ(data::bag().get().entries[0].owner, 0);
}

TEST_F(Drops, EquipmentKnockedOffLandsNearWithoutAComputerController)
{
    open_floor();
    data::bag().edit().entries = {bag_item(blade, 1, hero), bag_item(herb, 2)};
    info::skillinf_t row = effect_record(0x22000802, 68);
    put_int(row, 32, 1);
    put_int(row, 36, 1); // scatter asked, but the acting unit has no computer controller
    put_float(row, 52, std::nanf(""));
    action_parts_t parts(player);
    drop_equip_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    // This effect gets the whole target list through `compute`, not one target at a time through
    // `apply`. The player is both the acting unit and the target.
    snapshot_list_t targets{make_unit_snapshot(player)};
    EXPECT_TRUE(effect.compute(targets));
    // The herbs stay and only the worn blade goes, the opposite of `drop_items_t`, which spares
    // worn pieces.
    ASSERT_EQ(data::bag().get().entries.size(), 1u);
    ASSERT_NE(parts.order.drops, nullptr);
    ASSERT_EQ(parts.order.drops->items.size(), 1u);
    const auto cell = parts.order.drops->items[0].cell;
    // The larger of the two offsets is at most 1, so the blade lies within x 1 to 3 and y 1 to 3
    // around the player at (2, 2).
    EXPECT_LE(std::max(std::abs(cell.x - 2), std::abs(cell.y - 2)), 1);
    EXPECT_EQ(data::signed_value_at(40), 1);
}
