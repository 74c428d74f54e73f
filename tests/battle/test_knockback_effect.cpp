// The knockback: a target handing its steps to the unit in its way, the pile-up into a wall with
// collision damage for each contact and for the stop, units that are never knocked back, a
// defeated target pushed as a body, and the collision damage by maximum HP.
#include "tests/battle/rules_test_support.h"

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/act/targets.h"
#include "battle/logic/action_context.h"
#include "battle/logic/knockback_effect.h"
#include "battle/unit/hug.h"

using namespace rules_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace unit = tovel::battle::unit;

namespace {

constexpr uint32_t enemy = 0x0100;

class sized_unit_t : public plain_unit_t {
public:
    using plain_unit_t::plain_unit_t;
    double max_hp() const override { return maximum; }
    double maximum = 100.0;
};

class Knockback : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        write_battle_texts({{2,
                                 {{14, {"<unit> takes <num>."}},
                                  {204, {"<unit> is thrown!"}},
                                  {205, {"<unit> is knocked back!"}},
                                  {206, {"<unit> is struck."}},
                                  {207, {"<unit> hits the wall."}},
                                  {208, {"<unit> piles up."}}}}});
    }
    // Knocks the target back from the user by the steps; the target's subject is returned.
    act::subject_t& knock(const std::shared_ptr<unit::unit_t>& who, const std::shared_ptr<unit::unit_t>& target,
                          int32_t steps, int32_t turn_around = 0)
    {
        order = std::make_unique<act::action_t>();
        row = skill_bytes({}, 21, 0x22000650);
        const int32_t along_line = 0;
        std::memcpy(reinterpret_cast<uint8_t*>(&row) + 32, &along_line, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&row) + 36, &steps, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&row) + 40, &turn_around, 4);
        unit_snapshot_init(user, who);
        auto subject = std::make_shared<act::subject_t>();
        subject->unit = uint32_t(target->serial);
        subject->hit_state = 2;
        subject->rect_before = target->rect();
        order->subjects.emplace(0, subject);
        knockback_t effect(*order, user, nullptr, context, &row, nullptr);
        snapshot_list_t targets{make_unit_snapshot(target)};
        effect.compute(targets, 2);
        return *subject;
    }
    std::vector<std::wstring> lines() const
    {
        std::vector<std::wstring> out;
        for (const auto& so : order->suborders)
            if (auto* l = dynamic_cast<const act::show_log_t<0>*>(so.get()))
                out.emplace_back(l->text.c_str());
        return out;
    }
    std::unique_ptr<act::action_t> order;
    tovel::info::skillinf_t row{};
    unit_snapshot_t user;
    action_context_t context;
};

} // namespace

TEST_F(Knockback, TheUnitInTheWayTakesTheRemainingSteps)
{
    set_floor({
        "##########",
        "#aaaaaaaa#",
        "##########",
    });
    auto player = add_player(1, 1);
    auto target = add(2, 1, enemy);
    auto next = add(3, 1, enemy);
    act::subject_t& subject = knock(player, target, 3);
    EXPECT_EQ(next->x, 6);
    EXPECT_EQ(target->x, 3) << "the target keeps its blocked step";
    EXPECT_EQ(subject.rect_after, target->rect());
    EXPECT_EQ(subject.facing, 6);
    ASSERT_NE(subject.pileup, nullptr);
    EXPECT_EQ(subject.pileup->unit, uint32_t(next->serial));
    EXPECT_EQ(subject.pileup->pileup, nullptr);
    EXPECT_EQ(next->dir, 6);
    EXPECT_LT(target->hp_value, 50.0) << "both units of the contact are hurt";
    EXPECT_LT(next->hp_value, 50.0);
}

TEST_F(Knockback, APileUpIntoAWall)
{
    set_floor({
        "#######",
        "#aaaa##",
        "#######",
    });
    auto player = add_player(1, 1);
    auto target = add(2, 1, enemy);
    auto next = add(3, 1, enemy);
    act::subject_t& subject = knock(player, target, 3);
    EXPECT_EQ(next->x, 4);
    EXPECT_EQ(target->x, 3);
    EXPECT_DOUBLE_EQ(target->hp_value, 49.0) << "one contact";
    EXPECT_DOUBLE_EQ(next->hp_value, 48.0) << "the contact and the wall";
    EXPECT_EQ(lines(), (std::vector<std::wstring>{L"[ff8000][] is knocked back!", L"[ff8000][] is struck.",
                                                  L"[ff8000][] takes 1.", L"[ff8000][] takes 1.",
                                                  L"[ff8000][] piles up.", L"[ff8000][] hits the wall.",
                                                  L"[ff8000][] takes 1."}))
        << "names are empty in this fixture";
    ASSERT_NE(subject.displacement, nullptr);
    ASSERT_NE(subject.pileup, nullptr);
    ASSERT_NE(subject.pileup->crash, nullptr);
    ASSERT_NE(subject.pileup->displacement, nullptr) << "the stop's damage";
}

TEST_F(Knockback, SomeUnitsAreNeverKnockedBack)
{
    set_floor({
        "##########",
        "#aaaaaaaa#",
        "##########",
    });
    auto player = add_player(1, 1);
    auto heavy = add(2, 1, enemy, 1, 0x02);
    knock(player, heavy, 2);
    EXPECT_EQ(heavy->x, 2);
    auto holder = add(5, 1, enemy);
    auto held = add(6, 1, enemy);
    unit::make_hug(*held, *holder);
    knock(player, holder, 2);
    EXPECT_EQ(holder->x, 5) << "an anchored unit stays";
    EXPECT_TRUE(order->suborders.empty());
}

TEST_F(Knockback, AHardBlockerStopsThePush)
{
    set_floor({
        "##########",
        "#aaaaaaaa#",
        "##########",
    });
    auto player = add_player(1, 1);
    auto target = add(2, 1, enemy);
    auto rock = add(4, 1, enemy, 1, 0x02);
    knock(player, target, 3);
    EXPECT_EQ(target->x, 3);
    EXPECT_EQ(rock->x, 4);
    EXPECT_DOUBLE_EQ(target->hp_value, 49.0) << "the stop at the rock";
    EXPECT_DOUBLE_EQ(rock->hp_value, 50.0);
}

TEST_F(Knockback, ADefeatedTargetIsStillPushed)
{
    set_floor({
        "##########",
        "#aaaaaaaa#",
        "##########",
    });
    auto player = add_player(1, 1);
    auto target = add(2, 1, enemy);
    target->hp_value = 0.0;
    knock(player, target, 2);
    EXPECT_EQ(target->x, 4);
    EXPECT_DOUBLE_EQ(target->hp_value, 0.0) << "its HP is back after the push";
}

TEST_F(Knockback, CollisionDamageByMaximumHP)
{
    struct case_t {
        double maximum;
        int32_t damage;
    } cases[] = {{250.0, 2}, {50.0, 1}, {350.0, 4}, {1000.0, 10}};
    for (const case_t& c : cases) {
        auto u = std::make_shared<sized_unit_t>(init_at(0x11000000, 1, 1, enemy, 1));
        u->maximum = c.maximum;
        EXPECT_EQ(collision_damage_amount(*u), c.damage) << c.maximum;
    }
}
