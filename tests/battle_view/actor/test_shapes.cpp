// Shapes: the alpha byte, shapes whose sprite or model is missing, the model's tilt by its height
// on the screen, and the makers' refusals.
#include <cmath>

#include "actor_test_support.h"

#include "battle_view/actor/shapes.h"
#include "engine/core/rendered_camera.h"
#include "engine/host/host.h"

namespace {

using namespace actor_test;

// Covers what shapes do at their limits: odd alpha values, absent sprites and models, and refused
// records. A missing sprite or model still yields a shape object, whose calls must then have no
// effect, while a missing record or an effect body yields null. The tilt and alpha of a model
// shape are checked on an object built directly, without a core, against a picture area set in the
// host record.
TEST(ShapeAlpha, TruncatedAfterAddingAHalfWithinAByte)
{
    // Worked through: 0.5 x 255 + 0.5 = 128 and 0.999 x 255 + 0.5 = 255.2, cut to 255. Values
    // outside 0 to 1 are held to the byte's ends, and NaN, which has no defined integer
    // conversion, must come out as 0.
    struct case_t {
        double alpha;
        std::uint32_t byte;
    } cases[] = {{1.0, 255}, {-0.2, 0}, {0.999, 255}, {0.5, 128}, {0.0, 0}, {2.0, 255}, {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(shape_alpha_byte(c.alpha), c.byte) << c.alpha;
}

TEST_F(ActorTest, ASpriteShapeWithoutItsSpriteDrawsNothingAndIgnoresItsSetters)
{
    // No sprite file of character 7 in the test folder.
    auto shape = make_sprite_shape(core_.get(), records_[1], 0, 0x7FFF8006);
    ASSERT_TRUE(shape);
    EXPECT_FALSE(shape->sprite);
    shape->set_alpha(0.5);
    shape->set_size(2.0f);
    EXPECT_FLOAT_EQ(shape->size, 1.0f) << "the setters do nothing";
    // The drawing order given to the maker is kept even though there is nothing to draw.
    EXPECT_EQ(static_cast<tovel::draw::node_t&>(*shape).order, 0x7FFF8006);
}

TEST_F(ActorTest, TheMakersRefuseMissingRecordsAndOtherBodyKinds)
{
    EXPECT_FALSE(make_unit_picture(core_.get(), 999, 100.0f, 100.0f, 1.0f, 1.0));
    EXPECT_FALSE(make_unit_shape(core_.get(), records_[4], 0)) << "an effect body gets no shape";
    auto picture = make_unit_picture(core_.get(), 4, 100.0f, 100.0f, 1.0f, 1.0);
    ASSERT_TRUE(picture);
    auto* ex = dynamic_cast<puppet_ex*>(picture.get());
    ASSERT_TRUE(ex);
    // Record 4 floats: its picture bobs by cos(2t) x 5 pixels.
    step(0.5);
    // The timer holds the cosine's angle, not the seconds: one step of 0.5 s gives 2 x 0.5 = 1.0.
    EXPECT_DOUBLE_EQ(ex->timer, 1.0);
}

TEST_F(ActorTest, AModelShapeWithoutItsModelIsNotRegisteredAndShowsNothing)
{
    // No device in these tests: the model does not load.
    auto& nodes = layer_.implementation().render_nodes;
    // Counted before the shape is made, so a node added by the maker would show as a difference.
    const std::size_t before = nodes.entries().size();
    auto shape = make_unit_shape(core_.get(), records_[0], 0);
    auto* model = dynamic_cast<model_shape_t*>(shape.get());
    ASSERT_TRUE(model) << "body kind 'M' gets a model shape";
    EXPECT_FALSE(model->model);
    EXPECT_EQ(nodes.entries().size(), before);
    EXPECT_FLOAT_EQ(model->base, records_[0].scale * 0.75f);
    // Called by hand, since the shape is not in the node list. With no model it has to return
    // before it writes the world matrix.
    model->prepare(tovel::graphic::rendered_camera());
    EXPECT_EQ(model->world[0], 0.0f) << "nothing is placed";
}

TEST(ModelShape, TiltFollowsTheHeightInThePictureAndAlphaIsRequested)
{
    // The host record is shared, so it is reset here and again at the end. Only EXPECT checks are
    // used between the two, so a failed one does not skip the last reset.
    tovel::host::reset();
    tovel::host::record.game_area = {0, 40, 1280, 760};
    actorinf_t record = actor_test::record(1, 'M', 0, "none");
    record.scale = 2.0f;
    model_shape_t shape(record, 0, nullptr);
    EXPECT_FLOAT_EQ(shape.base, 1.5f);
    constexpr float degree = 3.14159265f / 180.0f;
    // The tilt runs straight from -35 degrees at the top, 40, to -5 at the bottom, 760. At 400 it
    // is -35 + 30 x 360 / 720 = -20. It is not held at the edges: 0 lies above the picture and
    // gives -36.67.
    struct case_t {
        float y, tilt_degrees;
    } cases[] = {{40.0f, -35.0f}, {760.0f, -5.0f}, {400.0f, -20.0f}, {0.0f, -36.6666667f}};
    for (const auto& c : cases) {
        shape.set_position(100.0f, c.y);
        EXPECT_NEAR(shape.tilt, c.tilt_degrees * degree, 1e-5f) << c.y;
        EXPECT_FLOAT_EQ(shape.x, 100.0f);
        EXPECT_FLOAT_EQ(shape.y, c.y);
    }
    // Top and bottom are equal, so the height to divide by is zero; the result is the bottom's -5
    // degrees whatever y is.
    tovel::host::record.game_area = {0, 300, 1280, 300};
    shape.set_position(0.0f, 123.0f);
    EXPECT_NEAR(shape.tilt, -5.0f * degree, 1e-5f) << "a flat picture counts as its bottom";
    shape.set_alpha(0.999);
    EXPECT_EQ(shape.requested_alpha, 255);
    shape.set_alpha(0.5);
    EXPECT_EQ(shape.requested_alpha, 128);
    EXPECT_EQ(shape.applied_alpha, 255) << "applied when the model is placed";
    shape.set_size(3.0f);
    EXPECT_FLOAT_EQ(shape.size, 3.0f);
    tovel::host::reset();
}

} // namespace
