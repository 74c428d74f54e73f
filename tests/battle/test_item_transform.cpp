// The item transformation: the entry found by index or by id (appraised first), the pool of one
// record, the appraisal state and the known kinds, and an empty pool changing nothing.
#include "tests/battle/effect_test_support.h"

#include "battle/logic/item_transform.h"
#include "battle/logic/rule_streams.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/item.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace data = tovel::data;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t candy = 0x21000101;
constexpr int32_t gift = 0x21000102; // the pool

// Bit 0x02 of rule_flags puts a record into the pool of possible results. Apart from the id it is
// the only difference between candy and gift, so a table without gift has an empty pool.
info::unitinf_t item_record(int32_t id, bool pool)
{
    info::unitinf_t r = unit_record(id, 6);
    r.kind = 6;
    r.base_id = 0x21000020;
    r.item.stack_limit = 9;
    r.rule_flags = pool ? 0x02 : 0;
    return r;
}

// Replaces both appraisal bits with the given state: 0x10 is an appraised entry, 0x08 one that is
// not. The record must already be in btUnit.
data::item_t entry(int32_t id, uint32_t state, int32_t count)
{
    data::item_t e(tovel::tables::btUnit.find(id), 0);
    e.flags = (e.flags & ~0x18u) | state;
    e.count = count;
    return e;
}

class Transform : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), item_record(candy, false), item_record(gift, true)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        player = place(make_player(hero));
    }
    // The item is named through the context by id and index, and the target list stays empty. The
    // order and the shared data end with this call, so their results are copied into the members,
    // which describe the latest run only.
    bool run(int32_t id, int32_t index)
    {
        const info::skillinf_t row = effect_record(0x22000700, 78);
        action_parts_t parts(player);
        parts.context.named_item_id = id;
        parts.context.named_item_index = index;
        sweets_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
        snapshot_list_t targets;
        const bool done = effect.compute(targets);
        shared_ids = parts.shared.appraise_ids;
        logs = parts.order.suborders.size();
        return done;
    }
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
    std::set<int32_t> shared_ids;
    size_t logs = 0;
};

} // namespace

TEST_F(Transform, AppraisedEntryFoundByIdWhenTheIndexIsStale)
{
    // Index 7 is past the three entries, so the search falls back to the id. It picks entry 1, the
    // appraised one, although entry 0 has the same id and comes first.
    data::bag().edit().entries = {entry(candy, 0x08, 1), entry(candy, 0x10, 2), entry(candy, 0x08, 3)};
    const uint32_t before = data::dungeon_record().get().streams[size_t(rule_stream::item_transformation)];
    ASSERT_TRUE(run(candy, 7));
    const auto& bag = data::bag().get().entries;
    EXPECT_EQ(bag[1].id, gift);
    EXPECT_EQ(bag[1].count, 2);
    // The new item keeps the appraised state and the count of the entry it replaces.
    EXPECT_EQ(bag[1].flags & 0x18u, 0x10u);
    EXPECT_EQ(bag[0].id, candy);
    EXPECT_EQ(bag[0].flags & 0x18u, 0x10u); // the old kind is known now
    EXPECT_EQ(logs, 1u);
    EXPECT_EQ(shared_ids, (std::set<int32_t>{candy, gift}));
    // Choosing from the pool advances this rule stream, so its stored value has to differ.
    EXPECT_NE(data::dungeon_record().get().streams[size_t(rule_stream::item_transformation)], before);

    // Both kinds known: nothing new is shared, the transformation still logs.
    ASSERT_TRUE(run(candy, 0));
    EXPECT_TRUE(shared_ids.empty());
    // Each run starts a new order, so this is one line for this run and not a running total.
    EXPECT_EQ(logs, 1u);
}

TEST_F(Transform, IndexOfAnotherIdIsIgnored)
{
    // Entry 0 has the right index but the wrong id. No candy here is appraised, so the search
    // settles for the unappraised stack in entry 1. All 4 of it change, without merging into the
    // gift already in the bag.
    data::bag().edit().entries = {entry(gift, 0x10, 1), entry(candy, 0x08, 4)};
    ASSERT_TRUE(run(candy, 0));
    EXPECT_EQ(data::bag().get().entries[0].count, 1);
    EXPECT_EQ(data::bag().get().entries[1].id, gift);
    EXPECT_EQ(data::bag().get().entries[1].count, 4);
}

TEST_F(Transform, NothingNamedOrNoPoolChangesNothing)
{
    data::bag().edit().entries = {entry(candy, 0x08, 1)};
    // Index 0 does hold a candy, but an index without an id names nothing.
    EXPECT_FALSE(run(0, 0));
    EXPECT_FALSE(run(0x21000999, 0));
    write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), item_record(candy, false)});
    // The bag is filled again so that its entry is made from the row in the new table.
    data::bag().edit().entries = {entry(candy, 0x08, 1)};
    const uint32_t before = data::dungeon_record().get().streams[size_t(rule_stream::item_transformation)];
    EXPECT_FALSE(run(candy, 0));
    EXPECT_EQ(data::bag().get().entries[0].id, candy);
    // An empty pool must not consume a draw, or later results from this stream would shift.
    EXPECT_EQ(data::dungeon_record().get().streams[size_t(rule_stream::item_transformation)], before);
}
