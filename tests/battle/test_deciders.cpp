// The deciders' stages from hand-made states: an enemy on the first pass does not move; a missing
// back-step skill leaves the unit as it was; perception starts a chase and the alert ends it;
// an unseen player leaves the enemy patrolling its room; a companion on the player's cell steps
// off it; a companion whose predecessor is the player answers no plan on the third pass; a
// commander stands on its reserved cell for one decision; a shy enemy that the player sees flees;
// the unit in a mover's way; with the demo game's tables, an enemy next to the player uses its
// skill before it would step; an unseen target in another room or down a bending passage is
// approached along the floor's route, around idle units; the passives that name a skill rule
// units out as its targets; after a sacrifice a companion uses no skill; a skill swap that asks
// for a type of floor holds only there; a skill kept for an empty view gives way while the player
// is in sight; on floors of type 3 a companion strikes the commander first; a player step halts
// for an enemy it meets unless battle skipping is on.
#include "tests/battle/effect_test_support.h"

#include <string>

#include "battle/act/orders.h"
#include "battle/logic/ai_steps.h"
#include "battle/logic/approach.h"
#include "battle/logic/controllers.h"
#include "battle/logic/decision_dispatch.h"
#include "battle/logic/relations.h"
#include "battle/logic/range_table.h"
#include "battle/logic/room_shapes.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/skill_targets.h"
#include "battle/logic/unit_orderings.h"
#include "battle/logic/unit_passive_visitors.h"
#include "battle/system/floor_rows.h"
#include "battle/unit/enemy.h"
#include "battle/unit/hug.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/battle_record.h"
#include "data/game_state.h"
#include "data/level.h"
#include "tests/battle/battle_test_support.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t pal = 0x10000002;
constexpr int32_t foe = 0x11000001;
constexpr int32_t shy = 0x11000002;
constexpr int32_t idle = 0x11000003;
constexpr int32_t thief = 0x11000004; // restrained (kind 52) while it carries loot

// An enemy row whose units stand idle (byte 70 bit 1): routes go around them.
info::unitinf_t idle_record()
{
    info::unitinf_t u = unit_record(idle);
    reinterpret_cast<uint8_t*>(&u)[70] |= 0x02;
    return u;
}

// An enemy row whose units stop closing in once a party unit without a view skill sees them.
info::unitinf_t shy_record()
{
    info::unitinf_t u = unit_record(shy);
    reinterpret_cast<uint8_t*>(&u)[70] |= 0x10;
    return u;
}

class Deciders : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit",
                                     {unit_record(hero, 1), unit_record(pal, 1), unit_record(foe), shy_record(), idle_record(),
                                      unit_record(thief)});
        write_table<info::passiveinf_t>(L"btPassive", {passive(thief, 52, 1)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin_in_two_rooms();
    }
    // The battle begun again on two rooms joined by a passage, the player in the right one.
    void begin_in_two_rooms()
    {
        begin();
        lay_floor({"################",
                   "#aaaaaa###bbbbb#",
                   "#aaaaaa....bbbb#",
                   "#aaaaaa###bbbbb#",
                   "################"});
        player = place(make_player(hero, 13, 2));
    }
    void TearDown() override
    {
        tovel::data::destroy_battle_record();
        BattleEffectTest::TearDown();
    }
    std::shared_ptr<tovel::battle::unit::enemy_unit_t> enemy_at(int32_t x, int32_t y, int32_t id = foe,
                                                               uint32_t type = 0x0100)
    {
        auto e = place(make_enemy(id, 1, type));
        e->move_to(x, y);
        e->dir = 2;
        return e;
    }
    // The player's view: every cell within four of it.
    static void view_within_four()
    {
        std::string square;
        for (int y = -4; y <= 4; ++y)
            for (int x = -4; x <= 4; ++x)
                square += (square.empty() ? "" : ",") + std::to_string(x) + "," + std::to_string(y);
        const std::string ranges = R"({")" + std::to_string(0x220000F1) + R"(": {"1": [0, [)" + square + "]]}}";
        const std::vector<uint8_t> bytes = battle_test::encode_json_text(ranges);
        rules_state().ranges = std::make_unique<range_table_t>(decode_range_table(bytes.data(), bytes.size()));
    }
    int32_t run(tovel::battle::unit::unit_t& u, int32_t pass, bool may_move)
    {
        return decide(orders, context, u, 0, *player, pass, true, may_move, false);
    }

    act::order_list_t orders;
    std::shared_ptr<act::action_t> context;
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
};

} // namespace

TEST_F(Deciders, OnTheFirstPassNoEnemyMoves)
{
    auto e = enemy_at(3, 2);
    EXPECT_EQ(run(*e, 1, true), 0);
    EXPECT_EQ(e->x, 3);
    EXPECT_TRUE(orders.empty());
}

TEST_F(Deciders, AMissingBackStepSkillLeavesTheUnitAsItWas)
{
    auto e = enemy_at(12, 2);
    ai_t& ai = get_ai(*e);
    ai.back_step.refresh_pending = false;
    ai.back_step.data = std::make_unique<back_step_t::data_t>();
    ai.back_step.data->target = player;
    EXPECT_EQ(run(*e, 1, false), 0);
    EXPECT_EQ(e->dir, 2) << "the unit did not turn to the pursuer";
    EXPECT_TRUE(ai.back_step.data->target.expired()) << "the trigger was taken";
}

TEST_F(Deciders, APlayerInTheRoomStartsAChaseAndTheUnitClosesIn)
{
    auto e = enemy_at(11, 1);
    player->move_to(14, 2);
    EXPECT_EQ(run(*e, 2, true), -1);
    EXPECT_EQ(get_ai(*e).chase, 15) << "the step refreshes the chase: a perceived unit stands in the room";
    EXPECT_EQ(get_ai(*e).sighting, 2);
    EXPECT_EQ(e->x, 12);
}

TEST_F(Deciders, UnderTheAlertAnEnemyThatSeesNobodyStopsChasing)
{
    auto e = enemy_at(2, 2);
    get_ai(*e).chase = 5;
    battle_->battle_state.alert = tovel::battle::battle_state_t::alert_t{};
    run(*e, 2, true);
    EXPECT_EQ(get_ai(*e).chase, 0);
    EXPECT_EQ(get_ai(*e).sighting, 0);
}

TEST_F(Deciders, AnUnseenPlayerLeavesTheEnemyPatrollingItsRoom)
{
    auto e = enemy_at(2, 1);
    get_controller(*e).trail = {floor->index_of({2, 1}), floor->index_of({7, 2})};
    EXPECT_EQ(run(*e, 2, true), -1);
    const ai_t& ai = get_ai(*e);
    EXPECT_GE(std::abs(ai.wander), 9) << "a drawn count of 10 to 30, one step taken";
    EXPECT_LE(std::abs(ai.wander), 29);
    ASSERT_NE(ai.roam_goal, -1);
    EXPECT_EQ(room_of_cell(*floor, ai.roam_goal), 0) << "the goal lies in the unit's room";
    EXPECT_EQ(ai.roam_steps, 1);
}

TEST_F(Deciders, ARoomOneCellWideStillGivesAGoalInside)
{
    lay_floor({"#####",
               "#a..#",
               "#a###",
               "#a###",
               "#####"});
    EXPECT_EQ(room_rect_of(*floor, 0, 0).x0, 1);
    EXPECT_EQ(room_rect_of(*floor, 0, 0).x1, 2);
    forget_room_rects();
    auto e = enemy_at(1, 3);
    player->move_to(3, 1);
    get_controller(*e).trail = {floor->index_of({1, 3}), floor->index_of({2, 1})};
    run(*e, 2, true);
    const int32_t goal = get_ai(*e).roam_goal;
    ASSERT_NE(goal, -1);
    EXPECT_EQ(goal % 5, 1) << "both quarter points of a one-cell-wide room are its column";
}

TEST_F(Deciders, ACompanionOnThePlayersCellStepsOffIt)
{
    auto v = place(make_valet(pal, 13, 2));
    battle_->register_unit(v, 1);
    EXPECT_EQ(run(*v, 2, true), -1);
    EXPECT_FALSE(v->x == 13 && v->z == 2);
    EXPECT_LE(std::abs(v->x - 13), 1);
}

TEST_F(Deciders, OnTheThirdPassACompanionBehindThePlayerAnswersNoPlan)
{
    auto v = place(make_valet(pal, 11, 2));
    battle_->register_unit(v, 1);
    tovel::data::battle_record().action_counter = 3;
    EXPECT_EQ(decide(orders, context, *v, 0, *player, 3, true, true, false), 0);
    EXPECT_EQ(v->x, 11);
    EXPECT_TRUE(orders.empty());
}

namespace {

// Files a kind-3 reserve record: the unit with the serial is to stand on (x, y).
void reserve_cell(int32_t serial, int32_t x, int32_t y)
{
    auto r = std::make_unique<tovel::data::reserve_t<3>>();
    r->values[0] = serial;
    r->extra[0] = x;
    r->extra[1] = y;
    tovel::data::battle_record().reserves.emplace(3, std::move(r));
}

} // namespace

TEST_F(Deciders, ACommanderStandsOnItsReservedCellWhileTheGuardLives)
{
    auto commander = enemy_at(11, 1, foe, 0x0300);
    auto plain = enemy_at(12, 3);
    reserve_cell(plain->serial, 2, 2);
    reserve_cell(commander->serial + 1000, 3, 3);
    EXPECT_FALSE(enter_reserved_position(*commander)) << "another unit's reservation";
    EXPECT_FALSE(enter_reserved_position(*plain)) << "only commanders have reservations";
    EXPECT_EQ(plain->x, 12);

    reserve_cell(commander->serial, 4, 2);
    reserve_cell(commander->serial, 5, 2);
    std::shared_ptr<void> guard = enter_reserved_position(*commander);
    ASSERT_TRUE(guard);
    EXPECT_EQ(commander->x, 4) << "the first reservation holds";
    EXPECT_EQ(commander->z, 2);
    EXPECT_EQ(commander->x_end, 5) << "the rectangle keeps its size";
    guard.reset();
    EXPECT_EQ(commander->x, 11);
    EXPECT_EQ(commander->z, 1);

    guard = enter_reserved_position(*commander);
    battle_->units.erase(uint32_t(commander->serial));
    commander.reset();
    guard.reset(); // the unit has gone: nothing to put back
}

TEST_F(Deciders, AReservedCommanderDoesNotMoveAndEndsOnItsOwnCell)
{
    auto e = enemy_at(11, 1, foe, 0x0300);
    player->move_to(14, 2);
    reserve_cell(e->serial, 11, 1);
    EXPECT_EQ(run(*e, 2, true), 0) << "a reservation on its own cell still holds the unit";
    EXPECT_EQ(e->x, 11);
    EXPECT_EQ(e->z, 1);
    EXPECT_TRUE(orders.empty());

    tovel::data::battle_record().reserves.clear();
    reserve_cell(e->serial, 4, 2);
    EXPECT_EQ(run(*e, 2, true), 0);
    EXPECT_EQ(e->x, 11) << "back on its own cell";
    EXPECT_EQ(e->z, 1);
}

TEST_F(Deciders, AShyEnemyThePlayerSeesKeepsAwayWhereAnotherClosesIn)
{
    view_within_four();
    player->move_to(14, 2);
    for (const bool shy_row : {false, true}) {
        auto e = enemy_at(11, 1, shy_row ? shy : foe);
        ASSERT_TRUE(can_see_foe(*player, *e));
        EXPECT_EQ(run(*e, 2, true), -1);
        if (shy_row) {
            EXPECT_LT(e->x, 12) << "the unit did not close in";
            EXPECT_GE(std::max(std::abs(e->x - 14), std::abs(e->z - 2)), 3) << "it kept its distance";
        } else {
            EXPECT_EQ(e->x, 12) << "a unit without the flag closes in";
        }
        battle_->units.erase(uint32_t(e->serial));
    }
}

TEST_F(Deciders, TheUnitInAMoversWay)
{
    using tovel::battle::unit::unit_t;
    auto pal_unit = place(make_valet(pal, 12, 2));
    battle_->register_unit(pal_unit, 1);
    auto e = enemy_at(11, 2);
    const tovel::stratum::grid_rect_t on_pal{12, 2, 13, 3};
    const tovel::stratum::grid_rect_t on_enemy{11, 2, 12, 3};

    struct case_t {
        const char* what;
        unit_t* mover;
        tovel::stratum::grid_rect_t rect;
        bool moved;
        bool linked;
        bool refuse;
        unit_t* expected;
    };
    const case_t cases[] = {
        {"an enemy blocks the player", player.get(), on_enemy, false, false, false, e.get()},
        {"the caller's test refuses it", player.get(), on_enemy, false, false, true, nullptr},
        {"a companion whose turn comes later makes way", player.get(), on_pal, false, false, false, nullptr},
        {"a companion that has moved stays", player.get(), on_pal, true, false, false, pal_unit.get()},
        {"a linked companion stays", player.get(), on_pal, false, true, false, pal_unit.get()},
        {"an enemy is blocked by any companion", e.get(), on_pal, false, false, false, pal_unit.get()},
        {"a unit is not its own blocker", e.get(), on_enemy, false, false, false, nullptr},
    };
    for (const case_t& c : cases) {
        get_controller(*pal_unit).moved = c.moved;
        if (c.linked)
            tovel::battle::unit::make_hug(*pal_unit, *player);
        else
            pal_unit->hug = player->hug = {};
        blocking_search_t search{c.mover, c.rect, nullptr};
        if (c.refuse)
            search.test = [](unit_t&) { return false; };
        EXPECT_EQ(find_blocking_unit(*battle_, search).get(), c.expected) << c.what;
    }
}

// A player step halts for the enemy it meets unless battle skipping is on or the battle's main
// object walks a held walk for the player; a held step is a quick one (kind 2) and is never
// confused.
TEST_F(Deciders, APlayerStepHaltsForAnEnemyItMeetsUnlessSkippingOrAHeldWalk)
{
    constexpr int32_t confused = 0x24000041;
    // Every confused step is confused and moves (btConfig floats 32 and 33).
    write_table<info::passiveinf_t>(L"btPassive", {passive(thief, 52, 1), passive(confused, 26)});
    write_config({}, {{32, 1.0f}, {33, 0.0f}});
    begin_in_two_rooms();
    auto e = enemy_at(11, 2);
    struct case_t {
        bool skipping;
        bool held;
        bool confused;
        bool halts;
        int32_t kind;
    };
    const case_t cases[] = {
        {false, false, false, true, 0}, {true, false, false, false, 0}, {false, true, false, false, 2},
        {true, true, false, false, 2},  {false, false, true, true, 0},  {false, true, true, false, 2},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << "skipping " << c.skipping << ", held " << c.held << ", confused "
                                        << c.confused);
        set_battle_skip_query([c] { return c.skipping; });
        held_input_query() = [c](const tovel::battle::system_t&) { return c.held; };
        player->condition_map_mut().clear();
        if (c.confused) {
            int32_t key = 0;
            const tovel::data::condition_entry_t entry = tovel::data::make_condition_entry(confused, 0, 0.0, &key);
            ASSERT_NE(entry.passive, nullptr);
            player->condition_map_mut().insert({key, entry});
        }
        player->invalidate_cache();
        player->move_to(13, 2);
        player->dir = 6;
        act::order_list_t steps;
        step_unit(steps, *player, 0, 0, 6, false);
        ASSERT_EQ(steps.size(), 1u);
        const auto* move = dynamic_cast<const act::move_t*>(steps.front().get());
        ASSERT_NE(move, nullptr);
        // A confused step goes anywhere but where the player faces.
        const bool asked = !c.confused || c.held;
        EXPECT_EQ(move->direction == 6, asked);
        EXPECT_EQ(player->x == 12 && player->z == 2, asked);
        if (!c.confused) {
            EXPECT_EQ(move->hold_camera, c.halts) << "the enemy beside the new cell";
        }
        EXPECT_EQ(move->speed_level, c.kind);
    }
    set_battle_skip_query(nullptr);
    held_input_query() = nullptr;
    player->condition_map_mut().clear();
    player->invalidate_cache();
}

namespace {

// Two rooms joined by a short passage from the left room's lower door and a long one from its
// far door; a unit with no local step (it does not see its target) follows the route.
class Routes : public Deciders {
protected:
    void SetUp() override
    {
        Deciders::SetUp();
        lay_floor({"################",
                   "#aaaaaa###bbbbb#",
                   "#aaaaaa###bbbbb#",
                   "#aaaaaa###bbbbb#",
                   "##.###.####.##.#",
                   "##.###......##.#",
                   "##.###########.#",
                   "##.............#",
                   "################"});
        player->move_to(13, 1);
    }
    int32_t approach_unseen(tovel::battle::unit::unit_t& u, int32_t room)
    {
        approach_request_t q;
        q.local = false;
        q.room = room;
        return approach_unit(orders, u, q, *player);
    }
};

} // namespace

TEST_F(Routes, AUnitBehindAWallTakesTheDoorTowardAnotherRoom)
{
    auto e = enemy_at(6, 1);
    EXPECT_EQ(approach_unseen(*e, 0), 1);
    EXPECT_EQ(e->x, 6) << "straight on is a wall: the unit heads for the lower door at (6, 4)";
    EXPECT_EQ(e->z, 2);
}

TEST_F(Routes, TheRouteGoesAroundAnIdleUnitInThePassage)
{
    auto stone = enemy_at(8, 5, idle);
    auto e = enemy_at(6, 1);
    EXPECT_EQ(battle_->unit_cells(), std::vector<int32_t>{floor->index_of({8, 5})});
    EXPECT_EQ(approach_unseen(*e, 0), 1);
    EXPECT_EQ(e->x, 5) << "the short passage is shut: the unit heads for the far door at (2, 4)";
    EXPECT_EQ(e->z, 2);
}

TEST_F(Routes, AnIdleUnitBlocksTheRouteOnlyAtItsOriginCell)
{
    // A two-by-two idle unit whose origin is the wall above the short passage covers two of its
    // cells; the battle lists idle units by their origin cell, so the passage stays open.
    auto stone = enemy_at(8, 4, idle);
    stone->x_end = 10;
    stone->z_end = 6;
    auto e = enemy_at(6, 1);
    EXPECT_EQ(battle_->unit_cells(), std::vector<int32_t>{floor->index_of({8, 4})});
    EXPECT_EQ(approach_unseen(*e, 0), 1);
    EXPECT_EQ(e->x, 6) << "the unit heads for the lower door at (6, 4)";
    EXPECT_EQ(e->z, 2);
}

TEST_F(Routes, InAPassageTheUnitFollowsItsBendInsteadOfStalling)
{
    player->move_to(14, 6);
    auto e = enemy_at(2, 6);
    EXPECT_EQ(approach_unseen(*e, -1), 1);
    EXPECT_EQ(e->x, 2);
    EXPECT_EQ(e->z, 7) << "the wall is straight ahead: the passage turns down first";
}

namespace {

constexpr int32_t orilan = 0x10000010;
constexpr int32_t ruins_slime = 0x11000050;

// The demo game's tables: an enemy that carries a skill of its own.
class DemoDeciders : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        tovel::data::set_data_folder(marovel::test::build_path(L"demo/data"));
        tovel::data::reset_game_data();
        begin();
        lay_floor({"##########",
                   "#aaaaaaaa#",
                   "#aaaaaaaa#",
                   "#aaaaaaaa#",
                   "##########"});
        player = place(make_player(hero, 2, 2));
    }

    // The ruins battle's companion with her one attack, beside the player, a slime on her other side.
    std::pair<std::shared_ptr<tovel::battle::unit::valet_unit_t>, std::shared_ptr<tovel::battle::unit::enemy_unit_t>>
    companion_beside_slime()
    {
        auto v = place(make_valet(orilan, 3, 2));
        battle_->register_unit(v, 1);
        auto e = place(make_enemy(ruins_slime, 1, 0x0100));
        e->move_to(4, 2);
        e->dir = 6;
        return {v, e};
    }

    act::order_list_t orders;
    std::shared_ptr<act::action_t> context;
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
};

constexpr int32_t hunter = 0x11000030;

} // namespace

TEST_F(DemoDeciders, AnEnemyNextToThePlayerUsesItsSkillBeforeItSteps)
{
    auto e = place(make_enemy(hunter, 2, 0x0100));
    e->move_to(3, 2);
    e->dir = 6;
    const xorshift64_t steps_before = get_ai(*e).rng[0];
    const int32_t result = decide(orders, context, *e, 0, *player, 2, true, true, false);
    EXPECT_GT(result, 0) << "an action was carried out";
    EXPECT_EQ(e->x, 3) << "no step after the skill";
    EXPECT_EQ(e->z, 2);
    EXPECT_EQ(get_ai(*e).rng[0], steps_before) << "the movement stages drew nothing";
    EXPECT_LT(player->hp(), player->max_hp()) << "the skill struck the player";

    // Without the skill stage an enemy of the same row steps toward the player.
    orders.clear();
    auto other = place(make_enemy(hunter, 2, 0x0100));
    other->move_to(6, 2);
    other->dir = 6;
    EXPECT_EQ(decide(orders, context, *other, 0, *player, 2, false, true, false), -1);
}

TEST_F(DemoDeciders, ACompanionNextToAnEnemyStrikesIt)
{
    auto [v, e] = companion_beside_slime();
    const double before = e->hp();
    for (const int32_t pass : {1, 2}) {
        orders.clear();
        const int32_t result = decide(orders, context, *v, 0, *player, pass, true, true, false);
        EXPECT_GT(result, 0) << "pass " << pass << ": the companion acted";
        EXPECT_EQ(v->x, 3) << "pass " << pass << ": she stood her ground";
        EXPECT_EQ(v->dir, 2) << "pass " << pass << ": she turned to the slime";
    }
    EXPECT_LT(e->hp(), before) << "her attacks struck the slime";
}

TEST_F(DemoDeciders, AfterASacrificeACompanionHoldsBackHerSkills)
{
    auto [v, e] = companion_beside_slime();
    battle_->battle_state.state_word_1 = -1;
    const double before = e->hp();
    for (const int32_t pass : {1, 2}) {
        orders.clear();
        decide(orders, context, *v, 0, *player, pass, true, true, false);
    }
    EXPECT_EQ(e->hp(), before) << "no skill after a sacrifice";
}

namespace {

// The motion of the first action among the orders: the demo's rule skills each show their own.
uint32_t first_action_motion(const act::order_list_t& orders)
{
    for (const auto& o : orders)
        if (const auto* a = dynamic_cast<const act::action_t*>(o.get()))
            return a->motion_id;
    return 0;
}

constexpr int32_t swapper = 0x11000910;

} // namespace

// The demo's swapper trades its plain attack (motion 0x23000910) for another (0x23000911) by a
// rule that asks for floors of type 4: the floor information's type byte against the rule's
// subject.
TEST_F(DemoDeciders, ASkillSwapForAFloorTypeHoldsOnlyOnThatType)
{
    const struct {
        int32_t type, cell_z;
        uint32_t motion;
    } cases[] = {{4, 1, 0x23000911}, {0, 2, 0x23000910}, {3, 3, 0x23000910}};
    for (const auto& c : cases) {
        battle_->floor_info.number_and_type = tovel::battle::with_floor_type(1, c.type);
        auto e = place(make_enemy(swapper, 1, 0x0100));
        e->move_to(3, c.cell_z);
        e->dir = 6;
        orders.clear();
        ASSERT_GT(decide(orders, context, *e, 0, *player, 2, true, true, false), 0) << "floor type " << c.type;
        EXPECT_EQ(first_action_motion(orders), c.motion) << "floor type " << c.type;
    }
}

// The demo's wary enemy keeps its first skill (motion 0x23000916) for when no opponent is in
// sight: beside the player it gives way to its undirected one (0x23000915).
TEST_F(DemoDeciders, ASkillKeptForAnEmptyViewGivesWayWhileThePlayerIsInSight)
{
    auto e = place(make_enemy(0x11000913, 1, 0x0100));
    e->move_to(3, 2);
    e->dir = 6;
    ASSERT_GT(decide(orders, context, *e, 0, *player, 2, true, true, false), 0);
    EXPECT_EQ(first_action_motion(orders), 0x23000915u);
}

namespace {

// A companion beside the player, between an enemy she faces and a commander, on a floor of the
// given row: whether her attack struck the commander (and not the enemy she faces).
class DemoCommanders : public DemoDeciders {
protected:
    bool strikes_commander(int32_t floor_row)
    {
        battle_->floor_info.floor_id = floor_row;
        auto v = place(make_valet(orilan, 2, 1));
        battle_->register_unit(v, 1);
        v->dir = 6;
        auto follower = place(make_enemy(ruins_slime, 1, 0x0100));
        follower->move_to(1, 1);
        auto leader = place(make_enemy(ruins_slime, 1, 0x0300));
        leader->move_to(3, 1);
        EXPECT_GT(decide(orders, context, *v, 0, *player, 1, true, true, false), 0) << "she acted";
        const bool leader_struck = leader->hp() < leader->max_hp();
        EXPECT_NE(leader_struck, follower->hp() < follower->max_hp()) << "one of the two was struck";
        return leader_struck;
    }
};

} // namespace

// On floors whose row is of type 3 (the demo's row 18) a companion goes for the commanders first.
TEST_F(DemoCommanders, OnAFloorOfType3ACompanionStrikesTheCommanderFirst)
{
    EXPECT_TRUE(strikes_commander(18));
}

// Elsewhere (row 1) she strikes the enemy she faces.
TEST_F(DemoCommanders, ElsewhereACompanionStrikesTheEnemySheFaces)
{
    EXPECT_FALSE(strikes_commander(1));
}

// The demo's level bands stay open at the top: the player raised to the level cap and an enemy
// past level 100 (a mutant's bonus levels) keep their plain attack, as at level 1.
TEST_F(DemoDeciders, ThePlainAttackLastsToTheLevelCap)
{
    constexpr int32_t ruins_hero = 10;
    auto hero_at = [this](int32_t level) {
        tovel::data::set_capped_level(tovel::data::player_level_for_write(), 0x7FFF, level, 1);
        return place(make_player(ruins_hero, 5, 3));
    };
    for (const int32_t level : {1, tovel::data::level_cap(0)}) {
        auto hero_unit = hero_at(level);
        EXPECT_EQ(hero_unit->best_level(), level);
        EXPECT_NE(hero_unit->attack_record().skill, nullptr) << "the player at level " << level << " has no plain attack";
    }
    for (const int32_t level : {1, 99, 100, 150}) {
        auto e = place(make_enemy(hunter, level, 0x0100));
        EXPECT_NE(e->attack_record().skill, nullptr) << "the hunter at level " << level << " has no plain attack";
    }
}

namespace {

// Where the hunter would aim its first skill at the player beside it, with the passives given.
class DemoTargets : public DemoDeciders {
protected:
    void SetUp() override
    {
        DemoDeciders::SetUp();
        hunter_unit = place(make_enemy(hunter, 2, 0x0100));
        hunter_unit->move_to(3, 2);
        hunter_unit->dir = 6;
        for (const auto& e : hunter_unit->skill_list().entries)
            if (e.entry && (row = tovel::tables::btSkill.find(e.entry->skill_id)) && row->aims_at_foes())
                break;
    }
    // The hunter carries one passive of the kind naming its skill, as a carried condition holds
    // one (the map a unit keeps is made from its records and never changed in place): the player
    // must hold (flag 1) or lack (flag 0) the passive id 0x24000999.
    void give(int32_t kind, int32_t flag)
    {
        record = unit_test::passive(0x24000990, kind, 0x24000999, row->id);
        record.param3 = flag;
        tovel::data::condition_map_t& carried = hunter_unit->condition_map_mut();
        carried.erase(116);
        carried.erase(130);
        tovel::data::condition_entry_t entry;
        entry.id = record.id;
        entry.level = 1;
        entry.passive = &record;
        carried.insert({kind, entry});
    }
    int32_t direction()
    {
        xorshift64_t copy2 = get_ai(*hunter_unit).rng[2];
        effect_memos_t memos;
        skill_evaluation_input_t in;
        in.unit = hunter_unit.get();
        in.skill = row;
        in.focus_unit = player.get();
        in.directions = {6, 0, 1, 2, 3, 4, 5, 7};
        in.copy2 = &copy2;
        in.memos = &memos;
        return evaluate_skill_targets(in).direction;
    }

    std::shared_ptr<tovel::battle::unit::enemy_unit_t> hunter_unit;
    const info::skillinf_t* row = nullptr;
    info::passiveinf_t record{};
};

} // namespace

TEST_F(DemoTargets, AUnitThePassivesOfTheSkillRuleOutIsNoTarget)
{
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(direction(), 6) << "the player beside the hunter is its target";
    const struct {
        int32_t kind, flag;
        bool targeted;
    } cases[] = {
        {116, 0, false}, // kind 116 leaves out who lacks the id
        {116, 1, true},  // ... or who holds it: the player lacks it
        {130, 1, false}, // kind 130 keeps only who holds the id
        {130, 0, true},  // ... or who lacks it
    };
    for (const auto& c : cases) {
        give(c.kind, c.flag);
        EXPECT_EQ(direction(), c.targeted ? 6 : -1) << "kind " << c.kind << " flag " << c.flag;
    }
}

TEST_F(Deciders, RestraintHoldsWhileTheEnemyCarriesLoot)
{
    auto thief = enemy_at(3, 2);
    auto chief = enemy_at(4, 2, foe, 0x0300);
    info::passiveinf_t always{}, loot{};
    loot.param = 1;
    struct row_t {
        const char* what;
        std::shared_ptr<tovel::battle::unit::enemy_unit_t> unit;
        size_t items;
        int32_t stock;
        uint8_t stock_set;
        bool in_force;
    } rows[] = {
        {"empty-handed", thief, 0, 0, 0, false},
        {"carrying an item", thief, 1, 0, 0, true},
        {"a commander carrying an item", chief, 1, 0, 0, false},
        {"a stock set and positive", chief, 0, 5, 1, true},
        {"a stock not set", thief, 0, 5, 0, false},
        {"a stock set at 0", thief, 0, 0, 1, false},
    };
    for (const row_t& r : rows) {
        tovel::battle::unit::enemy_state_t& state = r.unit->state_record();
        state.items.assign(r.items, tovel::data::item_t{});
        state.stock = r.stock;
        state.stock_set = r.stock_set;
        EXPECT_TRUE(kind52_in_force(*r.unit)(always)) << r.what << ": a record without a parameter always holds";
        EXPECT_EQ(kind52_in_force(*r.unit)(loot), r.in_force) << r.what;
    }
}

TEST_F(Deciders, ARestrainedEnemyKeepsAwayOnlyWhileItsRestraintHolds)
{
    view_within_four();
    player->move_to(14, 2);
    for (const bool loaded : {false, true}) {
        auto e = enemy_at(11, 1, thief);
        if (loaded)
            e->state_record().items.push_back(tovel::data::item_t{});
        EXPECT_EQ(run(*e, 2, true), -1);
        if (loaded)
            EXPECT_LT(e->x, 12) << "carrying loot, the thief does not close in";
        else
            EXPECT_EQ(e->x, 12) << "empty-handed, its restraint is not in force";
        battle_->units.erase(uint32_t(e->serial));
    }
}
