// Giving conditions: durations drawn bit for bit from the duration stream, the bonus, kind and
// doubling adjustments with their saturation, cancellation, texts and the AI test.
#include "tests/battle/effect_test_support.h"

#include "battle/act/suborders.h"
#include "battle/logic/condition_add.h"
#include "battle/logic/controllers.h"
#include "battle/logic/condition_records.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/rule_streams.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/item_container.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

// The tests write small condition, passive, unit and level tables, make units from them and give
// conditions either directly with add_condition_to_unit or through a whole action with
// give_condition. Random results are checked by copying the state of the dungeon record's stream
// just before the give, drawing from the copy and comparing. Tables must be written before units
// are made or records looked up. The random streams run on from one case to the next, so each case
// takes its own copy.
constexpr int32_t hero = 0x11000001;
constexpr int32_t foe = 0x11000002;
constexpr int32_t immune = 0x11000003; // kind-3 rate 1.0 against 0x24000003 for side 2

// A condition with the duration pair for every side of table 0 and its flag bytes.
info::conditioninf_t condition(int32_t id, int16_t lo, int16_t hi, uint8_t byte50 = 0, int8_t same = 0,
                               int8_t other = 0)
{
    info::conditioninf_t c{};
    c.id = id;
    auto* b = reinterpret_cast<uint8_t*>(&c);
    // Each side has a pair of 16-bit values, minimum then maximum, at bytes 24, 28 and 32. Filling
    // all three alike makes the range the same whichever side the rules pick.
    for (int side = 0; side < 3; ++side) {
        std::memcpy(b + 24 + 4 * side, &lo, 2);
        std::memcpy(b + 26 + 4 * side, &hi, 2);
    }
    // Bytes 48 and 49 hold the signed adjustments for a target of the source's own kind and of
    // another kind. The cast only keeps the bit pattern, so -9 is stored as 0xF7 and reads back as
    // -9 from a signed byte.
    b[48] = uint8_t(same);
    b[49] = uint8_t(other);
    b[50] = byte50;
    return c;
}

class ConditionAdd : public EffectTest {
protected:
    // Every condition gets a passive row under the same id beside its condition row. The immune
    // unit's passive stays at index 0, where its rate is patched by hand.
    void write_tables(std::vector<info::conditioninf_t> conditions)
    {
        std::vector<info::passiveinf_t> passives{passive(immune, 3, 0x24000003, 0, 0.0f, 0.0f)};
        // Side 2's rate is the float at byte 40.
        float one = 1.0f;
        std::memcpy(reinterpret_cast<uint8_t*>(&passives[0]) + 40, &one, 4);
        for (const info::conditioninf_t& c : conditions)
            passives.push_back(passive(c.id, 50));
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(foe), unit_record(immune)});
        write_table<info::passiveinf_t>(L"btPassive", passives);
        write_table<info::conditioninf_t>(L"btCondition", conditions);
        write_table<info::levelinf_t>(L"btLevel", level_table());
    }
    // Searches by the entry's id, since the map's key is not used for it. The answer -1 means the
    // condition is not carried. A double holds every 32-bit integer exactly, so the comparison
    // with 0x7fffffff is exact.
    double duration_of(const tovel::battle::unit::unit_t& u, int32_t id)
    {
        for (const auto& [k, e] : *u.condition_map())
            if (e.id == id)
                return e.value;
        return -1.0;
    }
    // Returns the current state of the duration stream without advancing it. Turning conditions
    // draw from stream 9 instead, so the two do not disturb each other.
    uint32_t stream() { return tovel::data::dungeon_record().get().streams[8]; }
};

} // namespace

TEST_F(ConditionAdd, DurationsAreDrawnBitForBit)
{
    // A draw happens only when the minimum is below the maximum; otherwise the minimum stands, as
    // 5 does for the pair 5 and 2. 0x7fff in the table means no limit and widens to 0x7fffffff,
    // both as a fixed duration and as the upper end of a draw.
    struct case_t {
        const char* name;
        int16_t lo, hi;
        bool draws;
        int32_t fixed; // the duration when nothing is drawn
    } cases[] = {
        {"equal pair", 3, 3, false, 3},
        {"no limit on both ends", 0x7fff, 0x7fff, false, 0x7fffffff},
        {"minimum above maximum", 5, 2, false, 5},
        {"a span up to no limit", 2, 0x7fff, true, 0},
        {"a small span", 1, 4, true, 0},
    };
    for (const case_t& c : cases) {
        write_tables({condition(0x24000003, c.lo, c.hi)});
        auto source = make_player(hero);
        auto target = make_enemy(foe);
        // The prediction draws from a copy, so the real stream still stands where the give will
        // read it. The copy has to be taken before the give, which moves the stream on.
        tovel::xorshift32_t copy{stream()};
        const int32_t expected =
            c.draws ? uniform_int_xorshift32(copy, c.lo, c.hi >= 0x7fff ? 0x7fffffff : c.hi) : c.fixed;
        const uint32_t before = stream();
        // duration_unset makes the give take its duration from the table's pair; other tests pass
        // a number to fix it.
        const condition_add_result r = add_condition_to_unit(*source, *target, *tovel::tables::btCondition.find(0x24000003),
                                                             0, duration_unset, 0);
        EXPECT_TRUE(r.added) << c.name;
        EXPECT_EQ(duration_of(*target, 0x24000003), double(expected)) << c.name;
        EXPECT_EQ(stream() != before, c.draws) << c.name;
        if (c.draws) {
            // Equal end states show that the give drew exactly as often as the prediction. One
            // extra draw could leave this duration right and still shift every later one.
            EXPECT_EQ(stream(), copy.s) << c.name;
        }
    }
}

TEST_F(ConditionAdd, AdjustmentsSaturate)
{
    write_tables({condition(0x24000003, 3, 3, 0, 2, -9), condition(0x24000008, 3, 3),
                  condition(0x24000002, 3, 3, 0x20, 5, 5)});
    auto player = make_player(hero);
    auto enemy = make_enemy(foe);
    const info::conditioninf_t& c3 = *tovel::tables::btCondition.find(0x24000003);
    const info::conditioninf_t& c8 = *tovel::tables::btCondition.find(0x24000008);
    const info::conditioninf_t& fixed = *tovel::tables::btCondition.find(0x24000002);
    // The bonus comes first and is held at 1 or more, then the kind adjustment follows without a
    // floor: 4 + 3 + 2 is 9, 4 - 10 is raised to 1 and becomes 3, and 4 - 9 stays at -5. A
    // duration of 0 passes through unchanged. Doubling turns 6 into 12 and -3 into -6, and stops
    // at 0x7fffffff instead of overflowing.
    struct case_t {
        const char* name;
        int32_t duration, bonus;
        const info::conditioninf_t* c;
        bool same_kind;
        int32_t expected;
    } cases[] = {
        {"bonus then the same-kind adjustment", 4, 3, &c3, true, 9},
        {"the other-kind adjustment may reach 0 or below", 4, 0, &c3, false, -5},
        {"a bonus never brings a duration below 1", 4, -10, &c3, true, 3},
        {"0 takes no bonus or kind adjustment", 0, 7, &c3, true, 0},
        {"no limit stays no limit", 0x7fffffff, 50, &c3, true, 0x7fffffff},
        {"doubling on a unit other than the player", 6, 0, &c8, false, 12},
        {"doubling saturates", 0x7fffffff, 0, &c8, false, 0x7fffffff},
        {"doubling whatever the duration", -3, 0, &c8, false, -6},
        {"byte 50 bit 5 turns every adjustment off", 4, 3, &fixed, true, 4},
    };
    for (const case_t& c : cases) {
        // The source is the player in every case, so picking him as target gives the same kind and
        // picking the enemy the other kind. The casts are needed because the two unit classes
        // share only a base, which the conditional operator does not find by itself.
        const tovel::battle::unit::unit_t& target = c.same_kind ? static_cast<tovel::battle::unit::unit_t&>(*player)
                                                                : static_cast<tovel::battle::unit::unit_t&>(*enemy);
        EXPECT_EQ(adjust_condition_duration(c.duration, c.bonus, *player, target, *c.c), c.expected) << c.name;
    }
    // The player does not get the doubling.
    EXPECT_EQ(adjust_condition_duration(6, 0, *enemy, *player, c8), 6);
}

TEST_F(ConditionAdd, AGivenConditionCancelsItsListAndNamesItsBeforeList)
{
    info::conditioninf_t cancels = condition(0x24000003, 3, 3);
    const int32_t cancelled = 0x24000002;
    // The list of conditions to cancel starts at byte 4, and this fills its first entry.
    std::memcpy(reinterpret_cast<uint8_t*>(&cancels) + 4, &cancelled, 4);
    write_tables({condition(0x24000002, 3, 3), cancels});
    auto source = make_player(hero);
    auto target = make_enemy(foe);
    add_condition_to_unit(*source, *target, *tovel::tables::btCondition.find(0x24000002), 0, duration_unset, 0);
    EXPECT_EQ(condition_ids(*target), std::vector<int32_t>{0x24000002});
    const condition_add_result r =
        add_condition_to_unit(*source, *target, *tovel::tables::btCondition.find(0x24000003), 0, 5, 0);
    // The list is taken before the cancelling, so it still names the condition that the target no
    // longer carries afterwards.
    EXPECT_EQ(r.before, std::vector<int32_t>{0x24000002});
    EXPECT_EQ(condition_ids(*target), std::vector<int32_t>{0x24000003});
    EXPECT_EQ(r.hug_direction, -1);
}

TEST_F(ConditionAdd, AiTestAnswersTwoForCarriedOrResistedConditions)
{
    write_tables({condition(0x24000003, 3, 3)});
    auto enemy_actor = make_enemy(foe);
    auto target = make_enemy(foe);
    info::skillinf_t effect = effect_record(0x20000001, 4);
    // Byte 32 of the effect row names the condition the test is about.
    put_int(effect, 32, 0x24000003);
    EXPECT_EQ(ai_test_condition(*enemy_actor, *target, effect), 0);
    add_condition_to_unit(*enemy_actor, *target, *tovel::tables::btCondition.find(0x24000003), 0, 3, 0);
    // The same actor, target and row answered 0 a moment ago; only the carried condition has
    // changed the answer.
    EXPECT_EQ(ai_test_condition(*enemy_actor, *target, effect), 2);
    // A unit of the same party side with a full kind-3 rate for its side is immune.
    auto shielded = make_enemy(immune);
    EXPECT_EQ(ai_test_condition(*enemy_actor, *shielded, effect), 2);
    auto player = make_player(hero);
    // The same shielded unit answers 0 when the player asks, so the answer depends on who acts and
    // not on the target alone.
    EXPECT_EQ(ai_test_condition(*player, *shielded, effect), 0);
}

TEST_F(ConditionAdd, TheTurningConditionNeverKeepsTheFacing)
{
    write_tables({condition(0x24000006, 3, 3)});
    write_texts(L"btText", {{2, {{40, {"<unit> still turns"}}, {41, {"<unit> turns"}}}}});
    // The stream is not set back between rounds, so the twelve rounds use successive draws rather
    // than repeating one result.
    for (int round = 0; round < 12; ++round) {
        auto source = make_player(hero);
        auto target_unit = make_enemy(foe);
        target_unit->dir = 3;
        action_parts_t a(source);
        const info::skillinf_t r = effect_record(0x22000001, 91);
        effect_ptr e = make_action(a.order, a.user, &a.shared, a.context, r, nullptr);
        auto target = make_unit_snapshot(target_unit);
        act::subject_t& subject = e->find_or_add_subject(*target_unit);
        tovel::xorshift32_t copy{tovel::data::dungeon_record().get().streams[9]};
        // Seven values are enough for the eight directions without the current one. A draw that
        // hits the current facing is replaced by 7: facing 3, the draws 0 to 2 and 4 to 6 stand
        // and 3 becomes 7, so no second draw is needed.
        const int drawn = uniform_int_xorshift32(copy, 0, 6);
        const give_result g = give_condition(*e, &subject, *target, *tovel::tables::btCondition.find(0x24000006), 0,
                                             duration_unset, 0, false, {}, {});
        EXPECT_TRUE(g.added);
        EXPECT_NE(target_unit->dir, 3);
        EXPECT_EQ(target_unit->dir, drawn == 3 ? 7 : drawn);
        // The subject must carry the new facing as well, or what is presented would differ from
        // the unit's state.
        EXPECT_EQ(subject.facing, target_unit->dir);
        EXPECT_TRUE(target->changes.conditions_changed);
        EXPECT_EQ(target->condition_given, 1);
    }
}

TEST_F(ConditionAdd, TextsTellANewConditionFromARenewedOne)
{
    write_tables({condition(0x24000001, 3, 3)});
    write_texts(L"btText", {{2, {{25, {"again"}}, {26, {"first"}}}}});
    auto target = make_enemy(foe);
    const info::conditioninf_t& c = *tovel::tables::btCondition.find(0x24000001);
    // Of the three flags the last says that the condition is a renewal, the middle one lets a text
    // through, and the first asks for the code even on a renewal. A new condition gives code 18
    // without being asked.
    const condition_text_result fresh = condition_text(*target, c, false, true, false);
    EXPECT_EQ(std::wstring(fresh.text.c_str()), L"first");
    EXPECT_EQ(fresh.code, 18);
    const condition_text_result renewed = condition_text(*target, c, false, true, true);
    EXPECT_EQ(std::wstring(renewed.text.c_str()), L"again");
    EXPECT_EQ(renewed.code, 0); // a renewal triggers only when asked to
    EXPECT_EQ(condition_text(*target, c, true, true, true).code, 18);
    // With the middle flag off the text is empty although the first flag is set.
    EXPECT_EQ(condition_text(*target, c, true, false, true).text.length(), 0);
}

TEST_F(ConditionAdd, EquipmentWearLowersTheWornWeaponDownToTheFloor)
{
    constexpr int32_t weapon = 0x21000201;
    // The weapon needs a row of its own in the unit table, because the item's info pointer is
    // looked up there below.
    write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(foe), data_test::unit_record(weapon, 7)});
    write_table<info::conditioninf_t>(L"btCondition", {condition(0x24000014, 1, 1)});
    write_table<info::levelinf_t>(L"btLevel", level_table());
    write_texts(L"btText", {{2, {{85, {"worn"}}}}});
    // The floor is -99: a weapon at -98 still drops by one and reaches it, while one already at
    // -99 stays as it is.
    struct case_t {
        int32_t level;
        bool lowered;
    } cases[] = {{3, true}, {-98, true}, {-99, false}};
    for (const case_t& c : cases) {
        tovel::data::item_t sword;
        sword.id = weapon;
        sword.info = tovel::tables::btUnit.find(weapon);
        sword.flags = tovel::data::item_equipment;
        // The owner id and the equipment flag tie this bag entry to the player as something he
        // wears.
        sword.owner = hero;
        sword.level = c.level;
        tovel::data::bag().edit().entries = {sword};
        auto player = make_player(hero);
        action_parts_t a(player);
        const info::skillinf_t r = effect_record(0x22000001, 91);
        effect_ptr e = make_action(a.order, a.user, &a.shared, a.context, r, nullptr);
        const info::conditioninf_t& wear = *tovel::tables::btCondition.find(0x24000014);
        // The user is his own target and no subject is passed, so this also covers a give without
        // a subject.
        const give_result g = give_condition(*e, nullptr, a.user, wear, 0, duration_unset, 0, false, {}, {});
        // handled and added are separate answers: at the floor the condition still counts as dealt
        // with, though nothing was lowered.
        EXPECT_TRUE(g.handled) << c.level;
        EXPECT_EQ(g.added, c.lowered) << c.level;
        // The level is read from the bag because the entry there is a copy; the local sword never
        // changes.
        EXPECT_EQ(tovel::data::bag().get().entries[0].level, c.lowered ? c.level - 1 : c.level) << c.level;
        EXPECT_TRUE(condition_ids(*player).empty()) << c.level; // nothing is registered
        // The suborder comes only with a real loss, so a weapon at the floor presents nothing.
        EXPECT_EQ(a.order.suborders.size(), c.lowered ? 1u : 0u) << c.level;
    }
}

// A computer unit's controller hears of a doubled condition and a reaction mark it holds now and
// did not hold before the give: the doubled one starts its wait afresh, and the reaction mark,
// given by a unit of the target's own class, keeps it from its side's extra pass.
TEST_F(ConditionAdd, AComputerUnitsControllerHearsOfADoubledConditionAndAReactionMarkItNowHolds)
{
    write_tables({condition(0x24000008, 3, 3), condition(0x24000009, 3, 3), condition(0x24000003, 3, 3)});
    struct case_t {
        const char* name;
        int32_t id;
        int source;        // 0 the player, 1 a companion, 2 an enemy
        bool held_before;  // the target carries the condition before the give
        int32_t wait;      // the target controller's wait counter after
        bool blocked;      // its extra pass blocked after
    } cases[] = {
        {"a doubled condition given afresh", 0x24000008, 0, false, 0, false},
        {"a doubled condition it held before", 0x24000008, 0, true, 4, false},
        {"a reaction mark from another enemy", 0x24000009, 2, false, 4, true},
        {"a reaction mark from the player", 0x24000009, 0, false, 4, false},
        {"a reaction mark from a companion", 0x24000009, 1, false, 4, false},
        {"a reaction mark it held before", 0x24000009, 2, true, 4, false},
        {"another condition", 0x24000003, 2, false, 4, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<tovel::battle::unit::unit_t> source;
        if (c.source == 0)
            source = make_player(hero);
        else if (c.source == 1)
            source = make_valet(hero);
        else
            source = make_enemy(foe);
        // A fresh target for each case keeps conditions and controller marks from reaching the
        // next one.
        auto target_unit = make_enemy(foe);
        const info::conditioninf_t& given = *tovel::tables::btCondition.find(c.id);
        // This earlier give has to come before the counters are set below, so that whatever it
        // does to the controller is overwritten and only the second give is measured.
        if (c.held_before)
            add_condition_to_unit(*source, *target_unit, given, 0, 3, 0);
        ai_t& ai = get_ai(*target_unit);
        // 4 is a starting value that differs from the reset value 0. A counter still at 4
        // afterwards shows that the wait was not started afresh.
        ai.wait_counter = 4;
        ai.extra_pass_blocked = false;
        action_parts_t a(source);
        const info::skillinf_t r = effect_record(0x22000001, 91);
        effect_ptr e = make_action(a.order, a.user, &a.shared, a.context, r, nullptr);
        auto target = make_unit_snapshot(target_unit);
        const give_result g = give_condition(*e, nullptr, *target, given, 0, duration_unset, 0, false, {}, {});
        EXPECT_TRUE(g.handled);
        // The condition is held at the end of every case, also where the controller was not told.
        // Holding it is therefore not enough; it must be missing before the give.
        EXPECT_TRUE(target_unit->has_passive_id(c.id));
        EXPECT_EQ(ai.wait_counter, c.wait);
        EXPECT_EQ(ai.extra_pass_blocked, c.blocked);
    }
}
