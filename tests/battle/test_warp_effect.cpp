// The warp effect: distant trap candidates preferred, an occupied trap cell replaced by the cells
// around it, the party taken along in rank order with every companion set down next to a party
// member moved before it, and the deciders' test.
#include "tests/battle/rules_test_support.h"

#include "battle/act/action.h"
#include "battle/logic/action_context.h"
#include "battle/logic/warp_effect.h"

using namespace rules_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

// Writes the variant at byte 32 and the mode at byte 36 of the row. The offsets must follow the
// layout of skillinf_t.
tovel::info::skillinf_t warp_row(int32_t variant, int32_t mode)
{
    tovel::info::skillinf_t s = skill_bytes({}, 7, 0x22000400);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 32, &variant, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 36, &mode, 4);
    return s;
}

class Warp : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // The walkable cells run from x 1 to 12 and y 1 to 3, so a trap at x 10 or 11 still has
        // free cells around it.
        set_floor({
            "##############",
            "#aaaaaaaaaaaa#",
            "#aaaaaaaaaaaa#",
            "#aaaaaaaaaaaa#",
            "##############",
        });
    }
    // Each call takes the next record of the fixture, so every trap has its own. The id uses the
    // counter after its increment, which keeps ids distinct, and at() throws once the records run
    // out.
    void lay_kind4(int32_t x, int32_t y)
    {
        tovel::info::unitinf_t& r = records.at(next_record++);
        r = data_test::unit_record(0x15000000 + int32_t(next_record), 4);
        r.kind = 4;
        battle->add_trap(r, {x, y}, 0, 0);
    }
    // Warps the target with the row, acted by user; the subject it filled.
    act::subject_t warp(const std::shared_ptr<tovel::battle::unit::unit_t>& user,
                        const std::shared_ptr<tovel::battle::unit::unit_t>& target, const tovel::info::skillinf_t& row)
    {
        act::action_t order;
        unit_snapshot_t u;
        unit_snapshot_init(u, user);
        action_context_t context;
        warp_t effect(order, u, nullptr, context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, target);
        act::subject_t subject;
        subject.hit_state = 2;
        EXPECT_TRUE(effect.apply(subject, t));
        return subject;
    }
};

} // namespace

TEST_F(Warp, DistantTrapsArePreferred)
{
    // The names give distances from x 1: traps at 3, 6 and 10 are 2, 5 and 9 away. A farther group
    // shuts out the nearer ones, while 1 and 2 count as equally near. Either of those may then be
    // the landing cell, so the check accepts any listed x.
    struct case_t {
        const char* name;
        std::vector<int32_t> trap_x; // on row 2; the unit stands at (1, 2)
        std::vector<int32_t> landing;
    } cases[] = {
        {"2, 5 and 9: only 9", {3, 6, 10}, {10}},
        {"2 and 5: only 5", {3, 6}, {6}},
        {"1 and 2: both", {2, 3}, {2, 3}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the index removes the traps of the case before, which would otherwise be
        // candidates again.
        battle->cell_index = {};
        auto enemy = add(1, 2, 0x0100);
        for (int32_t x : c.trap_x)
            lay_kind4(x, 2);
        const act::subject_t s = warp(enemy, enemy, warp_row(0, 2));
        EXPECT_EQ(s.rect_after.y0, 2);
        EXPECT_NE(std::find(c.landing.begin(), c.landing.end(), enemy->x), c.landing.end()) << enemy->x;
        // Frees (1, 2) for the next case's unit.
        battle->remove_unit(uint32_t(enemy->serial));
    }
}

TEST_F(Warp, OccupiedTrapGivesTheCellsAroundIt)
{
    auto enemy = add(1, 2, 0x0100);
    lay_kind4(10, 2);
    // A second unit stands on the only trap, so the landing cell must be one of the eight around
    // (10, 2).
    add(10, 2, 0x0100);
    warp(enemy, enemy, warp_row(0, 2));
    EXPECT_LE(std::abs(enemy->x - 10), 1);
    EXPECT_LE(std::abs(enemy->z - 2), 1);
    EXPECT_FALSE(enemy->x == 10 && enemy->z == 2);
}

TEST_F(Warp, PartyComesAlongPlayerFirst)
{
    auto player = add_player(2, 2);
    auto a = add(3, 2, 0x0002);
    auto b = add(4, 2, 0x0002);
    // The ranks 1 and 2 fix the order in which the companions follow the player.
    battle->register_unit(a, 1);
    battle->register_unit(b, 2);
    a->dir = 2;
    b->dir = 2;
    auto foe = add(12, 3, 0x0100);
    lay_kind4(11, 1);

    act::action_t order;
    unit_snapshot_t u;
    unit_snapshot_init(u, foe);
    action_context_t context;
    const tovel::info::skillinf_t row = warp_row(0, 2);
    warp_t effect(order, u, nullptr, context, &row, nullptr);
    // Only the last companion is targeted; compute extends the list to the whole party and puts
    // the player in front.
    snapshot_list_t targets{make_unit_snapshot(b)};
    ASSERT_TRUE(effect.compute(targets));
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0]->unit, player.get());
    EXPECT_EQ(targets[1]->unit, a.get());
    EXPECT_EQ(targets[2]->unit, b.get());

    // The list order must be kept here, because each companion is placed beside a member that has
    // already been moved.
    for (const snapshot_ptr& t : targets) {
        act::subject_t subject;
        subject.hit_state = 2;
        EXPECT_TRUE(effect.apply(subject, *t));
    }
    EXPECT_EQ(player->x, 11);
    EXPECT_EQ(player->z, 1);
    // Each companion lands beside the player or an earlier companion, never on another unit.
    for (const auto& c : {a, b}) {
        // The limit is 2 and not 1, since the second companion may stand next to the first, which
        // is itself one cell from the player.
        EXPECT_LE(std::max(std::abs(c->x - player->x), std::abs(c->z - player->z)), 2);
        EXPECT_FALSE(c->x == player->x && c->z == player->z);
    }
    EXPECT_FALSE(a->x == b->x && a->z == b->z);
}

TEST_F(Warp, ExcludedOrDownTargetsStay)
{
    auto enemy = add(1, 2, 0x0100);
    lay_kind4(10, 2);
    act::action_t order;
    unit_snapshot_t u;
    unit_snapshot_init(u, enemy);
    action_context_t context;
    const tovel::info::skillinf_t row = warp_row(0, 2);
    warp_t effect(order, u, nullptr, context, &row, nullptr);
    unit_snapshot_t t;
    unit_snapshot_init(t, enemy);
    t.excluded = 1;
    act::subject_t subject;
    subject.hit_state = 2;
    EXPECT_FALSE(effect.is_hit(t));
    EXPECT_FALSE(effect.apply(subject, t));
    t.excluded = 0;
    // The snapshot was taken earlier and is not renewed, so apply has to read the HP from the unit
    // itself to refuse here.
    enemy->hp_value = 0.5;
    EXPECT_FALSE(effect.apply(subject, t));
    EXPECT_EQ(enemy->x, 1);
}

TEST_F(Warp, DeciderTest)
{
    auto enemy = add(1, 1, 0x0100);
    auto other = add(3, 1, 0x0100);
    auto player = add_player(5, 1);
    EXPECT_TRUE(warp_wanted(*enemy, *player)); // an enemy warps the party away
    EXPECT_EQ(ai_test_warp(*enemy, *other), 2); // a healthy ally stays
}
