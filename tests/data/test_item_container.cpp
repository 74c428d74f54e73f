// Items and item containers: creation, comparisons, admission, stacking, transfers, merging,
// equipping and the encoded form.
#include <gtest/gtest.h>

#include "data/game_state.h"
#include "data/item_container.h"
#include "data/passives.h"
#include "tests/data/game_state_support.h"

using namespace data_test;
using namespace tovel::data;

namespace {

// Each test starts with the same small btUnit table: one player, three weapons, one armour and two
// plain items. The tests build their items from those records, so changing a record here shifts
// expected values in many tests.
class Items : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"items"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        tovel::info::unitinf_t player = unit_record(10, 0);
        // Weapon type bits are matched as a mask. The player has 0x1, so the sword and the cursed
        // weapon fit, while the axe with 0x2 shares no bit and is refused.
        player.unit.weapon_types = 0x1;
        tovel::info::unitinf_t sword = equipment(0x21000001, 7);
        sword.item.stack_limit = 0x1; // weapon type bits
        tovel::info::unitinf_t axe = equipment(0x21000002, 7);
        axe.item.stack_limit = 0x2;
        tovel::info::unitinf_t cursed = equipment(0x21000003, 7, 0x01 | 0x04);
        cursed.item.stack_limit = 0x1;
        tovel::info::unitinf_t armour = equipment(0x21000004, 8, 0x01 | 0x08);
        write_table<tovel::info::unitinf_t>(L"btUnit", {player, sword, axe, cursed, armour, plain_item(0x21000010, 5),
                                                        plain_item(0x21000011, 5, 0x00)});
    }
    item_t make(int32_t id, uint8_t mode = 0) { return item_t(tovel::tables::btUnit.find(id), mode); }
    // Sets the count directly, so a test can ask for counts the stack limit of 5 would not allow,
    // such as 0 or 12.
    item_t potion(int32_t count)
    {
        item_t i = make(0x21000010);
        i.count = count;
        return i;
    }
};

} // namespace

TEST_F(Items, NewItemsTakeTheirFlagsFromTheRecordAndMode)
{
    item_t armour = make(0x21000004, 1);
    // Mode 1 leaves the armour with exactly its record's bits, 0x01 | 0x08.
    EXPECT_EQ(armour.flags, 0x09u);
    EXPECT_EQ(armour.owner, 0);
    item_t p = make(0x21000010, 2);
    EXPECT_EQ(p.flags, 0x10u);
    EXPECT_EQ(p.count, 1);
    // Without a record the mode has no effect: mode 2 gave the potion 0x10, but here the flags
    // stay 0.
    item_t none(nullptr, 2);
    EXPECT_EQ(none.flags, 0u);
    EXPECT_FALSE(is_identified(none));
    EXPECT_EQ(use_value(make(0x21000001)), INT32_MIN);
}

TEST_F(Items, SameKindIgnoresCountOwnerAndMarks)
{
    item_t a = potion(2), b = potion(3);
    EXPECT_TRUE(is_same_kind(a, b));
    EXPECT_FALSE(item_equals(a, b));
    item_t w1 = make(0x21000001), w2 = make(0x21000001);
    w1.owner = 10;
    w2.owner = 20;
    w2.flags |= 0x02;
    EXPECT_TRUE(is_same_kind(w1, w2));
    EXPECT_FALSE(item_equals(w1, w2));
    // Level is part of the kind, unlike owner and the 0x02 mark, so one level of difference
    // separates two otherwise matching swords.
    w2.level = 1;
    EXPECT_FALSE(is_same_kind(w1, w2));
    // By now w2 is ahead in owner, flags and level alike, so this does not show which of them
    // decides the order.
    EXPECT_TRUE(item_less(w1, w2));
    item_t explicit_identified = potion(2);
    explicit_identified.flags |= item_identified;
    EXPECT_TRUE(is_same_kind(a, explicit_identified)) << "the record's default counts as identified";
}

TEST_F(Items, AdmissionOfAFullBag)
{
    item_container_t bag;
    // The limit counts entries, not pieces. The potion stack and the sword use both, so only a
    // potion that fits into the existing stack can still enter.
    bag.limit = 2;
    bag.add_or_stack(potion(3));
    bag.add_or_stack(make(0x21000001));
    EXPECT_EQ(bag.can_add(potion(2)), 0) << "the stack has room 2";
    // 3 + 3 is one over the stack limit of 5, and the rest would need a third entry.
    EXPECT_EQ(bag.can_add(potion(3)), 5);
    EXPECT_EQ(bag.can_add(make(0x21000001)), 5);
    item_t unidentified = make(0x21000011);
    EXPECT_EQ(bag.can_add(unidentified), 5);
    // An invalid item gets code 1 even though the bag is full, so this refusal takes precedence
    // over the 5 for lack of room.
    item_t bad = potion(0);
    EXPECT_EQ(bag.can_add(bad), 1);
    EXPECT_EQ(bag.can_add(item_t{}), 1);
}

TEST_F(Items, StackingFillsExistingStacksThenAppends)
{
    item_container_t c;
    c.add_or_stack(potion(3));
    // Of the 7 potions, 2 top up the first stack from 3 to 5 and the other 5 form a new entry. The
    // returned pointer is to that new entry, not to the stack that was filled first.
    item_t* last = c.add_or_stack(potion(7));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c.entries[0].count, 5);
    EXPECT_EQ(c.entries[1].count, 5);
    EXPECT_EQ(last, &c.entries[1]);
    item_container_t empty;
    empty.add_or_stack(potion(12));
    EXPECT_EQ(empty.entries[0].count, 12) << "the appended entry is not split";
}

TEST_F(Items, RemovingAndTransferring)
{
    item_container_t a, b;
    a.add_or_stack(potion(1));
    // False means that nothing is left of the entry: the last potion is gone and the entry with
    // it.
    EXPECT_FALSE(a.remove_one(&a.entries[0], false));
    EXPECT_EQ(a.size(), 0u);
    a.add_or_stack(potion(4));
    // With true the whole stack of 4 goes at once. The later size check relies on this: two full
    // stacks of 5 are added, one is moved, and one remains.
    EXPECT_FALSE(a.remove_one(&a.entries[0], true));

    a.add_or_stack(potion(5));
    a.add_or_stack(potion(5));
    b.limit = 1;
    // A container refuses a transfer from itself with code 6, even when no entry is given.
    EXPECT_EQ(b.check_transfer(b, nullptr), 6);
    item_container_t::add_result_t r;
    b.add_entry(r, a, &a.entries[0], true);
    EXPECT_FALSE(r.remains);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b.entries[0].count, 5);
    EXPECT_EQ(a.size(), 1u);

    int32_t moved = 0;
    // The single entry b may hold is already a full stack of 5, so the 5 potions still in a have
    // nowhere to go.
    EXPECT_FALSE(b.can_move_all(a, moved));
    EXPECT_EQ(a.size(), 1u) << "the dry run changes nothing";

    // The reset of the containers empties one and gives it its kind's limit again.
    item_container_t fresh;
    // A limit unlike the default is set first, so the check below fails if the reset only clears
    // the entries.
    b.limit = 7;
    reset_item_container(b);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.limit, fresh.limit);
}

TEST_F(Items, LockedEquipmentStaysOnItsWearer)
{
    item_container_t bag, storage;
    item_t cursed = make(0x21000003);
    bag.add_or_stack(cursed);
    // Taken before equipping, because the counter is only useful as a difference: a change tells
    // that item state was touched.
    int32_t notified = item_state_generation();
    // The cursed weapon yields 2 where an ordinary sword yields 1. Afterwards bit 0x20, the lock,
    // is set, and erasing, moving or replacing the weapon is refused with 9.
    EXPECT_EQ(bag.equip(&bag.entries[0], 10, true, nullptr), 2);
    EXPECT_NE(item_state_generation(), notified);
    EXPECT_EQ(bag.entries[0].flags & 0x21, 0x21u);
    EXPECT_EQ(bag.can_erase(&bag.entries[0]), 9);
    EXPECT_EQ(storage.check_transfer(bag, &bag.entries[0]), 9);
    // The new sword is acceptable in itself. It is refused because the locked weapon on unit 10
    // cannot be taken off to make way for it.
    EXPECT_EQ(bag.can_equip(make(0x21000001), nullptr, 10), 9);
    EXPECT_EQ(bag.equip(&bag.entries[0], 10, true, nullptr), 1) << "already worn: nothing changes";
}

TEST_F(Items, EquippingTakesTheOldWeaponOffAndChecksTheUnit)
{
    item_container_t bag;
    bag.add_or_stack(make(0x21000001));
    // Equipment does not stack, so two identical swords stay separate entries and can be told
    // apart by index.
    bag.add_or_stack(make(0x21000001));
    EXPECT_EQ(bag.equip(&bag.entries[0], 10, false, nullptr), 1);
    EXPECT_EQ(bag.equip(&bag.entries[1], 10, false, nullptr), 1);
    // Owner 0 means worn by nobody. Equipping the second sword clears the first one's owner but
    // leaves it in the bag.
    EXPECT_EQ(bag.entries[0].owner, 0);
    EXPECT_EQ(bag.entries[1].owner, 10);
    EXPECT_EQ(bag.find_equipment_of(10), &bag.entries[1]);
    // A search without a match returns end(), so the result must be compared before it is
    // dereferenced.
    EXPECT_EQ(bag.find_worn(10, 5), bag.end());
    EXPECT_EQ(equip_check(make(0x21000002), 10), 7);
    EXPECT_EQ(equip_check(potion(1), 0), 8);
    // The sword itself is fine, but the table has no unit 99, which gives the same code 8 as an
    // item that cannot be worn.
    EXPECT_EQ(equip_check(make(0x21000001), 99), 8);
}

TEST_F(Items, MergeFillsTheEarliestPartialStackFromTheLast)
{
    item_container_t c;
    // append_copy does not fill existing stacks, so the partial stacks 2, 5, 4 survive until the
    // merge. The last stack then gives 3 of its 4 to the first, leaving 5, 5, 1.
    for (int n : {2, 5, 4})
        c.append_copy(potion(n));
    c.merge_stacks();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c.entries[0].count, 5);
    EXPECT_EQ(c.entries[1].count, 5);
    EXPECT_EQ(c.entries[2].count, 1);
}

TEST_F(Items, PreferredEntryFavoursTheGivenWearer)
{
    item_container_t c;
    item_t worn = make(0x21000001);
    worn.owner = 10;
    item_t better = make(0x21000001);
    // The unworn sword has the better append and comes first, so unit 10 gets the second entry
    // only because it already wears it.
    better.appends[0] = 3;
    c.append_copy(better);
    c.append_copy(worn);
    EXPECT_EQ(c.find_preferred(0x21000001, 0, 10), &c.entries[1]);
    EXPECT_EQ(c.find_preferred(0x21000001, 0, 20), &c.entries[0]);
    EXPECT_EQ(c.find_preferred(0, 0, 10), c.end());
}

TEST_F(Items, EncodedFormCarriesOnlyPresentFields)
{
    item_container_t c(container_kind::other);
    c.limit = 7;
    item_t plain = make(0x21000001);
    c.append_copy(plain);
    item_t worn = make(0x21000004);
    worn.owner = 10;
    // A negative level and an append in the second slot alone check that the sign and the slot
    // position survive the round trip.
    worn.level = -2;
    worn.appends[1] = 4;
    c.append_copy(worn);
    item_t stack = potion(3);
    stack.rot = 1.5f;
    c.append_copy(stack);
    c.append_copy(item_t{});
    std::vector<uint8_t> bytes = encode_item_container(c);
    const uint8_t* cursor = bytes.data();
    packed_value_t root = decode_value(cursor, bytes.data() + bytes.size(), false);
    ASSERT_TRUE(root.is_array());
    ASSERT_EQ(root.array()->size(), 4u) << "limit and three entries: the empty item is left out";
    // Element 0 of the root is the limit, so the entries start at index 1; this one is the plain
    // sword.
    EXPECT_EQ((*root.array())[1].array()->size(), 2u) << "equipment without owner, level or appends";
    item_container_t back(container_kind::other);
    decode_item_container(back, root);
    EXPECT_EQ(back.limit, 7);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(item_equals(back.entries[i], c.entries[i])) << i;
    EXPECT_EQ(back.entries[1].flags & 0x46, 0u);
    item_container_t delivery(container_kind::delivery);
    decode_item_container(delivery, root);
    // The container's kind overrules the data: the encoded limit is 7, yet a delivery container
    // ends up with -1.
    EXPECT_EQ(delivery.limit, -1);
}
