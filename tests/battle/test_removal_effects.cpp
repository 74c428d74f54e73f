// Retreat, cremation and removal: the retreat's token and result; how many stacks burn for the
// chances, from the bag (sparing the last copy of the item in use) and from enemies, with their
// lines and orders and one step of the stored stream per action; floor objects cleared by kind
// and around a protecting trap; units taken out of play only from the other side.
#include "tests/battle/effect_test_support.h"
#include "tests/battle/rules_test_support.h"

#include <climits>

#include "battle/act/suborders.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/removal_effects.h"
#include "battle/logic/rule_streams.h"
#include "battle/unit/enemy.h"
#include "battle/unit/lower.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/item.h"

using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace unit = tovel::battle::unit;
namespace data = tovel::data;
namespace info = tovel::info;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t coal = 0x21000301;  // burns
constexpr int32_t wood = 0x21000302;  // burns
constexpr int32_t bread = 0x21000303; // another item type

// The values are written at fixed byte offsets: the self flag at 32, the chances x, a and b at 52,
// 56 and 60. They must match the places where the effect reads its row, otherwise the tests would
// set fields it never looks at.
info::skillinf_t cremation_row(int32_t self, float x, float a, float b)
{
    info::skillinf_t r = effect_test::effect_record(0x22000610, 18);
    effect_test::put_int(r, 32, self);
    effect_test::put_float(r, 52, x);
    effect_test::put_float(r, 56, a);
    effect_test::put_float(r, 60, b);
    return r;
}

// Whether an item burns depends on the type put into base_id, not on its own id. Coal and wood
// share burnable_item_type, and bread gets another value. The stack limit of 9 leaves room for the
// largest stack used here, 5.
info::unitinf_t fuel_record(int32_t id, int32_t type)
{
    info::unitinf_t r = effect_test::unit_record(id, 10);
    r.kind = 10;
    r.base_id = type;
    r.item.stack_limit = 9;
    return r;
}

// Looks the row up in btUnit, so it can be called only after SetUp has written that table.
data::item_t stack(int32_t id, int32_t count)
{
    data::item_t e(tovel::tables::btUnit.find(id), 2);
    e.count = count;
    return e;
}

// Cremation actions run through make_action against the stored bag, with the sub-orders gathered
// in one action_t. That order is a member and is not emptied between runs, so a test that runs
// twice sees the sub-orders of both.
class Cremation : public effect_test::BattleEffectTest {
protected:
    void SetUp() override
    {
        // The steps depend on each other: the tables are written before the battle begins, and the
        // player is made from the hero's row and placed in a battle that is already there.
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {effect_test::unit_record(hero, 1), effect_test::unit_record(foe),
                                                 fuel_record(coal, burnable_item_type),
                                                 fuel_record(wood, burnable_item_type),
                                                 fuel_record(bread, 0x21000063)});
        write_table<info::levelinf_t>(L"btLevel", effect_test::level_table());
        // The x in front of the number matters to the test that looks for "x3." in the finished
        // line.
        write_texts(L"btText", {{2, {{91, {"<unit> loses <item> x<num>."}}}}});
        begin();
        player = place(make_player(hero));
    }
    // Runs the row with the user and targets; the order is kept.
    bool run(const info::skillinf_t& row, const std::shared_ptr<unit::unit_t>& who,
             const std::vector<std::shared_ptr<unit::unit_t>>& targets, int32_t used_item = 0)
    {
        // The action is given references and pointers into parts, so parts is declared before it
        // and outlives it.
        effect_test::action_parts_t parts(who);
        parts.context.subject_id = used_item;
        // INT_MIN stands for no selection. With an item in use the selection becomes 0 and
        // subject_id names the item whose last copy is to be spared.
        parts.context.selection = used_item ? 0 : INT_MIN;
        effect_ptr e = make_action(order, parts.user, &parts.shared, parts.context, row, nullptr);
        snapshot_list_t list;
        for (const auto& t : targets) {
            auto s = std::make_shared<unit_snapshot_t>();
            unit_snapshot_init(*s, t);
            list.push_back(s);
        }
        // The cast to a reference throws std::bad_cast when make_action builds an action without
        // this interface, so a wrong action type fails the test instead of passing unnoticed.
        return dynamic_cast<has_global_before_compute_t&>(*e).compute(list);
    }
    // Adds up the counts over all entries with the id, so it gives the number of copies and not of
    // stacks, and 0 once the item has left the bag.
    int32_t count_of(int32_t id) const
    {
        int32_t n = 0;
        for (const auto& e : data::bag().get().entries)
            if (e.id == id)
                n += e.count;
        return n;
    }
    // The pointer cast also matches classes derived from T. The form with <0> is a base of the log
    // line with <6>, so counting a base would include its variants.
    template <typename T>
    size_t number_of() const
    {
        size_t n = 0;
        for (const auto& so : order.suborders)
            n += dynamic_cast<const T*>(so.get()) != nullptr;
        return n;
    }
    act::action_t order;
    std::shared_ptr<unit::player_unit_t> player;
};

} // namespace

// Chances of 0 and 1 make the outcome independent of the draws: x decides whether anything burns,
// a of 1 raises the count to 2, and b of 1 with a at 0 raises it to 3. The self flag holds the
// count at 1 even with both at 1. In the last row a negative a outweighs b, and the count stays at
// 1.
TEST(CremationCount, TheChancesDecideTheStacks)
{
    struct case_t {
        int32_t self;
        float x, a, b;
        int32_t stacks;
    } cases[] = {
        {0, 0.0f, 1.0f, 1.0f, 0}, {0, 1.0f, 0.0f, 0.0f, 1}, {0, 1.0f, 1.0f, 0.0f, 2},
        {0, 1.0f, 0.0f, 1.0f, 3}, {1, 1.0f, 1.0f, 1.0f, 1}, {0, 1.0f, -1.0f, 0.5f, 1},
    };
    for (const case_t& c : cases) {
        // Each case starts from the same seed, so adding or moving a case does not change the
        // draws of the others.
        tovel::xorshift32_t draws{0x12345u};
        EXPECT_EQ(cremation_burn_count(draws, cremation_row(c.self, c.x, c.a, c.b)), c.stacks)
            << c.self << " " << c.x << " " << c.a << " " << c.b;
    }
}

// With a and b at 0.5 each the two shares add up to 1 and leave no room for a count of 1. The
// generator is kept across the 64 rounds, since starting it anew each time would repeat a single
// result.
TEST(CremationCount, AFullSecondChanceBurnsTwoOrThree)
{
    tovel::xorshift32_t draws{0x2468u};
    std::set<int32_t> seen;
    for (int i = 0; i < 64; ++i)
        seen.insert(cremation_burn_count(draws, cremation_row(0, 1.0f, 0.5f, 0.5f)));
    EXPECT_EQ(seen, (std::set<int32_t>{2, 3}));
}

TEST_F(Cremation, OneStackBurnsFromThePlayersOwnBag)
{
    data::bag().edit().entries = {stack(bread, 2), stack(coal, 5)};
    // Read before the action runs, because the action itself moves the stored stream on.
    const uint32_t before = data::dungeon_record().get().streams[size_t(rule_stream::cremation)];
    ASSERT_TRUE(run(cremation_row(1, 1.0f, 1.0f, 1.0f), player, {}));
    EXPECT_EQ(count_of(coal), 4);
    EXPECT_EQ(count_of(bread), 2);
    // In self mode the line and the burn order come as the <3> variants; with a target list the
    // tests below expect the <6> variants.
    EXPECT_EQ(number_of<act::show_log_t<3>>(), 1u);
    EXPECT_EQ(number_of<act::burn_item_t<3>>(), 1u);
    // A second generator is set to the old state and stepped once. The stored value must match it
    // however many draws the action made for its chances and picks.
    tovel::xorshift32_t step{before};
    step();
    EXPECT_EQ(data::dungeon_record().get().streams[size_t(rule_stream::cremation)], step.s)
        << "the stored stream moves on one step";
}

TEST_F(Cremation, ASingleStackIsPickedAgainAndAgain)
{
    data::bag().edit().entries = {stack(coal, 5)};
    // x of 1 and b of 1 give three burns, and the bag has just one stack that can burn. It is
    // picked three times, 5 - 3 = 2, and the burns are gathered into one line and one order.
    ASSERT_TRUE(run(cremation_row(0, 1.0f, 0.0f, 1.0f), player, {player}));
    EXPECT_EQ(count_of(coal), 2);
    ASSERT_EQ(number_of<act::show_log_t<6>>(), 1u);
    // The line must be the first sub-order, ahead of the burn order. Its text is read through the
    // base form of the log class.
    const auto* line = dynamic_cast<const act::show_log_t<0>*>(order.suborders[0].get());
    ASSERT_NE(line, nullptr);
    EXPECT_NE(std::wstring(line->text.c_str()).find(L"x3."), std::wstring::npos);
    EXPECT_EQ(number_of<act::burn_item_t<6>>(), 1u);
}

TEST_F(Cremation, TheLastCopyInUseDoesNotBurn)
{
    data::bag().edit().entries = {stack(coal, 1)};
    // The action still succeeds when the only copy is spared: it returns true and leaves no
    // sub-orders. With two copies, below, one burns and the one in use remains.
    ASSERT_TRUE(run(cremation_row(1, 1.0f, 0.0f, 0.0f), player, {}, coal));
    EXPECT_EQ(count_of(coal), 1);
    EXPECT_TRUE(order.suborders.empty());

    data::bag().edit().entries = {stack(coal, 2)};
    ASSERT_TRUE(run(cremation_row(1, 1.0f, 0.0f, 0.0f), player, {}, coal));
    EXPECT_EQ(count_of(coal), 1);
}

// When the last copy burns the entry is erased, not kept with a count of 0. Bread has another type
// and must not be touched.
TEST_F(Cremation, AStackOfOneLeavesTheBag)
{
    data::bag().edit().entries = {stack(wood, 1), stack(bread, 1)};
    ASSERT_TRUE(run(cremation_row(1, 1.0f, 0.0f, 0.0f), player, {}));
    ASSERT_EQ(data::bag().get().entries.size(), 1u);
    EXPECT_EQ(data::bag().get().entries[0].id, bread);
}

TEST_F(Cremation, OnlyThePlayerBurnsInSelfMode)
{
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    enemy->add_item(stack(coal, 3));
    data::bag().edit().entries = {stack(coal, 3)};
    // In self mode a user that is not the player burns nothing. The enemy is also in the target
    // list, which makes no difference, and the player's bag stays as it was.
    EXPECT_TRUE(run(cremation_row(1, 1.0f, 0.0f, 0.0f), enemy, {enemy}));
    EXPECT_EQ(count_of(coal), 3);
    EXPECT_TRUE(order.suborders.empty());
}

TEST_F(Cremation, EnemiesLoseWhatTheyCarry)
{
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    enemy->add_item(stack(coal, 1));
    enemy->add_item(stack(bread, 1));
    auto empty = place(make_enemy(foe, 1, 0x0100));
    // Two targets but one line and one order: the enemy that carries nothing adds none. The coal
    // entry disappears at its last copy and the bread stays.
    ASSERT_TRUE(run(cremation_row(0, 1.0f, 0.0f, 0.0f), player, {enemy, empty}));
    ASSERT_EQ(enemy->state_record().items.size(), 1u);
    EXPECT_EQ(enemy->state_record().items[0].id, bread);
    EXPECT_EQ(number_of<act::show_log_t<6>>(), 1u);
    EXPECT_EQ(number_of<act::burn_item_t<6>>(), 1u);
}

// The first chance rules the other two: with x at 0 nothing burns although a and b are both 1.
TEST_F(Cremation, NoChanceNoBurn)
{
    data::bag().edit().entries = {stack(coal, 3)};
    EXPECT_TRUE(run(cremation_row(0, 0.0f, 1.0f, 1.0f), player, {player}));
    EXPECT_EQ(count_of(coal), 3);
    EXPECT_TRUE(order.suborders.empty());
}

TEST_F(Cremation, ARetreatLeavesItsToken)
{
    // Set to a value other than 1 first, so that the check below proves that the retreat wrote the
    // result.
    data::latest_result().edit().result = -1;
    {
        // The retreat order is local to this block. Its sub-order keeps the token alive while
        // exit_waits only watches it, so leaving the block destroys the order and the wait
        // expires.
        act::action_t retreat;
        effect_test::action_parts_t parts(player);
        const info::skillinf_t row = effect_test::effect_record(0x22000611, 17);
        effect_ptr e = make_action(retreat, parts.user, &parts.shared, parts.context, row, nullptr);
        snapshot_list_t none;
        ASSERT_TRUE(dynamic_cast<has_global_before_compute_t&>(*e).compute(none));
        EXPECT_EQ(data::latest_result().get().result, 1);
        ASSERT_EQ(battle_->exit_waits.size(), 1u);
        EXPECT_FALSE(battle_->exit_waits[0].expired());
        ASSERT_EQ(retreat.suborders.size(), 1u);
        EXPECT_NE(dynamic_cast<act::discard_object_t<7>*>(retreat.suborders[0].get()), nullptr);
    }
    EXPECT_TRUE(battle_->exit_waits[0].expired()) << "dropping the sub-order lets the battle end";
}

namespace {

using rules_test::RulesTest;

// Builds remove_t directly on a small floor, without make_action. sweep tests compute, which
// clears floor objects, and take_out tests apply, which works on one unit.
class Removal : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        write_battle_texts({{2, {{400, {"The floor is swept."}}}}});
        // The room inside the walls spans x 1 to 8 and y 1 to 2, which gives just enough room for
        // the eight objects laid in one row below.
        set_floor({
            "##########",
            "#aaaaaaaa#",
            "#aaaaaaaa#",
            "##########",
        });
    }
    std::shared_ptr<unit::lower_t> lay(int32_t kind, int32_t x, int32_t y, int32_t trap_type = 0)
    {
        // The record is a reference into the fixture's pool, because the object laid from it goes
        // on pointing at it. A local record would be gone by the time kinds_left reads the kind
        // through the object.
        info::unitinf_t& r = records.at(next_record++);
        r = data_test::unit_record(0x15000000 + int32_t(next_record), kind);
        r.kind = kind;
        r.unit.weapon_types = trap_type;
        // Kinds 6 to 11 are laid as items and the others as traps. The trap type is stored in
        // weapon_types, where 5 marks the protecting trap in these tests.
        if (kind >= 6 && kind <= 11)
            return battle->add_item(r, {x, y}, 1, data::item_t(&r, 2));
        return battle->add_trap(r, {x, y}, 0, 0);
    }
    // A set of kinds hides how many objects there are, so two items of kind 6 look like one. Where
    // the number matters, a test checks the size of the index as well.
    std::set<int32_t> kinds_left() const
    {
        std::set<int32_t> out;
        for (const auto& e : battle->cell_index.entries())
            out.insert(e.object->data->kind);
        return out;
    }
    bool sweep(const std::shared_ptr<unit::unit_t>& who, int32_t mode, int32_t text, act::action_t& order)
    {
        info::skillinf_t row = rules_test::skill_bytes({}, 19, 0x22000612);
        // The mode goes to byte 32 of the row and the text id to byte 36, the places the effect
        // reads them from. A text id of 0 is used where a test does not look at the line.
        std::memcpy(reinterpret_cast<uint8_t*>(&row) + 32, &mode, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(&row) + 36, &text, 4);
        unit_snapshot_t u;
        unit_snapshot_init(u, who);
        action_context_t context;
        remove_t effect(order, u, nullptr, context, &row, nullptr);
        snapshot_list_t none;
        return effect.compute(none);
    }
    bool take_out(const std::shared_ptr<unit::unit_t>& target, int32_t hit_state, act::subject_t& subject)
    {
        act::action_t order;
        info::skillinf_t row = rules_test::skill_bytes({}, 19, 0x22000612);
        const int32_t mode = 0x02;
        std::memcpy(reinterpret_cast<uint8_t*>(&row) + 32, &mode, 4);
        // A new player is the user on each call, so the target's type word decides whether it
        // belongs to the other side.
        auto user = add_player(6, 2);
        unit_snapshot_t u;
        unit_snapshot_init(u, user);
        action_context_t context;
        remove_t effect(order, u, nullptr, context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, target);
        // The hit state has to be in the subject before apply, which refuses a target with state 1
        // and takes one with state 2.
        subject.hit_state = hit_state;
        return effect.apply(subject, t);
    }
};

} // namespace

TEST_F(Removal, ItemsGoButFixedKindsStay)
{
    auto user = add(1, 1, 0x0100);
    int32_t x = 1;
    // Eight kinds at x 1 to 8. Of these 2, 6, 10 and 13 go, which makes the four erased units,
    // while 3, 4, 5 and 12 stay. The trap of kind 4 has type 0 here and so protects nothing.
    for (int32_t kind : {2, 3, 4, 5, 6, 10, 12, 13})
        lay(kind, x++, 2);
    act::action_t order;
    ASSERT_TRUE(sweep(user, 0x20, 400, order));
    EXPECT_EQ(kinds_left(), (std::set<int32_t>{3, 4, 5, 12}));
    size_t erased = 0, lines = 0;
    for (const auto& so : order.suborders) {
        // Summed over all erase orders, so the check does not depend on whether the units leave in
        // one order or in several.
        if (auto* e = dynamic_cast<act::erase_actors_t*>(so.get()))
            erased += e->units.size();
        lines += dynamic_cast<act::show_log_t<5>*>(so.get()) != nullptr;
    }
    EXPECT_EQ(erased, 4u);
    EXPECT_EQ(lines, 1u);
}

TEST_F(Removal, TheLineComesEvenWhenNothingWent)
{
    auto user = add(1, 1, 0x0100);
    act::action_t order;
    const int32_t version = battle->cell_index.version();
    ASSERT_TRUE(sweep(user, 0x20, 400, order));
    ASSERT_EQ(order.suborders.size(), 1u);
    // An unchanged version shows that the index was not touched when there was nothing to erase.
    EXPECT_EQ(battle->cell_index.version(), version);
}

TEST_F(Removal, StandingOnAProtectingTrapClearsOnlyThatCell)
{
    auto user = add(2, 1, 0x0100);
    lay(4, 2, 1, 5); // the protecting trap under the user
    lay(6, 4, 1);
    act::action_t order;
    // Mode 0x28 is 0x20 with the bit 0x08 added, and with it the trap of kind 4 may go too. The
    // sweep is limited to the user's cell (2,1), so the item at (4,1) stays.
    ASSERT_TRUE(sweep(user, 0x28, 0, order));
    EXPECT_EQ(kinds_left(), (std::set<int32_t>{6})) << "the trap itself was allowed and went";
}

TEST_F(Removal, AnItemOnAProtectingTrapSurvives)
{
    auto user = add(1, 1, 0x0100);
    // The trap shares the cell (4,2) with one item, and the other item lies next to it. Protection
    // covers the trap's own cell only, so one item of the two goes.
    lay(4, 4, 2, 5);
    lay(6, 4, 2);
    lay(6, 5, 2);
    act::action_t order;
    ASSERT_TRUE(sweep(user, 0x20, 0, order));
    EXPECT_EQ(battle->cell_index.entries().size(), 2u);
    EXPECT_EQ(kinds_left(), (std::set<int32_t>{4, 6}));
}

// Besides the right side, a target needs a hit state of 2 and enough hit points: 0.5 already
// counts as down although it is above zero. A taken unit shows as INT_MIN in doa, and a refused
// one leaves it at 0.
TEST_F(Removal, OnlyLiveUnitsOfTheOtherSideAreTakenOut)
{
    struct case_t {
        const char* name;
        uint32_t type;
        double hp;
        int32_t hit_state;
        bool taken;
    } cases[] = {
        {"enemy", 0x0100, 50.0, 2, true},       {"companion", 0x02, 50.0, 2, false},
        {"second byte bit 1", 0x0200, 50.0, 2, false}, {"down", 0x0100, 0.5, 2, false},
        {"not hit", 0x0100, 50.0, 1, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = add(2, 2, c.type);
        target->hp_value = c.hp;
        act::subject_t subject;
        EXPECT_EQ(take_out(target, c.hit_state, subject), c.taken);
        EXPECT_EQ(subject.doa, c.taken ? INT_MIN : 0);
    }
}
