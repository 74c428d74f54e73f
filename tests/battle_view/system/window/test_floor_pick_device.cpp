// The floor pick on a real device: a logical pointer point is unprojected at the back-buffer pixel
// where the game area shows it, so a letter-boxed or scaled window picks the same ground as the
// logical screen shows there.
#include <cmath>

#include <gtest/gtest.h>

#include "battle_view/system/floor_pick.h"
#include "engine/host/host.h"
#include "graphics/d3d_app.h"
#include "graphics/ground_pick.h"
#include "tests/graphics/window/graphics_fixture.h"

using namespace tovel::battle;

namespace {

class FloorPickDevice : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        tovel::host::reset();
        set_ground_provider({});
        // Looking down at the floor's centre from above and behind.
        D3D_SetLookAt({0.0f, 10.0f, -10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        D3D_SetPerspective(0.8f, float(graphics_test::kWidth) / float(graphics_test::kHeight), 1.0f, 100.0f);
        D3D_UpdateScreenTransform();
    }
    void TearDown() override
    {
        tovel::host::reset();
        DeviceTest::TearDown();
    }
};

struct pick_case_t {
    const char* name;
    tovel::host::int_rect_t area;
    float logical_x, logical_y;
    float pixel_x, pixel_y;
};

// The 256 x 128 back buffer; a 128 x 72 game area letter-boxed at (64, 28).
const pick_case_t pick_cases[] = {
    {"whole buffer, centre", {0, 0, 256, 128}, 640.0f, 360.0f, 128.0f, 64.0f},
    {"letter-boxed, centre", {64, 28, 192, 100}, 640.0f, 360.0f, 128.0f, 64.0f},
    {"letter-boxed, top left", {64, 28, 192, 100}, 0.0f, 0.0f, 64.0f, 28.0f},
    {"letter-boxed, bottom right", {64, 28, 192, 100}, 1280.0f, 720.0f, 192.0f, 100.0f},
    {"letter-boxed, off to the left", {64, 28, 192, 100}, -320.0f, 360.0f, 32.0f, 64.0f},
    {"empty game area keeps the point", {0, 0, 0, 0}, 100.0f, 50.0f, 100.0f, 50.0f},
};

TEST_F(FloorPickDevice, LogicalPointIsAskedAtItsBackBufferPixel)
{
    for (const auto& c : pick_cases) {
        tovel::host::record.game_area = c.area;
        cursor_pick_t pick;
        pick_floor(pick, c.logical_x, c.logical_y, false, 20, 20, nullptr);
        float want[3];
        ASSERT_TRUE(tovel::graphics::ground_point_under(c.pixel_x, c.pixel_y, want)) << c.name;
        EXPECT_FLOAT_EQ(pick.ground_x, want[0]) << c.name;
        EXPECT_FLOAT_EQ(pick.ground_y, want[1]) << c.name;
        EXPECT_FLOAT_EQ(pick.ground_z, want[2]) << c.name;
    }
}

TEST_F(FloorPickDevice, ScreenCentreOfALetterBoxedAreaPicksTheLookAtPoint)
{
    tovel::host::record.game_area = {64, 28, 192, 100};
    cursor_pick_t pick;
    pick_floor(pick, 640.0f, 360.0f, false, 20, 20, nullptr);
    EXPECT_NEAR(pick.ground_x, 0.0f, 1e-3f);
    EXPECT_NEAR(pick.ground_y, 0.0f, 1e-3f);
    EXPECT_NEAR(pick.ground_z, 0.0f, 1e-3f);
    EXPECT_TRUE(pick.inside);

    // The top left corner of the game area lies left of and beyond the centre on the ground.
    pick_floor(pick, 0.0f, 0.0f, false, 20, 20, nullptr);
    EXPECT_LT(pick.ground_x, 0.0f);
    EXPECT_GT(pick.ground_z, 0.0f);
}

} // namespace
