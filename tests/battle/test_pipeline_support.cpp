// The pipeline's support rules: the kind-4 sweep and its change counter, appraising bag items by
// id, the start states of area range records, and the debug defeat of every enemy.
#include "tests/battle/rules_test_support.h"

#include "battle/act/orders.h"
#include "battle/logic/pipeline_support.h"
#include "data/game_state.h"
#include "data/item.h"

using namespace rules_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace data = tovel::data;

namespace {

// Fixture on a 7 by 5 map with a wall border; positions used here stay within x 1 to 5 and y 1 to
// 3.
class PipelineSupport : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        set_floor({"#######", "#aaaaa#", "#aaaaa#", "#aaaaa#", "#######"});
    }
    // Takes a fresh record for each object, so one object's kind never changes another's.
    // next_record is already incremented when the id is formed: slot n gets id 0x15000000 + n + 1.
    std::shared_ptr<tovel::battle::unit::lower_t> lay(int32_t kind, int32_t x, int32_t y)
    {
        tovel::info::unitinf_t& r = records.at(next_record++);
        r = data_test::unit_record(0x15000000 + int32_t(next_record), kind);
        r.kind = kind;
        return battle->add_trap(r, {x, y}, 0, 0);
    }
};

} // namespace

TEST_F(PipelineSupport, SweepTakesKind4ObjectsInCellOrder)
{
    lay(3, 1, 1);
    // With a lone kind-3 object there is nothing to take, and an empty sweep must not count as a
    // change of the index.
    const int32_t before = battle->cell_index.version();
    EXPECT_TRUE(take_kind4_objects(*battle).empty());
    EXPECT_EQ(battle->cell_index.version(), before);

    // The object in the later cell is laid first, so taking them in order of creation would fail
    // the checks below.
    auto late = lay(4, 3, 3);
    auto early = lay(4, 2, 1);
    act::order_list_t orders;
    sweep_kind4_objects(*battle, orders);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(dynamic_cast<act::del_unit_actor_t&>(*orders[0]).target, uint32_t(early->serial));
    EXPECT_EQ(dynamic_cast<act::del_unit_actor_t&>(*orders[1]).target, uint32_t(late->serial));
    // The kind-3 object is the one entry left.
    EXPECT_EQ(battle->cell_index.entries().size(), 1u);
}

TEST_F(PipelineSupport, AppraisingById)
{
    data::item_t a;
    a.id = 0x21000101;
    a.flags = 0x08;
    data::item_t b = a;
    b.id = 0x21000102;
    // The first and third entries share an id, so appraising by that id has to change both and not
    // stop at the first match.
    data::bag().edit().entries = {a, b, a};

    appraise_items_by_id(0);
    for (const data::item_t& e : data::bag().get().entries)
        EXPECT_EQ(e.flags & 0x18u, 0x08u);

    // Id 0 matches no entry: nothing changes and the check answers false.
    EXPECT_FALSE(appraise_and_check_kind(0));
    appraise_items_by_id(0x21000101);
    const auto& entries = data::bag().get().entries;
    // The mask 0x18 covers two bits; appraising clears 0x08 and sets 0x10, while the entry with
    // the other id keeps 0x08.
    EXPECT_EQ(entries[0].flags & 0x18u, 0x10u);
    EXPECT_EQ(entries[1].flags & 0x18u, 0x08u);
    EXPECT_EQ(entries[2].flags & 0x18u, 0x10u);
}

TEST_F(PipelineSupport, RangeRecordStates)
{
    auto u = add(1, 1, 0x0200);
    u->seeds.set_state(0x123456789ABCDEFull);
    EXPECT_EQ(seeded_range_init(0).rng.state(), 0u);
    EXPECT_EQ(seeded_range_init(5).rng.state(), xorshift64_t::default_state);
    EXPECT_EQ(seeded_range_for_skill(0, *u).rng.state(), 0u);
    EXPECT_EQ(seeded_range_for_skill(0x22000010, *u).rng.state(), seeded_range_for_skill(0x22000011, *u).rng.state());
    // Two calls with this same id must give different states, unlike the pair above, where even
    // different ids agree. Separate statements fix which call comes first.
    const uint64_t first = seeded_range_for_skill(0x220000F6, *u).rng.state();
    const uint64_t second = seeded_range_for_skill(0x220000F6, *u).rng.state();
    EXPECT_NE(first, second);
    EXPECT_NE(seeded_range_for_skill(0x220000F7, *u).rng.state(), second);
}

TEST_F(PipelineSupport, DebugDefeatTakesEveryEnemyBossesLast)
{
    add_player(1, 1);
    // Added before the two others, yet expected last among the deaths, so the order of creation
    // cannot pass.
    auto boss = add(2, 2, 0x0201 | 0x0200);
    boss->type = 0x0300;
    auto a = add(3, 3, 0x0100);
    auto b = add(4, 3, 0x0100);
    auto kind4 = lay(4, 5, 1);
    act::order_list_t orders;
    debug_defeat_all_enemies(orders, *battle);
    EXPECT_EQ(battle->units.size(), 1u);
    EXPECT_TRUE(battle->cell_index.entries().empty());
    std::vector<uint32_t> dead;
    // The list mixes order types, so the death orders are filtered out before their sequence is
    // compared.
    for (const auto& o : orders)
        if (auto* d = dynamic_cast<act::dead_anime_t*>(o.get()))
            dead.push_back(d->target);
    EXPECT_EQ(dead, (std::vector<uint32_t>{uint32_t(a->serial), uint32_t(b->serial), uint32_t(boss->serial)}));
    ASSERT_FALSE(orders.empty());
    // The kind-4 object is removed as well, and its deletion comes ahead of everything else in the
    // list.
    EXPECT_EQ(dynamic_cast<act::del_unit_actor_t&>(*orders[0]).target, uint32_t(kind4->serial));
}
