// The attack effect's HP step: units fixed at 1 HP are spared by others and fall by their own
// hand, the low-HP trigger follows the crossing of 20 percent, and a low-HP condition passive
// gives its condition below its share of the maximum HP.
#include "tests/battle/effect_test_support.h"

#include <algorithm>

#include "battle/act/targets.h"
#include "battle/logic/attack_effect.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x11000001;
constexpr int32_t guarded = 0x11000002; // HP fixed at 1 (byte 69 bit 6)
constexpr int32_t watched = 0x11000003; // raises trigger types (byte 70 bit 5)
constexpr int32_t fading = 0x11000004;  // a low-HP condition passive: the condition below half its HP
constexpr int32_t weakness = 0x24000070;

class AttackEffect : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::unitinf_t g = unit_record(guarded);
        g.wear_flags = 0x40;
        info::unitinf_t w = unit_record(watched);
        w.unit_flags = 0x20;
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), g, w, unit_record(fading)});
        write_table<info::passiveinf_t>(
            L"btPassive", {unit_test::passive(fading, int32_t(info::passive::low_hp_condition), weakness, 0, 0.5f)});
        write_table<info::conditioninf_t>(L"btCondition", {unit_test::condition(weakness)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        row_ = effect_record(0x22000070, 2);
        put_byte(row_, 32, 0x91);
    }

    // One hit of `damage` from the source unit on the victim unit at HP `hp`.
    struct outcome_t {
        bool result;
        act::subject_t subject;
        int32_t pending_condition = 0;
    };
    outcome_t hit(const std::shared_ptr<tovel::battle::unit::unit_t>& source,
                  const std::shared_ptr<tovel::battle::unit::unit_t>& victim, double hp, double damage)
    {
        victim->set_hp(hp);
        action_parts_t parts(source);
        attack_t effect(parts.order, parts.user, &parts.shared, parts.context, &row_, nullptr);
        unit_snapshot_t v;
        unit_snapshot_init(v, victim);
        outcome_t out{false, {}};
        out.subject.hit_state = 2;
        passive_query_t query(source.get());
        attack_t::hit_t h;
        h.subject = &out.subject;
        h.victim = &v;
        h.source = source == victim ? &v : &parts.user;
        h.query = &query;
        h.hp = hp;
        h.damage = damage;
        out.result = effect.apply_attack_damage(h);
        out.pending_condition = v.changes.pending_condition_id;
        return out;
    }

    info::skillinf_t row_{};
};

} // namespace

TEST_F(AttackEffect, ProtectedUnitsAreSparedByOthers)
{
    auto attacker = place(make_enemy(hero, 1, 0x0100));
    auto victim = place(make_enemy(guarded, 1, 0x0100));
    const outcome_t spared = hit(attacker, victim, 10.0, 50.0);
    EXPECT_TRUE(spared.result);
    EXPECT_EQ(victim->hp(), 1.0);
    EXPECT_EQ(spared.subject.doa, 0);
    EXPECT_NE(std::find(battle_->spared_serials.begin(), battle_->spared_serials.end(), victim->serial),
              battle_->spared_serials.end());

    // By its own hand it falls, and its HP is left as it was.
    const outcome_t own = hit(victim, victim, 10.0, 50.0);
    EXPECT_TRUE(own.result);
    EXPECT_EQ(own.subject.doa, 1);
    EXPECT_EQ(victim->hp(), 10.0);
}

TEST_F(AttackEffect, LowHpTriggerFollowsTheCrossing)
{
    auto attacker = place(make_enemy(hero, 1, 0x0100));
    auto victim = place(make_enemy(watched, 1, 0x0100));
    const double m = victim->max_hp();
    const outcome_t crossing = hit(attacker, victim, 0.3 * m, 0.15 * m);
    EXPECT_EQ(crossing.subject.trigger_types, std::vector<int32_t>{15});
    const outcome_t below = hit(attacker, victim, 0.2 * m, 0.1 * m);
    EXPECT_TRUE(below.subject.trigger_types.empty());
    // A kill by the other side.
    auto friendly = place(make_enemy(hero, 1, 0x0001));
    const outcome_t killed = hit(friendly, victim, 10.0, 20.0);
    EXPECT_EQ(killed.subject.trigger_types, std::vector<int32_t>{17});
}

TEST_F(AttackEffect, LowHpConditionComesBelowItsShareOfTheMaximum)
{
    auto attacker = place(make_enemy(hero, 1, 0x0100));
    auto victim = place(make_enemy(fading, 1, 0x0100));
    const double m = victim->max_hp();
    const struct {
        const char* what;
        double left; // share of the maximum HP the hit leaves
        int32_t condition;
    } cases[] = {
        {"left under half", 0.4, weakness},
        {"left at half", 0.5, weakness},
        {"left over half", 0.6, 0},
    };
    for (const auto& c : cases) {
        const outcome_t out = hit(attacker, victim, m, m - c.left * m);
        EXPECT_EQ(out.pending_condition, c.condition) << c.what;
    }
}
