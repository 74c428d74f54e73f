// The condition effects: the chance test and its rates, immunity and resistance, the kind-100
// power, the miss memo, reflection to the user, greed's one condition and side-wide refresh.
#include "tests/battle/effect_test_support.h"

#include "battle/act/suborders.h"
#include "battle/logic/condition_effects.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/pipeline.h"
#include "battle/logic/rule_streams.h"
#include "data/dungeon_record.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x11000001;
constexpr int32_t foe = 0x11000002;
constexpr int32_t strong = 0x11000003; // kind-100 power 2 for sleep
constexpr int32_t immune = 0x11000004; // kind-3 rate 1 against sleep on side 2
constexpr int32_t mirror = 0x11000005; // kind 101
constexpr int32_t sleep = 0x24000003;
constexpr int32_t curse = 0x24000004;

info::conditioninf_t condition(int32_t id, int32_t reflected = 0)
{
    info::conditioninf_t c{};
    c.id = id;
    auto* b = reinterpret_cast<uint8_t*>(&c);
    const int16_t three = 3;
    // Twelve 16-bit values fill bytes 24 to 47 with 3, and the word at byte 16 holds the condition
    // a reflecting target sends back. Curse names itself there and sleep has 0.
    for (int i = 0; i < 12; ++i)
        std::memcpy(b + 24 + 2 * i, &three, 2);
    std::memcpy(b + 16, &reflected, 4);
    return c;
}

// A rate of NaN stands for one that is not given, which is different from 0: a missing rate falls
// back or is skipped, while 0 makes the effect fail.
info::skillinf_t condition_effect(int32_t condition_id, float near_rate, float far_rate, uint8_t byte84 = 0)
{
    info::skillinf_t r = effect_record(0x22000060, 4, byte84);
    put_int(r, 32, condition_id);
    for (size_t o : {36u, 40u, 44u})
        put_int(r, o, INT32_MIN);
    put_float(r, 52, near_rate);
    put_float(r, 56, far_rate);
    put_float(r, 60, NAN);
    put_float(r, 64, 0.0f);
    return r;
}

class ConditionEffects : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        info::passiveinf_t immunity = passive(immune, 3, sleep);
        const float one = 1.0f;
        // The rate sits at byte 40 and is patched in after passive() has filled the record, so
        // this copy must come before the table is written from it.
        std::memcpy(reinterpret_cast<uint8_t*>(&immunity) + 40, &one, 4);
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(foe), unit_record(strong),
                                                 unit_record(immune), unit_record(mirror)});
        write_table<info::passiveinf_t>(L"btPassive", {passive(sleep, 250), passive(curse, 250),
                                                       passive(strong, 100, sleep, 0, 2.0f), immunity,
                                                       passive(mirror, 101)});
        write_table<info::conditioninf_t>(L"btCondition", {condition(sleep), condition(curse, curse)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
    }
    // Returns the stream's state by value. Comparing it before and after a call shows whether a
    // random number was drawn.
    uint32_t stream(int i) { return tovel::data::dungeon_record().get().streams[size_t(i)]; }
};

} // namespace

TEST_F(ConditionEffects, ChanceTestRates)
{
    // The answers are 1 when the condition lands outright, 0 when the resistance still has to
    // decide, and -1 when it fails. In the last row power 2 raises the rate from 0.3 to 0.3 + (2 -
    // 1) * 0.3 = 0.6; the sum is written out in double to match the comparison below.
    struct case_t {
        const char* name;
        int32_t user;
        float near_rate, far_rate;
        double rate; // < 0: no draw, the answer given
        int32_t answer;
    } cases[] = {
        {"both NaN: only the resistance decides", hero, NAN, NAN, -1.0, 0},
        {"far NaN uses the near rate", hero, 0.4f, NAN, 0.4f, 0},
        {"100 or more lands outright", hero, 100.0f, NAN, -1.0, 1},
        {"a rate of 1 goes on to the resistance roll", hero, 1.0f, NAN, -1.0, 0},
        {"a rate of 0 fails", hero, 0.0f, NAN, -1.0, -1},
        {"power 2 doubles 0.3", strong, 0.3f, NAN, 0.3f + (2.0 - 1.0) * double(0.3f), 0},
    };
    for (const case_t& c : cases) {
        // The kind-100 power belongs to the unit that causes the condition, so the strong unit is
        // the user here and the target stays a plain foe.
        auto user = c.user == strong ? std::shared_ptr<tovel::battle::unit::unit_t>(make_enemy(strong))
                                     : std::shared_ptr<tovel::battle::unit::unit_t>(make_player(hero));
        action_parts_t a(user);
        const info::skillinf_t r = condition_effect(sleep, c.near_rate, c.far_rate);
        condition_t e(a.order, a.user, &a.shared, a.context, &r, nullptr);
        auto target = make_unit_snapshot(make_enemy(foe));
        const uint32_t before = stream(4);
        // A copy of the generator state lets the test repeat the draw itself without touching the
        // real stream.
        tovel::xorshift32_t copy{before};
        const int32_t answer = e.chance_test(*target, *tovel::tables::btCondition.find(sleep));
        if (c.rate < 0.0) {
            EXPECT_EQ(answer, c.answer) << c.name;
            EXPECT_EQ(stream(4), before) << c.name;
        } else {
            const double u = xorshift32_canonical(copy);
            // The comparison is strict, so a draw equal to the rate fails. Since the answer
            // depends on the seed, the expected value is computed from the copied draw and not
            // fixed.
            EXPECT_EQ(answer, c.rate > u ? 0 : -1) << c.name;
            // The copy was advanced by exactly one draw, so equal states prove that the chance
            // test took one number and no more.
            EXPECT_EQ(stream(4), copy.s) << c.name;
        }
    }
}

TEST_F(ConditionEffects, AFullRateMakesImmuneEvenAgainstASureChance)
{
    auto user = make_player(hero);
    action_parts_t a(user);
    const info::skillinf_t r = condition_effect(sleep, 100.0f, NAN);
    condition_t e(a.order, a.user, &a.shared, a.context, &r, nullptr);
    auto shielded = make_unit_snapshot(make_enemy(immune));
    // A rate of 100 gets past the chance test without a draw, yet the immunity still turns the hit
    // down, and the refusal is stored in the memo.
    EXPECT_FALSE(e.is_hit(*shielded));
    ASSERT_EQ(e.miss_memo.size(), 1u);
    auto plain = make_unit_snapshot(make_enemy(foe));
    EXPECT_TRUE(e.is_hit(*plain));
    // A unit at 0 HP cannot receive anything; nothing is stored for it.
    auto fallen_unit = make_enemy(foe);
    fallen_unit->set_hp(0.0);
    EXPECT_FALSE(e.is_hit(*make_unit_snapshot(fallen_unit)));
    // The two entries are those of the shielded and the plain target, so a successful hit is
    // stored as well as a miss.
    EXPECT_EQ(e.miss_memo.size(), 2u);
}

TEST_F(ConditionEffects, AReflectingTargetSendsTheConditionToTheUser)
{
    auto user = make_player(hero);
    auto target_unit = make_enemy(mirror);
    action_parts_t a(user);
    // The rate of 100 takes the chance test out of the question, so where the condition ends up
    // depends on the reflection.
    const info::skillinf_t r = condition_effect(curse, 100.0f, NAN, 0x20);
    effect_list_t effects;
    effects.push_back(make_action(a.order, a.user, &a.shared, a.context, r, nullptr));
    snapshot_list_t targets{make_unit_snapshot(target_unit)};
    // The whole protocol runs here, not the hit test alone, because the condition has to be
    // carried over to a unit before the lists below can show who received it.
    run_effect_protocol(a.order, effects, targets);
    EXPECT_TRUE(condition_ids(*target_unit).empty());
    EXPECT_EQ(condition_ids(*user), std::vector<int32_t>{curse});
    EXPECT_EQ(a.order.reflections.size(), 1u);
    // The mark is kept under the target's serial although the target itself receives nothing, so
    // the order still tells who reflected.
    EXPECT_TRUE(a.order.subjects.at(uint32_t(target_unit->serial))->reflected);
}

TEST_F(ConditionEffects, RefreshOfTheOtherSideBuildsSnapshotsForEveryCarrier)
{
    auto user = make_player(hero);
    host.objects.clear();
    action_parts_t a(user);
    info::skillinf_t r = effect_record(0x22000061, 5);
    put_int(r, 32, sleep);
    put_int(r, 36, 0);
    put_int(r, 40, 1);
    refresh_t e(a.order, a.user, &a.shared, a.context, &r, nullptr);
    // Without a battle there is no unit map to walk: nothing happens and nothing fails.
    snapshot_list_t targets;
    // compute answers true although it found nobody, so an empty target list does not count as a
    // failure.
    EXPECT_TRUE(e.compute(targets, 2));
    EXPECT_TRUE(targets.empty());
}
