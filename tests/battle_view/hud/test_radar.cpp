// The radar: modes and cell sizes, the icon batch by kind with hiders and blinking, pings and
// their limits, and its clocks.
#include "hud_test_support.h"

#include "battle/floor/grid_types.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/radar.h"
#include "data/numeric.h"

namespace {

using namespace hud_test;

// Each test places actors with marker kinds on the view, obtains the radar through the cockpit and
// builds its batch at a fixed placement, then reads vertices, pings and counts directly. Tests
// write the clocks by hand to decide whether a build ticks. The floor grid size is shared outside
// the fixture, so TearDown puts back the 10 x 10 that the icon positions are worked out with.
class RadarTest : public HudTest {
protected:
    void TearDown() override
    {
        tovel::stratum::set_floor_grid_size(10, 10);
        HudTest::TearDown();
    }
    std::shared_ptr<actor_t> on_radar(UNIT_ID unit, std::int32_t kind, float x = 0.0f, float z = 0.0f)
    {
        auto actor = add(unit, 1);
        actor->marker.kind = kind;
        actor->marker.shown = true;
        actor->display_position = {x, 0.0f, z};
        return actor;
    }
    radar_t& radar()
    {
        // Setting the mode comes first because it makes the radar when the cockpit has none; the
        // dereference below relies on that.
        view_->cockpit->set_radar_mode(2);
        return *view_->cockpit->radar;
    }
    radar_t::placement_t at{100.0f, 50.0f, 4.0f, false};
};

TEST(RadarCells, WholeFloorCellSizes)
{
    EXPECT_EQ(whole_map_cell_size(40, 30, 0.75f, 8.0f), 8.0f);
    EXPECT_EQ(whole_map_cell_size(200, 150, 0.75f, 8.0f), 4.0f);
}

TEST_F(RadarTest, ModesOutsideOneToThreeAreTwoAndTheWholeFloorFits)
{
    tovel::stratum::set_floor_grid_size(200, 150);
    for (const std::int32_t mode : {0, 7, -1}) {
        // Dropping the radar makes each pass start from a new one, so a mode or cell size left by
        // the pass before can't satisfy the checks.
        view_->cockpit->radar.reset();
        view_->cockpit->set_radar_mode(mode);
        EXPECT_EQ(view_->cockpit->radar->mode, 2) << mode;
        EXPECT_EQ(view_->cockpit->radar->cell_size, 5.0f) << "btConfig 73's default";
    }
    view_->cockpit->set_radar_mode(3);
    EXPECT_EQ(view_->cockpit->radar->cell_size, 4.0f);
    // Mode 1 has to follow mode 3 here: the 4.0 expected is the size mode 3 left behind.
    view_->cockpit->set_radar_mode(1);
    EXPECT_EQ(view_->cockpit->radar->cell_size, 4.0f) << "off keeps the cell size";
}

TEST_F(RadarTest, IconsByKindInKindOrderWithTheirQuadrants)
{
    // Kind 13 is added before kind 2, so finding kind 2 in the first quad proves the sort. With no
    // ping rings, two icons give 2 x 4 vertices and 2 x 6 indices.
    on_radar(1, 13, 0, 0);
    on_radar(2, 2, 5, 0);
    auto& r = radar();
    r.ping_clock = 0.0; // no tick
    r.build_batch(at);
    ASSERT_EQ(r.vertices.size(), 8u);
    ASSERT_EQ(r.indices.size(), 12u);
    EXPECT_EQ(r.indices[0], 0);
    EXPECT_EQ(r.indices[2], 3);
    EXPECT_EQ(r.indices[6], 4) << "the second quad starts at its first vertex";
    // Kind 2 first (bottom-left quadrant, amber), then kind 13 (top right, white, blinking).
    const float column = tovel::stratum::world_axis_to_grid(5.0f, 10, false);
    const float row = tovel::stratum::world_axis_to_grid(0.0f, 10, true);
    const float cx = (column + 0.5f) * 4.0f + 100.0f, cy = (row + 0.5f) * 4.0f + 50.0f;
    // Half the icon's width in whole pixels: 0.75 x 0.725 x 4 = 2.175, which rounds to 2, so the
    // quad spans 4 pixels.
    const float h = tovel::data::round_half_even(0.75f * 0.725f * 4.0f);
    EXPECT_EQ(r.vertices[0].x, cx - h);
    EXPECT_EQ(r.vertices[0].y, cy - h);
    EXPECT_EQ(r.vertices[3].x, cx + h);
    EXPECT_EQ(r.vertices[0].colour, 0xFFFFC000u);
    EXPECT_EQ(r.vertices[0].u, 0.0f);
    EXPECT_EQ(r.vertices[0].v, 0.5f);
    EXPECT_EQ(r.vertices[4].u, 0.5f);
    EXPECT_EQ(r.vertices[4].v, 0.0f);
    EXPECT_EQ(r.vertices[4].colour, 0xFFFFFFFFu) << "blink at clock 0 is full";
    r.blink_clock = 3.14159265 / 6.0; // cos(pi / 2) = 0
    r.build_batch(at);
    EXPECT_EQ(r.vertices[4].colour >> 24, 0u);
}

TEST_F(RadarTest, HiddenAndKindZeroActorsHaveNoIconAndTheIconReturnsWithTheHider)
{
    auto actor = on_radar(1, 3);
    on_radar(2, 0);
    auto invisible = on_radar(3, 4);
    invisible->marker.shown = false;
    // The marker must not keep the hider alive: releasing this one pointer is what brings the icon
    // back.
    auto hider = std::make_shared<int>(0);
    actor->marker.hiders.push_back(hider);
    auto& r = radar();
    r.build_batch(at);
    EXPECT_TRUE(r.vertices.empty());
    hider.reset();
    r.build_batch(at);
    EXPECT_EQ(r.vertices.size(), 4u);
}

TEST_F(RadarTest, TheFirstFrameIsATickAndKindsPingUpToTheirLimits)
{
    on_radar(1, 1);
    on_radar(2, 1);
    on_radar(3, 8);
    auto& r = radar();
    r.build_batch(at);
    EXPECT_EQ(r.pings.size(), 3u) << "two of kind 1 and one of kind 8 on the first frame";
    EXPECT_EQ(r.ping_counts[1], 2);
    EXPECT_EQ(r.ping_counts[8], 0) << "kind 8 is not counted";
    for (int i = 0; i < 5; ++i) {
        // A clock of 1.0 makes the next build tick. The two kind 1 actors raise the count from 2
        // to 4 on the first pass, and the other four passes must add nothing.
        r.ping_clock = 1.0;
        r.build_batch(at);
    }
    EXPECT_EQ(r.ping_counts[1], 4) << "kind 1 pings four times in all";
    // Clearing the switch zeroes the count for kind 1, so the next tick can ping both actors again
    // and ends at 2.
    view_->cockpit->clear_radar_switch(1);
    view_->cockpit->clear_radar_switch(99); // ignored
    r.ping_clock = 1.0;
    r.build_batch(at);
    EXPECT_EQ(r.ping_counts[1], 2);
}

TEST_F(RadarTest, APingGrowsFadesAndGoesAfterASecond)
{
    on_radar(1, 8);
    auto& r = radar();
    r.build_batch(at);
    ASSERT_EQ(r.pings.size(), 1u);
    // The icon takes vertices 0 to 3 and its ring follows at 4 to 7.
    ASSERT_EQ(r.vertices.size(), 8u);
    EXPECT_EQ(r.vertices[4].colour >> 24, 192u);
    EXPECT_EQ(r.vertices[4].u, 0.0f) << "the ring quadrant";
    // 1.1 x 0.75 cells wide when made, within a pixel of floor snapping.
    EXPECT_NEAR(r.vertices[7].x - r.vertices[4].x, 1.1 * 0.75 * 4.0, 1.0);
    r.pings.front().age = 0.5;
    // Holding the clock at zero prevents a new tick, so the aged ring stays the only one in the
    // list.
    r.ping_clock = 0.0;
    r.build_batch(at);
    EXPECT_EQ(r.vertices[4].colour >> 24, std::uint32_t(192 - 40));
    r.pings.front().age = 1.0;
    r.build_batch(at);
    EXPECT_TRUE(r.pings.empty());
}

TEST_F(RadarTest, ClocksRunUntilFrozen)
{
    auto& r = radar();
    // The ping clock doesn't start at zero, hence the comparison with its starting value; the
    // blink clock does.
    const double ping = r.ping_clock;
    step(0.5);
    EXPECT_DOUBLE_EQ(r.ping_clock, ping + 0.5);
    EXPECT_DOUBLE_EQ(r.blink_clock, 0.5);
    r.frozen = true;
    step(0.5);
    EXPECT_DOUBLE_EQ(r.blink_clock, 0.5);
}

} // namespace
