// Movement effects: the walk's plan (a wall, a companion on the stop, companions traded on the way,
// units of other sides never traded), the dash forward and backward with its own starting
// rectangle and the units a player's dash lands on, the swap with a large target and the facings
// it leaves, the anchored mover refused, and the deciders' test of the swap.
#include "tests/battle/rules_test_support.h"

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/effect.h"
#include "battle/logic/movement_effects.h"
#include "battle/unit/hug.h"

using namespace rules_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace unit = tovel::battle::unit;

namespace {

constexpr uint32_t companion = 0x02;
constexpr uint32_t enemy = 0x0100;

// The two parameters are written as raw 32-bit words at byte offsets 32 and 36 of the record. The
// first one depends on the kind: the number of steps for a walk (51), a signed distance for a dash
// (20), and whether the mover keeps its facing for a swap (49).
tovel::info::skillinf_t row(int32_t kind, int32_t w32, int32_t w36)
{
    tovel::info::skillinf_t s = skill_bytes({}, kind, 0x22000600);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 32, &w32, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 36, &w36, 4);
    return s;
}

// The second grid coordinate comes from the unit's z, so the y in these tests' cells is a z in the
// battle.
grid_point_t at(const unit::unit_t& u)
{
    return {u.x, u.z};
}

// Each run replaces order_, and run_hook also replaces plan, so a test has to read the results of
// one run before it starts the next.
class Movement : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        write_battle_texts({{2, {{228, {"<unit> cannot use <skill>."}}}}});
        // Column and row count from 0 at the top left: walls fill the border, and the open cells
        // are x 1 to 8 and y 1 to 3. Facing 2 leads toward larger x and 6 toward smaller x.
        set_floor({
            "##########",
            "#aaaaaaaa#",
            "#aaaaaaaa#",
            "#aaaaaaaa#",
            "##########",
        });
    }
    // Runs a walk or dash hook for the mover; the plan (walk) is left in plan.
    bool run_hook(const std::shared_ptr<unit::unit_t>& mover, const tovel::info::skillinf_t& record,
                  size_t targets = 0)
    {
        order_ = std::make_unique<act::action_t>();
        order().user.unit = uint32_t(mover->serial);
        // The starting rectangle is where the mover stands now. A dash refuses to end on it, so a
        // test about a unit that already moved within its action must set this field itself
        // instead of calling run_hook.
        order().user.rect_before = mover->rect();
        order().user.rect_after = mover->rect();
        unit_snapshot_t u;
        unit_snapshot_init(u, mover);
        action_context_t context;
        std::unique_ptr<action_t> effect;
        if (effect_kind(record) == 51)
            effect = std::make_unique<walk_t>(order(), u, nullptr, context, &record, nullptr);
        else
            effect = std::make_unique<dash_t>(order(), u, nullptr, context, &record, nullptr);
        snapshot_list_t list;
        // The targets are blank snapshots, because these tests only need the list to be empty or
        // not: a dash answers true when it had targets, even if nobody moved.
        for (size_t i = 0; i < targets; ++i)
            list.push_back(std::make_shared<unit_snapshot_t>());
        const bool done = dynamic_cast<has_global_before_compute_t&>(*effect).compute(list);
        // The hook leaves its plan in the user's snapshot, which dies with this call, so the
        // shared pointer is kept in the fixture. It becomes null when nothing was planned, which
        // also clears the plan of an earlier run.
        plan = u.move_plan;
        return done;
    }
    bool swap(const std::shared_ptr<unit::unit_t>& mover, const std::shared_ptr<unit::unit_t>& target,
              bool keep_facing, act::subject_t& subject)
    {
        // A fresh order for each swap lets a test read an empty sub-order list as proof that this
        // swap showed nothing.
        order_ = std::make_unique<act::action_t>();
        const tovel::info::skillinf_t record = row(49, keep_facing ? 1 : 0, 1);
        unit_snapshot_t u;
        unit_snapshot_init(u, mover);
        action_context_t context;
        swap_t effect(order(), u, nullptr, context, &record, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, target);
        return effect.apply(subject, t);
    }
    template <typename T>
    std::vector<const T*> suborders_of() const
    {
        // The pointers are borrowed from order_, in list order, and dangle as soon as run_hook or
        // swap builds the next order.
        std::vector<const T*> out;
        for (const auto& so : order().suborders)
            if (auto* s = dynamic_cast<const T*>(so.get()))
                out.push_back(s);
        return out;
    }
    act::action_t& order() const { return *order_; }
    std::unique_ptr<act::action_t> order_ = std::make_unique<act::action_t>();
    std::shared_ptr<move_plan_t> plan;
};

} // namespace

// Only columns 1 and 2 are open, so of the 3 steps asked for from x 1 just the one to x 2 remains.
// The origin stays at the starting cell, since the plan counts its steps from there.
TEST_F(Movement, AWallShortensTheWalk)
{
    set_floor({
        "#####",
        "#aa##",
        "#####",
    });
    auto player = add_player(1, 1);
    player->dir = 2;
    ASSERT_TRUE(run_hook(player, row(51, 3, 0)));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->steps, 1);
    EXPECT_EQ(plan->active, 1);
    EXPECT_EQ(plan->origin_x, 1);
    EXPECT_EQ(plan->origin_y, 1);
    EXPECT_TRUE(plan->displaced.empty());
    EXPECT_EQ(at(*player), (grid_point_t{1, 1})) << "the walk is only planned";
}

// The cell next to the mover is already a wall. A walk cut down to no steps fails and leaves no
// plan, rather than a plan with 0 steps.
TEST_F(Movement, NoRoomNoPlan)
{
    set_floor({
        "####",
        "#a##",
        "####",
    });
    auto player = add_player(1, 1);
    player->dir = 2;
    EXPECT_FALSE(run_hook(player, row(51, 3, 0)));
    EXPECT_FALSE(plan);
}

// Two steps from x 1 end at x 3, where the second companion stands, so the stop is taken and both
// companions on the way are listed as displaced. The hook moves nobody: all three units are still
// on their old cells afterwards.
TEST_F(Movement, ThePlayerTradesPlacesWithCompanionsOnTheWay)
{
    auto player = add_player(1, 1);
    player->dir = 2;
    auto first = add(2, 1, companion);
    auto second = add(3, 1, companion);
    ASSERT_TRUE(run_hook(player, row(51, 2, 0)));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->steps, 2);
    EXPECT_EQ(plan->displaced, (std::set<int32_t>{first->serial, second->serial}));
    EXPECT_EQ(at(*player), (grid_point_t{1, 1}));
    EXPECT_EQ(at(*first), (grid_point_t{2, 1}));
    EXPECT_EQ(at(*second), (grid_point_t{3, 1}));
}

// The started action hands the walk out to whoever started it (the battle's main object walks it):
// its steps, where they count from, and each companion that makes way with the cell it ends on.
TEST_F(Movement, AStartedWalkHandsItsPlanToTheCaller)
{
    auto player = add_player(1, 1);
    player->dir = 2;
    auto first = add(3, 1, companion); // on the walk's last cell: it trades places with the player
    const tovel::info::skillinf_t record = row(51, 2, 0);
    action_context_t context = action_context_init(&record, 0, nullptr, 0);
    act::order_list_t orders;
    auto_walk_t walk;
    // This goes through start_action rather than the bare hook, to check that the plan reaches the
    // caller's walk. The player goes from x 1 over x 2 to x 3, and the companion on x 3 is given x
    // 2, the last cell the player leaves.
    start_action(orders, *player, context, nullptr, false, &walk);
    EXPECT_EQ(walk.active, 1);
    EXPECT_EQ(walk.steps, 2);
    EXPECT_EQ(walk.last_x, 1);
    EXPECT_EQ(walk.last_y, 1);
    EXPECT_EQ(walk.moves, (std::map<int32_t, grid_point_t>{{first->serial, {2, 1}}}))
        << "the companion steps back onto the cell the player passes";
    EXPECT_EQ(at(*player), (grid_point_t{1, 1})) << "the walk itself is the main object's";
}

// The companions stand as in the trading test, but one more step changes the outcome: 1 + 3 = 4 is
// a free cell, so the walk passes over x 2 and x 3 and displaces nobody. What decides is whether
// the stop is occupied.
TEST_F(Movement, APlannedStopPastTheCompanionsNeedsNoTrade)
{
    auto player = add_player(1, 1);
    player->dir = 2;
    add(2, 1, companion);
    add(3, 1, companion);
    ASSERT_TRUE(run_hook(player, row(51, 3, 0)));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->steps, 3);
    EXPECT_TRUE(plan->displaced.empty());
}

// When the walker is itself a companion, its own serial is in the displaced set beside that of the
// unit it trades with. Code that reads the set must expect the mover in it.
TEST_F(Movement, ACompanionWalkingNamesItself)
{
    auto walker = add(1, 1, companion);
    walker->dir = 2;
    auto other = add(2, 1, companion);
    ASSERT_TRUE(run_hook(walker, row(51, 1, 0)));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->steps, 1);
    EXPECT_TRUE(plan->displaced.count(walker->serial));
    EXPECT_TRUE(plan->displaced.count(other->serial));
    EXPECT_EQ(at(*walker), (grid_point_t{1, 1}));
    EXPECT_EQ(at(*other), (grid_point_t{2, 1}));
}

// The enemy is on the first cell, so no shorter walk is left either, and the hook fails as it does
// before a wall.
TEST_F(Movement, AnEnemyInTheWayIsNeverTraded)
{
    auto player = add_player(1, 1);
    player->dir = 2;
    auto foe = add(2, 1, enemy);
    EXPECT_FALSE(run_hook(player, row(51, 3, 0)));
    EXPECT_FALSE(plan);
    EXPECT_EQ(at(*player), (grid_point_t{1, 1}));
    EXPECT_EQ(at(*foe), (grid_point_t{2, 1})) << "no two units share a cell afterwards";
}

TEST_F(Movement, AnAnchoredMoverIsRefused)
{
    auto player = add_player(1, 1);
    player->dir = 2;
    auto held = add(5, 2, enemy);
    // The order of the arguments matters: the second unit of the hug becomes anchored, while the
    // first stays free to move.
    unit::make_hug(*held, *player);
    ASSERT_TRUE(unit_anchored(*player));
    EXPECT_FALSE(run_hook(player, row(51, 3, 0)));
    EXPECT_FALSE(plan);
    EXPECT_EQ(order().suborders.size(), 1u) << "only the refusal line";
    // Success here does not mean that the unit moved. The dash reports true for its one target
    // although the anchored player stays on its cell.
    EXPECT_TRUE(run_hook(player, row(20, 2, 1), 1)) << "a dash answers whether it had targets";
    EXPECT_EQ(at(*player), (grid_point_t{1, 1}));
    EXPECT_FALSE(unit_anchored(*held)) << "the held end is not anchored";
}

TEST_F(Movement, DashingBackwardKeepsTheFacing)
{
    auto player = add_player(5, 2);
    player->dir = 2;
    // The distance -2 takes the unit from x 5 to x 3 against its facing. The dash sub-order
    // carries the facing 2 and not the direction of travel, so the unit is shown sliding backward.
    // The answer is false only because the target list is empty.
    EXPECT_FALSE(run_hook(player, row(20, -2, 1))) << "no targets";
    EXPECT_EQ(at(*player), (grid_point_t{3, 2}));
    EXPECT_EQ(player->dir, 2);
    EXPECT_EQ(order().user.rect_after, player->rect());
    const auto dashes = suborders_of<act::dash_actor_t>();
    ASSERT_EQ(dashes.size(), 1u);
    EXPECT_EQ(dashes[0]->direction, 2);
    EXPECT_EQ(dashes[0]->cell, (grid_point_t{3, 2}));
    EXPECT_TRUE(dashes[0]->follow_camera);
    EXPECT_EQ(battle->trail.size(), 2u);
}

// A unit of size 2 at x 2 covers columns 2 and 3. One step would put it on 3 and 4, which still
// overlaps its start, so it stays and no sub-order is added.
TEST_F(Movement, ALargeUnitCannotDashIntoItsOwnStart)
{
    auto big = add(2, 1, enemy, 2);
    big->dir = 2;
    run_hook(big, row(20, 1, 0));
    EXPECT_EQ(at(*big), (grid_point_t{2, 1}));
    EXPECT_TRUE(order().suborders.empty());
}

TEST_F(Movement, AUnitMovedEarlierStopsBeforeItsStart)
{
    auto foe = add(2, 2, enemy);
    foe->dir = 6; // left, back toward where it began
    order_ = std::make_unique<act::action_t>();
    const grid_rect_t began = foe->rect();
    foe->move_to(5, 2);
    const tovel::info::skillinf_t record = row(20, 5, 0);
    // The action began at x 2, and the unit has since been moved to x 5. Dashing 5 cells left, it
    // passes x 4 and stops at x 3, because x 2 belongs to the rectangle it began on. The rectangle
    // is taken before move_to, or it would hold the new place.
    order().user.rect_before = began;
    unit_snapshot_t u;
    unit_snapshot_init(u, foe);
    action_context_t context;
    dash_t effect(order(), u, nullptr, context, &record, nullptr);
    snapshot_list_t none;
    effect.compute(none);
    EXPECT_EQ(at(*foe), (grid_point_t{3, 2}));
}

// The dash of 2 ends on the companion's cell x 3, and the companion is put one cell back toward
// the player, on x 2. Its dash sub-order follows the player's and leaves the camera alone, and the
// order's moves keep its rectangles before and after, with exclusive right and lower edges.
TEST_F(Movement, APlayersDashPushesTheCompanionItLandsOn)
{
    auto player = add_player(1, 1);
    player->dir = 2;
    auto mate = add(3, 1, companion);
    run_hook(player, row(20, 2, 1));
    EXPECT_EQ(at(*player), (grid_point_t{3, 1}));
    EXPECT_EQ(at(*mate), (grid_point_t{2, 1}));
    const auto dashes = suborders_of<act::dash_actor_t>();
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_EQ(dashes[1]->unit, uint32_t(mate->serial));
    EXPECT_FALSE(dashes[1]->follow_camera);
    ASSERT_TRUE(order().moves.count(uint32_t(mate->serial)));
    EXPECT_EQ(order().moves[uint32_t(mate->serial)].first, (grid_rect_t{3, 1, 4, 2}));
    EXPECT_EQ(order().moves[uint32_t(mate->serial)].second, (grid_rect_t{2, 1, 3, 2}));
}

// Together the two units cover columns 1 to 3, and they still do after the swap: the target of
// size 2 takes 1 and 2, and the player gets 3, not the target's old corner at x 2. The subject
// receives the target's new rectangle and facing.
TEST_F(Movement, SwappingWithALargeTarget)
{
    auto player = add_player(1, 1);
    player->dir = 0;
    auto big = add(2, 1, enemy, 2);
    act::subject_t subject;
    ASSERT_TRUE(swap(player, big, false, subject));
    EXPECT_EQ(at(*player), (grid_point_t{3, 1}));
    EXPECT_EQ(at(*big), (grid_point_t{1, 1}));
    EXPECT_EQ(player->dir, 2) << "it turned toward the target";
    EXPECT_EQ(big->dir, 6);
    EXPECT_EQ(subject.facing, 6);
    EXPECT_EQ(subject.rect_after, big->rect());
    EXPECT_EQ(suborders_of<act::dash_actor_t>().size(), 1u);
}

// The player faces 0 at first so that a turn toward the target, which would give 2, cannot go
// unnoticed: a refused swap has to leave facings as well as places alone.
TEST_F(Movement, ASwapThatDoesNotFitChangesNothing)
{
    set_floor({
        "#######",
        "#aaaa##",
        "##aaa##",
        "#######",
    });
    // The target would take the mover's column, whose lower cell is a wall.
    auto player = add_player(1, 1);
    player->dir = 0;
    auto big = add(2, 1, enemy, 2);
    act::subject_t subject;
    EXPECT_FALSE(swap(player, big, false, subject));
    EXPECT_EQ(at(*player), (grid_point_t{1, 1}));
    EXPECT_EQ(at(*big), (grid_point_t{2, 1}));
    EXPECT_EQ(player->dir, 0);
    EXPECT_TRUE(order().suborders.empty());
}

// The target's facing is the opposite of the mover's final one, 4 apart on the scale of 8: 4 gives
// 0 here, as 2 gives 6 when the mover turns.
TEST_F(Movement, AKeptFacingStaysAndTheTargetTurnsAway)
{
    auto player = add_player(1, 1);
    player->dir = 4;
    auto foe = add(2, 1, enemy);
    act::subject_t subject;
    ASSERT_TRUE(swap(player, foe, true, subject));
    EXPECT_EQ(at(*player), (grid_point_t{2, 1}));
    EXPECT_EQ(at(*foe), (grid_point_t{1, 1}));
    EXPECT_EQ(player->dir, 4);
    EXPECT_EQ(foe->dir, 0);
}

// The answer 0 means that the swap can be done, and 2 that it cannot, be it with the unit itself
// or with one that is not adjacent. The test tries real positions, so both units must be back in
// place when it returns.
TEST_F(Movement, TheDecidersTestOfTheSwap)
{
    auto player = add_player(1, 1);
    auto beside = add(2, 1, enemy);
    auto away = add(5, 1, enemy);
    EXPECT_EQ(swap_ai_test(*player, *beside), 0);
    EXPECT_EQ(swap_ai_test(*player, *player), 2);
    EXPECT_EQ(swap_ai_test(*player, *away), 2);
    EXPECT_EQ(at(*player), (grid_point_t{1, 1})) << "the test puts both back";
    EXPECT_EQ(at(*beside), (grid_point_t{2, 1}));
}
