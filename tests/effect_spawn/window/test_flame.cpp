// Ground flames creeping step by step, and the glow particle rings of the auras.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/billboard.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/flame.h"

namespace {

using effect_test::EffectTest;

// Checks ground flames, which lay down one body per fire step, and the ring and glow particles of
// the auras. A ground flame comes unregistered from its spawn function, so the test registers it
// and then steps the clock, while the aura particles are live as soon as they are spawned. Results
// are read from the flame's bodies, the recorded sounds and the shared managers, where a kind
// without a manager counts as zero.
std::uint32_t live_billboards(int kind) { return g_vertexMgrs[kind] ? g_vertexMgrs[kind]->LiveCount() : 0; }

class FlameTest : public EffectTest {};

TEST_F(FlameTest, NegativeStepCountCreepsAgainstTheYaw)
{
    EffectSpawnRequest r;
    r.scale = 2.0f;
    r.rotation[0] = 1.0f;
    // The sign and the size are used apart: -3 gives three steps and a direction of -1.
    r.param1 = -3.0f;
    efEffect::CGroundFlame* fire = SpawnGroundFlame(r, 0xC8C85032u, false);
    EXPECT_EQ(fire->m_flags & EFFECT_REGISTERED, 0u);
    EXPECT_EQ(fire->m_stepCount, 3);
    EXPECT_EQ(fire->m_direction, -1.0f);
    fire->Register(1);
    UpdateEffects(0);
    UpdateEffects(0.35);  // one long step makes three fire steps at once
    EXPECT_EQ(fire->m_stepsDone, 3);
    ASSERT_EQ(fire->m_bodies.size(), 3u);
    // Step index 2, direction -1, spacing 1.5 and scale 2 multiply to -6.
    EXPECT_FLOAT_EQ(fire->m_bodies[2]->m_params.position[0], 2.0f * -1.0f * 1.5f * 2.0f);
    // The steps fall at 0, 0.1 and 0.2 s. Each body is given the time since its own step, so a
    // single update of 0.35 s leaves them at 0.35, 0.25 and 0.15 s, as several short updates
    // would.
    EXPECT_DOUBLE_EQ(fire->m_bodies[0]->m_elapsed, 0.35);
    EXPECT_DOUBLE_EQ(fire->m_bodies[2]->m_elapsed, 0.35 - 0.2);
    std::vector<EffectScreenRect> rects;
    fire->AddScreenRects(&rects);
    EXPECT_EQ(rects.size(), 3u);
    EXPECT_EQ(effect_test::played_sounds().size(), 1u);  // one "ef064": the same name in one moment plays once
    const std::int32_t slot = fire->m_slot;
    UpdateEffects(0.65);  // ends at (3 - 1) x 0.1 + 0.8
    // Only the pointer value is compared with the slot's entry; the fire itself is not read, as it
    // may be gone.
    EXPECT_NE(g_effectSlots.entries[slot], fire);
}

TEST_F(FlameTest, StrongFireRaisesUppersAndEndsWithItsLastSound)
{
    EffectSpawnRequest r;
    // With a single step the first step is also the last, so both sounds are due at once.
    r.param1 = 1.0f;
    efEffect::CGroundFlame* fire = SpawnGroundFlame(r, 0xC8C85032u, true);
    fire->Register(1);
    UpdateEffects(0);
    UpdateEffects(0.1);
    EXPECT_EQ(effect_test::played_sounds().size(), 2u);  // "ef064" and the last step's "ef063"
    EXPECT_FLOAT_EQ(fire->m_bodies[0]->m_tweens[kTweenSize].p1[0], 1.2f);
}

TEST_F(FlameTest, AuraRingsPickTheirKindAndColour)
{
    const float at[3] = {0, 0, 0};
    SpawnPulseAuraParticles(at, 5, 1.0f, 1.0f);
    // Type 5 goes to kind 2, whereas type 0 below goes to kind 5 with a colour of 0.
    EXPECT_EQ(live_billboards(2), 10u);
    ResetEffectEngine();
    SpawnPulseAuraParticles(at, 0, 1.0f, 1.0f);
    ASSERT_EQ(live_billboards(5), 10u);
    EXPECT_EQ(g_vertexMgrs[5]->m_billboards[0]->m_params.color, 0u);
    // These types have no colour of their own and share white with an alpha of 0x32, which is 50
    // of 255.
    for (int type : {0, 8, 11, 13}) {
        ResetEffectEngine();
        SpawnElementAuraParticles(at, type, 1.0f, 1.0f);
        ASSERT_EQ(live_billboards(5), 10u) << type;
        EXPECT_EQ(g_vertexMgrs[5]->m_billboards[0]->m_params.color, 0x32FFFFFFu) << type;
    }
    ResetEffectEngine();
    SpawnBlueAuraParticles(at, 1.0f, 1.0f);
    EXPECT_EQ(live_billboards(2), 10u);
    EXPECT_EQ(live_billboards(5), 10u);
}

TEST_F(FlameTest, GlowParticleRisesAndTakesItsEndColour)
{
    const float at[3] = {0, 0, 0};
    CBillboard* glow = SpawnGlowParticle(at, 1.0f, 0xFF6464C8u, 0x00000000u, 5, 1.0);
    ASSERT_NE(glow, nullptr);
    UpdateEffects(0);
    // Just short of the lifetime of 1 s, so the glow still exists and has almost reached its end
    // colour.
    UpdateEffects(0.999);
    EXPECT_GT(glow->m_current.position[1], 4.0f);
    // The mask drops the alpha byte, leaving red, green and blue to compare with black.
    EXPECT_LT(glow->m_current.color & 0x00FFFFFFu, 0x00030303u);
}

} // namespace
