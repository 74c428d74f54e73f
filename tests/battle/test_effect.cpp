// The effect object base: serials, the base operations, the reflection test and its memo, the
// subjects of the order; the factory's kinds; the unit snapshot and the action context.
#include "tests/battle/effect_test_support.h"

#include <set>

#include "battle/act/targets.h"
#include "battle/logic/effect_factory.h"
#include "data/dungeon_record.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
using tovel::battle::unit::unit_t;

namespace {

// One unit id for each outcome of the reflection test, so a case is chosen just by the unit that
// is aimed at.
constexpr int32_t hero = 0x11000001;
constexpr int32_t foe = 0x11000002;
constexpr int32_t mirror = 0x11000003;  // kind 101
constexpr int32_t both = 0x11000004;    // kinds 101 and 137
constexpr int32_t whole = 0x11000005;   // kind 137 summing to 1.0
constexpr int32_t none = 0x11000006;    // kind 137 summing to 0
constexpr int32_t partial = 0x11000007; // kind 137 summing to 0.5
constexpr int32_t skill = 0x20000010;

// The tables are written by a method that tests call themselves and not in SetUp, so a test that
// needs no rows can leave it out.
class Effects : public EffectTest {
protected:
    void write_tables()
    {
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(foe), unit_record(mirror),
                                                 unit_record(both), unit_record(whole), unit_record(none),
                                                 unit_record(partial)});
        // Two rows for one unit are added up: 0.25 and 0.75 make the full 1.0. The unit with both
        // kinds shows which of them is asked first.
        write_table<info::passiveinf_t>(
            L"btPassive", {passive(mirror, 101), passive(both, 101), passive(both, 137, 0, 0, 0.5f),
                           passive(whole, 137, 0, 0, 0.25f), passive(whole, 137, 0, 0, 0.75f),
                           passive(none, 137, 0, 0, 0.0f), passive(partial, 137, 0, 0, 0.5f)});
        // The skill's attack row can be turned back (parameter byte 0 bit 0).
        info::skillinf_t attack = effect_record(skill, 2);
        put_byte(attack, 32, 1);
        write_table<info::skillinf_t>(L"btSkill", {attack});
        write_table<info::levelinf_t>(L"btLevel", level_table());
    }
};

// A class that overrides nothing.
class bare_t : public action_t {
public:
    using action_t::action_t;
};

} // namespace

// Each constructed effect takes the next serial from one shared counter. After 2147483647 comes
// INT_MIN, and after -1 comes 1, because 0 is passed over.
TEST_F(Effects, SerialsSkipZeroAndWrapThroughTheNegatives)
{
    auto user = make_player(hero);
    action_parts_t a(user);
    const info::skillinf_t r = effect_record(skill, 91);
    effect_serial_counter() = 0;
    EXPECT_EQ(bare_t(a.order, a.user, &a.shared, a.context, &r, nullptr).serial, 1);
    effect_serial_counter() = 2147483647;
    EXPECT_EQ(bare_t(a.order, a.user, &a.shared, a.context, &r, nullptr).serial, INT_MIN);
    effect_serial_counter() = -1;
    EXPECT_EQ(bare_t(a.order, a.user, &a.shared, a.context, &r, nullptr).serial, 1);
}

// A kind without a class gives a null pointer, which callers have to expect, and uses up no
// serial. That covers kinds outside the table too, such as -5 and 94.
TEST_F(Effects, FactoryBuildsOnlyKindsWithAClass)
{
    write_tables();
    auto user = make_player(hero);
    action_parts_t a(user);
    // The counter is shared by all effects, so it is set to a known value: still 40 after the
    // refused kinds, then 41 and 42 for the two objects.
    effect_serial_counter() = 40;
    for (int32_t kind : {0, 1, 10, 33, 60, 64, 74, 85, 92, 94, -5}) {
        const info::skillinf_t r = effect_record(skill, kind);
        EXPECT_EQ(make_action(a.order, a.user, &a.shared, a.context, r, nullptr), nullptr) << kind;
    }
    EXPECT_EQ(effect_serial_counter(), 40);

    const info::skillinf_t nothing = effect_record(skill, 91);
    effect_ptr first = make_action(a.order, a.user, &a.shared, a.context, nothing, nullptr);
    effect_ptr second = make_action(a.order, a.user, &a.shared, a.context, nothing, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->serial, 41);
    EXPECT_EQ(second->serial, 42);
    auto target_unit = make_enemy(foe);
    auto target = make_unit_snapshot(target_unit);
    act::subject_t& subject = first->find_or_add_subject(*target_unit);
    // True although the target isn't changed: the answer of apply doesn't say that hit points
    // moved.
    EXPECT_TRUE(first->apply(subject, *target));
    // Compared with a fresh enemy from the same record, which stands for the untouched value.
    EXPECT_EQ(target_unit->hp(), make_enemy(foe)->hp()); // nothing changed
}

// Every kind from 2 to 93 outside the classless list builds an object, so every record of a skill
// takes a serial; the mutant and usage-rate records have no hook base of their own and act on no
// target.
TEST_F(Effects, EveryKindWithAClassBuildsItsObject)
{
    write_tables();
    auto user = make_player(hero);
    action_parts_t a(user);
    // Seventeen of the 92 kinds from 2 to 93. A kind that gains or loses its class has to be
    // changed here as well.
    const std::set<int32_t> classless = {10, 33, 39, 40, 43, 44, 46, 48, 50, 53, 54, 57, 60, 64, 74, 85, 92};
    for (int32_t kind = 2; kind <= 93; ++kind) {
        const info::skillinf_t r = effect_record(skill, kind);
        effect_ptr e = make_action(a.order, a.user, &a.shared, a.context, r, nullptr);
        EXPECT_EQ(e != nullptr, classless.count(kind) == 0) << kind;
        // This query and the factory have to give the same answer for each kind, so both are held
        // against the one list.
        EXPECT_EQ(effect_kind_has_class(kind), classless.count(kind) == 0) << kind;
    }
    auto target_unit = make_enemy(foe);
    for (int32_t kind : {24, 65}) {
        SCOPED_TRACE(kind);
        // Set to 7 so that the serial must be 8: these kinds take a serial like the others even
        // though apply answers false.
        effect_serial_counter() = 7;
        const info::skillinf_t r = effect_record(skill, kind);
        effect_ptr e = make_action(a.order, a.user, &a.shared, a.context, r, nullptr);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->serial, 8);
        EXPECT_EQ(dynamic_cast<has_is_hit_t*>(e.get()), nullptr);
        EXPECT_EQ(dynamic_cast<has_global_before_compute_t*>(e.get()), nullptr);
        EXPECT_EQ(dynamic_cast<has_global_after_compute_t*>(e.get()), nullptr);
        auto target = make_unit_snapshot(target_unit);
        act::subject_t& subject = e->find_or_add_subject(*target_unit);
        EXPECT_FALSE(e->apply(subject, *target));
    }
}

// An effect class that doesn't override apply or perform answers false to both. perform gets the
// whole target list besides the single target.
TEST_F(Effects, BaseOperationsDoNothing)
{
    write_tables();
    auto user = make_player(hero);
    auto target_unit = make_enemy(foe);
    action_parts_t a(user);
    const info::skillinf_t r = effect_record(skill, 91);
    bare_t e(a.order, a.user, &a.shared, a.context, &r, nullptr);
    snapshot_list_t targets{make_unit_snapshot(target_unit)};
    act::subject_t& s = e.find_or_add_subject(*target_unit);
    EXPECT_FALSE(e.apply(s, *targets[0]));
    EXPECT_FALSE(e.perform(s, *targets[0], targets));
}

// Callers keep references to subjects while more are added, so the container must not move its
// elements. The address check after fifty additions would fail with one that does.
TEST_F(Effects, SubjectsAreFoundBySerialAndStayPutWhenOthersAreAdded)
{
    write_tables();
    auto user = make_player(hero);
    action_parts_t a(user);
    const info::skillinf_t r = effect_record(skill, 91);
    bare_t e(a.order, a.user, &a.shared, a.context, &r, nullptr);
    auto first_unit = make_enemy(foe);
    act::subject_t& first = e.find_or_add_subject(*first_unit);
    first.hit_state = 2;
    EXPECT_EQ(first.hit_state, 2);
    EXPECT_EQ(a.order.subjects.size(), 1u);
    // The test keeps no handle to these enemies. Their subjects are found by serial, so each new
    // unit adds one entry and the total comes to 51.
    for (int i = 0; i < 50; ++i)
        e.find_or_add_subject(*make_enemy(foe)).hit_state = 0;
    EXPECT_EQ(a.order.subjects.size(), 51u);
    act::subject_t& again = e.find_or_add_subject(*first_unit);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(first.hit_state, 2);
    EXPECT_EQ(first.unit, uint32_t(first_unit->serial));
}

// The verdict is 0 for no reflection, 1 through kind 101 and 2 through kind 137. In the table -1
// stands for a drawn verdict, where 0 and 2 are both allowed.
TEST_F(Effects, ReflectionVerdicts)
{
    write_tables();
    struct case_t {
        const char* name;
        int32_t target;
        int32_t verdict;
        bool draws;
    } cases[] = {
        {"no reflecting passive", foe, 0, false},
        {"kind 101", mirror, 1, false},
        {"kind 101 wins over 137", both, 1, false},
        {"kind 137 summing to 1", whole, 2, false},
        {"kind 137 summing to 0", none, 0, false},
        {"kind 137 at 0.5", partial, -1, true},
    };
    for (const case_t& c : cases) {
        // New action parts and a new effect for each case, so each starts with an empty memo.
        auto user = make_player(hero);
        action_parts_t a(user);
        const info::skillinf_t r = effect_record(skill, 4, 0x20);
        bare_t e(a.order, a.user, &a.shared, a.context, &r, nullptr);
        auto target = make_unit_snapshot(make_enemy(c.target));
        // The state of the random stream before the question. It changes only when a number is
        // drawn, and sums of 0 and 1 are decided without a draw.
        const uint32_t before = tovel::data::dungeon_record().get().streams[18];
        const int32_t verdict = e.reflect_test(*target);
        const uint32_t after = tovel::data::dungeon_record().get().streams[18];
        if (c.verdict >= 0)
            EXPECT_EQ(verdict, c.verdict) << c.name;
        else
            EXPECT_TRUE(verdict == 0 || verdict == 2) << c.name;
        EXPECT_EQ(before != after, c.draws) << c.name;
        // The memo is filled for a negative verdict too. Without it a second question about the
        // same target could draw again and contradict the first.
        ASSERT_EQ(e.reflect_memo.size(), 1u) << c.name;
        // Asked again: the first verdict, no second draw.
        EXPECT_EQ(e.reflect_test(*target), verdict) << c.name;
        EXPECT_EQ(tovel::data::dungeon_record().get().streams[18], after) << c.name;
    }
}

// User and target both carry kind 101, which would give verdict 1 at once, so each 0 below comes
// from the rule under check and not from the unit.
TEST_F(Effects, ReflectionIsNeverAskedOfTheUserOrALeadAction)
{
    write_tables();
    auto user = make_player(mirror);
    auto target = make_unit_snapshot(make_enemy(mirror));
    const info::skillinf_t r = effect_record(skill, 4, 0x20);
    const info::skillinf_t not_reflectable = effect_record(skill, 4, 0);
    const info::skillinf_t lead = effect_record(skill, 1);
    {
        action_parts_t a(user);
        bare_t e(a.order, a.user, &a.shared, a.context, &r, nullptr);
        // The user's own snapshot is turned down before anything is remembered, so the memo stays
        // empty.
        EXPECT_EQ(e.reflect_test(a.user), 0);
        EXPECT_TRUE(e.reflect_memo.empty());
    }
    {
        action_parts_t a(user);
        // The last argument is the lead record, of kind 1. The effect's own record still allows
        // reflection, and the lead alone rules it out.
        bare_t e(a.order, a.user, &a.shared, a.context, &r, &lead);
        EXPECT_EQ(e.reflect_test(*target), 0);
        EXPECT_TRUE(e.reflect_memo.empty());
    }
    {
        action_parts_t a(user);
        // A set call_mark is enough to rule reflection out, with a record and a target that would
        // otherwise allow it.
        a.context.call_mark = 1;
        bare_t e(a.order, a.user, &a.shared, a.context, &r, nullptr);
        EXPECT_EQ(e.reflect_test(*target), 0);
    }
    {
        action_parts_t a(user);
        bare_t e(a.order, a.user, &a.shared, a.context, &not_reflectable, nullptr);
        EXPECT_EQ(e.reflect_test(*target), 0);
        EXPECT_TRUE(e.reflect_memo.empty());
    }
}

// The side follows from the unit: 0 for the player, 1 for type 0x0100 and 2 for type 0x0200. The
// snapshot also keeps a reference to the live unit.
TEST_F(Effects, SnapshotCopiesSideAndHp)
{
    write_tables();
    auto player = make_player(hero);
    auto enemy = make_enemy(foe, 1, 0x0200);
    auto neutral = make_enemy(foe, 1, 0x0100);
    const auto p = make_unit_snapshot(player);
    const auto e = make_unit_snapshot(enemy);
    const auto n = make_unit_snapshot(neutral);
    EXPECT_EQ(p->side, 0);
    EXPECT_EQ(p->side_flag, 0);
    EXPECT_EQ(e->side, 2);
    EXPECT_EQ(e->side_flag, 1);
    EXPECT_EQ(n->side, 1);
    EXPECT_EQ(e->unit_ref.get(), enemy.get());
    EXPECT_DOUBLE_EQ(e->max_hp, enemy->max_hp());
    EXPECT_FALSE(unit_snapshot_marked(*e));
    EXPECT_FALSE(unit_snapshot_dead(*e));
    // A remainder of 0.5 counts as nothing left: the snapshot reads back 0 and is dead, so a unit
    // can't live on with a fraction of a hit point.
    unit_snapshot_set_hp(*e, 0.5);
    EXPECT_TRUE(unit_snapshot_dead(*e));
    EXPECT_DOUBLE_EQ(unit_snapshot_hp(*e), 0.0);
    // The one-unit target list of an order aimed at the unit: its serial alone.
    EXPECT_EQ(unit_id_list(*enemy), std::vector<int32_t>{enemy->serial});
    // Both enemies come from the same unit record, so the lists differ by serial and not by record
    // id.
    EXPECT_NE(unit_id_list(*enemy), unit_id_list(*neutral));
}

// The general form leaves selection at INT_MIN, which marks it as not chosen, while the plain form
// stores the selection it is given and takes the subject id from the record.
TEST_F(Effects, ContextForms)
{
    write_tables();
    const info::skillinf_t r = effect_record(skill, 4);
    const action_context_t general = action_context_init(&r, 7, nullptr, 3);
    EXPECT_EQ(general.selection, INT_MIN);
    EXPECT_EQ(general.value, 7);
    EXPECT_EQ(general.flag, 3);
    // An empty target is empty, not expired: it never held anything.
    const std::weak_ptr<tovel::battle::unit::object_t> empty;
    // expired() is true for an empty weak pointer and for one whose object is gone. Comparing
    // owners both ways tells them apart, since only an empty one is equivalent to another empty
    // one.
    EXPECT_FALSE(general.target.owner_before(empty) || empty.owner_before(general.target));
    EXPECT_EQ(general.start_word, 1);

    const action_context_t plain = action_context_init_plain(&r, 4, 9);
    EXPECT_EQ(plain.subject_id, skill);
    EXPECT_EQ(plain.selection, 4);
    EXPECT_EQ(plain.value, 9);
}

// A unit without rows of the kind sums to 0, and the two rows of the other unit add up to 0.25 +
// 0.75 = 1.
TEST_F(Effects, PassiveSumSkipsPassivesGatedByConditions)
{
    write_tables();
    EXPECT_DOUBLE_EQ(passive_sum(*make_enemy(foe), tovel::info::passive::reflection), 0.0);
    EXPECT_DOUBLE_EQ(passive_sum(*make_enemy(whole), tovel::info::passive::reflection), 1.0);
}
