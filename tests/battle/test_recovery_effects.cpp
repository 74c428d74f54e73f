// The gauge effects: recovery amounts and their floor of 1, the kind-45 modifier turning a
// recovery into a loss, satiety losses and their trigger types, the vital bonus and the
// deciders' recovery test.
#include "tests/battle/effect_test_support.h"

#include <climits>

#include "battle/act/targets.h"
#include "battle/logic/controllers.h"
#include "battle/logic/recovery_effects.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "data/dungeon_record.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace battle = tovel::battle;

namespace {

constexpr int32_t hero = 0x10000001;  // raises trigger types (byte 70 bit 5)
constexpr int32_t foe = 0x11000001;
constexpr int32_t spoiled = 0x11000002; // kind 45: records with byte 85 bit 0 turn into a loss (-1)

// Fields are written by byte offset, so these numbers must match the record layout the effect
// reads. Every test here passes 0 for a. With base 2 the expected amount follows b: 30.5 gives 30,
// and 0 still gives 1.
info::skillinf_t repair_row(int32_t restored, int32_t base, float a, float b, float c)
{
    info::skillinf_t r = effect_record(0x22000080, 3, 0, 0x01);
    put_int(r, 36, restored);
    put_int(r, 40, base);
    put_float(r, 52, a);
    put_float(r, 56, b);
    put_float(r, 60, c);
    return r;
}

// Each test starts from tables written before begin(). The fixture's repair() calls the effect
// directly, so it builds the action parts, snapshot and subject itself. These are new on each
// call, while HP stays on the unit and carries over to the next one.
class Recovery : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::unitinf_t h = unit_record(hero, 1);
        // 0x20 is bit 5, the trigger flag noted at the hero constant. The satiety test needs it to
        // see any trigger types.
        h.unit_flags = 0x20;
        write_table<info::unitinf_t>(L"btUnit", {h, unit_record(foe), unit_record(spoiled)});
        // The passive belongs to the target's unit kind, not the user's. Its factor of -1 turns a
        // recovery of 30 into a loss of 30.
        write_table<info::passiveinf_t>(L"btPassive", {passive(spoiled, 45, 0x10, 0x10, -1.0f)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_config({{3, 100}, {4, 200}});
        begin();
    }
    // Applies the row from user to target; the target's HP afterwards.
    double repair(const std::shared_ptr<tovel::battle::unit::unit_t>& user,
                  const std::shared_ptr<tovel::battle::unit::unit_t>& target, const info::skillinf_t& row)
    {
        action_parts_t parts(user);
        repair_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, target);
        act::subject_t subject;
        subject.hit_state = 2;
        EXPECT_TRUE(effect.apply(subject, t));
        return target->hp();
    }

};

} // namespace

// The checks build on each other, so their order matters: HP goes from 20 to 21, then 51, then 51
// plus the maximum. The last sum also shows that the effect does not cap HP at the unit's maximum.
TEST_F(Recovery, Amounts)
{
    auto user = place(make_enemy(foe, 1, 0x0100));
    auto target = place(make_enemy(foe, 1, 0x0100));
    target->set_hp(20.0);
    EXPECT_EQ(repair(user, target, repair_row(23, 2, 0.0f, 0.0f, 1.0f)), 21.0); // nothing restores 1
    EXPECT_EQ(repair(user, target, repair_row(23, 2, 0.0f, 30.5f, 1.0f)), 51.0); // truncated
    // Base kind 27: the whole maximum, untruncated.
    EXPECT_EQ(repair(user, target, repair_row(23, 27, 0.0f, 0.0f, 0.0f)), 51.0 + target->max_hp());
}

TEST_F(Recovery, ModifierTurnsRecoveryIntoLoss)
{
    auto user = place(make_enemy(foe, 1, 0x0100));
    auto target = place(make_enemy(spoiled, 1, 0x0100));
    // Starting at 50 lets one loss of 30 land in full, leaving 20. The second would reach -10 and
    // so tests the lower bound.
    target->set_hp(50.0);
    EXPECT_TRUE(has_recovery_modifier(repair_row(23, 2, 0, 30, 1), *user, *target));
    EXPECT_EQ(repair(user, target, repair_row(23, 2, 0.0f, 30.0f, 1.0f)), 20.0);
    EXPECT_EQ(repair(user, target, repair_row(23, 2, 0.0f, 30.0f, 1.0f)), 0.0); // never below 0
}

// The cases end at 18, 7, 3 and -2. The first two raise type 33, the drop from 8 to 3 raises
// nothing, and falling below zero raises 34 alone.
TEST_F(Recovery, SatietyLossTriggers)
{
    auto player = place(make_player(hero));
    struct case_t {
        int32_t before;
        float amount;
        std::vector<int32_t> triggers;
    } cases[] = {
        {23, 5.0f, {33}}, {12, 5.0f, {33}}, {8, 5.0f, {}}, {3, 5.0f, {34}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.before);
        // Satiety belongs to the party rather than the unit, so it is set again for each case;
        // otherwise the previous loss would carry over.
        tovel::battle::unit::set_party_satiety(c.before);
        info::skillinf_t row = effect_record(0x22000081, 26);
        put_int(row, 32, 25);
        put_float(row, 52, c.amount);
        action_parts_t parts(player);
        down_mtg_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, player);
        // A new subject per case keeps trigger types from piling up across cases.
        act::subject_t subject;
        subject.hit_state = 2;
        EXPECT_TRUE(effect.apply(subject, t));
        // The raw value may go negative: 3 less 5 is expected to read -2, not 0.
        EXPECT_EQ(tovel::battle::unit::party_satiety_raw(), int32_t(c.before - c.amount));
        EXPECT_EQ(subject.trigger_types, c.triggers);
    }
}

// Covers both ends of the bonus: an amount too small to count, and totals that stop at 99999.
TEST_F(Recovery, VitalBonus)
{
    auto player = place(make_player(hero));
    info::skillinf_t small = effect_record(0x22000082, 80);
    // A fraction below 1 is dropped, not rounded up: 0.7 leaves the bonus at 0. The effect still
    // reports success, but adds no sub-order.
    put_float(small, 52, 0.7f);
    put_int(small, 32, INT_MIN);
    action_parts_t parts(player);
    append_vital_t effect(parts.order, parts.user, &parts.shared, parts.context, &small, nullptr);
    unit_snapshot_t t;
    unit_snapshot_init(t, player);
    act::subject_t subject;
    subject.hit_state = 2;
    EXPECT_TRUE(effect.apply(subject, t));
    EXPECT_EQ(tovel::data::dungeon_record().get().real_value, 0.0);
    EXPECT_TRUE(parts.order.suborders.empty());

    // The copy keeps the record's id and kind, so only the two amounts differ.
    info::skillinf_t big = small;
    put_float(big, 52, 90000.0f);
    put_int(big, 32, 70000);
    append_vital_t twice(parts.order, parts.user, &parts.shared, parts.context, &big, nullptr);
    EXPECT_TRUE(twice.apply(subject, t));
    // One application stays under the cap in both fields; the second would bring them to 180000
    // and 140000, and both stop at 99999.
    EXPECT_TRUE(twice.apply(subject, t));
    EXPECT_EQ(tovel::data::dungeon_record().get().real_value, 99999.0);
    EXPECT_EQ(tovel::data::dungeon_record().get().satiety_bonus, 99999);

    // Aimed at anyone but the player it misses.
    auto other = place(make_enemy(foe, 1, 0x0100));
    unit_snapshot_t o;
    unit_snapshot_init(o, other);
    EXPECT_FALSE(effect.is_hit(o));
}

TEST_F(Recovery, DeciderTest)
{
    auto user = place(make_enemy(foe, 1, 0x0100));
    auto target = place(make_enemy(foe, 1, 0x0100));
    user->ai = std::make_shared<ai_t>(*user);
    const info::skillinf_t row = repair_row(23, 2, 0, 30, 1);
    target->set_hp(target->max_hp());
    EXPECT_FALSE(repair_wanted(*user, *target, row)); // above 90 percent: never
    target->set_hp(0.0);
    // Asking repeatedly guards against an answer that depends on a random draw, which a single
    // call could pass by luck.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(repair_wanted(*user, *target, row)); // at 0 percent: always
    // The target is still at 0 HP here, so the decider's result of 0 goes with a wanted repair.
    EXPECT_EQ(ai_test_repair(*user, *target, row), 0);
}
