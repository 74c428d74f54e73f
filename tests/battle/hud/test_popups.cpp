// Pop-up curves, unit and element icons, the pending effect and the exclamation's stretch.
#include <climits>
#include <cmath>

#include "hud_test_support.h"

namespace {

using namespace hud_test;
using namespace tovel::Interface::POP_ANY;

// A shape that writes down what it was given.
class recording_shape_t : public shape_t {
public:
    void set_position(float x_, float y_) override { x = x_, y = y_; }
    void set_size(float s) override { scale = s, scales++; }
    void set_alpha(double a) override { alpha = a; }
    float x = 0, y = 0, scale = 0;
    // Counts the calls, which tells a scale set once from one eased on each frame even if the
    // value ends up the same.
    int scales = 0;
    // Starts outside 0..1, so a shape whose alpha was never set can't pass for a hidden one.
    double alpha = -1;
};

TEST(PopupCurves, TheFiveCurvesAndTheirEnds)
{
    // NAN in the last column marks a curve without a starting scale of its own. Kind 9 is expected
    // to give the same numbers as kind 1, the answer for an unlisted kind.
    struct case_t {
        std::int32_t kind;
        double end, alpha_at_start;
        float y_at_rise_end, scale_at_start;
    } cases[] = {
        {0, 2.5, 0.0, -150.0f, std::pow(0.25f, 0.2f)},
        {1, 1.25, 0.0, -150.0f, std::pow(0.25f, 0.2f)},
        {2, 0.7, 1.0, -150.0f, NAN},
        {3, 2.5, 0.0, -175.0f, std::pow(0.25f, 0.2f)},
        {4, 2.5, 0.0, -140.0f, std::pow(0.25f, 0.2f)},
        {9, 1.25, 0.0, -150.0f, std::pow(0.25f, 0.2f)},
    };
    for (const auto& c : cases) {
        const curve_t& curve = pop_curve(c.kind);
        EXPECT_EQ(curve.end, c.end) << c.kind;
        const pose_t start = pose_at(curve, 0.0);
        EXPECT_EQ(start.alpha, c.alpha_at_start) << c.kind;
        // NaN is unequal even to itself, so this case needs isnan instead of a comparison.
        if (std::isnan(c.scale_at_start))
            EXPECT_TRUE(std::isnan(start.scale)) << "curve 2 keeps its fixed scale";
        else
            EXPECT_FLOAT_EQ(start.scale, c.scale_at_start) << c.kind;
        EXPECT_FLOAT_EQ(pose_at(curve, curve.rise_time).y, c.y_at_rise_end) << c.kind;
        EXPECT_NEAR(pose_at(curve, curve.end).alpha, 0.0, 1e-12) << c.kind;
        // Sampled just before hold_end, because the fade may already begin at that moment.
        EXPECT_EQ(pose_at(curve, curve.hold_end - 1e-9).alpha, 1.0) << c.kind;
    }
}

TEST(PopupIcons, ElementIconsByValue)
{
    // The expected icon is 1015 plus the value shifted right by 20 bits: 0x300000 gives 3 and so
    // 1018, 0xF00000 gives 15 and so 1030.
    EXPECT_EQ(element_icon(0), 1015);
    EXPECT_EQ(element_icon(0x300000), 1018);
    EXPECT_EQ(element_icon(0xF00000), 1030);
}

TEST(Exclamation, StretchPassesOneDipsAndReturns)
{
    EXPECT_FLOAT_EQ(pop_exclamation_t::stretch(0.0), 0.05f);
    EXPECT_FLOAT_EQ(pop_exclamation_t::stretch(0.15), 1.0f);
    EXPECT_FLOAT_EQ(pop_exclamation_t::stretch(0.25), 0.95f);
    EXPECT_FLOAT_EQ(pop_exclamation_t::stretch(0.35), 1.0f);
    EXPECT_FLOAT_EQ(pop_exclamation_t::stretch(0.9), 1.0f);
}

class PopupTest : public HudTest {};

TEST_F(PopupTest, Curve2StartsOpaqueAtItsFixedScaleAndEndsAfter07Seconds)
{
    auto shape = std::make_shared<recording_shape_t>();
    // Held weakly, as the core owns the pop-up and a strong reference here would keep it from
    // expiring.
    std::weak_ptr<pop_any_t> pop = make_pop_any(core(), 2, 3, &pop_curve(2), nullptr, shape);
    EXPECT_EQ(shape->scale, 0.66f);
    EXPECT_EQ(shape->scales, 1) << "set once, not eased";
    // A step is 1/60 s: 41 steps are 0.683 s and 43 are 0.717 s. The exact end at 42 steps is left
    // unchecked, since rounding could tip it either way.
    steps(41);
    EXPECT_FALSE(pop.expired());
    steps(2);
    EXPECT_TRUE(pop.expired());
}

TEST_F(PopupTest, PendingEffectOfCurve1FiresAt095Seconds)
{
    int fired = 0;
    auto shape = std::make_shared<recording_shape_t>();
    // The negative time counts back from the curve's end: 1.25 - 0.3 = 0.95 s.
    auto effect = std::make_unique<pending_effect_t>(pending_effect_t{[&fired] { ++fired; }, -0.3});
    make_pop_any(core(), 2, 3, &pop_curve(1), std::move(effect), shape);
    steps(56); // 0.9333 s
    EXPECT_EQ(fired, 0);
    steps(1); // 0.95 s
    EXPECT_EQ(fired, 1);
    // Runs on to 1.45 s, past the end of the curve, where a second firing would show.
    steps(30);
    EXPECT_EQ(fired, 1) << "at most once";
}

TEST_F(PopupTest, AnUnsetCellHidesTheShape)
{
    auto shape = std::make_shared<recording_shape_t>();
    make_pop_image(core(), INT_MIN, 3, shape);
    steps(40);
    // Exactly 0 also proves that set_alpha was called, as the recorder starts at -1.
    EXPECT_EQ(shape->alpha, 0.0);
}

TEST_F(PopupTest, AUnitWithoutARecordPopsNothing)
{
    hud_t hud(core());
    const auto before = core()->owned().size();
    hud.pop_unit_icon(987654, 1, 1, 0, nullptr);
    EXPECT_EQ(core()->owned().size(), before);
}

TEST_F(PopupTest, ExclamationLivesOneSecond)
{
    hud_t hud(core());
    hud.pop_exclamation(1, 1);
    std::weak_ptr<pop_exclamation_t> pop;
    // pop_exclamation() is called for its effect alone, so the node is looked up among those the
    // core owns.
    for (const auto& node : core()->owned())
        if (auto p = std::dynamic_pointer_cast<pop_exclamation_t>(node))
            pop = p;
    ASSERT_FALSE(pop.expired());
    EXPECT_EQ(pop.lock()->image->scale().x, 0.25f);
    // Only the height is stretched: at time 0 the factor is 0.05, so 0.25 becomes 0.0125 while the
    // width stays 0.25.
    EXPECT_FLOAT_EQ(pop.lock()->image->scale().y, 0.25f * 0.05f);
    steps(59);
    EXPECT_FALSE(pop.expired());
    steps(2);
    EXPECT_TRUE(pop.expired());
}

} // namespace
