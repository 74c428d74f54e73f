// The core registry and the cursor shape rules.
#include <cmath>

#include "engine_test_support.h"

using namespace engine_test;
using namespace tovel::core;

namespace {

// Checks which cursor shape the core registry settles on. A test writes a position into a core's
// cursor, then hands the registry a frame record, and the registry weighs the movement against any
// requested shapes. The record built here describes a running core on top with input enabled;
// tests change single fields to see what stops having an effect.
class Registry : public EngineTest {
protected:
    void move_to(test_core& core, float x, float y, bool inside = true)
    {
        auto& c = core.cursor();
        c.x = x;
        c.y = y;
        c.inside = inside;
        ++c.stamp;
    }
    frame_record_t top_record()
    {
        frame_record_t r;
        r.top = 1;
        r.running = 1;
        r.input_enabled = 1;
        return r;
    }
};

} // namespace

TEST_F(Registry, MouseMustMoveFourPixelsToShowTheCursorAgain)
{
    auto core = make_core();
    move_to(*core, 100.0f, 100.0f);
    // Parks the cursor at 100, 100. Movement is measured from there and not from the previous
    // position: 103 is 3 pixels away and stays hidden, while 104 is 4 away and shows the arrow,
    // though it is just 1 further than the last step.
    core_registry_refresh_cursor();
    ASSERT_TRUE(core_registry_parked());

    move_to(*core, 103.0f, 100.0f);
    core_registry_update_cursor(top_record());
    EXPECT_EQ(core_registry_shape(), CSR_NONE);
    EXPECT_FALSE(core_registry_requested());

    move_to(*core, 104.0f, 100.0f);
    core_registry_update_cursor(top_record());
    EXPECT_EQ(core_registry_shape(), CSR_ARROW);
    EXPECT_TRUE(core_registry_requested());
    EXPECT_EQ(tovel::host::current_cursor_type(), CSR_ARROW);
}

TEST_F(Registry, ShapeZeroRequestHidesWhileTheTokenLives)
{
    auto core = make_core();
    move_to(*core, 10.0f, 10.0f);
    // The request lasts as long as the returned token, so the token has to be kept in a variable.
    auto token = core_registry_push_cursor_type(CSR_NONE);
    move_to(*core, 500.0f, 300.0f);
    core_registry_update_cursor(top_record());
    EXPECT_EQ(core_registry_shape(), CSR_NONE);

    auto other = core_registry_push_cursor_type(static_cast<CSRTYPE>(3));
    core_registry_update_cursor(top_record());
    EXPECT_EQ(core_registry_shape(), 3);
    // The newer request won while it lived; dropping it brings back the older one, whose token is
    // still held.
    other.reset();
    core_registry_update_cursor(top_record());
    EXPECT_EQ(core_registry_shape(), CSR_NONE);
}

TEST_F(Registry, RecordOfACoreNotOnTopLeavesTheCursorAlone)
{
    auto core = make_core();
    auto token = core_registry_push_cursor_type(static_cast<CSRTYPE>(3));
    frame_record_t r = top_record();
    // The requested shape 3 would be applied by a top record; with top at 0 the update must change
    // nothing.
    r.top = 0;
    const auto before = core_registry_shape();
    core_registry_update_cursor(r);
    EXPECT_EQ(core_registry_shape(), before);
}

TEST_F(Registry, PositionComesFromTheTopCore)
{
    auto lower = make_core();
    auto upper = make_core();
    move_to(*lower, 1.0f, 2.0f);
    move_to(*upper, 30.0f, 40.0f);
    EXPECT_EQ(core_registry_cursor_position().x, 30.0f);
    // Raising the lower core makes it the source of the position, so y changes from 40 to 2.
    EXPECT_TRUE(core_registry_raise(*lower));
    EXPECT_EQ(core_registry_cursor_position().y, 2.0f);
}
