// The direction arrow's geometry: head samples, the missing joining quad, the winding of arrows
// along z, and nothing for a start on the end.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include "battle_view/hud/arrow.h"
#include "engine/core/rendered_camera.h"

namespace {

using namespace tovel::Interface;

// Builds arrow geometry against one fixed camera and checks its counts, order and colours; no
// device is needed. The camera stands at (0, 40, -60), looks at the origin and has a 1280 by 720
// viewport, with the D3DX matrices copied element by element into the renderer's own type. The
// tests then read the front and back ribbons, the index list and the outline that
// build_arrow_geometry returns.
tovel::graphic::rendered_camera_t camera()
{
    tovel::graphic::rendered_camera_t c;
    c.viewport = {0, 0, 1280, 720, 0.0f, 1.0f};
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 40, -60), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1280.0f / 720.0f, 1.0f, 1000.0f);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            c.view.m[r][k] = view.m[r][k];
            c.projection.m[r][k] = projection.m[r][k];
        }
    return c;
}

TEST(Arrow, ShortFlatArrowsGetLongHeadsAndLongOnesShortHeads)
{
    const auto c = camera();
    const auto short_flat = build_arrow_geometry(0x7FFF0000u, {0, 0, 0}, {2, 0, 0}, 0.0f, c, 1.0f);
    EXPECT_EQ(short_flat.head_samples, 29) << "at most 29: the shaft keeps a sample";
    EXPECT_EQ(short_flat.head_base, 1);
    const auto long_arrow = build_arrow_geometry(0x7FFF0000u, {-40, 0, 0}, {40, 0, 0}, 20.0f, c, 1.0f);
    EXPECT_GE(long_arrow.head_samples, 1);
    EXPECT_LT(long_arrow.head_samples, short_flat.head_samples);
}

TEST(Arrow, RibbonPairsQuadsAndOutline)
{
    const auto g = build_arrow_geometry(0x7FFF0000u, {-10, 0, 0}, {10, 0, 0}, 5.0f, camera(), 1.0f);
    ASSERT_EQ(g.front.size(), 64u) << "31 samples and the head's base, two points each";
    EXPECT_EQ(g.indices.size(), 30u * 6u) << "31 quads less the joining one";
    // Pair n occupies vertices 2n and 2n + 1, so a quad starting at the shaft's last pair would
    // have this as its first index.
    const std::uint16_t base = std::uint16_t(2 * g.head_base);
    for (std::size_t q = 0; q < g.indices.size(); q += 6)
        EXPECT_NE(g.indices[q], base) << "no quad from the shaft's end";
    EXPECT_EQ(g.front[0].colour, 0x7FFF0000u);
    // The back differs from the front in two channels: alpha goes from 7F to FF and red from FF to
    // 7F.
    EXPECT_EQ(g.back[0].colour, 0xFF7F0000u);
    // The 64 ribbon points plus the first one repeated at the end.
    ASSERT_EQ(g.outline.size(), 65u) << "closed";
    EXPECT_EQ(g.outline.front().x, g.outline.back().x);
    // The head narrows to the end point.
    const auto& tip0 = g.front[62];
    // Vertices 62 and 63 are the last of the 32 pairs.
    const auto& tip1 = g.front[63];
    EXPECT_NEAR(tip0.x, 10.0f, 0.5f);
    EXPECT_NEAR(tip1.x, 10.0f, 0.5f);
}

TEST(Arrow, ArrowsAlongZOrderEachPairByX)
{
    // The x offset of 1 is small beside the 30 along z, so the sign of dz alone decides which side
    // of a pair has the smaller x.
    for (const float dz : {30.0f, -30.0f}) {
        const auto g = build_arrow_geometry(0x7FFF0000u, {0, 0, 0}, {1, 0, dz}, 5.0f, camera(), 1.0f);
        ASSERT_FALSE(g.front.empty());
        for (std::size_t i = 0; i + 1 < g.front.size(); i += 2) {
            if (dz > 0)
                EXPECT_LE(g.front[i].x, g.front[i + 1].x) << i;
            else
                EXPECT_GE(g.front[i].x, g.front[i + 1].x) << i;
        }
    }
}

TEST(Arrow, StartOnTheEndBuildsNothing)
{
    // With no length there is no direction to build along, so all the lists stay empty.
    const auto g = build_arrow_geometry(0x7FFF0000u, {3, 1, 3}, {3, 1, 3}, 5.0f, camera(), 1.0f);
    EXPECT_TRUE(g.front.empty());
    EXPECT_TRUE(g.indices.empty());
    EXPECT_TRUE(g.outline.empty());
}

} // namespace
