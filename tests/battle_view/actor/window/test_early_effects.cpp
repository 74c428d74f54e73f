// The battle's effects made as the battle is made, on a real device with the demo data: what the
// early making loaded stays kept, so the effect's use later loads nothing from its files; it
// leaves no effect live and the program's random state where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "battle_view/actor/early_effects.h"
#include "effect_engine/effect.h"
#include "effect_engine/resources.h"
#include "effect_spawn/spawn_effect.h"
#include "foundation/platform/random.h"
#include "graphics/texture.h"
#include "tests/effect_spawn/window/effect_device_test.h"

using namespace tovel::Interface;

namespace {

class EarlyEffects : public effect_test::EffectDeviceTest {
protected:
    void TearDown() override
    {
        SetEffectResourceKeeper(nullptr);
        EffectDeviceTest::TearDown();
    }
};

constexpr float kPoint[3] = {0.0f, 0.0f, 0.0f};

// The damage number of 25, as the HUD's pop-up spawns it.
void spawn_number()
{
    EffectSpawnRequest request = ScaledSpawnRequest(713, kPoint, 1.0f, nullptr);
    request.param1 = 25.0f;
    if (CEffect* made = SpawnEffectById(request); made && !(made->m_flags & EFFECT_REGISTERED))
        delete made;
}

// Its use in the game: spawned, then the frames' updates (its digits are made in the first).
void use_number()
{
    spawn_number();
    UpdateEffects(0.0);
    UpdateEffects(0.0);
}

} // namespace

TEST_F(EarlyEffects, TheIdsAreTheTablesEffectsAndTheNumbersEachOnce)
{
    const std::vector<std::int32_t> ids = battle_effect_ids();
    for (std::int32_t id : {709, 712, 713})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    // The demo's singly records play effect 2.
    EXPECT_NE(std::find(ids.begin(), ids.end(), 2), ids.end());
    for (std::int32_t id : ids) {
        EXPECT_TRUE(id > 0 && id <= kEffectIdCount && IsEffectIdWired(id)) << id;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
    }
}

TEST_F(EarlyEffects, WhatWasMadeEarlyIsNotLoadedAgainAtItsUse)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    EffectResources keep;
    const xorshift128_t random = xorshift128_state;
    const early_effects_t made = make_effects_early({&spawn_number}, keep);
    EXPECT_EQ(made.effects, 1u);
    EXPECT_GE(made.textures, 1u) << "the number's digits";
    EXPECT_EQ(made.textures, keep.textures().size());
    EXPECT_EQ(LiveEffectCount(), 0u) << "the early effects are ended at once";
    EXPECT_EQ(std::memcmp(&random, &xorshift128_state, sizeof random), 0) << "the random state is put back";

    // The use: nothing loaded from the files.
    const std::uint64_t loads = EffectFileLoads();
    use_number();
    EXPECT_GT(LiveEffectCount(), 0u);
    EXPECT_EQ(EffectFileLoads(), loads);
    ReleaseAllEffects();

    // Without what was kept the same use loads its pictures again.
    keep.Clear();
    use_number();
    EXPECT_GT(EffectFileLoads(), loads);
}

TEST_F(EarlyEffects, TheKeeperKeepsWhatLaterLoadsHandOutOnce)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    EffectResources keep;
    SetEffectResourceKeeper(&keep);
    D3DTexture* a = nullptr;
    D3DTexture* b = nullptr;
    ASSERT_TRUE(LoadEffectTexture(a, L"glow"));
    ASSERT_TRUE(LoadEffectTexture(b, L"glow"));
    EXPECT_EQ(a, b);
    ASSERT_EQ(keep.textures().size(), 1u);
    EXPECT_EQ(a->refcount, 3) << "the two slots and the keeper";
    ReleaseEffectTexture(a);
    ReleaseEffectTexture(b);
    SetEffectResourceKeeper(nullptr);
    const std::uint64_t loads = EffectFileLoads();
    ASSERT_TRUE(LoadEffectTexture(a, L"glow"));
    EXPECT_EQ(EffectFileLoads(), loads) << "the kept texture is shared";
    ReleaseEffectTexture(a);
    keep.Clear();
}
