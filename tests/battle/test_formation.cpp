// Companion formation: the return mode sends companions back to the cells the dungeon run
// remembers (a taken cell: the spiral around it; none remembered: the spiral around the player),
// a linked companion keeps its own cell, everyone stands where they stood afterwards; the
// neighbour offsets, the relative direction, the ring search and the line formation's cell order;
// the relocation effect moving its planned targets and making every companion forget its trail.
#include "tests/battle/effect_test_support.h"

#include <climits>

#include "battle/act/targets.h"
#include "battle/logic/controllers.h"
#include "battle/logic/formation.h"
#include "battle/logic/relocation_effect.h"
#include "battle/logic/step_tests.h"
#include "battle/unit/hug.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/dungeon_record.h"
#include "data/valets.h"
#include "tests/battle/rules_test_support.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace unit = tovel::battle::unit;
namespace data = tovel::data;
using tovel::stratum::grid_point_t;

namespace {

// Checks companion placement at three levels: plain cell geometry without a battle, the plan as a
// map from a unit's serial to a cell and facing, and the effect that carries the plan out. The
// effect runs in a fixed order: the global step before makes the plan, `apply` moves one target at
// a time, and the global step after leaves the marks. Remembered cells come from the dungeon
// record, which the tests fill before planning. A plan's y is a unit's z.
constexpr int32_t hero = 0x10000001;
constexpr int32_t aide = 0x10000002;
constexpr int32_t helper = 0x10000003;
constexpr int32_t foe = 0x11000001;

class Formation : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit",
                                     {unit_record(hero, 1), unit_record(aide, 1), unit_record(helper, 1), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        // The wall leaves x 1 to 7 and z 1 to 5 open. The width of 9 is also the row length
        // `remember` uses, so the two must change together.
        lay_floor({"#########", "#aaaaaaa#", "#aaaaaaa#", "#aaaaaaa#", "#aaaaaaa#", "#aaaaaaa#", "#########"});
        player = place(make_player(hero, 4, 3));
    }
    // A companion has to be known in three places: the valet data, the battle's cells and the unit
    // register. The rising key keeps two companions of one test from sharing a register entry.
    std::shared_ptr<unit::valet_unit_t> companion(int32_t id, int32_t x, int32_t z, int32_t facing = 0)
    {
        data::add_valet(id, 1);
        auto v = place(make_valet(id, x, z));
        v->dir = facing;
        battle_->register_unit(v, next_key++);
        return v;
    }
    // The cell is stored as one index, x + y * 9: (6, 2) becomes 24. A wrong row length would send
    // the companion to another cell.
    static void remember(int32_t id, int32_t x, int32_t y, int32_t facing)
    {
        data::dungeon_record().edit().pair_map[id] = {uint32_t(x + y * 9), facing};
    }
    static info::skillinf_t return_record()
    {
        info::skillinf_t row = effect_record(0x22000B10, 55);
        put_int(row, 32, formation_return_id);
        return row;
    }
    std::shared_ptr<unit::player_unit_t> player;
    uint32_t next_key = 0;
};

} // namespace

TEST_F(Formation, TheReturnModeSendsCompanionsToTheirRememberedCells)
{
    auto first = companion(aide, 1, 1, 2);
    auto second = companion(helper, 2, 1, 2);
    auto blocker = place(make_enemy(foe));
    blocker->move_to(6, 4);
    remember(aide, 6, 2, 5);
    remember(helper, 6, 4, 3); // taken by the enemy
    formation_plan_t plan;
    ASSERT_TRUE(plan_companion_positions(plan, *player, return_record()));
    ASSERT_EQ(plan.size(), 2u);
    const placement_t a = plan.at(first->serial);
    EXPECT_EQ(a.x, 6);
    EXPECT_EQ(a.y, 2);
    EXPECT_EQ(a.facing, 5);
    const placement_t b = plan.at(second->serial);
    // The spiral is turned by the remembered facing 3, not by the facing 2 the helper has now.
    // Index 1 is the first candidate because the centre itself is taken.
    const grid_point_t spiral = spiral_cell({6, 4}, 1, 3);
    EXPECT_EQ(b.x, spiral.x) << "the first spiral cell around the taken one";
    EXPECT_EQ(b.y, spiral.y);
    EXPECT_EQ(b.facing, 3);
    EXPECT_EQ(first->x, 1) << "everyone stands where they stood";
    EXPECT_EQ(first->dir, 2);
    EXPECT_EQ(second->x, 2);
    EXPECT_EQ(second->z, 1);
}

TEST_F(Formation, WithoutARememberedCellTheCompanionGoesAroundThePlayer)
{
    // Facing 4 differs from the companion's own 2, so the test can tell whose facing turns the
    // spiral and ends up in the plan.
    player->dir = 4;
    auto first = companion(aide, 1, 1, 2);
    formation_plan_t plan;
    ASSERT_TRUE(plan_companion_positions(plan, *player, return_record()));
    const grid_point_t spiral = spiral_cell({4, 3}, 1, 4);
    ASSERT_EQ(plan.count(first->serial), 1u);
    EXPECT_EQ(plan.at(first->serial).x, spiral.x);
    EXPECT_EQ(plan.at(first->serial).y, spiral.y);
    EXPECT_EQ(plan.at(first->serial).facing, 4);
}

TEST_F(Formation, ALinkedCompanionKeepsItsCellAndTheDeadAreLeftOut)
{
    auto held = companion(aide, 1, 1, 6);
    auto holder = place(make_enemy(foe));
    holder->move_to(1, 2);
    // The link must win over the remembered cell (6, 2) and facing 5 set below: the plan holds the
    // companion's present cell (1, 1) and facing 6.
    unit::make_hug(*held, *holder);
    auto fallen = companion(helper, 2, 1);
    // With no hit points the helper gets no entry at all, which is why the plan has size 1.
    fallen->set_hp(0.0);
    remember(aide, 6, 2, 5);
    formation_plan_t plan;
    ASSERT_TRUE(plan_companion_positions(plan, *player, return_record()));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan.at(held->serial).x, 1);
    EXPECT_EQ(plan.at(held->serial).y, 1);
    EXPECT_EQ(plan.at(held->serial).facing, 6);
}

TEST_F(Formation, NoCompanionGivesAnEmptyPlan)
{
    // The plan starts with a stale entry to show that planning clears what it is given. True with
    // an empty plan is a valid answer, so a caller can't take true to mean that somebody moves.
    formation_plan_t plan{{1, {}}};
    EXPECT_TRUE(plan_companion_positions(plan, *player, return_record()));
    EXPECT_TRUE(plan.empty());
}

// The menus' preview of a gathering skill: the planned cells, and nobody moved.
TEST_F(Formation, ThePreviewCellsAreThePlannedCells)
{
    auto first = companion(aide, 1, 1, 2);
    remember(aide, 6, 2, 5);
    std::vector<grid_point_t> cells{{9, 9}};
    ASSERT_TRUE(kind55_cells(return_record(), *player, cells));
    ASSERT_EQ(cells.size(), 1u) << "the list starts empty";
    EXPECT_EQ(cells[0].x, 6);
    EXPECT_EQ(cells[0].y, 2);
    EXPECT_EQ(first->x, 1);
    EXPECT_EQ(first->z, 1);
    EXPECT_EQ(first->dir, 2);
}

// Facing 0 looks towards smaller y. The order is ahead, the two front diagonals, the two sides,
// the two rear diagonals and last behind; at facing 0 the left one of each pair comes first.
// Facings count eighths of a turn, so 2 starts at the cell to the right.
TEST(FormationGeometry, NeighbourOffsetsTurnAwayFromTheFacing)
{
    const std::array<grid_point_t, 8> up = turn_order_offsets(0);
    const std::array<grid_point_t, 8> expected{
        grid_point_t{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {0, 1}};
    EXPECT_EQ(up, expected);
    EXPECT_EQ(turn_order_offsets(8), expected) << "facings wrap";
    EXPECT_EQ(turn_order_offsets(2)[0], (grid_point_t{1, 0}));
}

TEST(FormationGeometry, RelativeDirection)
{
    // Directions are eighths of a turn, shifted so that 4 is ahead of the reference and 0 behind
    // it. From facing 2 the cell (6, 5) lies ahead and gives 4; from facing 0 the cell (6, 4) lies
    // one eighth to the right of ahead and gives 5. The origin has no direction, yet still answers
    // 3 at reference 0.
    struct case_t {
        grid_point_t point;
        int32_t reference;
        int32_t direction;
    } cases[] = {
        {{5, 6}, 0, 0}, // straight behind
        {{5, 4}, 0, 4}, // straight ahead
        {{5, 5}, 0, 3}, // the origin itself
        {{6, 5}, 2, 4},
        {{4, 5}, 2, 0},
        {{6, 4}, 0, 5},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(relative_direction({5, 5}, c.reference, c.point), c.direction)
            << c.point.x << "," << c.point.y << " from facing " << c.reference;
}

// Distance counts in square rings: (6, 4) and (6, 5) are both in ring 1, so the facing decides and
// (6, 4) goes first although it is farther in a straight line. Swapping (5, 4) and (6, 4) swaps
// the answer, as a sort's comparison needs.
TEST(FormationGeometry, TheLineOrderTakesNearCellsAndThenTheFacing)
{
    const float up = 0.0f;
    EXPECT_TRUE(formation_cell_order({5, 5}, up, {5, 4}, {5, 3}));
    EXPECT_TRUE(formation_cell_order({5, 5}, up, {5, 4}, {6, 4}));
    EXPECT_FALSE(formation_cell_order({5, 5}, up, {6, 4}, {5, 4}));
    EXPECT_TRUE(formation_cell_order({5, 5}, up, {6, 4}, {6, 5}));
    EXPECT_FALSE(formation_cell_order({INT_MIN, INT_MIN}, up, {INT_MAX, 0}, {0, 0})) << "no overflow";
}

TEST_F(Formation, TheRingSearchTakesTheFreeCellNearestTheGoal)
{
    auto v = companion(aide, 1, 1);
    // The rings go around (4, 3), the player's cell, and (7, 3) is only the goal. In ring 1 the
    // cell (5, 3) is nearest to it, two columns away, so it wins although the goal itself is free.
    // The unit moves there at once, which makes the cell count as taken below.
    ASSERT_TRUE(nearest_free_cell({7, 3}, {4, 3}, *battle_, *v, 6));
    EXPECT_EQ(v->x, 5);
    EXPECT_EQ(v->z, 3);
    EXPECT_EQ(v->dir, 6);
    EXPECT_FALSE(cell_free_of_units(*battle_, {5, 3}));
    EXPECT_FALSE(cell_free_of_units(*battle_, {0, 0})) << "a wall";
    EXPECT_FALSE(cell_free_of_units(*battle_, {INT_MIN, INT_MIN})) << "off the grid";
}

TEST_F(Formation, TheRingSearchFailsWhenEverythingIsTaken)
{
    auto v = companion(aide, 4, 3);
    // The new floor has a single open cell and the player is put on it, so no ring holds a free
    // one. A failed search must leave the unit alone.
    lay_floor({"###", "#a#", "###"});
    player->move_to(1, 1);
    EXPECT_FALSE(nearest_free_cell({1, 1}, {1, 1}, *battle_, *v, 6));
    EXPECT_EQ(v->x, 4) << "nothing moved";
}

TEST_F(Formation, TheRelocationMovesItsPlannedTargetsAndResetsTrails)
{
    auto first = companion(aide, 1, 1, 2);
    auto enemy = place(make_enemy(foe));
    enemy->move_to(7, 5);
    remember(aide, 6, 2, 5);
    battle_->turn_count = 7;
    data::dungeon_record().edit().repos_mark = false;

    info::skillinf_t row = return_record();
    action_parts_t parts(player);
    repos_valet_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    snapshot_list_t none;
    // Both global steps are called `compute`, so the cast picks which one runs. This one must come
    // before `apply`, which finds its cells in the plan made here.
    ASSERT_TRUE(static_cast<has_global_before_compute_t&>(effect).compute(none));

    for (const auto& target : {std::static_pointer_cast<unit::unit_t>(first), std::static_pointer_cast<unit::unit_t>(enemy)}) {
        unit_snapshot_t t;
        unit_snapshot_init(t, target);
        act::subject_t subject;
        EXPECT_TRUE(effect.apply(subject, t));
        if (target == first) {
            EXPECT_EQ(subject.hit_state, 2);
            EXPECT_EQ(subject.facing, 5);
            // The far edges are exclusive: 6, 2, 7, 3 covers just the cell (6, 2).
            EXPECT_EQ(subject.rect_after, (tovel::stratum::grid_rect_t{6, 2, 7, 3}));
        } else {
            // `apply` answers true for the enemy as well, so only `hit_state` tells that it was
            // not part of the plan.
            EXPECT_EQ(subject.hit_state, 0) << "an enemy keeps its place";
        }
    }
    EXPECT_EQ(first->x, 6);
    EXPECT_EQ(first->z, 2);
    EXPECT_EQ(enemy->x, 7);

    static_cast<has_global_after_compute_t&>(effect).compute(none, 2);
    // The mark is the turn count set above, 7, so a default value can't pass for it.
    EXPECT_EQ(get_controller(*first).trail_reset_mark, 7);
    EXPECT_TRUE(data::dungeon_record().get().repos_mark);
}

TEST_F(Formation, WithoutAPlayerTheRelocationDoesNothing)
{
    auto first = companion(aide, 1, 1, 2);
    // The player leaves the battle's units and the fixture drops its own pointer. The companion
    // still has a remembered cell, so only the lack of a player can stop the move.
    battle_->units.erase(uint32_t(player->serial));
    player.reset();
    remember(aide, 6, 2, 5);
    info::skillinf_t row = return_record();
    action_parts_t parts(first);
    repos_valet_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    snapshot_list_t none;
    EXPECT_FALSE(static_cast<has_global_before_compute_t&>(effect).compute(none));
    unit_snapshot_t t;
    unit_snapshot_init(t, first);
    act::subject_t subject;
    // True even though the step before failed: `apply` without a plan leaves the unit in place and
    // does not report a failure.
    EXPECT_TRUE(effect.apply(subject, t));
    EXPECT_EQ(first->x, 1);
}
