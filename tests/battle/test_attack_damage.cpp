// The damage of one attack row: each parameter flag, the passive groups of either side, the
// instant kill and its row of nines, the critical hit, truncation at 2^31 and the spare rules.
#include "tests/battle/effect_test_support.h"

#include <functional>

#include "battle/act/targets.h"
#include "battle/logic/attack_damage.h"
#include "battle/logic/attack_effect.h"
#include "battle/logic/controllers.h"
#include "battle/logic/rule_streams.h"
#include "data/dungeon_record.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t attacker_id = 0x11000001;
constexpr int32_t defender_id = 0x11000002;    // third stat 40
constexpr int32_t sturdy_id = 0x11000003;      // 350 HP
constexpr int32_t warded_id = 0x11000004;      // kind 7 +0.5, kind 31 against the attacker +1.0
constexpr int32_t fierce_id = 0x11000005;      // kind 8 +1.0, kind 21 certain critical on side 1
constexpr int32_t resistant_id = 0x11000006;   // kind 5 element 0 resistance 0.5 (side 1)
constexpr int32_t beast_id = 0x11000007;       // race 0x28000009
constexpr int32_t beast_hunter_id = 0x11000008; // kind 67 immune to race 0x28000009
constexpr int32_t capped_id = 0x11000009;      // kind 83 critical cap 0
constexpr int32_t marked_id = 0x1100000A;      // kind 79: +1.0 dealt and -0.5 taken while in a marked area
constexpr int32_t beast_race = 0x28000009;

info::unitinf_t with_race(info::unitinf_t u, int32_t race)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&u) + 28, &race, sizeof race);
    return u;
}

info::unitinf_t with_third_stat(info::unitinf_t u, float v)
{
    u.unit.base_stats[2] = v;
    return u;
}

// An attack row: P[0..3] flags, multiplier, addend, final factor 1.0, no element.
info::skillinf_t attack_row(uint8_t p0, uint8_t p1 = 0, uint8_t p2 = 0, float multiplier = 1.0f, float addend = 0.0f)
{
    info::skillinf_t r = effect_record(0x22000070, 2);
    put_byte(r, 32, p0);
    put_byte(r, 33, p1);
    put_byte(r, 34, p2);
    put_float(r, 52, multiplier);
    put_float(r, 56, addend);
    put_float(r, 60, 1.0f);
    put_int(r, 68, -1);
    return r;
}

// A row naming the beast race in its race word (byte 36).
info::skillinf_t race_row(uint8_t p0, uint8_t p1, uint8_t p2, float addend)
{
    info::skillinf_t r = attack_row(p0, p1, p2, 1.0f, addend);
    put_int(r, 36, beast_race);
    return r;
}

class AttackDamage : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        write_table<info::unitinf_t>(
            L"btUnit", {unit_record(attacker_id), with_third_stat(unit_record(defender_id), 40.0f),
                        unit_record(sturdy_id, 2, 350.0f), unit_record(warded_id), unit_record(fierce_id),
                        unit_record(resistant_id), with_race(unit_record(beast_id), beast_race),
                        unit_record(beast_hunter_id), unit_record(capped_id), unit_record(marked_id)});
        info::passiveinf_t resist = passive(resistant_id, 5, 0, 0, 0.0f, 0.5f);
        write_table<info::passiveinf_t>(
            L"btPassive", {passive(warded_id, 7, 0, 0, 0.0f, 0.5f), passive(warded_id, 31, attacker_id, 0, 0.0f, 1.0f),
                           passive(fierce_id, 8, 0, 0, 0.0f, 1.0f), passive(fierce_id, 21, 0, 0, 0.0f, 1.0f),
                           resist, passive(beast_hunter_id, 67, beast_race), passive(capped_id, 83, 0, 0, 0.0f),
                           passive(marked_id, 79, 0, 0, 1.0f, -0.5f)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_config({}, {{63, 1.0f}, {69, 0.5f}, {159, 0.5f}, {160, 7.0f}});
    }

    // An item the row's lead attacks with (the row's P[1] bit 5 asks for it), or none.
    const tovel::data::item_t* thrown_item = nullptr;

    struct result_t {
        double damage;
        bool kill;
        int32_t hit_state;
    };
    // The damage of the row from the attacker unit to the defender unit (hostile side 1 each).
    // presence: the area presence state of both units' controllers (none when 0).
    result_t damage(int32_t attacker, int32_t defender, const info::skillinf_t& row, bool with_subject = false,
                    double hp = -1.0, uint32_t defender_type = 0x0100, int32_t presence = 0)
    {
        auto a = make_enemy(attacker, 1, 0x0100);
        auto d = make_enemy(defender, 1, defender_type);
        if (presence != 0)
            for (auto* u : {a.get(), d.get()}) {
                u->log = std::make_shared<tovel::battle::logic::log_t>();
                u->log->area_presence = presence;
            }
        action_parts_t parts(a);
        unit_snapshot_t target;
        unit_snapshot_init(target, d);
        passive_query_t query(a.get());
        act::subject_t subject;
        subject.hit_state = 2;
        attack_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
        attack_inputs_t in;
        in.attacker = &parts.user;
        in.attacker_query = &query;
        in.defender = &target;
        in.effect = &row;
        in.hp = hp < 0.0 ? target.max_hp : hp;
        if (with_subject) {
            in.subject = &subject;
            in.effect_object = &effect;
        }
        if (thrown_item) {
            in.lead = &row;
            in.item = thrown_item;
        }
        const attack_outcome_t out = compute_attack_damage(in);
        return {out.damage, out.kill, subject.hit_state};
    }
};

} // namespace

TEST_F(AttackDamage, ParameterFlags)
{
    // The attacker's attack stat is 10; the defender's third stat 40 takes 20 off.
    struct case_t {
        const char* name;
        int32_t defender;
        info::skillinf_t row;
        double hp; // < 0: full
        double expected;
    } cases[] = {
        {"plain against no defence", attacker_id, attack_row(0x01), -1, 10.0},
        {"defence brings it to 1", defender_id, attack_row(0x01), -1, 1.0},
        {"fixed damage loses half the defence", defender_id, attack_row(0x11, 0, 0, 1.0f, 25.0f), -1, 5.0},
        {"ignoring defence keeps it", defender_id, attack_row(0x91, 0, 0, 1.0f, 25.0f), -1, 25.0},
        {"halved and truncated", defender_id, attack_row(0x91, 0x04, 0, 1.0f, 25.0f), -1, 12.0},
        {"damage 1", defender_id, attack_row(0x91, 0x40, 0, 1.0f, 25.0f), -1, 1.0},
        {"no damage", defender_id, attack_row(0xB1, 0, 0, 1.0f, 25.0f), -1, 0.0},
        {"lethal shows the maximum", sturdy_id, attack_row(0x01, 0x08), -1, 350.99999999999994},
        {"multiplier and addend", attacker_id, attack_row(0x01, 0, 0, 2.0f, 5.0f), -1, 25.0},
        {"truncation at 2^31", attacker_id, attack_row(0x91, 0, 0, 1.0f, 3.0e9f), -1, 2147483648.0},
        {"lethal ignores the truncated float range", attacker_id, attack_row(0x81, 0x08), -1, 100.99999999999999},
        {"spare never kills", attacker_id, attack_row(0x91, 0, 0x01, 1.0f, 1000.0f), 20.0, 19.0},
        {"spare leaves smaller damage alone", attacker_id, attack_row(0x91, 0, 0x01, 1.0f, 5.0f), 20.0, 5.0},
        {"base: the defender's maximum HP", attacker_id, attack_row(0x85), -1, 100.0},
        {"base: the defender's HP", attacker_id, attack_row(0x89), 40.0, 100.0},
        {"base: the attacker's level", attacker_id, attack_row(0x81, 0x10, 0, 3.0f), -1, 3.0},
        {"without its kind-37 passive the base stands alone", attacker_id, attack_row(0xC1, 0, 0, 3.0f, 4.0f), -1,
         10.0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(damage(attacker_id, c.defender, c.row, false, c.hp).damage, c.expected);
    }
}

TEST_F(AttackDamage, PassiveGroups)
{
    info::skillinf_t fire = attack_row(0x91, 0, 0, 1.0f, 10.0f);
    put_int(fire, 68, 0);
    struct case_t {
        const char* name;
        int32_t attacker, defender;
        info::skillinf_t row;
        double expected;
    } cases[] = {
        {"defender damage taken (kind 7) and attacker filter (kind 31)", attacker_id, warded_id,
         attack_row(0x91, 0, 0, 1.0f, 10.0f), 30.0},
        {"attacker damage dealt (kind 8)", fierce_id, attacker_id, attack_row(0x91, 0, 0, 1.0f, 10.0f), 20.0},
        {"element resistance (kind 5)", attacker_id, resistant_id, fire, 5.0},
        {"no element: no resistance", attacker_id, resistant_id, attack_row(0x91, 0, 0, 1.0f, 10.0f), 10.0},
        {"race immunity (kind 67)", beast_hunter_id, beast_id, attack_row(0x91, 0, 0, 1.0f, 10.0f), 0.0},
        {"race immunity needs the race", beast_hunter_id, attacker_id, attack_row(0x91, 0, 0, 1.0f, 10.0f), 10.0},
        {"race bonus (entry 69)", attacker_id, beast_id, race_row(0x91, 0, 0x20, 10.0f), 15.0},
        {"race bonus needs the race", attacker_id, attacker_id, race_row(0x91, 0, 0x20, 10.0f), 10.0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(damage(c.attacker, c.defender, c.row).damage, c.expected);
    }
}

// An item's own attack takes its element from the word at byte 4 of the item's record (-2 the
// attacker's own, which an item attack has none of), not from the row.
TEST_F(AttackDamage, AnItemAttackTakesTheItemsElement)
{
    info::skillinf_t row = attack_row(0x91, 0x20, 0, 1.0f, 10.0f);
    put_int(row, 68, 1);
    struct case_t {
        const char* name;
        int32_t item_word;
        double expected;
    } cases[] = {
        {"element 0: the defender resists it", 0, 5.0},
        {"element 1: nothing resists it", 1, 10.0},
        {"the attacker's own: none", -2, 10.0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        info::unitinf_t record = unit_record(0x21000100, 6);
        record.kind_id = c.item_word;
        record.item.bonus_base = 0.0f; // the item's own stats add nothing to the row's 10
        for (float& v : record.item.bonus_values)
            v = 0.0f;
        const tovel::data::item_t item(&record, 0);
        thrown_item = &item;
        EXPECT_EQ(damage(attacker_id, resistant_id, row).damage, c.expected);
        thrown_item = nullptr;
    }
}

// Kind-79 passives change the damage only while the unit's controller finds it inside a marked
// area: the attacker's value at byte 32, the defender's at byte 36.
TEST_F(AttackDamage, MarkedAreaPassivesCountOnlyInside)
{
    const info::skillinf_t row = attack_row(0x91, 0, 0, 1.0f, 10.0f);
    struct case_t {
        const char* name;
        int32_t attacker, defender, presence;
        double expected;
    } cases[] = {
        {"attacker inside deals more", marked_id, attacker_id, 1, 20.0},
        {"defender inside takes less", attacker_id, marked_id, 1, 5.0},
        {"outside, nothing", marked_id, attacker_id, -1, 10.0},
        {"not tracked, nothing", marked_id, attacker_id, 0, 10.0},
        {"inside without the passive, nothing", attacker_id, attacker_id, 1, 10.0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(damage(c.attacker, c.defender, row, false, -1.0, 0x0100, c.presence).damage, c.expected);
    }
}

TEST_F(AttackDamage, KillShowsARowOfNines)
{
    info::skillinf_t row = attack_row(0x01);
    put_byte(row, 42, 100); // P[10]: a certain kill
    const result_t r = damage(attacker_id, sturdy_id, row, true);
    EXPECT_TRUE(r.kill);
    EXPECT_EQ(r.damage, 999.9999999999999);
    EXPECT_EQ(row_of_nines(1000.0), 9999.999999999998);

    // No damage still reports the kill.
    info::skillinf_t none = row;
    put_byte(none, 32, 0x21);
    const result_t z = damage(attacker_id, sturdy_id, none, true);
    EXPECT_TRUE(z.kill);
    EXPECT_EQ(z.damage, 0.0);

    // The race rule and the tuning chance (entry 63 is 1.0 here) kill as well.
    EXPECT_TRUE(damage(attacker_id, beast_id, race_row(0x01, 0x01, 0, 0.0f), true).kill);
    EXPECT_FALSE(damage(attacker_id, attacker_id, race_row(0x01, 0x01, 0, 0.0f), true).kill);
    EXPECT_TRUE(damage(attacker_id, attacker_id, attack_row(0x01, 0x80), true).kill);

    // Commanders (second flag byte bit 1) are never killed outright.
    EXPECT_FALSE(damage(attacker_id, sturdy_id, row, true, -1.0, 0x0200).kill);
}

TEST_F(AttackDamage, KillAndCriticalChancesFromPercentages)
{
    // a = 60, b = 30, c = 40: the chances are 40 / 100 and 60 / 100.
    info::skillinf_t row = attack_row(0x01);
    put_byte(row, 40, 60);
    put_byte(row, 41, 30);
    put_byte(row, 42, 40);
    auto a = make_enemy(attacker_id, 1, 0x0100);
    auto d = make_enemy(defender_id, 1, 0x0100);
    unit_snapshot_t target;
    unit_snapshot_init(target, d);
    EXPECT_DOUBLE_EQ(critical_chance(row, *a, target, false), 0.6);
}

TEST_F(AttackDamage, CriticalSkipsTheDefence)
{
    info::skillinf_t row = attack_row(0x01);
    put_byte(row, 40, 100); // P[8]: a certain critical
    const uint32_t before = tovel::data::dungeon_record().get().streams[size_t(rule_stream::critical)];
    const result_t r = damage(attacker_id, defender_id, row, true);
    EXPECT_EQ(r.hit_state, 3);
    // (10 + 7) x (1 + 0.5): no defence taken off.
    EXPECT_EQ(r.damage, 25.0);
    // The critical stream stepped once for the row without byte 84 bit 7.
    EXPECT_NE(tovel::data::dungeon_record().get().streams[size_t(rule_stream::critical)], before);

    // The kind-21 chance of the attacker, capped by the defender's kind 83.
    EXPECT_EQ(damage(fierce_id, attacker_id, attack_row(0x01), true).hit_state, 3);
    EXPECT_EQ(damage(fierce_id, capped_id, attack_row(0x01), true).hit_state, 2);
}
