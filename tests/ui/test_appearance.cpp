// Grid-menu appearances: placements, vertex batches and opacity, the nine-slice frame, arrow
// buttons, scroll bars, the cursor bar and the shared fonts, from their geometry.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/ui/grid_test_support.h"
#include "ui/menu2/appearance.h"
#include "ui/menu2/font_style.h"

using namespace ui_test;
using namespace menu2;

namespace {

using Appearance = GridTest;

// For negative input this differs from rounding down: -1.4 + 0.5 = -0.9 is cut to 0, where a floor
// would give -1, and -1.6 + 0.5 = -1.1 is cut to -1. The frame geometry checked further down
// depends on this.
TEST_F(Appearance, SnapTruncatesTowardZeroAfterAddingAHalf)
{
    EXPECT_EQ(Snap(1.4f), 1.0f);
    EXPECT_EQ(Snap(1.5f), 2.0f);
    EXPECT_EQ(Snap(-1.4f), 0.0f);
    EXPECT_EQ(Snap(-1.6f), -1.0f);
    EXPECT_EQ(Snap(-0.5f), 0.0f);
}

TEST_F(Appearance, PlacementTransformIsTheSharedIdentityAtRest)
{
    AppearancePlacement a, b;
    // Compares addresses, not values: two untouched placements must hand out the very same
    // transform object.
    EXPECT_EQ(&GetPlacementTransform(a), &GetPlacementTransform(b));
    AppearancePlacement moved;
    moved.x = 10;
    moved.y = 20;
    moved.scale = 2;
    // The arguments are x, y, width and height, and the result is left, top, right and bottom. The
    // right edge is 10 + 2 * (1 + 3) = 18 and the bottom 20 + 2 * (2 + 4) = 32.
    const FloatRect r = TransformRect(moved, 1, 2, 3, 4);
    EXPECT_EQ(r, (FloatRect{12, 24, 18, 32}));
}

// Alpha is clamped to 0..1 and then rounded to a byte: 0.5 * 255 = 127.5 becomes 0x80, and 0.001 *
// 255 = 0.255 becomes 0.
TEST_F(Appearance, OpacityColours)
{
    struct case_t {
        float alpha;
        std::uint32_t colour;
    } cases[] = {{0.5f, 0x80FFFFFFu}, {0.001f, 0x00FFFFFFu}, {1.2f, 0xFFFFFFFFu}, {0.0f, 0x00FFFFFFu},
                 {-1.0f, 0x00FFFFFFu}, {1.0f, 0xFFFFFFFFu}};
    for (const case_t& c : cases) {
        AppearancePlacement p;
        p.alpha = c.alpha;
        // The vertices start with colour 0, so the expected white in the low three bytes shows
        // that the whole colour is written, not just its alpha.
        textured_vertex_t v[3]{};
        SetVertexOpacity(p, v, 3);
        for (const textured_vertex_t& x : v)
            EXPECT_EQ(x.colour, c.colour) << c.alpha;
    }
    SetVertexOpacity(AppearancePlacement{}, nullptr, 4); // nothing happens
}

// Quad q uses the vertices 4q to 4q + 3 as the two triangles 0 1 2 and 2 3 0. Quad 2, for example,
// has 8 9 10 and 10 11 8.
TEST_F(Appearance, QuadBatchIndices)
{
    quad_batch_t<4> four;
    const std::uint16_t want[] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8, 12, 13, 14, 14, 15, 12};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(four.indices[i], want[i]) << i;
    quad_batch_t<1> one;
    EXPECT_EQ(one.state, 0);
    // The last vertex is checked because all of them need rhw 1 to be drawn as already transformed
    // screen coordinates.
    EXPECT_EQ(one.vertices[3].rhw, 1.0f);
}

// Each 32-pixel picture is cut in half, which gives edges 16 wide. The left and top margins are
// 15, not 16, because Snap(-16) cuts -15.5 to -15. All corner positions are then shifted by -0.5,
// the Direct3D 9 offset that lines texels up with pixels.
TEST_F(Appearance, FrameOf32PixelPicturesAtScaleOne)
{
    CStandardFrameAppearance frame(200, 100);
    frame.SetScale(1.0f);
    const auto m = frame.Margins();
    EXPECT_EQ(m.edge_width, 16.0f);
    EXPECT_EQ(m.edge_height, 16.0f);
    EXPECT_EQ(m.left, 15.0f);
    EXPECT_EQ(m.top, 15.0f);
    EXPECT_EQ(m.right, 16.0f);
    EXPECT_EQ(m.bottom, 16.0f);
    frame.Build();
    ASSERT_EQ(frame.side_edges.count, 2);
    ASSERT_EQ(frame.corners.count, 4);
    ASSERT_EQ(frame.background.count, 1);
    // Left edge: 16 pixels from snap(-16) = -15 (snapping truncates toward zero), y from 0.5 to
    // H - 0.5.
    EXPECT_EQ(frame.side_edges.corners[0].x, -15.5f);
    // Four corners make a quad, starting top left and going clockwise: index 1 is the top right,
    // at -15.5 + 16 = 0.5, and index 2 the bottom right.
    EXPECT_EQ(frame.side_edges.corners[1].x, 0.5f);
    EXPECT_EQ(frame.side_edges.corners[0].y, 0.5f);
    EXPECT_EQ(frame.side_edges.corners[2].y, 99.5f);
    // Right edge starts at W.
    EXPECT_EQ(frame.side_edges.corners[4].x, 199.5f);
    EXPECT_EQ(frame.side_edges.corners[5].x, 215.5f);
    // Bottom-right corner 16 pixels each way from (W, H).
    EXPECT_EQ(frame.corners.corners[12].x, 199.5f);
    EXPECT_EQ(frame.corners.corners[12].y, 99.5f);
    EXPECT_EQ(frame.corners.corners[14].x, 215.5f);
    EXPECT_EQ(frame.corners.corners[14].y, 115.5f);
    // The corner picture's quadrants.
    EXPECT_EQ(frame.corners.vertices[12].u, 0.5f);
    // Vertex 12 starts the fourth quad, the bottom right corner, and 14 is the vertex diagonally
    // opposite. Their u values 0.5 and 1 select the right half of the picture.
    EXPECT_EQ(frame.corners.vertices[14].u, 1.0f);
    // Background 231 pixels wide from snap(-15) = -14.
    EXPECT_EQ(frame.background.corners[0].x, -14.5f);
    // The width is the inner 200 plus the margins 15 and 16, so the right side lies at -14.5 + 231
    // = 216.5. The u value above 1 repeats the 32-pixel picture about 7.2 times.
    EXPECT_EQ(frame.background.corners[2].x, 216.5f);
    EXPECT_FLOAT_EQ(frame.background.vertices[2].u, 231.0f / 32.0f);
}

TEST_F(Appearance, FrameOuterRectFollowsThePlacement)
{
    CStandardFrameAppearance frame(200, 100);
    frame.SetScale(1.0f);
    AppearancePlacement p;
    EXPECT_EQ(frame.GetOuterRect(p), (FloatRect{-15, -15, 216, 116}));
    EXPECT_EQ(frame.GetRect(p), (FloatRect{0, 0, 200, 100}));
    p.x = 10;
    p.y = 20;
    // The placement has already been used for a rectangle, so after moving it the test resets its
    // transform before asking again.
    p.reset_transform();
    EXPECT_EQ(frame.GetOuterRect(p), (FloatRect{-5, 5, 226, 136}));
}

TEST_F(Appearance, ImageWithoutDeviceTextureDrawsNothing)
{
    CImageAppearance image;
    // Both members are set away from their whole-picture values first, so the checks below show
    // that ReplaceTexture resets the cut-out even when it ends up with no image.
    image.whole_image = false;
    image.source = FloatRect{1, 2, 3, 4};
    image.ReplaceTexture(ui::load_texture(L"frame0"));
    EXPECT_EQ(image.image, nullptr) << "a picture without a device texture is not kept";
    EXPECT_TRUE(image.whole_image);
    EXPECT_TRUE(image.dirty);
    image.Build(); // nothing to build, nothing to crash
    AppearancePlacement p;
    image.Render(p);
}

TEST_F(Appearance, FrameInsetAndScale)
{
    MainFrameMetrics metrics{};
    metrics.background[0] = 4;
    // The metrics are passed by address and live on this test's stack; TearDown takes the pointer
    // out again. An inset of 4 brings the left margin from 15 to 11.
    SetFrameMetricsForTests(&metrics);
    CStandardFrameAppearance frame(200, 100);
    frame.SetScale(1.0f);
    EXPECT_EQ(frame.Margins().left, 11.0f);
    frame.SetScale(2.0f);
    frame.Build();
    // At scale 2 the edge is 32 wide and Snap(-32) gives -31, less the half pixel. The background
    // repeats every 64 pixels for the same reason.
    EXPECT_EQ(frame.side_edges.corners[0].x, -31.5f);
    EXPECT_EQ(frame.side_edges.corners[1].x - frame.side_edges.corners[0].x, 32.0f);
    EXPECT_FLOAT_EQ(frame.background.vertices[2].u,
                    (frame.background.corners[2].x - frame.background.corners[0].x) / 64.0f);
}

// Edges need an inner length to span, so with size 0 they have no quads, while the four corners do
// not depend on it.
TEST_F(Appearance, FrameWithoutInnerSizeKeepsCorners)
{
    CStandardFrameAppearance frame(0, 0);
    frame.SetScale(1.0f);
    frame.Build();
    EXPECT_EQ(frame.side_edges.count, 0);
    EXPECT_EQ(frame.top_bottom_edges.count, 0);
    EXPECT_EQ(frame.corners.count, 4);
}

TEST_F(Appearance, MissingFramePictureLeavesItsPartEmpty)
{
    // The picture has to be gone before the frame is constructed and built. SetUp registers all
    // six again for the next test.
    world_t::pictures.erase(L"frame1");
    CStandardFrameAppearance frame(100, 100);
    frame.SetScale(1.0f);
    frame.Build();
    EXPECT_EQ(frame.side_edges.count, 0);
    EXPECT_EQ(frame.top_bottom_edges.count, 2);
}

// Direction 1 loses its picture and so has an empty rectangle that nothing can hit; direction 0 is
// cut from frame4 and is unaffected.
TEST_F(Appearance, FrameSetWithoutFrame5LeavesSideArrowsEmpty)
{
    world_t::pictures.erase(L"frame5");
    AppearancePlacement p;
    CStandardButtonAppearance left;
    SetupArrowButton(left, 1);
    EXPECT_TRUE(left.GetRect(p).empty());
    EXPECT_FALSE(left.HitTest(0, 0, p));
    CStandardButtonAppearance up;
    SetupArrowButton(up, 0);
    EXPECT_FALSE(up.GetRect(p).empty());
}

TEST_F(Appearance, ArrowButtonsCutFrame4)
{
    CStandardButtonAppearance up, down, right;
    SetupArrowButton(up, 0);
    SetupArrowButton(down, 2);
    SetupArrowButton(right, 3);
    // The up arrow is the lower right 16 x 16 quadrant of the picture with one pixel trimmed on
    // each side, leaving 14 x 14.
    EXPECT_EQ(up.images[0].source, (FloatRect{17, 17, 31, 31}));
    EXPECT_EQ(down.images[0].source, (FloatRect{1, 17, 15, 31}));
    EXPECT_EQ(right.images[0].source, (FloatRect{17, 1, 31, 31}));
    const float offsets[3][2] = {{-7, -7}, {-6, -5}, {-8, -9}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(up.images[i].offset_x, offsets[i][0]);
        EXPECT_EQ(up.images[i].offset_y, offsets[i][1]);
        EXPECT_FALSE(up.images[i].whole_image);
    }
    AppearancePlacement at;
    at.x = 100;
    at.y = 50;
    // The offset of -7 centres the 14-pixel image on the placement: 100 - 7 = 93 to 107. Left and
    // top edges count as inside, the right edge does not.
    EXPECT_EQ(up.GetRect(at), (FloatRect{93, 43, 107, 57}));
    EXPECT_TRUE(up.HitTest(93, 43, at));
    EXPECT_FALSE(up.HitTest(107, 50, at));
    SetupArrowButton(up, -1); // changes nothing
    EXPECT_EQ(up.images[0].source, (FloatRect{17, 17, 31, 31}));
}

// The thumb takes 0.25 * 200 = 50 of the length, which leaves 150 to travel, and position 500 of
// 1000 puts it at 75. The picture adds 2 at both ends, so the thumb covers 73 to 127 and the
// tracks meet it there without a gap.
TEST_F(Appearance, ScrollBarThumbAndTracks)
{
    world_t::pictures[L"frame4"] = SIZE{16, 16};
    const float margins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    CStandardScrollBarAppearance bar(0, 200, 0, 0, margins);
    bar.minimum = 0;
    bar.maximum = 1000;
    bar.page_fraction = 0.25f;
    bar.position = 500;
    EXPECT_EQ(bar.ThumbOffset(), 75.0f);
    AppearancePlacement p;
    const FloatRect thumb = bar.GetThumbRect(p);
    EXPECT_EQ(thumb.top, 73.0f);
    EXPECT_EQ(thumb.bottom, 127.0f);
    EXPECT_EQ(thumb.left, -2.0f);
    EXPECT_EQ(thumb.right, 2.0f);
    EXPECT_EQ(bar.GetTrackBeforeRect(p).bottom, 73.0f);
    EXPECT_EQ(bar.GetTrackAfterRect(p).top, 127.0f);
    EXPECT_EQ(bar.GetBarRect(p), (FloatRect{-2, -2, 2, 202}));
    EXPECT_TRUE(bar.HitThumb(0, 100, p));
    EXPECT_TRUE(bar.HitTrackBefore(0, 10, p));
    EXPECT_TRUE(bar.HitTrackAfter(0, 150, p));
    EXPECT_FALSE(bar.HitBar(5, 100, p));
}

// The first constructor argument 1 turns the bar: the same 73 to 127 now lies along x, shifted by
// the placement's 10, and the thickness of 2 each way lies around y = 300.
TEST_F(Appearance, HorizontalScrollBarRunsAlongX)
{
    world_t::pictures[L"frame4"] = SIZE{16, 16};
    const float margins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    CStandardScrollBarAppearance bar(1, 200, 0, 0, margins);
    bar.maximum = 1000;
    bar.page_fraction = 0.25f;
    bar.position = 500;
    AppearancePlacement p;
    p.x = 10;
    p.y = 300;
    const FloatRect thumb = bar.GetThumbRect(p);
    EXPECT_EQ(thumb.left, 10 + 73.0f);
    EXPECT_EQ(thumb.right, 10 + 127.0f);
    EXPECT_EQ(thumb.top, 298.0f);
    EXPECT_EQ(thumb.bottom, 302.0f);
}

TEST_F(Appearance, ScrollBarWithoutPictureHitsAs16Pixels)
{
    world_t::pictures.erase(L"frame4");
    const float margins[4] = {1, 1, 1, 1};
    CStandardScrollBarAppearance bar(0, 100, 0, 0, margins);
    bar.Build();
    EXPECT_EQ(bar.quads, 0);
    AppearancePlacement p;
    EXPECT_EQ(bar.GetBarRect(p), (FloatRect{-8, -8, 8, 108}));
    // The model with equal ends: the thumb offset stays 0 rather than dividing by zero.
    bar.minimum = bar.maximum = 5;
    bar.position = 5;
    EXPECT_EQ(bar.ThumbOffset(), 0.0f);
}

TEST_F(Appearance, CursorPulsesWithTheTime)
{
    CStandardCursorAppearance cursor(100, 24);
    cursor.Build();
    EXPECT_EQ(cursor.corners[2].x, 99.5f);
    EXPECT_EQ(cursor.corners[2].y, 23.5f);
    EXPECT_EQ(cursor.corners[0].x, -0.5f);
    cursor.Restart();
    EXPECT_EQ(cursor.stored_colours[0], 0xFF0000A0u);
    AppearancePlacement p;
    cursor.time = 0;
    cursor.Draw(p); // no device: the colours are still worked out
    // Time 0 is the transparent end of the pulse and pi / 4 the opaque one, which fits a sine of
    // twice the time.
    EXPECT_EQ(cursor.stored_colours[0] >> 24, 0u);
    cursor.time = std::numbers::pi / 4;
    cursor.Draw(p);
    EXPECT_EQ(cursor.stored_colours[0], 0xFF0000A0u);
    menu2::CAdvancables::GetInstance().AdvanceAll(0.5);
    EXPECT_DOUBLE_EQ(cursor.time, std::numbers::pi / 4 + 0.5);
    // A steady cursor keeps full alpha; a pulsing one would show less than 0xFF both at time 0 and
    // at the time reached above.
    cursor.steady = true;
    cursor.Restart();
    cursor.Draw(p);
    EXPECT_EQ(cursor.stored_colours[0], 0xFF0000A0u);
}

TEST_F(Appearance, SharedFontsPickTheDescriptionByStyle)
{
    shared_font_request_t request;
    request.height = 30;
    request.role = 7;
    request.second_style = true;
    auto plain = CreateSharedFont(request);
    request.bold = true;
    auto bold = CreateSharedFont(request);
    ASSERT_TRUE(plain && bold);
    const D3DFontDesc* set = GetRoleFontDesc(7);
    // The role's descriptions form an array with the plain style at index 0 and the bold one at
    // index 1. The height comes from the request, not from the description.
    EXPECT_EQ(plain->font->description().logfont.lfWeight, set[0].logfont.lfWeight);
    EXPECT_EQ(bold->font->description().logfont.lfWeight, set[1].logfont.lfWeight);
    EXPECT_EQ(plain->logfont_height(), 30);
    request.extra_flags = 0x40;
    auto flagged = CreateSharedFont(request);
    // Bold is still set in the reused request, hence index 1. Of the description's own flags just
    // bit 0x2 survives, and the extra flags are added: 0x3 would become 0x42.
    EXPECT_EQ(flagged->font->description().flags, (set[1].flags & 0x2u) | 0x40u);
}

} // namespace
