// The reserve effects: filing counts and ids, cancelling by kind and id, and the unit a kind-89
// reserve sets aside coming back when it is cancelled.
#include "tests/battle/rules_test_support.h"

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/reserve_effects.h"
#include "data/battle_record.h"

using namespace rules_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace data = tovel::data;

namespace {

tovel::info::skillinf_t reserve_row(int32_t kind, int32_t id, int32_t turns, int32_t value = 0,
                                    int32_t skill = 0x22000200)
{
    tovel::info::skillinf_t s = skill_bytes({}, kind, skill);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 32, &id, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 36, &turns, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 40, &value, 4);
    return s;
}

class ReserveEffects : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        set_floor({"#######", "#aaaaa#", "#aaaaa#", "#aaaaa#", "#######"});
        actor = add(2, 2, 0x0200);
        data::battle_record().reserves.clear();
    }
    // Runs the compute step of the row's effect for the actor; the action order it wrote to.
    std::unique_ptr<act::action_t> run(const tovel::info::skillinf_t& row)
    {
        auto owned = std::make_unique<act::action_t>();
        act::action_t& order = *owned;
        order.user.rect_before = actor->rect();
        unit_snapshot_t user;
        unit_snapshot_init(user, actor);
        action_context_t context;
        effect_ptr e = make_action(order, user, nullptr, context, row, nullptr);
        EXPECT_NE(e, nullptr);
        snapshot_list_t targets;
        auto* hook = dynamic_cast<has_global_before_compute_t*>(e.get());
        EXPECT_NE(hook, nullptr);
        if (hook) {
            EXPECT_TRUE(hook->compute(targets));
        }
        return owned;
    }
    std::multimap<int32_t, std::unique_ptr<data::reserve_t<0>>>& reserves() { return data::battle_record().reserves; }

    std::shared_ptr<plain_unit_t> actor;
};

} // namespace

TEST_F(ReserveEffects, FilingCountsAndIds)
{
    struct case_t {
        int32_t kind;
        int32_t id;
        int32_t turns;
        int32_t skill;
        int32_t filed_id;
        int32_t count;
    } cases[] = {
        {87, 0x31, 0, 0x22000200, 0x31, 1},
        {87, 0x31, 3, 0x22000200, 0x31, 7},
        {88, 0, 2, 0x22800201, 0x22000201, 5}, // no id: the skill id without bit 23
        {87, 0, 1, 0x22000202, 0x22000202, 3},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.count);
        reserves().clear();
        run(reserve_row(c.kind, c.id, c.turns, 0x15000010, c.skill));
        ASSERT_EQ(reserves().size(), 1u);
        const auto& [key, r] = *reserves().begin();
        EXPECT_EQ(key, c.kind - 86);
        EXPECT_EQ(r->kind, c.kind - 86);
        EXPECT_EQ(r->values[0], actor->serial);
        EXPECT_EQ(r->values[1], c.filed_id);
        EXPECT_EQ(r->values[2], c.count);
        if (c.kind == 88) {
            EXPECT_EQ(static_cast<data::reserve_t<2>&>(*r).extra, 0x15000010);
        }
    }
}

TEST_F(ReserveEffects, CancellingMatchesKindAndId)
{
    run(reserve_row(87, 0x31, 1));
    run(reserve_row(87, 0x31, 4));
    run(reserve_row(87, 0x32, 1));
    run(reserve_row(88, 0x31, 1, 0x15000010));

    // Nothing of that id: nothing changes, nothing is shown.
    auto quiet = run(reserve_row(87, 0x77, -1));
    EXPECT_EQ(reserves().size(), 4u);
    EXPECT_TRUE(quiet->suborders.empty());

    // Both kind-1 reserves of id 0x31 go; the other id and the other kind stay.
    run(reserve_row(87, 0x31, -1));
    ASSERT_EQ(reserves().size(), 2u);
    EXPECT_EQ(reserves().begin()->second->values[1], 0x32);

    // A kind-2 reserve whose value names no floor object goes without a sub-order.
    auto floor = run(reserve_row(88, 0x31, -1));
    EXPECT_EQ(reserves().size(), 1u);
    EXPECT_TRUE(floor->suborders.empty());
}

TEST_F(ReserveEffects, FloorObjectsOfACancelledReserveAreErased)
{
    tovel::info::unitinf_t& r = records.at(next_record++);
    r = data_test::unit_record(0x15000010, 3);
    r.kind = 3;
    battle->add_trap(r, {1, 1}, 0, 0);
    run(reserve_row(88, 0x40, 2, 0x15000010));
    auto cancel = run(reserve_row(88, 0x40, -1));
    EXPECT_TRUE(reserves().empty());
    ASSERT_EQ(cancel->suborders.size(), 1u);
    EXPECT_NE(dynamic_cast<act::erase_actors_t*>(cancel->suborders[0].get()), nullptr);
    EXPECT_TRUE(battle->cell_index.entries().empty());
}

TEST_F(ReserveEffects, SetAsideAndPutBack)
{
    actor->dir = 2;
    auto filed = run(reserve_row(89, 0x50, 2));
    EXPECT_EQ(actor->rect(), (grid_rect_t{-100, -100, -99, -99}));
    EXPECT_EQ(filed->user.rect_after, actor->rect());
    ASSERT_EQ(reserves().size(), 1u);
    const auto& parked = static_cast<data::reserve_t<3>&>(*reserves().begin()->second);
    EXPECT_EQ(parked.extra[0], 2);
    EXPECT_EQ(parked.extra[1], 2);

    // The cancel brings it back where the action aimed (the acting unit's start: its old cell).
    act::order_list_t none;
    act::action_t order;
    order.user.rect_before = {2, 2, 3, 3};
    unit_snapshot_t user;
    unit_snapshot_init(user, actor);
    action_context_t context;
    const tovel::info::skillinf_t row = reserve_row(89, 0x50, -1);
    effect_ptr e = make_action(order, user, nullptr, context, row, nullptr);
    snapshot_list_t targets;
    ASSERT_TRUE(dynamic_cast<has_global_before_compute_t&>(*e).compute(targets));
    EXPECT_TRUE(reserves().empty());
    EXPECT_EQ(actor->rect(), (grid_rect_t{2, 2, 3, 3}));
    EXPECT_EQ(order.user.rect_after, actor->rect());
}
