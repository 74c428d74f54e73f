// The ice needle row and the machine-gun shot.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual2/ice_row.h"
#include "effect/visual2/machine_gun.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace effect_test;

// Checks the timing, placement and sounds of a row of ice needles, and the rectangle, flashes and
// glow of a machine-gun shot. A row registers itself and, when spawned by id, is not handed back,
// so the test looks it up in the slot table. A shot is handed back unregistered and stays with its
// caller, who registers or deletes it. Both are stepped with UpdateEffects, or read at once where
// the constructor has already done the work.
class IceRowTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};
const float kAlong[3] = {1.0f, 0.0f, 0.0f};

// Wrapping the name in a backslash and a dot matches the whole file name, so asking for ef075
// would not count ef075b.
int sounds_named(const wchar_t* name)
{
    return static_cast<int>(std::count_if(played_sounds().begin(), played_sounds().end(), [&](const played_sound_t& s) {
        return s.path.find(std::wstring(L"\\") + name + L".") != std::wstring::npos;
    }));
}

TEST_F(IceRowTest, NeedlesComeEveryTwentiethOfASecondAlongTheRow)
{
    auto* row = new efEffect::CIceNeedle2(kAt, kAlong, 3, 4.0f);
    UpdateEffects(0);
    EXPECT_EQ(row->m_spawned, 0);
    // Needles fall due at 0.05, 0.10 and 0.15 s, so 0.06 s gives one and the following 0.1 s gives
    // both others. Each needle consists of two models.
    UpdateEffects(0.06);
    EXPECT_EQ(row->m_spawned, 1);
    EXPECT_EQ(count_effects<CEffectModel>(), 2);
    auto* crystal = first_effect<CEffectModel>();
    EXPECT_NEAR(crystal->m_elapsed, 0.06, 1e-12);  // it starts with the row's time
    UpdateEffects(0.1);
    EXPECT_EQ(row->m_spawned, 3);
    float furthest = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* m = dynamic_cast<CEffectModel*>(g_effectSlots.entries[i]))
            furthest = std::max(furthest, m->m_start.position[0]);
    // The gap between needles is 1.5 x 4 = 6, and the third stands two gaps out, at x = 12.
    EXPECT_FLOAT_EQ(furthest, 1.5f * 4.0f * 2.0f);
    EXPECT_GE(sounds_named(L"ef051"), 2);  // the same sound twice in one frame plays once
}

TEST_F(IceRowTest, TheClosingSoundsComeOnceAtTheEnd)
{
    auto* row = new efEffect::CIceNeedle2(kAt, kAlong, 3, 4.0f);
    const std::int32_t slot = row->m_slot;
    UpdateEffects(0);
    double t = 0;
    // The 2 s limit keeps the loop from running forever if the row never ends.
    while (still_registered(row, slot) && t < 2.0) {
        UpdateEffects(0.02);
        t += 0.02;
    }
    // Three needles take 0.6 s, against 0.5 s for one in the next test: 0.05 s more for each
    // further needle. The tolerance leaves room for the 0.02 s step.
    EXPECT_NEAR(t, 0.6, 0.03);
    EXPECT_EQ(sounds_named(L"ef095"), 1);
    EXPECT_EQ(sounds_named(L"ef376"), 1);
}

TEST_F(IceRowTest, OneNeedleLivesHalfASecondAndClosesInItsLastUpdate)
{
    auto* row = new efEffect::CIceNeedle2(kAt, kAlong, 1, 3.0f);
    const std::int32_t slot = row->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.45);
    EXPECT_TRUE(still_registered(row, slot));
    EXPECT_EQ(sounds_named(L"ef095"), 0);
    // Reaches exactly 0.5 s. The closing sound and the removal must fall in this same update, as
    // there is no later one in which the row could play it.
    UpdateEffects(0.05);
    EXPECT_FALSE(still_registered(row, slot));
    EXPECT_EQ(sounds_named(L"ef095"), 1);
}

TEST_F(IceRowTest, TheRowsSizeComesFromTheScale)
{
    struct case_t {
        float scale;
        int count;
    };
    // The last two cases check the bounds: NaN falls back to one needle and a huge scale stops at
    // kIceRowCap. The reach follows the bounded count, for example 0.5 x 2 + 3 = 4 for two
    // needles.
    for (const case_t c : {case_t{4.0f, 1}, case_t{10.0f, 2}, case_t{std::nanf(""), 1}, case_t{1e30f, kIceRowCap}}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = 194;
        r.scale = c.scale;
        // A yaw of a quarter turn, in radians, points the row along +x.
        r.rotation[0] = 1.5707964f;
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        auto* row = first_effect<efEffect::CIceNeedle2>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->m_count, c.count) << c.scale;
        EXPECT_FLOAT_EQ(row->m_reach, 0.5f * c.count + 3.0f);
        EXPECT_NEAR(row->m_direction[0], 1.0f, 1e-6f);
    }
}

class MachineGunTest : public EffectTest {};

TEST_F(MachineGunTest, TheShotComesBackUnregisteredWithItsRectangle)
{
    EffectSpawnRequest r;
    r.id = 213;
    r.scale = 2.0f;
    r.param1 = 8.0f;
    r.rotation[0] = 1.0f;
    CEffect* shot = SpawnEffectById(r);
    auto* gun = dynamic_cast<efEffect::CMachineGun*>(shot);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->m_slot, -1);
    EXPECT_EQ(gun->m_group, 5);
    EXPECT_TRUE(played(L"ef044"));
    std::vector<EffectScreenRect> rects;
    gun->AddScreenRects(&rects);
    ASSERT_EQ(rects.size(), 1u);
    // Size (0, 0.5) with pivot (-1, 0): from x 0, 0.5 up and down, a fifth off each.
    EXPECT_FLOAT_EQ(rects[0].left, 0.0f);
    EXPECT_FLOAT_EQ(rects[0].right, 0.0f);
    EXPECT_FLOAT_EQ(rects[0].top, 0.3f);
    EXPECT_FLOAT_EQ(rects[0].bottom, -0.3f);
    gun->Register(1);
    UpdateEffects(0);
    UpdateEffects(0.125);
    // Emptied so that the size of 1 below counts the new rectangle alone.
    rects.clear();
    gun->AddScreenRects(&rects);
    ASSERT_EQ(rects.size(), 1u);
    // Half grown (4 wide, to +x from the muzzle): the half nearer the muzzle is 0..4.
    EXPECT_FLOAT_EQ(rects[0].left, 0.0f);
    EXPECT_FLOAT_EQ(rects[0].right, 4.0f);
    ReleaseAllEffects();
}

TEST_F(MachineGunTest, ADirectionOfZeroCentresTheStreakAndKeepsTheLeftHalf)
{
    efEffect::CMachineGun gun(kAt, 4.0f, 0.25, 0.0, 0.0f, 1.0f);
    // Set by hand, as no update grows this stack-built shot. Sizes reach to both sides of a
    // centred streak, so 4 spans -4 to 4, and the half kept is -4 to 0.
    gun.m_streak->m_current.size[0] = 4.0f;
    std::vector<EffectScreenRect> rects;
    gun.AddScreenRects(&rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].left, -4.0f);
    EXPECT_FLOAT_EQ(rects[0].right, 0.0f);
    const auto glows = live_billboard_list(5);
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_FLOAT_EQ(glows[0]->m_tweens[kTweenPosition].p1[0], 0.0f);  // the glow stays
}

TEST_F(MachineGunTest, AStartTimeDelaysTheShotButNotItsFlashes)
{
    EffectSpawnRequest r;
    r.id = 213;
    r.param1 = 5.0f;
    // A negative start holds back the shot itself, while its kind 5 billboards begin at 0 and show
    // at once.
    r.start_time = -0.1;
    CEffect* shot = SpawnEffectById(r);
    ASSERT_NE(shot, nullptr);
    EXPECT_DOUBLE_EQ(shot->m_elapsed, -0.1);
    for (CBillboard* b : live_billboard_list(5))
        EXPECT_DOUBLE_EQ(b->m_elapsed, 0.0);
    EXPECT_GE(live_billboards(5), 2u + 5u + 1u + 1u);
    delete shot;
}

TEST_F(MachineGunTest, ANonFiniteLengthKeepsTheGlowAtTheMuzzle)
{
    EffectSpawnRequest r;
    r.id = 213;
    r.param1 = std::nanf("");
    r.rotation[0] = -1.0f;
    CEffect* shot = SpawnEffectById(r);
    ASSERT_NE(shot, nullptr);
    // NaN carries through arithmetic, so an end point worked out from the length would be NaN too.
    // All three coordinates of each glow's target are checked.
    for (CBillboard* b : live_billboard_list(5))
        for (float v : b->m_tweens[kTweenPosition].p1)
            EXPECT_TRUE(std::isfinite(v));
    // The shot was never registered, so it is still the test's to delete.
    delete shot;
}

} // namespace
