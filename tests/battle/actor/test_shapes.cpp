// Shapes: the alpha byte, shapes whose sprite is missing, and the makers' refusals.
#include <cmath>

#include "actor_test_support.h"

#include "battle/actor/shapes.h"

namespace {

using namespace actor_test;

TEST(ShapeAlpha, TruncatedAfterAddingAHalfWithinAByte)
{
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
    EXPECT_DOUBLE_EQ(ex->timer, 1.0);
}

} // namespace
