// The standing effects: which conditions a takeover moves (a companion leaves some behind), a
// takeover aimed at oneself, the level effect's misses at the bounds and on the player, the HP a
// level change adds, the curse on worn equipment (an enemy wears nothing and curses what the party
// wears), a lift with nothing cursed, decurse and the satiety reset, and the deciders' tests of
// kinds 9 and 23.
#include "tests/battle/effect_test_support.h"

#include <algorithm>

#include "battle/logic/standing_effects.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/item_container.h"
#include "tests/battle/plain_unit.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace data = tovel::data;
namespace unit = tovel::battle::unit;

namespace {

// Runs the takeover, level, curse, decurse and satiety effects on real units, conditions and bag
// items, and checks both the state they leave and the orders they write. The fixture writes the
// tables, fills the bag and, through hit(), builds an effect and applies it with a chosen hit
// result. The bag and the dungeon record are reached through global accessors, so each test using
// the bag fills it first. Tests that go through several cases clear the units after each one where
// they place new ones. The deciders' tests are called on the same set-ups, so that their codes can
// be held against what the effect does.
constexpr int32_t hero = 0x10000001;
constexpr int32_t kiki = 0x10000002;
constexpr int32_t foe = 0x11000001;
constexpr int32_t sword = 0x21000201;
constexpr int32_t armour = 0x21000301;

// Conditions by their transfer marks: taken by anyone, by anyone but a companion, never.
constexpr int32_t shared_mark = 0x24000002;
// In spite of the name, enemies take this one too; only the companion leaves it behind.
constexpr int32_t party_only_mark = 0x24000003;
constexpr int32_t kept = 0x24000004;

// A kind-8 row carrying three amounts, of which a unit reads one by its type: in the cases below,
// type 0x02 reads party, 0x0100 reads foes and 0x0300 reads top.
info::skillinf_t level_row(int32_t party, int32_t foes, int32_t top)
{
    info::skillinf_t r = effect_record(0x22000700, 8);
    put_int(r, 32, party);
    put_int(r, 36, foes);
    put_int(r, 40, top);
    return r;
}

// A curse of 1 puts curses on and 0 lifts them. The chance also chooses the reach: with 1.0 the
// tests below see one item change, with NAN all that the target wears.
info::skillinf_t curse_row(int32_t curse, float chance)
{
    info::skillinf_t r = effect_record(0x22000701, 9);
    put_int(r, 32, curse);
    put_float(r, 52, chance);
    return r;
}

// A unit whose maximum HP follows its level by a table, so a level change shows its HP rule.
class levelled_unit_t : public battle_test::plain_unit_t {
public:
    using plain_unit_t::plain_unit_t;
    int32_t level() const override { return level_value; }
    // Matches the three entries of maxima; a higher bound would let max_hp read past the array.
    int32_t max_level() const override { return 3; }
    // Clamps to 1..3 and reports direction, old and new level. At level 2 a wanted -3 gives {-1,
    // 2, 1}. If the clamped level is the present one, an empty change comes back and nothing is
    // written.
    unit::level_change_t set_level(int32_t wanted) override
    {
        const int32_t to = std::clamp(wanted, 1, max_level());
        if (to == level_value)
            return {};
        const unit::level_change_t change{to > level_value ? 1 : -1, level_value, to};
        level_value = to;
        return change;
    }
    // Level 1 is index 0. Tests that write level_value directly bypass the clamp and must keep to
    // 1..3.
    double max_hp() const override { return maxima[level_value - 1]; }
    double max_hp_again() const override { return max_hp(); }

    int32_t level_value = 1;
    // The fractions matter: from 50.5 to 52.2 the plain difference is 1.7, which tells a
    // whole-number gain from a raw one.
    double maxima[3] = {50.5, 52.2, 60.0};
};

class Standing : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        // The second value is the kind: 7 for the sword and 8 for the armour, which lets the
        // decurse test choose one of the two.
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(kiki, 1), unit_record(foe),
                                                 unit_record(sword, 7), unit_record(armour, 8)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        // The flags decide what a takeover may move: 0x40 lets a condition go, the additional 0x04
        // keeps a companion from taking it, and 0x00 makes it stay.
        write_table<info::conditioninf_t>(L"btCondition", {unit_test::condition(shared_mark, 0x40),
                                                           unit_test::condition(party_only_mark, 0x44),
                                                           unit_test::condition(kept, 0x00)});
        write_table<info::passiveinf_t>(L"btPassive", {passive(shared_mark, 250), passive(party_only_mark, 250),
                                                       passive(kept, 250)});
        // Only the line of id 150 is compared word for word; the tests count the lines for the
        // others.
        write_texts(L"btText", {{2, {{86, {"cursed <item>"}},
                                     {87, {"cursed gear of <unit>"}},
                                     {88, {"lifted <item>"}},
                                     {89, {"lifted gear of <unit>"}},
                                     {150, {"nothing cursed"}},
                                     {151, {"kept <item>"}}}}});
        begin();
    }

    // The lookup is dereferenced unchecked, so ids must be among the conditions written in SetUp.
    void carry(unit::unit_t& u, std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids)
            u.add_condition(*tovel::tables::btCondition.find(id), 5.0);
    }

    // Runs the effect of the row on one target as a hit (result 2); the effect's answer.
    template <typename Effect>
    bool hit(act::action_t& order, const std::shared_ptr<unit::unit_t>& user,
             const std::shared_ptr<unit::unit_t>& target, const info::skillinf_t& row, int32_t result = 2)
    {
        // Supplies the user and the shared context. The effect writes into the caller's order, not
        // into parts.order, so the test can read it after the parts are gone.
        action_parts_t parts(user);
        Effect effect(order, parts.user, &parts.shared, parts.context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, target);
        act::subject_t subject;
        // Set before apply, which may overwrite it: a takeover started with 0 that finds nothing
        // ends with 1.
        subject.hit_state = result;
        const bool answer = effect.apply(subject, t);
        // The subject dies with this call, so its final hit state is saved for the test.
        last_result = subject.hit_state;
        return answer;
    }

    // Worn equipment in the bag: {id, wearer, cursed}.
    struct worn_t {
        int32_t id;
        // The id of the unit wearing the item, or 0 when it merely lies in the bag.
        int32_t wearer;
        bool cursed;
    };
    void fill_bag(std::initializer_list<worn_t> items)
    {
        data::item_container_t& bag = data::bag().edit();
        // Replaces the whole content, so the flags read back line up with the list given here.
        bag.entries.clear();
        for (const worn_t& w : items) {
            data::item_t item(tovel::tables::btUnit.find(w.id), 2);
            item.owner = w.wearer;
            if (w.cursed)
                item.flags |= data::item_locked;
            bag.entries.push_back(item);
        }
    }
    std::vector<bool> cursed_flags()
    {
        std::vector<bool> out;
        // Both bits of 0x21 must be set; an item with just one of them reads as not cursed.
        for (const data::item_t& item : data::bag().ensure_decoded().entries)
            out.push_back((item.flags & 0x21) == 0x21);
        return out;
    }

    int32_t last_result = 0;
};

} // namespace

TEST_F(Standing, TakeoverMovesWhatTheTakerMayTake)
{
    struct case_t {
        const char* taker;
        std::vector<int32_t> taken;
        std::vector<int32_t> left;
    } cases[] = {
        {"player", {shared_mark, party_only_mark}, {kept}},
        {"enemy", {shared_mark, party_only_mark}, {kept}},
        {"companion", {shared_mark}, {party_only_mark, kept}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.taker);
        std::shared_ptr<unit::unit_t> taker;
        std::shared_ptr<unit::unit_t> victim;
        // The victim has to be on the other side: an enemy takes from a companion, the player and
        // the companion take from an enemy.
        if (std::string(c.taker) == "enemy") {
            taker = place(make_enemy(foe, 1, 0x0100));
            victim = place(make_valet(kiki));
        } else {
            taker = std::string(c.taker) == "player" ? std::shared_ptr<unit::unit_t>(place(make_player(hero)))
                                                     : std::shared_ptr<unit::unit_t>(place(make_valet(kiki)));
            victim = place(make_enemy(foe, 1, 0x0100));
        }
        // A companion's conditions are kept with the party: start both from none.
        taker->clear_conditions();
        victim->clear_conditions();
        carry(*victim, {shared_mark, party_only_mark, kept});
        // Asked before the effect runs, the decider gives 0 because there is something to take;
        // afterwards it gives 2.
        EXPECT_EQ(ai_test_oust(*taker, *victim), 0);
        act::action_t order;
        EXPECT_TRUE(hit<oust_t>(order, taker, victim, effect_record(0x22000702, 23)));
        // The taker began with no conditions, so its list has to equal the taken ones exactly, in
        // their old order.
        EXPECT_EQ(condition_ids(*taker), c.taken);
        EXPECT_EQ(condition_ids(*victim), c.left);
        // Nothing more to take: the second try misses and marks the subject passed over.
        act::action_t again;
        EXPECT_FALSE(hit<oust_t>(again, taker, victim, effect_record(0x22000702, 23), 0));
        EXPECT_EQ(last_result, 1);
        EXPECT_EQ(ai_test_oust(*taker, *victim), 2);
        // The next case places new units and must not find these still on the floor.
        battle_->units.clear();
    }
}

TEST_F(Standing, TakeoverAimedAtItselfChangesNothing)
{
    auto player = place(make_player(hero));
    carry(*player, {shared_mark});
    act::action_t order;
    // The answer is true although nothing moves, and no sub-order is written.
    EXPECT_TRUE(hit<oust_t>(order, player, player, effect_record(0x22000702, 23)));
    EXPECT_EQ(condition_ids(*player), std::vector<int32_t>{shared_mark});
    EXPECT_TRUE(order.suborders.empty());
}

TEST_F(Standing, LevelEffectMissesAtTheBoundsAndOnThePlayer)
{
    struct case_t {
        const char* name;
        uint32_t type;
        int32_t level;
        info::skillinf_t row;
        bool hits;
    } cases[] = {
        {"up at the top", 0x0100, 3, level_row(0, 2, 0), false},
        {"down at level 1", 0x0100, 1, level_row(0, -1, 0), false},
        {"no change for its side", 0x0100, 2, level_row(5, 0, 5), false},
        {"the player", 0x01, 1, level_row(1, 1, 1), false},
        {"up below the top", 0x0100, 2, level_row(0, 1, 0), true},
        {"a top unit reads its own amount", 0x0300, 2, level_row(0, 0, -1), true},
        {"a party member reads the first", 0x02, 1, level_row(1, 0, 0), true},
    };
    // Each row is made so that the wrong amount would turn the result round: "no change for its
    // side" has 5 for the other two and 0 for enemies, and the top unit has -1 only in the third.
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = std::make_shared<levelled_unit_t>(init_for(foe, 0, 0, c.type));
        target->level_value = c.level;
        place(target);
        auto user = place(make_enemy(foe, 1, 0x0100));
        action_parts_t parts(user);
        // Built here instead of through hit(), because the question is what is_hit says before
        // anything is applied.
        level_t effect(parts.order, parts.user, &parts.shared, parts.context, &c.row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, target);
        EXPECT_EQ(effect.is_hit(t), c.hits);
        battle_->units.clear();
    }
}

TEST_F(Standing, LevelChangeAddsTheWholeGainOfMaximumHp)
{
    auto u = place(std::make_shared<levelled_unit_t>(init_for(foe, 0, 0, 0x0100)));
    u->hp_value = 40.0;
    // 50.5 -> 52.2: the whole-number gain is 2.
    const level_change_result_t up = change_level(1, *u);
    EXPECT_TRUE(up.done);
    EXPECT_EQ(up.change, 1);
    EXPECT_EQ(u->level(), 2);
    // 40 + 2 = 42, although the maximum rose by only 1.7.
    EXPECT_DOUBLE_EQ(u->hp(), 42.0);
    // Down keeps the HP; at the bound nothing is done or said.
    EXPECT_TRUE(change_level(-5, *u).done);
    // 2 - 5 is below the lowest level and stops at 1.
    EXPECT_EQ(u->level(), 1);
    EXPECT_DOUBLE_EQ(u->hp(), 42.0);
    // Already at level 1, so the clamped level does not differ, and neither a change nor a text
    // results.
    const level_change_result_t none = change_level(-1, *u);
    EXPECT_FALSE(none.done);
    EXPECT_TRUE(none.text.empty());

    // The effect on a unit at its bound still answers true, with nothing to show.
    auto user = place(make_player(hero));
    act::action_t order;
    // hit() hands in a finished hit and does not ask is_hit, so apply meets a unit that cannot go
    // lower.
    EXPECT_TRUE(hit<level_t>(order, user, u, level_row(0, -1, 0)));
    EXPECT_TRUE(order.suborders.empty());
    EXPECT_TRUE(hit<level_t>(order, user, u, level_row(0, 2, 0)));
    // 1 + 2 lands exactly on the highest level, 3.
    EXPECT_EQ(u->level(), 3);
    // Has to stop the test when the list is empty, since front() on an empty list is undefined.
    ASSERT_FALSE(order.suborders.empty());
    auto* shown = dynamic_cast<act::show_levelup_t*>(order.suborders.front().get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->level, 3);
    EXPECT_EQ(shown->marks, -1);
}

TEST_F(Standing, EnemyCursesWhatThePartyWears)
{
    auto player = place(make_player(hero));
    auto valet = place(make_valet(kiki));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    // Three cases in one bag: worn and cursed, worn and uncursed, and uncursed but worn by nobody.
    // The last must stay as it is.
    fill_bag({{sword, hero, true}, {armour, kiki, false}, {sword, 0, false}});
    act::action_t order;
    // The enemy wears nothing: the only uncursed worn item is the companion's armour.
    EXPECT_TRUE(hit<curse_t>(order, enemy, player, curse_row(1, 1.0f)));
    EXPECT_EQ(cursed_flags(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(log_lines(order).size(), 1u);
    // Nothing worn is left uncursed.
    EXPECT_FALSE(hit<curse_t>(order, enemy, player, curse_row(1, 1.0f)));
}

TEST_F(Standing, LiftWithNothingCursedSaysSoWithoutADraw)
{
    auto player = place(make_player(hero));
    // The sword is worn but not cursed, the armour cursed but not worn, so there is no curse to
    // lift.
    fill_bag({{sword, hero, false}, {armour, 0, true}});
    // Held by value; equal streams afterwards show that the effect gave up before drawing.
    const auto streams = data::dungeon_record().get().streams;
    act::action_t order;
    EXPECT_FALSE(hit<curse_t>(order, player, player, curse_row(0, 1.0f)));
    EXPECT_EQ(log_lines(order), std::vector<std::wstring>{L"nothing cursed"});
    EXPECT_EQ(data::dungeon_record().get().streams, streams);
    EXPECT_EQ(cursed_flags(), (std::vector<bool>{false, true}));
}

TEST_F(Standing, LiftPrefersTheUsersOwnCurse)
{
    auto player = place(make_player(hero));
    auto valet = place(make_valet(kiki));
    // The companion's armour comes first in the bag, so taking the first cursed item would lift
    // the wrong one.
    fill_bag({{armour, kiki, true}, {sword, hero, true}});
    act::action_t order;
    EXPECT_TRUE(hit<curse_t>(order, player, player, curse_row(0, 1.0f)));
    EXPECT_EQ(cursed_flags(), (std::vector<bool>{true, false}));
}

TEST_F(Standing, CurseOnATargetMarksEverythingItWears)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    // The companion's armour shows the limit: a curse aimed at the player must not reach it.
    fill_bag({{sword, hero, false}, {armour, hero, false}, {armour, kiki, false}});
    act::action_t order;
    EXPECT_TRUE(hit<curse_t>(order, enemy, player, curse_row(1, NAN)));
    EXPECT_EQ(cursed_flags(), (std::vector<bool>{true, true, false}));
    // A miss changes nothing.
    act::action_t missed;
    // Result 1 is a miss, so the lifting row leaves the curses alone; the same row with the
    // default result 2 lifts them below.
    EXPECT_FALSE(hit<curse_t>(missed, enemy, player, curse_row(0, NAN), 1));
    EXPECT_EQ(cursed_flags(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(hit<curse_t>(missed, enemy, player, curse_row(0, NAN)));
    EXPECT_EQ(cursed_flags(), (std::vector<bool>{false, false, false}));
}

TEST_F(Standing, CurseDeciderTest)
{
    auto player = place(make_player(hero));
    auto valet = place(make_valet(kiki));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    struct case_t {
        const char* name;
        std::shared_ptr<unit::unit_t> target;
        int32_t curse;
        bool player_item_cursed;
        // 0 means the curse is worth using on the target, 2 that it is not.
        int32_t code;
    } cases[] = {
        {"player with uncursed gear", player, 1, false, 0},
        {"player with only cursed gear", player, 1, true, 2},
        {"lifting from the player", player, 0, true, 0},
        {"a companion", valet, 1, false, 2},
        {"an enemy", enemy, 1, false, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The companion's armour stays uncursed in each case. It does not help when the player has
        // only cursed gear, so only the target's own items count there, and aiming at the
        // companion gives 2 all the same. An enemy target gives 0 although it wears nothing.
        fill_bag({{sword, hero, c.player_item_cursed}, {armour, kiki, false}});
        EXPECT_EQ(ai_test_curse(*enemy, *c.target, curse_row(c.curse, 1.0f)), c.code);
    }
}

TEST_F(Standing, DecurseLiftsTheUsersCurses)
{
    auto player = place(make_player(hero));
    // The cursed sword of the companion must survive all three runs, since decurse serves the user
    // alone.
    fill_bag({{sword, hero, true}, {armour, hero, true}, {sword, kiki, true}});
    action_parts_t parts(player);
    // One kind: only the user's cursed armour, one line.
    info::skillinf_t row = effect_record(0x22000703, 79);
    // Offset 32 holds the item kind to free: 8 picks the armour and leaves the user's sword
    // cursed.
    put_int(row, 32, 8);
    act::action_t order;
    ASSERT_TRUE(run_before_compute(order, parts, row));
    EXPECT_EQ(cursed_flags(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(log_lines(order).size(), 1u);
    // Every kind: all the user wears, and the line comes even when nothing was cursed.
    put_int(row, 32, INT_MIN);
    // The first pass lifts the sword that was left; the second finds nothing cursed on the user
    // and still writes its one line.
    for (int pass = 0; pass < 2; ++pass) {
        act::action_t all;
        ASSERT_TRUE(run_before_compute(all, parts, row));
        EXPECT_EQ(cursed_flags(), (std::vector<bool>{false, false, true}));
        EXPECT_EQ(log_lines(all).size(), 1u);
    }
}

TEST_F(Standing, ResetHungerClearsTheSatietySteps)
{
    auto player = place(make_player(hero));
    // Any value other than 0 will do, so that the reset can be seen.
    battle_->satiety_steps = 150;
    action_parts_t parts(player);
    act::action_t order;
    ASSERT_TRUE(run_before_compute(order, parts, effect_record(0x22000704, 83)));
    EXPECT_EQ(battle_->satiety_steps, 0);
}

TEST_F(Standing, FactoryBuildsEachKindWithTheHookItsProtocolNeeds)
{
    auto player = place(make_player(hero));
    action_parts_t parts(player);
    struct case_t {
        int32_t kind;
        bool is_hit;
        bool before;
    } cases[] = {{8, true, false}, {9, true, false}, {23, true, false}, {79, false, true}, {83, false, true}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.kind);
        // The effect is given this row to work from, so it is declared before the effect and
        // outlives it within the pass.
        const info::skillinf_t row = effect_record(0x22000705, c.kind);
        effect_ptr e = make_action(parts.order, parts.user, &parts.shared, parts.context, row, nullptr);
        ASSERT_NE(e, nullptr);
        // The hook is found by its interface. Kinds 8, 9 and 23 must have is_hit and lack the
        // other one; 79 and 83 the reverse, as they act on the user before any target is computed.
        EXPECT_EQ(dynamic_cast<has_is_hit_t*>(e.get()) != nullptr, c.is_hit);
        EXPECT_EQ(dynamic_cast<has_global_before_compute_t*>(e.get()) != nullptr, c.before);
    }
}
