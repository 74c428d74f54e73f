// Upper hits, twinkle bursts, thrusts and the blows built from a request.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/lightning_volt.h"
#include "effect/visual/upper_hit.h"

namespace {

using namespace effect_test;

// These tests step the update loop by hand and check how many twinkles, models and billboards each
// blow leaves behind, and when it ends. The hit effects register themselves on construction, start
// with an update of zero seconds, and are then driven by steps whose length decides how many ticks
// fall due. An effect may be gone once it ends, so its slot is read beforehand and passed with the
// pointer to ask whether it still runs.
class UpperHitTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

// The twinkle bursts alive.
int twinkles() { return count_effects<efEffect::CTwinkleBom>(); }

TEST_F(UpperHitTest, AtSteadyFramesItMakesSixTwinklesAndEndsNearAThird)
{
    // Steps of 1/64 s add up exactly, so no tick is lost to rounding between frames.
    auto* hit = new efEffect::CUpperHitEx(kAt, 1.0f, 2.0f, true, false);
    const std::int32_t slot = hit->m_slot;
    // The zero step starts the effect without advancing its time, so the frames counted below
    // begin at time zero.
    UpdateEffects(0);
    int frames = 0;
    while (still_registered(hit, slot) && frames < 100) {
        UpdateEffects(1.0 / 64);
        ++frames;
    }
    EXPECT_EQ(twinkles(), 6);
    EXPECT_EQ(frames, 20);  // 0.3125 s
}

TEST_F(UpperHitTest, LongStepMakesATwinklePerTickAndStopsAtTheFirstThatArrives)
{
    auto* hit = new efEffect::CUpperHitEx(kAt, 1.0f, 2.0f, true, false);
    const std::int32_t slot = hit->m_slot;
    UpdateEffects(0);
    // Four twinkles by 0.2 s, and two by 0.11 s in the next test, fit a tick of about 0.05 s: one
    // long step has to catch up on each tick it spans.
    UpdateEffects(0.2);
    EXPECT_EQ(twinkles(), 4);
    EXPECT_EQ(hit->m_twinkleCount, 4u);
    UpdateEffects(0.5);  // three more, the last of which arrives
    EXPECT_FALSE(still_registered(hit, slot));
    EXPECT_EQ(twinkles(), 7);
}

TEST_F(UpperHitTest, FacingAndUpSteerTheTrail)
{
    struct case_t {
        float facing;
        bool up;
        float x_sign, y_sign;
    };
    // Multiplying by the expected sign lets one greater-than check serve both directions: with
    // facing -1 the x position must be negative, and its product with -1 positive.
    for (const case_t c : {case_t{1.0f, true, 1.0f, 1.0f}, case_t{-1.0f, true, -1.0f, 1.0f},
                           case_t{-1.0f, false, -1.0f, -1.0f}}) {
        ResetEffectEngine();
        new efEffect::CUpperHitEx(kAt, c.facing, 2.0f, c.up, false);
        UpdateEffects(0);
        UpdateEffects(0.11);  // two twinkles; the second stands off the impact
        efEffect::CTwinkleBom* last = nullptr;
        // The scan keeps the last match in slot order, because the first twinkle could lie on the
        // impact point and show no direction.
        for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
            if (auto* t = dynamic_cast<efEffect::CTwinkleBom*>(g_effectSlots.entries[i]))
                last = t;
        ASSERT_NE(last, nullptr);
        EXPECT_GT(last->m_position[0] * c.x_sign, 0.0f);
        EXPECT_GT(last->m_position[1] * c.y_sign, 0.0f);
    }
}

TEST_F(UpperHitTest, TwinkleBurstSparksLateAndEndsAtNineTenths)
{
    auto* bom = new efEffect::CTwinkleBom(kAt, 1.0f, 0x80C84146u, 1.1f, 0.4);
    const std::int32_t slot = bom->m_slot;
    UpdateEffects(0);
    EXPECT_EQ(live_billboards(5), 2u);
    // Half of the 0.4 s life has passed, short of the 0.24 s where the sparks start, so just the
    // first two billboards are there.
    UpdateEffects(0.2);
    EXPECT_EQ(live_billboards(5), 2u);
    UpdateEffects(0.05);  // 0.25 s: past 0.6 of its life, one tick of 0.06 s
    EXPECT_EQ(live_billboards(5), 2u + 20u);
    // The time is now 0.2 + 0.05 + 0.11 = 0.36 s, which is nine tenths of 0.4 s.
    UpdateEffects(0.11);
    EXPECT_FALSE(still_registered(bom, slot));
}

TEST_F(UpperHitTest, ThrustMakesConesTubesAndFourRings)
{
    const float along[3] = {0, 0, 1};
    auto* thrust = new efEffect::CHitThrust2(kAt, along, true, 1.0f);
    const std::int32_t slot = thrust->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.2);
    EXPECT_EQ(thrust->m_ringCount, 4u);
    // Four of the ten models are the rings counted above; the other six are the cones and tubes.
    EXPECT_EQ(count_effects<CEffectModel>(), 2 + 4 + 4);
    UpdateEffects(0.16);
    EXPECT_FALSE(still_registered(thrust, slot));
}

TEST_F(UpperHitTest, ShortSlashMakesNoTwinklesAndReturnsItsVolt)
{
    struct case_t {
        float param1;
        int twinkles;
    };
    for (const case_t c : {case_t{2.0f, 0}, case_t{9.0f, 3}}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.param1 = c.param1;
        r.rotation[0] = 1.0f;
        efEffect::CLightningVolt* volt = SpawnThunderSlash(r);
        ASSERT_NE(volt, nullptr);
        // The volt comes back already registered, so the effect list owns it and the test must not
        // delete it.
        EXPECT_NE(volt->m_flags & EFFECT_REGISTERED, 0u);
        EXPECT_EQ(twinkles(), c.twinkles) << c.param1;
    }
}

} // namespace
