// The knockback: pushes along a corridor (a target handing its steps to the unit in its way, hard
// blockers, units never knocked back, a defeated target pushed as a body), the pile-up into a
// wall with collision damage for each contact and for the stop, the cures a collision brings,
// the deciders' test, and the collision damage by maximum HP.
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

// Lets a test choose the maximum HP from which the collision damage is worked out.
class sized_unit_t : public plain_unit_t {
public:
    using plain_unit_t::plain_unit_t;
    double max_hp() const override { return maximum; }
    double maximum = 100.0;
};

// knock() runs one push and leaves its order in a member, so a test can check the units, the
// returned subject and the suborders afterwards.
class Knockback : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // The texts behind the lines that the pile-up test compares word for word; a change here
        // has to be repeated there.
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
        // The order owns the returned subject through its subjects map, so a reference from one
        // knock() is valid only until the next call replaces the order.
        order = std::make_unique<act::action_t>();
        row = skill_bytes({}, 21, 0x22000650);
        // The parameters are written by byte offset into the row: 32 for the line mode, 36 for the
        // steps and 40 for the turn.
        const int32_t along_line = 0;
        std::memcpy(reinterpret_cast<uint8_t*>(&row) + 32, &along_line, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&row) + 36, &steps, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&row) + 40, &turn_around, 4);
        unit_snapshot_init(user, who);
        auto subject = std::make_shared<act::subject_t>();
        subject->unit = uint32_t(target->serial);
        subject->hit_state = 2;
        // The rectangle before the push has to be taken here, because compute() moves the target.
        subject->rect_before = target->rect();
        // The subject must be in the order before compute(), which records the displacement and
        // the pile-up in it.
        order->subjects.emplace(0, subject);
        knockback_t effect(*order, user, nullptr, context, &row, nullptr);
        snapshot_list_t targets{make_unit_snapshot(target)};
        effect.compute(targets, 2);
        return *subject;
    }
    std::vector<std::wstring> lines() const
    {
        std::vector<std::wstring> out;
        // Keeps the order in which the lines were written and skips the other kinds of suborder.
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

// Pushes along a corridor. Cells 1 to 8 of the row: 'p' the player (the pusher), 't' the
// target, 'd' a target already defeated, 'e' another enemy, 'r' an enemy that is never knocked
// back. The expected row shows where everyone stands afterwards; HP are those of the target and
// then of the others from left to right.
struct corridor_case_t {
    const char* name;
    const char* before;
    int32_t steps;
    const char* after;
    std::vector<double> hp;
};

// In the first row the target at 2 touches the enemy at 3, so all 3 steps pass to the enemy, which
// ends at 6, while the target moves up to 3; the contact costs each of them 1 HP. In the second
// the target takes one step to 3 and meets the blocker at 4, and only the target pays. The free
// push goes from 2 to 6 and costs nothing.
const corridor_case_t corridor_cases[] = {
    {"the unit in the way takes the remaining steps", "pte.....", 3, "p.t..e..", {49.0, 49.0}},
    {"a hard blocker stops the push", "pt.r....", 3, "p.tr....", {49.0, 50.0}},
    {"a defeated target is still pushed and keeps its HP", "pd......", 2, "p..d....", {0.0}},
    {"a unit that is never knocked back stays", "pr......", 2, "pr......", {50.0}},
    {"a free push moves the whole way without damage", "pt......", 4, "p....t..", {50.0}},
};

TEST_F(Knockback, PushesAlongACorridor)
{
    for (const corridor_case_t& c : corridor_cases) {
        SCOPED_TRACE(c.name);
        set_floor({
            "##########",
            "#aaaaaaaa#",
            "##########",
        });
        std::shared_ptr<unit::unit_t> player;
        std::shared_ptr<tovel::battle::unit::unit_t> target;
        // The target is kept at the front and the others follow from left to right, which is the
        // order of the hp column.
        std::vector<std::pair<char, std::shared_ptr<plain_unit_t>>> placed;
        for (int32_t i = 0; c.before[i]; ++i) {
            const char k = c.before[i];
            if (k == 'p') {
                // Column 0 of the floor is wall, so character i of the row stands at x = i + 1.
                player = add_player(i + 1, 1);
            } else if (k != '.') {
                // Flag 0x02 makes a unit that is never knocked back.
                auto u = add(i + 1, 1, enemy, 1, k == 'r' ? 0x02 : 0);
                if (k == 'd')
                    u->hp_value = 0.0;
                if (k == 't' || k == 'd')
                    placed.insert(placed.begin(), {k, u});
                else
                    placed.emplace_back(k, u);
            }
        }
        // A row without 't' or 'd' has its first other unit as the target, so in "pr......" the
        // push is aimed at 'r' itself.
        target = placed.front().second;
        knock(player, target, c.steps);
        std::string row(std::strlen(c.before), '.');
        row[size_t(player->x - 1)] = 'p';
        // A unit outside the row is not drawn, so it shows up as a mismatch instead of a write
        // past the string.
        for (const auto& [k, u] : placed)
            if (u->x >= 1 && u->x <= int32_t(row.size()))
                row[size_t(u->x - 1)] = k;
        EXPECT_EQ(row, c.after);
        // Stops here if a table row lists the wrong number of HP values, because the loop below
        // indexes both lists together.
        ASSERT_EQ(placed.size(), c.hp.size());
        for (size_t i = 0; i < placed.size(); ++i)
            EXPECT_DOUBLE_EQ(placed[i].second->hp_value, c.hp[i]) << "unit " << i;
        tovel::battle::end_battle();
        // Each row needs a battle without the units of the row before it, and the member has to
        // follow because the old battle has ended.
        battle = &tovel::battle::begin_battle(false, false);
    }
}

TEST_F(Knockback, TheChainIsRecordedForThePresentation)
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
    // The rectangle after the push is the final position, so it must agree with the unit itself.
    EXPECT_EQ(subject.rect_after, target->rect());
    // Facing 6 is towards greater x, the direction of the push; the unit that was run into is
    // turned the same way.
    EXPECT_EQ(subject.facing, 6);
    ASSERT_NE(subject.pileup, nullptr);
    EXPECT_EQ(subject.pileup->unit, uint32_t(next->serial));
    // The chain has one link per unit run into and ends with null, here after the second enemy.
    EXPECT_EQ(subject.pileup->pileup, nullptr);
    EXPECT_EQ(next->dir, 6);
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
    // The open cells are 1 to 4. The second enemy is given 3 steps but meets the wall after one,
    // at 4, and the target closes up to 3.
    act::subject_t& subject = knock(player, target, 3);
    EXPECT_EQ(next->x, 4);
    EXPECT_EQ(target->x, 3);
    EXPECT_DOUBLE_EQ(target->hp_value, 49.0) << "one contact";
    EXPECT_DOUBLE_EQ(next->hp_value, 48.0) << "the contact and the wall";
    // The order matters: the knockback, the blow, 1 damage for each of the two in contact, the
    // pile-up, then the wall and its own damage, which only the second enemy takes.
    EXPECT_EQ(lines(), (std::vector<std::wstring>{L"[ff8000][] is knocked back!", L"[ff8000][] is struck.",
                                                  L"[ff8000][] takes 1.", L"[ff8000][] takes 1.",
                                                  L"[ff8000][] piles up.", L"[ff8000][] hits the wall.",
                                                  L"[ff8000][] takes 1."}))
        << "names are empty in this fixture";
    ASSERT_NE(subject.displacement, nullptr);
    ASSERT_NE(subject.pileup, nullptr);
    // The second enemy was hurt twice, so its link carries both a crash and a displacement.
    ASSERT_NE(subject.pileup->crash, nullptr);
    ASSERT_NE(subject.pileup->displacement, nullptr) << "the stop's damage";
}

TEST_F(Knockback, AnAnchoredUnitStays)
{
    set_floor({
        "##########",
        "#aaaaaaaa#",
        "##########",
    });
    auto player = add_player(1, 1);
    auto holder = add(5, 1, enemy);
    auto held = add(6, 1, enemy);
    // The hug ties the two together; the target is the holder, with free cells between it and the
    // player, so nothing but the hug keeps it in place.
    unit::make_hug(*held, *holder);
    knock(player, holder, 2);
    EXPECT_EQ(holder->x, 5) << "an anchored unit stays";
    EXPECT_TRUE(order->suborders.empty());
}

TEST_F(Knockback, TheBlowOfACollisionCuresLikeDamage)
{
    set_floor({
        "#####",
        "#aa##",
        "#####",
    });
    auto player = add_player(1, 1);
    // The wall is directly behind the target, so one step moves it nowhere and the blow of the
    // stop is the only damage.
    auto target = add(2, 1, enemy);
    constexpr int32_t asleep = 0x24000002;
    target->conditions.emplace(0, tovel::data::condition_entry_t{asleep, 1, nullptr, nullptr, 1.0});
    tovel::info::passiveinf_t wake = data_test::passive(0x23000055, 55);
    // The passive names the condition it cures, and a chance of 1 takes luck out of the test.
    wake.param = asleep;
    wake.value2 = 1.0f; // the chance of the enemies' side
    target->passives = std::make_shared<tovel::data::passive_map_t>();
    // The map is keyed by the passive's kind, 55, and the entry points at the local record, which
    // has to outlive the push.
    target->passives->emplace(55, std::make_pair(tovel::data::passive_t{wake.id, 1, &wake}, 1u));
    knock(player, target, 1);
    EXPECT_TRUE(target->conditions.empty()) << "the stop at the wall woke it";
    const act::actor_condition_so* shown = nullptr;
    for (const auto& so : order->suborders)
        if (auto* c = dynamic_cast<const act::actor_condition_so*>(so.get()))
            shown = c;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->unit, uint32_t(target->serial));
    // The cure comes from the end of the push, so it is shown there and not at its start.
    EXPECT_TRUE(shown->at_end);
}

TEST_F(Knockback, TheDecidersTestOnlyWeighsCompanionsAndPutsEveryoneBack)
{
    set_floor({
        "##########",
        "#aaaaaaaa#",
        "##########",
    });
    add_player(8, 1);
    auto companion = add(1, 1, 0x02);
    auto foe = add(2, 1, enemy);
    auto rival = add(4, 1, enemy);
    row = skill_bytes({}, 21, 0x22000650);
    const int32_t steps = 3;
    // Only the steps are set; knock() is not used because the deciders' test takes the row
    // directly and builds no order here.
    std::memcpy(reinterpret_cast<uint8_t*>(&row) + 36, &steps, 4);
    EXPECT_EQ(knockback_ai_test(*rival, *foe, row), 0) << "an enemy user";
    EXPECT_EQ(knockback_ai_test(*companion, *foe, row), 0) << "nothing asks for the player's reach";

    // A DP-consuming unit makes the reach count; a player without a default skill still answers 0.
    tovel::info::passiveinf_t consumer = data_test::passive(0x23000134, 134);
    companion->passives = std::make_shared<tovel::data::passive_map_t>();
    companion->passives->emplace(134, std::make_pair(tovel::data::passive_t{consumer.id, 1, &consumer}, 1u));
    EXPECT_EQ(knockback_ai_test(*companion, *foe, row), 0);
    // A real push of 3 would drive the foe from 2 towards the rival at 4 and hurt it, so unchanged
    // positions and HP show that the trial left no trace.
    EXPECT_EQ(foe->x, 2) << "the trial push is undone";
    EXPECT_EQ(rival->x, 4);
    EXPECT_DOUBLE_EQ(foe->hp_value, 50.0);
}

// The values fit one percent of the maximum, rounded with halves going to the even number and
// never below 1: 2.5 gives 2, 3.5 gives 4, and 0.5 would give 0 but is raised to 1.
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
