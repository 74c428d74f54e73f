// Lightning bolts: segments, jitter, visible ranges, strips, tapering, volts, runs and balls.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/billboard.h"
#include "effect_engine/thunder.h"
#include "effect_engine/vertex_mgr.h"

#include <cmath>

namespace {

using effect_test::EffectTest;

// Builds lightning bolts, steps them or edits their points by hand, and reads back their state and
// the draw calls recorded by the test device. Bare bolts are rebuilt and drawn directly, whereas
// volts, runs and balls live in the effect slots and move with UpdateEffects. A ribbon has two
// vertices for a point, so n drawn points give 2n - 2 triangles. The vertex struct mirrors the 32
// bytes of a drawn vertex and must keep its field order and size, because recorded draw data is
// cast to it.
struct ribbon_vertex_t {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u, v;
};

class ThunderTest : public EffectTest {
protected:
    // Each half of the path is the square root of 17 long, about 4.12, which gives the total of
    // 8.25 used for the automatic values.
    const float a[3] = {-4, 0, 0}, m[3] = {0, 1, 0}, b[3] = {4, 0, 0};

    // The pointer looks into the recorded draw, so it is good only until the draw list is cleared
    // or grows. An index past the end throws.
    const ribbon_vertex_t* strip(std::size_t i) const
    {
        return reinterpret_cast<const ribbon_vertex_t*>(device.draws.at(i).data.data());
    }
};

TEST_F(ThunderTest, SegmentsAreHeldToOneToThirtyTwo)
{
    struct case_t {
        int asked, kept;
    };
    for (const case_t c : {case_t{0, 1}, case_t{-5, 1}, case_t{40, 32}, case_t{7, 7}}) {
        CEffectThunder bolt(a, m, b, 0.5f, 0.2f, 0, 0.0f);
        // The count is set after construction so that Rebuild itself has to bring it into range
        // and write it back.
        bolt.m_segments = c.asked;
        bolt.Rebuild();
        EXPECT_EQ(bolt.m_segments, c.kept) << c.asked;
        EXPECT_EQ(bolt.m_builtSegments, c.kept) << c.asked;
        // The ends sit on the start and end points; the path passes through the middle.
        EXPECT_EQ(bolt.m_bolt[0][0], -4.0f);
        EXPECT_EQ(bolt.m_bolt[c.kept][0], 4.0f);
        // Only an even count has a point exactly halfway, such as point 16 of 32; with 7 segments
        // the middle falls between two points.
        if (c.kept % 2 == 0) {
            EXPECT_NEAR(bolt.m_path[c.kept / 2][1], 1.0f, 1e-5f);
        }
    }
}

TEST_F(ThunderTest, CoincidentPointsAndZeroWidthGiveSafeAutomaticBolts)
{
    const float p[3] = {1, 2, 3};
    // Zero jitter and zero segments ask for automatic values. With no length the segment formula
    // gives 0, which is raised to 1.
    auto* still = new CLightningVolt(p, p, p, 0.5f, 0, 0.0f, 0, 1.0);
    EXPECT_EQ(still->m_segments, 1);
    EXPECT_EQ(still->m_jitter, 0.0f);
    // Length over a width of zero has no finite value, so the count must settle at the maximum.
    auto* thin = new CLightningVolt(a, m, b, 0.0f, 0, 0.0f, 0, 1.0);
    EXPECT_EQ(thin->m_segments, kThunderMaxSegments);
    EXPECT_EQ(thin->m_jitter, 0.0f);
    // Here the formula would be 0 / 0, a NaN that must not reach the integer count or the points.
    auto* flat = new CLightningVolt(p, p, p, 0.0f, 0, 0.0f, 0, 1.0);
    EXPECT_EQ(flat->m_segments, 1);
    for (const CLightningVolt* volt : {still, thin, flat})
        for (int i = 0; i <= volt->m_segments; ++i)
            for (float v : volt->m_bolt[i])
                EXPECT_TRUE(std::isfinite(v));
    // Automatic: length (8.25) x width / 10 of jitter, length / width / 5 segments.
    auto* normal = new CLightningVolt(a, m, b, 0.5f, 0, 0.0f, 0, 1.0);
    // The jitter comes to 8.25 * 0.5 / 10 = 0.41 and the segments to 8.25 / 0.5 / 5 = 3.3, cut to
    // 3.
    const float length = 2.0f * std::sqrt(17.0f);
    EXPECT_FLOAT_EQ(normal->m_jitter, length * 0.5f / 10.0f);
    EXPECT_EQ(normal->m_segments, int(length / 0.5f / 5.0f));
}

TEST_F(ThunderTest, RunShowsItsQuarterMovingAlongAndNothingAtTheEnds)
{
    CLightningRun* run = CreateLightningRun(L"thunder_04", a, m, b, 0.5f, 0, 0.1f, 8, 0, 1.0, 0.25f);
    EXPECT_TRUE(run->m_taperEnds);
    UpdateEffects(0);
    // An empty range is one whose first and last point are equal, as at the very start.
    EXPECT_EQ(run->m_firstVisible, run->m_lastVisible);
    UpdateEffects(0.5);
    // The leading edge travels 1.25 lengths over the lifetime so that the visible quarter can
    // leave completely: 0.5 * 1.25 = 0.625.
    EXPECT_EQ(run->m_firstVisible, 3);  // g = 0.625: (0.375 .. 0.625) x 8
    EXPECT_EQ(run->m_lastVisible, 5);
    UpdateEffects(0.5);
    EXPECT_EQ(run->m_firstVisible, 8);
    EXPECT_EQ(run->m_lastVisible, 8);
    device.draws.clear();
    run->Draw();
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(ThunderTest, PointBehindTheCameraSplitsTheRibbonAndLonePointsAreNotDrawn)
{
    // Points 0..8 along x in front of the camera; point 3 moved behind it.
    const float from[3] = {-8, 0, 0}, to[3] = {8, 0, 0}, mid[3] = {0, 0, 0};
    CEffectThunder bolt(from, mid, to, 0.5f, 0.0f, 0, 0.0f);
    bolt.m_segments = 8;
    bolt.Rebuild();
    // No update runs on this bare bolt, so the test opens the visible range itself.
    bolt.m_lastVisible = 8;
    // The point is moved after Rebuild, which would compute it anew.
    bolt.m_bolt[3][2] = -40.0f;
    bolt.Draw();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].primitives, 2u * 3 - 2);  // points 0..2
    EXPECT_EQ(device.draws[1].primitives, 2u * 5 - 2);  // points 4..8
    EXPECT_EQ(device.draws[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(device.draws[0].stride, 32u);
    device.draws.clear();
    bolt.m_bolt[1][2] = -40.0f;  // point 2 stands alone between two hidden ones
    bolt.Draw();
    // Points 0 and 2 now each stand alone and make no strip, which leaves only the run from 4 to
    // 8.
    ASSERT_EQ(device.draws.size(), 1u);
}

TEST_F(ThunderTest, TaperedEndsCollapseToTheTipColour)
{
    CEffectThunder bolt(a, m, b, 0.5f, 0.0f, 0, 0.0f);
    bolt.m_segments = 4;
    bolt.Rebuild();
    bolt.m_lastVisible = 4;
    bolt.m_taperEnds = true;
    bolt.Draw();
    ASSERT_EQ(device.draws.size(), 1u);
    const ribbon_vertex_t* v = strip(0);
    // Point k owns vertices 2k and 2k + 1, so the ends are the pairs 0, 1 and 8, 9.
    for (int end : {0, 4}) {
        EXPECT_EQ(v[2 * end].x, v[2 * end + 1].x);
        EXPECT_EQ(v[2 * end].y, v[2 * end + 1].y);
        EXPECT_EQ(v[2 * end].diffuse, bolt.m_tipColor);
        EXPECT_FLOAT_EQ(v[2 * end].u, 0.125f);
    }
    EXPECT_NE(v[2].y, v[3].y);
    EXPECT_EQ(v[2].diffuse, bolt.m_bodyColor);
    // v grows by the rectangle's height for every drawn point.
    EXPECT_FLOAT_EQ(v[2].v - v[0].v, 0.25f);
}

TEST_F(ThunderTest, VoltFadesStopsFlickeringAndEnds)
{
    auto* volt = new CLightningVolt(a, m, b, 0.5f, 0, 0.2f, 6, 1.0);
    const std::int32_t slot = volt->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.5);
    // Half the lifetime leaves about half of a full alpha of 255: 127.5, cut to 127.
    EXPECT_EQ(volt->m_bodyColor >> 24, 127u);
    EXPECT_NE(volt->m_rebuildInterval, 0.0);
    UpdateEffects(0.35);
    // An interval of zero means the bolt is no longer rebuilt, so it keeps its shape for the last
    // part of its fade.
    EXPECT_EQ(volt->m_rebuildInterval, 0.0);
    UpdateEffects(0.15);  // exactly at the lifetime: still there
    EXPECT_EQ(g_effectSlots.entries[slot], volt);
    UpdateEffects(0.01);
    // The old pointer is only compared, not followed, as the volt may be gone.
    EXPECT_NE(g_effectSlots.entries[slot], volt);
}

TEST_F(ThunderTest, BallThrowsThirtyFiveBoltsASecondOfItsDurationThenEnds)
{
    const float centre[3] = {0, 1, 0};
    CThunderBall* ball = CreateThunderBall(centre, 18.0f, 1.0f, false, 1.0);
    const std::int32_t slot = ball->m_slot;
    UpdateEffects(0);
    int steps = 0;
    // The limit of 200 steps, about 3.3 s, keeps a ball that does not end from hanging the test.
    while (g_effectSlots.entries[slot] == ball && steps < 200) {
        UpdateEffects(1.0 / 60);
        ++steps;
    }
    EXPECT_LT(steps, 200);
    std::uint32_t volts = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (dynamic_cast<CLightningVolt*>(g_effectSlots.entries[i]))
            ++volts;
    EXPECT_EQ(volts, 35u);  // none has ended yet: each lives 0.7 s
    ASSERT_NE(g_vertexMgrs[5], nullptr);
    // Two live vertex entries for a bolt: 35 * 2 = 70.
    EXPECT_EQ(g_vertexMgrs[5]->LiveCount(), 70u);
}

} // namespace
