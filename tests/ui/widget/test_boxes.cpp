// Frame and balloon boxes: whole-pixel placement under the draw transform (rotation ignored),
// the frame-backdrop switch, the balloon's centring and the alpha its draw uses.
#include <cmath>

#include "tests/ui/grid_test_support.h"
#include "tests/ui/widget/widget_test_support.h"
#include "ui/menu2/appearance.h"
#include "ui/widget/balloon_box.h"
#include "ui/widget/frame_backdrop.h"
#include "ui/widget/frame_box.h"

using namespace tovel::widget;

namespace {

class Boxes : public ui_test::GridTest {
protected:
    void TearDown() override
    {
        reset_frame_backdrop_switch();
        GridTest::TearDown();
    }
    // Scale s, turned by angle, then moved by (dx, dy).
    static tovel::draw::context_t transformed(float s, float angle, float dx, float dy)
    {
        tovel::draw::context_t c = widget_test::plain_context();
        auto m = std::make_shared<tovel::graphic::matrix_t>();
        const float co = std::cos(angle) * s, si = std::sin(angle) * s;
        *m = tovel::graphic::matrix_t{{{co, si, 0, 0}, {-si, co, 0, 0}, {0, 0, 1, 0}, {dx, dy, 0, 1}}};
        c.base = m;
        c.point_filtering = 0;
        return c;
    }
};

} // namespace

TEST_F(Boxes, FrameBoxPlacesItsFrameInWholePixelsWithoutTurning)
{
    frame_box_t box(rect_t{10.2f, 20.0f, 110.2f, 70.0f});
    auto c = transformed(2.0f, 0.0f, 5.0f, 7.0f);
    box.prepare(c);
    EXPECT_EQ(box.pixel_rect().width, 200.0f);
    EXPECT_EQ(box.pixel_rect().height, 100.0f);
    EXPECT_EQ(box.pixel_rect().x, 25.0f); // 25.4 rounded
    EXPECT_EQ(box.pixel_rect().y, 47.0f);
    EXPECT_EQ(box.appearance()->width, 200.0f);
    // A turned transform of the same scale and translation places it the same way.
    auto turned = transformed(2.0f, 0.6f, 5.0f, 7.0f);
    box.prepare(turned);
    EXPECT_EQ(box.pixel_rect().x, 25.0f);
    EXPECT_EQ(box.pixel_rect().width, 200.0f);
    EXPECT_FALSE(box.appearance()->backdrop);
    // Once the camp or a battle view exists, new frames lie over the blurred backdrop.
    set_frame_backdrop_switch();
    frame_box_t later(rect_t{0, 0, 10, 10});
    EXPECT_TRUE(later.appearance()->backdrop);
}

TEST_F(Boxes, BalloonBoxCentresItsBalloonAndHidesItFromTheBalloonPass)
{
    ui_test::world_t::pictures[L"balloon"] = SIZE{64, 64}; // corner cells of 16
    balloon_box_t box(rect_t{100, 100, 200, 140});
    ASSERT_NE(box.balloon(), nullptr);
    EXPECT_TRUE(box.balloon()->flags & BALLOON_HIDDEN);
    box.set_bokeh(true);
    auto c = widget_test::plain_context();
    box.prepare(c);
    const RECT r = box.balloon()->rect;
    EXPECT_EQ(r.right - r.left, 100 + 2 * 16);
    EXPECT_EQ(r.bottom - r.top, 40 + 2 * 16);
    EXPECT_EQ(box.balloon()->anchor_x, 150);
    EXPECT_EQ(box.balloon()->anchor_y, 120);
    EXPECT_EQ(box.backdrop_rect().left, 150 - 62);
    EXPECT_EQ(box.backdrop_rect().bottom, 120 + 32);
    // Alpha 0.5 under a context alpha of 0.5: alpha byte 63; hidden again afterwards.
    box.set_alpha(0.5);
    auto half = widget_test::plain_context(0.5);
    box.draw(half);
    EXPECT_EQ(box.balloon()->colour, 0x3FFFFFFFu);
    EXPECT_TRUE(box.balloon()->flags & BALLOON_HIDDEN);
    const int layout = box.layout_revision;
    box.set_bokeh(true);
    EXPECT_EQ(box.layout_revision, layout);
}
