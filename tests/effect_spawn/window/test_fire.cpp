// Fire shots, fire balls, breaths and bursts.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/spawn_request.h"
#include "effect/visual/fire.h"

#include <cmath>

namespace {

using namespace effect_test;

// Runs the fire effects on a hand-driven clock: a test builds an effect, registers it if its
// builder has not, makes an UpdateEffects(0) call and then timed steps, and compares fields, slots
// or live billboards with worked values. Effects that stay unregistered belong to the test and are
// deleted by it. Engine state is shared through globals, so loops over several cases call
// ResetEffectEngine before each one. Slots are copied early, because an effect may be gone after
// the step that ends it.
class FireTest : public EffectTest {};

// At the origin, so positions read later are also the offsets from the start.
const float kAt[3] = {0, 0, 0};

// Billboards of kind 5 that live `life` seconds (sparks live 0.4 s).
int billboards_of_life(double life)
{
    // Lifetimes are compared exactly, so the caller has to pass the same double the billboard was
    // given: 0.4 matches, while 0.4f widened to double would not.
    int n = 0;
    // A kind without a manager counts as zero, and the list may hold null entries, so both
    // pointers are tested.
    if (g_vertexMgrs[5])
        for (const CBillboard* b : g_vertexMgrs[5]->m_billboards)
            if (b && b->m_lifetime == life)
                ++n;
    return n;
}

// The shot covers 20 units along x in its lifetime of 1 s, so half way it stands at 10 times the
// facing: 1 gives 10 and -1 gives -10.
TEST_F(FireTest, ShotOfSpeedZeroFliesTwentyUnitsInOneSecond)
{
    struct case_t {
        float facing;
        float x_at_half;
    };
    for (const case_t c : {case_t{1.0f, 10.0f}, case_t{-1.0f, -10.0f}}) {
        ResetEffectEngine();
        auto* shot = new efEffect::CFireShoot(kAt, 0xC8C85032u, 0.0f, 0.0f, 0.0f, false, 0.0, c.facing, 1.0f);
        EXPECT_EQ(shot->m_flags & EFFECT_REGISTERED, 0u) << "the receiver registers it";
        shot->Register(1);
        EXPECT_DOUBLE_EQ(shot->m_lifetime, 1.0);
        // Taking the absolute distance lets one check serve both facings; the sign is tested by
        // the head's position below.
        EXPECT_NEAR(std::fabs(shot->m_target[0] - shot->m_start[0]), 20.0f, 1e-4f);
        const std::int32_t slot = shot->m_slot;
        UpdateEffects(0);
        UpdateEffects(0.5);
        EXPECT_NEAR(shot->m_head->m_current.position[0], c.x_at_half, 1e-3f) << c.facing;
        // 0.5 + 0.5 is exactly 1.0 in binary, so this also shows that reaching the lifetime is
        // enough to end the shot.
        UpdateEffects(0.5);
        EXPECT_FALSE(still_registered(shot, slot));
    }
}

TEST_F(FireTest, LobbedShotArcsAndLandsOnTheGround)
{
    EffectSpawnRequest r;
    r.position[1] = 4.0f;
    r.rotation[0] = 1.0f;
    r.param1 = 10.0f;
    r.param2 = 10.0f;
    efEffect::CFireShoot* shot = SpawnFireShoot(r, 0xC8C85032u, true, false);
    EXPECT_DOUBLE_EQ(shot->m_lifetime, 1.0);
    EXPECT_FLOAT_EQ(shot->m_target[1], 0.0f);
    // Counted before Register and before any update, so all nine pieces come from the spawn call
    // itself.
    EXPECT_EQ(live_billboards(5), 9u);  // eight fan sparks and the trail
    shot->Register(1);
    UpdateEffects(0);
    UpdateEffects(0.5);
    // Half way, the height is the mean of start and target plus the arc: (4 + 0) / 2 + 10 = 12.
    EXPECT_NEAR(shot->m_head->m_current.position[1], (4.0f + 0.0f) / 2.0f + 10.0f, 1e-3f);
}

TEST_F(FireTest, ShotWithGroundFlamesLivesOnWhileTheyBurn)
{
    auto* shot = new efEffect::CFireShoot(kAt, 0xC8C85032u, 10.0f, 0.5f, 2.0f, true, 0.0, 1.0f, 1.0f);
    shot->Register(1);
    ASSERT_EQ(shot->m_children.size(), 2u);
    // A negative elapsed time is a delay: this flame starts 0.4 s after the effect does.
    EXPECT_DOUBLE_EQ(shot->m_children[0]->m_elapsed, -0.4);
    const std::int32_t slot = shot->m_slot;
    UpdateEffects(0);
    // At 0.6 s the first flame is past its delay of 0.4 s, so it has been running for 0.2 s when
    // the rectangles are asked for.
    UpdateEffects(0.6);
    EXPECT_TRUE(still_registered(shot, slot));
    std::vector<EffectScreenRect> rects;
    // Has to be asked while the shot is still registered; the 2 s step below ends it.
    shot->AddScreenRects(&rects);
    EXPECT_FALSE(rects.empty());
    UpdateEffects(2.0);
    EXPECT_FALSE(still_registered(shot, slot));
}

// Equal parts forward and down make a slope of 45 degrees. Falling 10 units moves the ball 10
// along x, a path of 14.142 units, which takes 0.70711 s at 20 units a second.
TEST_F(FireTest, DownwardBallLandsAtTwentyUnitsASecond)
{
    const float high[3] = {0, 10, 0};
    auto* ball = new efEffect::CFireBall(high, 0xC8C85032u, -1.0f, 0.0, 1.0f, 1.0f);
    EXPECT_NEAR(ball->m_lifetime, 0.70711, 1e-4);
    EXPECT_NEAR(ball->m_target[0], 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(ball->m_target[1], 0.0f);
    delete ball;
}

TEST_F(FireTest, LevelAndUpwardBallsKeepTheirFirstTargetAndEndAfterOneSecond)
{
    struct case_t {
        float x, y;
    };
    // These directions get no landing time from the height: each keeps the plain 1 s, the straight
    // drop (0, -1) included. A level path does not meet the ground and (0, 0) has no length, so
    // dividing by either would show up as infinity or NaN in the checks below.
    for (const case_t c : {case_t{1.0f, 0.0f}, case_t{0.0f, 1.0f}, case_t{1.0f, 1.0f}, case_t{0.0f, -1.0f},
                           case_t{0.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ResetEffectEngine();
        const float high[3] = {0, 3, 0};
        // The constructor takes the vertical part before the horizontal one, hence c.y ahead of
        // c.x.
        auto* ball = new efEffect::CFireBall(high, 0xC8C85032u, c.y, 0.0, c.x, 1.0f);
        EXPECT_DOUBLE_EQ(ball->m_lifetime, 1.0);
        for (float v : ball->m_target)
            EXPECT_TRUE(std::isfinite(v));
        ball->Register(1);
        const std::int32_t slot = ball->m_slot;
        UpdateEffects(0);
        UpdateEffects(0.99);
        EXPECT_TRUE(still_registered(ball, slot));
        for (float v : ball->m_head->m_current.position)
            EXPECT_TRUE(std::isfinite(v));
        // 0.99 + 0.02 = 1.01 s. Staying 0.01 s clear of the lifetime on both sides keeps rounding
        // out of the result.
        UpdateEffects(0.02);
        EXPECT_FALSE(still_registered(ball, slot));
    }
}

TEST_F(FireTest, AngledBreathTwoLandsOrKeepsItsFirstTarget)
{
    const float high[3] = {0, 10, 0};
    // The 0.25 acts as a slope of 45 degrees downward: from height 10 the breath lands 10 units
    // away after 14.142 / 20 = 0.70711 s. With 0 below it flies level, so it keeps 20 units in 1
    // s, towards negative x for a facing of -1.
    auto* down = new efEffect::CFireBreath2(high, 0xC8C86432u, 0.25f, 0.0, 1.0f, 1.0f);
    EXPECT_NEAR(down->m_target[0], 10.0f, 1e-3f);
    EXPECT_NEAR(down->m_lifetime, 0.70711, 1e-4);
    auto* level = new efEffect::CFireBreath2(high, 0xC8C86432u, 0.0f, 0.0, -1.0f, 1.0f);
    EXPECT_DOUBLE_EQ(level->m_lifetime, 1.0);
    EXPECT_NEAR(level->m_target[0], -20.0f, 1e-3f);
    delete down;
    delete level;
}

TEST_F(FireTest, LongStepThrowsFourSparksAHead)
{
    const float high[3] = {0, 10, 0};
    auto* ball = new efEffect::CFireBall(high, 0xC8C85032u, 0.0f, 0.0, 1.0f, 1.0f);
    ball->Register(1);
    UpdateEffects(0);
    UpdateEffects(0.105);
    // Filtering by lifetime leaves out kind 5 billboards of any other lifetime, which a plain live
    // count would include.
    EXPECT_EQ(billboards_of_life(0.4), 4);
}

TEST_F(FireTest, RotatingBallTurnsClockwiseForANegativeTurn)
{
    auto* ball = new efEffect::CRotateFireBall(kAt, -0.25f, 0.0, 1.0f);
    // The turn is already fixed in the tween's two points, so it can be checked without
    // registering or updating the ball.
    const TweenSlot& spiral = ball->m_head->m_tweens[kTweenPosition];
    EXPECT_LT(spiral.p2[1], spiral.p1[1]);
    EXPECT_FLOAT_EQ(spiral.p2[2], 5.0f);
    delete ball;
}

TEST_F(FireTest, BreathMakesOneEffectARayPerFifthOfASecond)
{
    struct case_t {
        double duration;
        int effects;
    };
    // One second holds five fifths with five effects each, 25 in all. 0.1 s still gives one set of
    // five, NaN is treated the same way, and 1e30 stops at 500. Converting NaN or 1e30 to an
    // integer is undefined in C++, so the bound must apply before the conversion.
    for (const case_t c : {case_t{0.1, 5}, case_t{1.0, 25}, case_t{std::nan(""), 5}, case_t{1e30, 500}}) {
        ResetEffectEngine();
        const float target[3] = {10, 0, 0};
        SpawnFireBreath(kAt, target, 1.0f, 9, c.duration);
        EXPECT_EQ(count_effects<efEffect::CFireBreath>(), c.effects) << c.duration;
    }
    // The engine is reset only at the start of a case, so the rays of the last case are still
    // there to look at.
    auto* ray = first_effect<efEffect::CFireBreath>();
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->m_colour, 0xC8C85032u);
    EXPECT_NEAR(ray->m_lifetime, 0.1, 1e-6);
}

TEST_F(FireTest, BreathBuiltInPlaceRegistersAsItsBuilderSays)
{
    const float end[3] = {10, 0, 0};
    // The last argument decides who owns the breath: 0 leaves it unregistered in the update-only
    // group, for the test to delete, while 5 makes the constructor register it.
    auto* mine = new efEffect::CFireBreath(0.1, kAt, end, 1.0f, 0xC8C85032u, true, 0.0, 0);
    EXPECT_EQ(mine->m_flags & EFFECT_REGISTERED, 0u);
    EXPECT_EQ(mine->m_group, kEffectUpdateOnlyGroup);
    delete mine;
    auto* ray = new efEffect::CFireBreath(0.1, kAt, end, 1.0f, 0xC8C85032u, true, 0.0, 5);
    EXPECT_NE(ray->m_flags & EFFECT_REGISTERED, 0u);
    const std::int32_t slot = ray->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.055);  // a flame particle every 0.01 s along the ray
    EXPECT_EQ(live_billboards(3), 5u);
    // 0.055 + 0.05 = 0.105 s, just past the lifetime of 0.1 s.
    UpdateEffects(0.05);
    EXPECT_FALSE(still_registered(ray, slot));
}

TEST_F(FireTest, BurstClearsTheSpawnSwitchAndFansEightStreaks)
{
    EffectSpawnRequest r;
    r.position[1] = 3.0f;
    r.param1 = 0.25f;
    // Switched on first, otherwise the check that the spawn clears it would pass without any
    // clearing.
    g_effectMask2Spawn = true;
    efEffect::CFireBurst* burst = SpawnFireBurst(r, 0xC8C85032u);
    EXPECT_FALSE(g_effectMask2Spawn) << "the switch is cleared, not restored";
    EXPECT_EQ(burst->m_updateMask, kEffectMaskPlain);
    burst->Register(1);
    UpdateEffects(0);
    UpdateEffects(1.0);
    ASSERT_EQ(burst->m_streaks.size(), 8u);
    // All angles are measured from the start of streak 0, which relies on the eight streaks
    // sharing one start point.
    const float* from = burst->m_streaks[0]->m_params.position;
    float angles[8];
    for (int i = 0; i < 8; ++i) {
        const float* to = burst->m_streaks[i]->m_tweens[kTweenPosition].p1;
        angles[i] = std::atan2(to[1] - from[1], to[0] - from[0]);
    }
    for (int i = 1; i < 8; ++i) {
        float step = angles[i] - angles[i - 1];
        // atan2 jumps from pi to -pi, so one step round the circle can come out negative. From 3.0
        // to -2.4978 the difference is -5.4978, and adding a full turn gives 0.7854, an eighth of
        // a circle.
        if (step < 0)
            step += 6.2831855f;
        EXPECT_NEAR(step, 0.7853982f, 1e-4f);
    }
}

TEST_F(FireTest, LevelBurstStaysFinite)
{
    EffectSpawnRequest r;  // at y = 0 with param1 0
    r.param2 = 1.0f;
    efEffect::CFireBurst* burst = SpawnFireBurst(r, 0xC8C85032u);
    EXPECT_EQ(burst->m_updateMask, kEffectMaskActor);
    // With no height to fall from, the lifetime is still one sixtieth of a second and not zero, so
    // a division by it stays finite.
    EXPECT_DOUBLE_EQ(burst->m_lifetime, 1.0 / 60);
    burst->Register(1);
    UpdateEffects(0);
    UpdateEffects(1.0 / 60);
    ASSERT_EQ(burst->m_streaks.size(), 8u);
    for (const CBillboard* streak : burst->m_streaks)
        for (float v : streak->m_params.position)
            EXPECT_TRUE(std::isfinite(v));
}

} // namespace
