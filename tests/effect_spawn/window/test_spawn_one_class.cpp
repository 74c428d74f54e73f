// The spawner's rows of one class with parameters: the healing strengths and colours, the point
// cures, the fire balls that differ only in colour, the charge times read from param1, the fires'
// loud sounds and what the rows hand back.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/vertex_mgr.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/fire.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/healing.h"

#include <cmath>
#include <set>

namespace {

// Spawns effects whose id picks a class and its fixed settings, then reads the fields of the live
// object to see how scale, param1 and the direction were turned into colour, height, charge time
// or target. Tables pair each id with its expected values, and each row runs on a reset engine so
// that exactly one object is found. The returned pointer is checked too, since some ids hand their
// effect back and others return null and leave it in the engine. The last two tests look at played
// sounds and at billboard start times instead.
class SpawnOneClass : public effect_test::EffectTest {
protected:
    // Sets the first rotation component to 1 for every id, so rows that read a direction get one
    // that is not zero. The result may be null even when the spawn worked.
    static CEffect* spawn(int id, float scale = 2.0f, float param1 = 0.0f)
    {
        EffectSpawnRequest r;
        r.id = id;
        r.scale = scale;
        r.param1 = param1;
        r.rotation[0] = 1.0f;
        return SpawnEffectById(r);
    }
};

TEST_F(SpawnOneClass, HealingRowsTakeTheirColourStrengthAndHeight)
{
    // Strength here is the row's kind, not the m_strength field, which is 0xC8 in every row. The
    // kinds differ in twinkles (0, 4 or 6), flash size and particle scale.
    enum { light, twinkles, flash };
    const struct {
        int id;
        std::uint32_t rgb;
        int strength;
        bool height_from_param1;
    } cases[] = {
        {21, 0x6464C8u, twinkles, true},  {22, 0x6464C8u, flash, true},     {95, 0xC86496u, light, true},
        {519, 0x969632u, light, false},   {520, 0x969632u, twinkles, false}, {521, 0x969632u, flash, false},
        {524, 0x6464C8u, flash, false},   {525, 0x643296u, light, false},    {530, 0xC83296u, flash, false},
        {627, 0xA050F0u, twinkles, true}, {628, 0xA050F0u, flash, true},     {702, 0x50C810u, light, true},
        {704, 0x50C810u, flash, true},
    };
    for (const auto& c : cases) {
        ResetEffectEngine();
        // Scale 2 and param1 5 keep the two sources of height apart: 5 means param1 was used, 4
        // means twice the scale.
        EXPECT_EQ(spawn(c.id, 2.0f, 5.0f), nullptr) << c.id;
        const auto made = effect_test::all_effects_of<efEffect::CHealing>();
        ASSERT_EQ(made.size(), 1u) << c.id;
        const efEffect::CHealing& h = *made[0];
        EXPECT_EQ(h.m_colour, c.rgb) << c.id;
        EXPECT_EQ(h.m_strength, 0xC8) << c.id;
        EXPECT_FLOAT_EQ(h.m_radius, 2.0f) << c.id;
        EXPECT_FLOAT_EQ(h.m_height, c.height_from_param1 ? 5.0f : 4.0f) << c.id;
        EXPECT_EQ(h.m_twinkleCount, c.strength == light ? 0 : c.strength == twinkles ? 4 : 6) << c.id;
        EXPECT_FLOAT_EQ(h.m_flashSize, c.strength == flash ? 7.2f : 0.0f) << c.id;
        // 0.9 times the particle factor for the light strength, else 1.
        EXPECT_FLOAT_EQ(h.m_particleScale, c.strength == light ? 0.9f : 1.0f) << c.id;
    }
    // A height that is not a number above 0 takes twice the scale.
    for (float bad : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        // Infinity is in the list as well, so a plain test for above zero is not enough; the
        // height must also be finite.
        ResetEffectEngine();
        spawn(21, 2.0f, bad);
        ASSERT_EQ(effect_test::all_effects_of<efEffect::CHealing>().size(), 1u);
        EXPECT_FLOAT_EQ(effect_test::all_effects_of<efEffect::CHealing>()[0]->m_height, 4.0f) << bad;
    }
}

TEST_F(SpawnOneClass, PointCuresOverTheUnitAreHandedBackTheOthersStayAtThePoint)
{
    const struct {
        int id;
        std::uint32_t colour;
        bool full;
        float flash;
        bool returned;
    } cases[] = {
        {217, 0xC8C86496u, false, 1.0f, true},  {218, 0xC8C85032u, true, 1.0f, true},
        {697, 0xC864FA14u, false, 1.0f, false}, {698, 0xC864FA14u, true, 1.2f, false},
        {699, 0xC8FFD700u, false, 1.0f, false}, {701, 0xFFFF6446u, true, 1.2f, false},
    };
    for (const auto& c : cases) {
        ResetEffectEngine();
        CEffect* made = spawn(c.id);
        const auto cures = effect_test::all_effects_of<efEffect::CPointCure>();
        ASSERT_EQ(cures.size(), 1u) << c.id;
        // For the returned ids the pointer must be the very cure found live, not merely one of the
        // same class.
        EXPECT_EQ(made, c.returned ? cures[0] : nullptr) << c.id;
        EXPECT_EQ(cures[0]->m_colour, c.colour) << c.id;
        EXPECT_EQ(cures[0]->m_full, c.full) << c.id;
        EXPECT_FLOAT_EQ(cures[0]->m_flashScale, c.flash) << c.id;
        // The ids that are handed back sit one unit up at scale 2; the others keep the height of
        // the request.
        EXPECT_FLOAT_EQ(cures[0]->m_position[1], c.returned ? 1.0f : 0.0f) << c.id;
    }
}

TEST_F(SpawnOneClass, FireBallIdsDifferOnlyInTheirColour)
{
    const std::uint32_t colours[4] = {0xC8C85032u, 0xC86464C8u, 0xC8969632u, 0xC8643296u};
    // Collects the exact lifetimes of all four balls; a single entry at the end means that colour
    // changes neither speed nor path.
    std::set<double> lifetimes;
    for (int i = 0; i < 4; ++i) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = 114 + i;
        r.position[1] = 10.0f;
        r.rotation[0] = 1.0f;
        // With a direction of 1 along x and a slope of -1, the ball drops one unit for each unit
        // forward, so from a height of 10 it lands at x = 10.
        r.param1 = -1.0f;
        r.start_time = -0.25;
        auto* ball = dynamic_cast<efEffect::CFireBall*>(SpawnEffectById(r));
        ASSERT_NE(ball, nullptr) << r.id;
        EXPECT_EQ(ball->m_colour, colours[i]);
        EXPECT_DOUBLE_EQ(ball->m_elapsed, -0.25);
        EXPECT_NEAR(ball->m_target[0], 10.0f, 1e-4f) << "lands at x + 10 from y = 10 along (1, -1)";
        lifetimes.insert(ball->m_lifetime);
        // Registers a ball that came back unregistered, so that it is not left without an owner;
        // the flag check avoids registering one twice.
        if (!(ball->m_flags & EFFECT_REGISTERED))
            ball->Register(1);
    }
    EXPECT_EQ(lifetimes.size(), 1u);
    // A direction that is not a number flies level rather than to nowhere.
    for (int id : {114, 123}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = id;
        r.position[1] = 10.0f;
        r.param1 = std::nanf("");
        r.rotation[0] = INFINITY;
        CEffect* made = SpawnEffectById(r);
        ASSERT_NE(made, nullptr) << id;
        if (!(made->m_flags & EFFECT_REGISTERED))
            made->Register(1);
        // The cast is unchecked: an id added to this loop must make a class derived from
        // CFireHeadEffect.
        const auto* head = static_cast<efEffect::CFireHeadEffect*>(made);
        for (float v : head->m_target)
            EXPECT_TRUE(std::isfinite(v)) << id;
        EXPECT_TRUE(std::isfinite(head->m_lifetime)) << id;
    }
}

TEST_F(SpawnOneClass, ThunderVoltsChargeForParamOneKeptToAMinute)
{
    // param1 is kept between 0 and 60 seconds: -2 and a non-number give 0, infinity and 1e9 give
    // 60.
    const struct {
        float param1;
        double charge;
    } cases[] = {{0.5f, 0.5}, {0.0f, 0.0}, {-2.0f, 0.0}, {std::nanf(""), 0.0}, {INFINITY, 60.0}, {1e9f, 60.0}};
    for (const auto& c : cases) {
        ResetEffectEngine();
        auto* volt = dynamic_cast<efEffect::CThunderVolt*>(spawn(106, 1.0f, c.param1));
        ASSERT_NE(volt, nullptr);
        EXPECT_DOUBLE_EQ(volt->m_chargeTime, c.charge) << c.param1;
    }
    ResetEffectEngine();
    EXPECT_EQ(spawn(346, 1.0f, 0.5f), nullptr) << "346 keeps its volt in the engine";
    // The null return alone could also mean that nothing was made, so the live volt is counted as
    // well.
    EXPECT_EQ(effect_test::all_effects_of<efEffect::CThunderVolt>().size(), 1u);
}

TEST_F(SpawnOneClass, FiresGrowLouderWithTheScale)
{
    // The limit for ef704 includes 5.0 itself: 4.9 stays quiet and 5.0 plays it. ef703 needs more,
    // as 60 at 5.0 does not play it but 219 at 7.0 does.
    const struct {
        int id;
        float scale;
        bool loud, louder;
    } cases[] = {{60, 4.9f, false, false}, {60, 5.0f, true, false}, {219, 7.0f, true, true}};
    for (const auto& c : cases) {
        ResetEffectEngine();
        // Without this, the ef704 played by 60 at 5.0 would still be on record for the next row.
        effect_test::played_sounds().clear();
        EXPECT_EQ(spawn(c.id, c.scale), nullptr);
        EXPECT_EQ(effect_test::played(L"ef704"), c.loud) << c.id << " at " << c.scale;
        EXPECT_EQ(effect_test::played(L"ef703"), c.louder) << c.id << " at " << c.scale;
        EXPECT_TRUE(effect_test::played(L"ef064")) << c.id;
        EXPECT_EQ(effect_test::played(L"ef228"), c.id == 60);
    }
}

TEST_F(SpawnOneClass, TheStrongBlueBombOpensWithRingsATenthLate)
{
    EXPECT_EQ(spawn(538), nullptr);
    ASSERT_NE(g_vertexMgrs[5], nullptr);
    int tenth = 0, later = 0;
    for (const CBillboard* b : g_vertexMgrs[5]->m_billboards) {
        if (!b)
            continue;
        // A start delay is stored as negative elapsed time, so adding 0.1 gives about zero for a
        // piece that waits a tenth of a second. The comparison counts as 0 or 1, and the tolerance
        // absorbs rounding.
        tenth += std::fabs(b->m_elapsed + 0.1) < 1e-9;
        later += std::fabs(b->m_elapsed + 0.18) < 1e-9;
    }
    EXPECT_EQ(tenth, 2) << "the first ring and the flash";
    EXPECT_EQ(later, 1) << "the second ring";
    EXPECT_EQ(effect_test::count_effects<efEffect::CMolotov>(), 1);
}

} // namespace
