// The hit tests of the effect classes: dead targets, rows that cannot be evaded, evasion by
// chance, miss percentages, one draw per target and effect object, and the status roll.
#include "tests/battle/effect_test_support.h"

#include "battle/logic/attack_effect.h"
#include "battle/logic/hit_tests.h"
#include "battle/logic/rule_streams.h"
#include "data/dungeon_record.h"

using namespace effect_test;
using namespace tovel::battle::logic;

namespace {

// Looks at two things for each hit test: its answer, and whether it used up a random number. The
// second is seen by comparing the stream's state in the dungeon record before and after the call.
// An outcome that is already certain must leave the stream alone, because a needless draw would
// shift the later rolls taken from it.
constexpr int32_t hero = 0x11000001;
constexpr int32_t dodger = 0x11000002;  // kind 105: 0.3 for the first category, 0.5 for the second
constexpr int32_t blur = 0x11000003;    // two kind-105 passives of 0.6 each

// Offset 32 holds the category bits, bit 0x08 at offset 33 makes the row sure to hit, and offset
// 41 is a signed percentage: -10 is stored as 0xF6 and must be read back as negative.
info::skillinf_t attack_row(uint8_t categories, int8_t miss, bool sure = false)
{
    info::skillinf_t r = effect_record(0x22000070, 2);
    put_byte(r, 32, categories);
    put_byte(r, 33, sure ? 0x08 : 0);
    put_byte(r, 41, uint8_t(miss));
    return r;
}

class HitTests : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(dodger), unit_record(blur)});
        // The two 0.6 passives must add up to 1.2, which evades without a draw. Combined as
        // separate chances they would give 0.84, which would still need one.
        write_table<info::passiveinf_t>(L"btPassive", {passive(dodger, 105, 0, 0, 0.3f, 0.5f),
                                                       passive(blur, 105, 0, 0, 0.6f, 0.0f),
                                                       passive(blur, 105, 1, 0, 0.6f, 0.0f)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
    }
    // The two sides have neighbouring streams, and any `side` other than 0 picks the second. The
    // enemies acting in these tests draw from that one.
    uint32_t hit_stream(int side) const
    {
        return tovel::data::dungeon_record().get().streams[size_t(rule_stream::attack_hit) + (side ? 1 : 0)];
    }
    // The answer of a fresh attack object for a fresh target, and whether the stream moved.
    std::pair<int32_t, bool> test_once(int32_t target_id, const info::skillinf_t& row, double hp = -1.0)
    {
        auto user = make_enemy(hero, 1, 0x0100);
        auto target = make_enemy(target_id, 1, 0x0100);
        // A negative `hp` leaves the target's hit points as they were made; 0.0 gives a dead
        // target.
        if (hp >= 0.0)
            target->set_hp(hp);
        action_parts_t parts(user);
        attack_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
        unit_snapshot_t snapshot;
        unit_snapshot_init(snapshot, target);
        // Read only after the units and the effect are built, so that a change can come from the
        // test alone.
        const uint32_t before = hit_stream(1);
        const int32_t answer = attack_miss_test(effect, effect, snapshot);
        return {answer, hit_stream(1) != before};
    }
};

} // namespace

TEST_F(HitTests, AttackTestCases)
{
    struct case_t {
        const char* name;
        int32_t target;
        info::skillinf_t row;
        double hp;
        int32_t answer; // -1: either
        bool draws;
    } cases[] = {
        {"a dead target is never hit", hero, attack_row(1, 0), 0.0, 1, false},
        {"a sure row hits an evader", blur, attack_row(1, 100, true), -1, 0, false},
        {"no miss percentage draws nothing", hero, attack_row(1, 0), -1, 0, false},
        {"a negative percentage never misses", hero, attack_row(1, -10), -1, 0, false},
        {"100 percent always misses", hero, attack_row(1, 100), -1, 1, false},
        {"evasion of 1.2 always evades", blur, attack_row(1, 0), -1, 1, false},
        {"no category: no evasion chance", dodger, attack_row(0, 0), -1, 0, false},
        {"a chance of 0.3 draws", dodger, attack_row(1, 0), -1, -1, true},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [answer, drew] = test_once(c.target, c.row, c.hp);
        if (c.answer >= 0) {
            EXPECT_EQ(answer, c.answer);
        }
        EXPECT_EQ(drew, c.draws);
    }
}

TEST_F(HitTests, OneDrawPerTargetAndEffectObject)
{
    auto user = make_enemy(hero, 1, 0x0100);
    auto target = make_enemy(hero, 1, 0x0100);
    // At 50 percent nothing is certain, so the first question has to draw.
    const info::skillinf_t row = attack_row(1, 50);
    action_parts_t parts(user);
    attack_t first(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    unit_snapshot_t snapshot;
    unit_snapshot_init(snapshot, target);
    const uint32_t start = hit_stream(1);
    const bool answer = first.is_hit(snapshot);
    const uint32_t after_one = hit_stream(1);
    EXPECT_NE(after_one, start);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first.is_hit(snapshot), answer);
    EXPECT_EQ(hit_stream(1), after_one);
    // Another effect object of the same action rolls afresh.
    attack_t second(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    // The second object shares the order, user and context of the first. That it draws again shows
    // that the answer is kept in the effect object and not in the shared parts.
    second.is_hit(snapshot);
    EXPECT_NE(hit_stream(1), after_one);
}

TEST_F(HitTests, StatusRoll)
{
    const uint32_t before = tovel::data::dungeon_record().get().streams[size_t(rule_stream::curse_appraisal)];
    // NaN answers like 1.0. The argument works against the answer: 1.0 gives 0 and 0.0 gives 1,
    // both without a draw.
    EXPECT_EQ(status_roll(NAN), 0);
    EXPECT_EQ(status_roll(1.0), 0);
    EXPECT_EQ(status_roll(0.0), 1);
    EXPECT_EQ(tovel::data::dungeon_record().get().streams[size_t(rule_stream::curse_appraisal)], before);
    // The answer may be either, so only the stream is checked.
    status_roll(0.5);
    EXPECT_NE(tovel::data::dungeon_record().get().streams[size_t(rule_stream::curse_appraisal)], before);
}
