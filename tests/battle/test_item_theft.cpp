// Appraisal and item theft: appraise-all on a bag with nothing to appraise, the stack that loses
// one item, worn equipment that a companion never loses, the enemy that may steal only once, and
// hand-overs that cannot complete leaving the item where it was.
#include "tests/battle/effect_test_support.h"

#include <cmath>

#include "battle/logic/controllers.h"
#include "battle/logic/item_theft.h"
#include "battle/unit/enemy.h"
#include "data/game_state.h"
#include "data/item.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace data = tovel::data;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t valet = 0x10000002;
constexpr int32_t foe = 0x11000001;
constexpr int32_t herb = 0x21000101; // category 0x21000020, stacks of 9
constexpr int32_t blade = 0x21000201; // equipment, category 0x21000030

// Items share the btUnit table with units, so an item row starts as a unit row. Kind 6 stacks up
// to 9 and any other kind up to 1, so herb gets a limit of 9 and blade a limit of 1.
info::unitinf_t item_record(int32_t id, int32_t kind, int32_t category)
{
    info::unitinf_t r = unit_record(id, kind);
    r.kind = kind;
    r.base_id = category;
    r.item.stack_limit = kind == 6 ? 9 : 1;
    r.item.stack_init = 1;
    return r;
}

// Looks the record up in btUnit, so it can be used only after SetUp() has written that table.
data::item_t bag_item(int32_t id, int32_t count)
{
    data::item_t e(tovel::tables::btUnit.find(id), 2);
    // Equipment keeps the count its constructor gave it; the count passed for a blade is ignored.
    if (!e.is_equipment())
        e.count = count;
    return e;
}

// The theft and appraisal tests place units, assign the whole bag through edit(), run one effect
// and read the bag back through get(). The bag is shared game state, not a member, so its limit
// and entries have to be set before an effect runs.
class Theft : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(valet, 1), unit_record(foe),
                                                 item_record(herb, 6, 0x21000020), item_record(blade, 7, 0x21000030)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        // Twenty slots leave room to spare, so a test that needs a full bag lowers the limit
        // itself.
        data::bag().edit().limit = 20;
    }
    // Builds a new row, order and steal_t on each call, so a refusal on a second call has to come
    // from the state of the units or the bag, not from the effect object.
    bool steal(const std::shared_ptr<tovel::battle::unit::unit_t>& thief,
               const std::shared_ptr<tovel::battle::unit::unit_t>& victim)
    {
        const info::skillinf_t row = effect_record(0x22000500, 37);
        action_parts_t parts(thief);
        steal_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, victim);
        act::subject_t subject;
        subject.hit_state = 2;
        return effect.apply(subject, t);
    }
    // Adds up stack_count() rather than count, because bag_item() does not set count for
    // equipment.
    int32_t bag_total()
    {
        int32_t n = 0;
        for (const data::item_t& e : data::bag().get().entries)
            n += e.stack_count();
        return n;
    }
};

} // namespace

TEST_F(Theft, StackLosesOneToAnEnemy)
{
    auto player = place(make_player(hero));
    auto thief = place(make_enemy(foe, 1, 0x0100));
    data::bag().edit().entries = {bag_item(herb, 5)};
    ASSERT_TRUE(steal(thief, player));
    EXPECT_EQ(data::bag().get().entries[0].count, 4);
    int32_t held = 0;
    // The lambda answers false for each entry, so nothing counts as a match and the walk only adds
    // up the counts.
    thief->any_state_id([&](const data::item_t& e) {
        held += e.count;
        return false;
    });
    EXPECT_EQ(held, 1);
    EXPECT_GE(get_ai(*thief).post_theft_count, 10);

    // Holding an item now, an enemy without the boss-side bit cannot steal again.
    EXPECT_FALSE(steal_possible(*thief, *player));
    EXPECT_FALSE(steal(thief, player));
    // Five herbs less the one already stolen: the refused attempt took nothing more.
    EXPECT_EQ(bag_total(), 4);
}

TEST_F(Theft, WornEquipmentOfACompanionIsNeverTaken)
{
    auto player = place(make_player(hero));
    auto companion = place(make_valet(valet));
    data::item_t worn = bag_item(blade, 1);
    // Worn equipment stays in the party's bag, and owner holding the wearer's id marks it as worn.
    // It is the only entry, so the thief has nothing else to choose.
    worn.owner = valet;
    data::bag().edit().entries = {worn};
    auto thief = place(make_enemy(foe, 1, 0x0100));
    EXPECT_FALSE(steal(thief, companion));
    EXPECT_EQ(data::bag().get().entries.size(), 1u);
    EXPECT_EQ(data::bag().get().entries[0].owner, valet);
    (void)player;
}

TEST_F(Theft, FailedHandOverLeavesTheItemWithTheEnemy)
{
    auto companion = place(make_valet(valet));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    enemy->add_item(bag_item(blade, 1));
    // A full bag: the equipment cannot be taken, so the enemy keeps it.
    data::item_container_t& bag = data::bag().edit();
    bag.limit = 1;
    // The single slot holds a herb stack already at its limit of 9, and a blade needs a slot of
    // its own.
    bag.entries = {bag_item(herb, 9)};
    const info::skillinf_t row = effect_record(0x22000500, 37);
    action_parts_t parts(companion);
    steal_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    unit_snapshot_t t;
    unit_snapshot_init(t, enemy);
    EXPECT_FALSE(effect.steal_from_enemy(t, *enemy));
    // The snapshot must not report a theft either, since the item never changed hands.
    EXPECT_FALSE(t.changes.item_taken);
    EXPECT_TRUE(enemy->any_state_id([](const data::item_t& e) { return e.id == blade; }));
    EXPECT_EQ(data::bag().get().entries.size(), 1u);
    EXPECT_EQ(data::bag().get().entries[0].count, 9);
}

TEST_F(Theft, FailedHandOverLeavesTheItemInTheBag)
{
    // A companion robbing the party with a full bag: the item stays where it was.
    auto player = place(make_player(hero));
    auto companion = place(make_valet(valet));
    data::item_container_t& bag = data::bag().edit();
    bag.limit = 2;
    bag.entries = {bag_item(blade, 1), bag_item(herb, 9)};
    // A copy, not a reference: the loop below would otherwise compare the bag with itself.
    const std::vector<data::item_t> before = data::bag().get().entries;
    const info::skillinf_t row = effect_record(0x22000500, 37);
    action_parts_t parts(companion);
    steal_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    unit_snapshot_t t;
    unit_snapshot_init(t, player);
    EXPECT_FALSE(effect.steal_from_party(t));
    ASSERT_EQ(data::bag().get().entries.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(data::bag().get().entries[i].id, before[i].id);
        EXPECT_EQ(data::bag().get().entries[i].stack_count(), before[i].stack_count());
    }
}

TEST_F(Theft, AppraiseAllWithNothingToAppraise)
{
    auto player = place(make_player(hero));
    data::bag().edit().entries = {bag_item(herb, 2)};
    info::skillinf_t row = effect_record(0x22000501, 36);
    // The float at byte 52 of the row is NaN, and apply() must still succeed without adding a
    // suborder or an appraised id.
    put_float(row, 52, std::nanf(""));
    action_parts_t parts(player);
    appraise_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    unit_snapshot_t t;
    unit_snapshot_init(t, player);
    act::subject_t subject;
    subject.hit_state = 2;
    EXPECT_TRUE(effect.apply(subject, t));
    EXPECT_TRUE(parts.order.suborders.empty());
    EXPECT_TRUE(parts.shared.appraise_ids.empty());
}

TEST_F(Theft, CategoryWeights)
{
    // This is the category given to herb above; the last category in the list weighs nothing.
    EXPECT_EQ(steal_category_weight(0x21000020), 3.0);
    EXPECT_EQ(steal_category_weight(0x21000064), 20.0);
    EXPECT_EQ(steal_category_weight(0x21000099), 0.0);
}
