// Setting units aside and bringing them back: the parked rectangle, the old cell or the spiral
// around it, the turn toward the aim, one move order for one unit, and floor objects of one id
// taken away with their actors.
#include "tests/battle/rules_test_support.h"

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/logic/reserve_ops.h"
#include "data/battle_record.h"

using namespace rules_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace data = tovel::data;

namespace {

// The floor cells run from x 1 to 7 and y 1 to 5, so a one-cell unit at 3, 3 has free neighbours
// on all sides.
const std::vector<std::string> room = {
    "#########",
    "#aaaaaaa#",
    "#aaaaaaa#",
    "#aaaaaaa#",
    "#aaaaaaa#",
    "#aaaaaaa#",
    "#########",
};

// A kind-3 reserve as the restore calls read it: the unit's serial in values[0] and the cell to
// return to in extra. The cell is passed in because the rectangle of a parked unit no longer tells
// it.
data::reserve_t<3> parked_at(const tovel::battle::unit::unit_t& u, int32_t x, int32_t y)
{
    data::reserve_t<3> r;
    r.values[0] = u.serial;
    r.extra[0] = x;
    r.extra[1] = y;
    return r;
}

class ReserveOps : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        set_floor(room);
    }
    // A trap-like floor object of the record id at the cell.
    void lay(int32_t id, int32_t x, int32_t y)
    {
        tovel::info::unitinf_t& r = records.at(next_record++);
        r = data_test::unit_record(id, 3);
        r.kind = 3;
        battle->add_trap(r, {x, y}, 0, 0);
    }
};

} // namespace

TEST_F(ReserveOps, UserTakenOffTheFloorIsParked)
{
    auto u = add(3, 3, 0x0200, 2);
    act::action_t order;
    take_user_off_floor(order, *battle, uint32_t(u->serial));
    // The size survives parking: rectangles are left, top, right, bottom with the far edges
    // excluded, so a two-cell unit spans -100 to -98.
    EXPECT_EQ(u->rect(), (grid_rect_t{-100, -100, -98, -98}));
    EXPECT_EQ(order.user.rect_after, u->rect());
    EXPECT_EQ(order.user.facing, u->dir);

    act::action_t untouched;
    // No unit has this serial, so the order keeps the -1 that a fresh one starts with.
    take_user_off_floor(untouched, *battle, 0x20FFFFFFu);
    EXPECT_EQ(untouched.user.facing, -1);
}

TEST_F(ReserveOps, UnitComesBackOnItsCellOrTheSpiral)
{
    auto u = add(3, 3, 0x0200);
    u->dir = 4;
    act::action_t order;
    take_user_off_floor(order, *battle, uint32_t(u->serial));
    const data::reserve_t<3> record = parked_at(*u, 3, 3);

    // Without an aim the unit returns to the record's cell, and there is nothing to turn toward.
    replace_result_t back = replace_unit(record, *battle, *u, nullptr);
    EXPECT_TRUE(back.placed);
    EXPECT_FALSE(back.turned);
    EXPECT_EQ(u->rect(), (grid_rect_t{3, 3, 4, 4}));

    // Taken: the first free cell of the spiral, starting toward the unit's facing (down).
    take_user_off_floor(order, *battle, uint32_t(u->serial));
    auto blocker = add(3, 3, 0x0200);
    back = replace_unit(record, *battle, *u, nullptr);
    EXPECT_TRUE(back.placed);
    EXPECT_EQ(u->rect(), (grid_rect_t{3, 4, 4, 5}));

    // A unit on the floor is only turned.
    back = replace_unit(record, *battle, *u, nullptr);
    // Its rectangle is already on the floor at 3, 4, so the record's 3, 3 does not draw it back.
    EXPECT_FALSE(back.placed);
}

TEST_F(ReserveOps, TurnTowardTheAim)
{
    // The unit stands at 3, 4 facing 4, which is down. The aim at 5, 2 lies two cells right and
    // two up, a diagonal, and gives facing 1; the aim in its own column and the one on its own
    // cell leave 4.
    struct case_t {
        const char* name;
        grid_rect_t aim;
        int32_t facing;
        bool turned;
    } cases[] = {
        {"straight above keeps the facing", {3, 1, 4, 2}, 4, false},
        {"diagonal turns", {5, 2, 6, 3}, 1, true},
        {"on the aim nothing turns", {3, 4, 4, 5}, 4, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto u = add(3, 4, 0x0200);
        u->dir = 4;
        const replace_result_t back = replace_unit(parked_at(*u, 3, 4), *battle, *u, &c.aim);
        EXPECT_FALSE(back.placed);
        EXPECT_EQ(back.turned, c.turned);
        EXPECT_EQ(u->dir, c.facing);
        // Frees 3, 4 for the next case, which adds its own unit there.
        battle->remove_unit(uint32_t(u->serial));
    }
}

TEST_F(ReserveOps, ParkedUnitComesBackAtTheAim)
{
    auto u = add(3, 4, 0x0200);
    act::action_t order;
    take_user_off_floor(order, *battle, uint32_t(u->serial));
    // Differs from the recorded 3, 4 and wins over it.
    const grid_rect_t aim{5, 2, 6, 3};
    const replace_result_t back = replace_unit(parked_at(*u, 3, 4), *battle, *u, &aim);
    EXPECT_TRUE(back.placed);
    EXPECT_EQ(u->rect(), aim);
}

TEST_F(ReserveOps, NoFreeCellPutsTheUnitOntoItsCell)
{
    // The one floor cell is taken by the second unit, so the spiral has nothing to find. The
    // recorded cell is then used although it is occupied, and both units end on 1, 1.
    set_floor({"###", "#a#", "###"});
    auto u = add(1, 1, 0x0200);
    act::action_t order;
    take_user_off_floor(order, *battle, uint32_t(u->serial));
    add(1, 1, 0x0200);
    const replace_result_t back = replace_unit(parked_at(*u, 1, 1), *battle, *u, nullptr);
    EXPECT_TRUE(back.placed);
    EXPECT_EQ(u->rect(), (grid_rect_t{1, 1, 2, 2}));
}

TEST_F(ReserveOps, SameUnitTwiceQueuesOneMove)
{
    auto u = add(2, 2, 0x0200);
    act::action_t order;
    take_user_off_floor(order, *battle, uint32_t(u->serial));
    act::order_list_t orders;
    // The record's serial and the unit passed in name the same unit, which must not be moved
    // twice.
    restore_reserved_unit(parked_at(*u, 2, 2), orders, *battle, u.get(), {});
    ASSERT_EQ(orders.size(), 1u);
    auto* move = dynamic_cast<act::imm_move_t*>(orders[0].get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->target, uint32_t(u->serial));
    EXPECT_EQ(move->cell, (grid_point_t{2, 2}));

    // A record naming no unit finds nothing; the second unit still comes back.
    auto other = add(5, 5, 0x0200);
    data::reserve_t<3> nobody = parked_at(*u, 4, 4);
    nobody.values[0] = 0x20FFFFFF;
    orders.clear();
    // The other unit was never parked, yet it still gets its order.
    restore_reserved_unit(nobody, orders, *battle, other.get(), {});
    EXPECT_EQ(orders.size(), 1u);
}

TEST_F(ReserveOps, RestoreInsideTheActionAimsAtTheUserStart)
{
    auto u = add(2, 2, 0x0200);
    act::action_t order;
    // Read before parking, since rect() gives the parked rectangle afterwards. The restore below
    // takes its aim from here.
    order.user.rect_before = u->rect();
    take_user_off_floor(order, *battle, uint32_t(u->serial));
    order.user.facing = -1;
    restore_reserved_unit(parked_at(*u, 2, 2), order, *battle);
    EXPECT_EQ(u->rect(), (grid_rect_t{2, 2, 3, 3}));
    EXPECT_EQ(order.user.rect_after, u->rect());
}

TEST_F(ReserveOps, FloorObjectsOfOneIdGo)
{
    lay(0x15000010, 2, 2);
    lay(0x15000011, 3, 2);
    lay(0x15000010, 4, 4);
    // Taken once all three objects lie: a search that finds nothing must leave the version alone,
    // while a removal changes it.
    const int32_t before = battle->cell_index.version();

    removed_objects_t none = remove_lower_objects_by_id(*battle, 0x15000099);
    EXPECT_FALSE(none.removed);
    EXPECT_EQ(battle->cell_index.version(), before);

    data::reserve_t<2> record;
    record.extra = 0x15000010;
    act::order_list_t orders;
    // Two of the three objects carry the id, so two actor orders are queued and 0x15000011 stays
    // as the single entry.
    remove_reserve_floor_objects(record, orders, *battle, {});
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_NE(battle->cell_index.version(), before);
    EXPECT_EQ(battle->cell_index.entries().size(), 1u);
    for (const auto& o : orders)
        EXPECT_NE(dynamic_cast<act::del_unit_actor_t*>(o.get()), nullptr);
}
