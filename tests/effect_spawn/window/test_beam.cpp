// Beams: the trail of points, its v, its end and its strips.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/beam.h"
#include "effect_engine/billboard.h"

namespace {

using effect_test::EffectTest;

// Gives beams their points by hand, then draws them directly or lets the engine age them, and
// checks the strips that reach the recording device. The device keeps vertex data as raw bytes,
// which are read back through this 32-byte layout, so its fields must stay in the order the beam
// writes them. Each point in front of the camera gives two vertices, so a strip over n points has
// 2(n - 1) triangles.
struct ribbon_vertex_t {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u, v;
};

class BeamTest : public EffectTest {
protected:
    // The head is not registered: it goes into the beam's m_heads, and its 0.5 s lifetime can hold
    // the beam's end back.
    static CBillboard* head()
    {
        BillboardParams p{};
        p.size[0] = p.size[1] = 1;
        p.uv[2] = p.uv[3] = 1;
        p.color = 0xFFFFFFFFu;
        return new CBillboard(&p, 5, 0.5);
    }
};

TEST_F(BeamTest, TheFirstPointIsExpiredAndTheRibbonStartsFromTheSecond)
{
    auto* beam = new CEffectBeam(0xFFFFFFFFu, true, 0.5f, 0.0f, 1.0);
    beam->m_heads.push_back(head());
    const float p0[3] = {0, 0, 0};
    beam->AddPoint(p0);
    // The first point is born at the full lifetime of 1.0, yet m_allExpired stays false, or the
    // beam would end before it had a ribbon.
    EXPECT_EQ(beam->m_ages[0], 1.0);
    EXPECT_FALSE(beam->m_allExpired);
    beam->Draw();
    EXPECT_EQ(device.draws.size(), 2u);  // the head and its brighter core, no ribbon
    device.draws.clear();
    const float p1[3] = {2, 0, 0};
    beam->AddPoint(p1);
    // v grows by the distance over the full width: 2 / (2 x 0.5) = 2.
    EXPECT_FLOAT_EQ(beam->m_v[1], 2.0f * 1.0f / (2.0f * 0.5f));
    beam->Draw();
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(device.draws[0].primitives, 2u);
}

TEST_F(BeamTest, TheHundredAndThirtiethPointDropsTheOldestAndVKeepsGrowing)
{
    auto* beam = new CEffectBeam(0xFFFFFFFFu, true, 0.5f, 0.0f, 1.0);
    for (int i = 0; i < kBeamMaxPoints; ++i) {
        const float p[3] = {float(i), 0, 0};
        beam->AddPoint(p);
    }
    EXPECT_EQ(beam->m_lastIndex, kBeamMaxPoints - 1);
    const float before = beam->m_v[kBeamMaxPoints - 1];
    const float p[3] = {float(kBeamMaxPoints), 0, 0};
    beam->AddPoint(p);
    EXPECT_EQ(beam->m_lastIndex, kBeamMaxPoints - 1);
    // Each point's x is its number, so a 1 in front shows that point 0 went and the rest moved
    // down.
    EXPECT_EQ(beam->m_points[0][0], 1.0f);
    EXPECT_FLOAT_EQ(beam->m_v[kBeamMaxPoints - 1], before + 1.0f);
    // Starting v again from 0 would make the texture jump along the ribbon whenever a point drops
    // out.
    EXPECT_GT(beam->m_v[0], 0.0f);  // not rebased
}

TEST_F(BeamTest, EndsOnceEveryPointAgedAndNoHeadIsLeft)
{
    auto* beam = new CEffectBeam(0xFFFFFFFFu, true, 0.5f, 0.0f, 0.5);
    beam->m_heads.push_back(head());
    const std::int32_t slot = beam->m_slot;
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
    beam->AddPoint(p0);
    beam->AddPoint(p1);
    UpdateEffects(0);
    UpdateEffects(0.4);
    EXPECT_FALSE(beam->m_allExpired);
    UpdateEffects(0.2);  // the points have expired, and so has the head (0.5 s)
    // The beam is gone by now, so its slot is compared and its fields are left alone.
    EXPECT_NE(g_effectSlots.entries[slot], beam);
}

TEST_F(BeamTest, WithoutFadingTheRibbonNarrowsToItsTail)
{
    auto* beam = new CEffectBeam(0xFFFFFFFFu, false, 0.5f, 0.0f, 1.0);
    const float p0[3] = {-2, 0, 0}, p1[3] = {0, 0, 0}, p2[3] = {2, 0, 0};
    beam->AddPoint(p0);
    beam->AddPoint(p1);
    // Ages the middle point by hand: vertices 2 and 3 must then meet in one place, while 4 and 5
    // of the new point stay apart.
    beam->m_ages[1] = 1.0;  // at the end of its life
    beam->AddPoint(p2);
    beam->Draw();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto* v = reinterpret_cast<const ribbon_vertex_t*>(device.draws[0].data.data());
    EXPECT_EQ(v[2].x, v[3].x);
    EXPECT_EQ(v[2].y, v[3].y);
    EXPECT_NE(v[4].y, v[5].y);
    EXPECT_EQ(v[4].diffuse, 0xFFFFFFFFu);
}

TEST_F(BeamTest, ATrailPassingBehindTheCameraIsTwoStrips)
{
    auto* beam = new CEffectBeam(0xFFFFFFFFu, true, 0.5f, 0.0f, 1.0);
    const float points[6][3] = {{-3, 0, 0}, {-2, 0, 0}, {-1, 0, 0}, {0, 0, -40}, {1, 0, 0}, {2, 0, 0}};
    for (const auto& p : points)
        beam->AddPoint(p);
    beam->Draw();
    ASSERT_EQ(device.draws.size(), 2u);
    // Point 3 lies behind the eye and cuts the trail: points 0 to 2 give 4 triangles, points 4 and
    // 5 give 2. A single strip would stretch across the gap.
    EXPECT_EQ(device.draws[0].primitives, 4u);
    EXPECT_EQ(device.draws[1].primitives, 2u);
}

} // namespace
