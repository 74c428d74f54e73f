// Pop-up curves, unit and element icons, the pending effect, actors' puppets popped over cells
// and the exclamation's stretch.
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
    int scales = 0;
    // Starts at -1, which no test passes in, so an alpha of 0 proves that set_alpha was called.
    double alpha = -1;
};

TEST(PopupCurves, TheFiveCurvesAndTheirEnds)
{
    struct case_t {
        std::int32_t kind;
        double end, alpha_at_start;
        // NAN marks a curve that does not drive the scale, which is curve 2. The others start at
        // 0.25 to the power 0.2, about 0.76.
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
        if (std::isnan(c.scale_at_start))
            EXPECT_TRUE(std::isnan(start.scale)) << "curve 2 keeps its fixed scale";
        else
            EXPECT_FLOAT_EQ(start.scale, c.scale_at_start) << c.kind;
        EXPECT_FLOAT_EQ(pose_at(curve, curve.rise_time).y, c.y_at_rise_end) << c.kind;
        EXPECT_NEAR(pose_at(curve, curve.end).alpha, 0.0, 1e-12) << c.kind;
        // Read just before the hold ends, since the fade begins at that point.
        EXPECT_EQ(pose_at(curve, curve.hold_end - 1e-9).alpha, 1.0) << c.kind;
    }
}

TEST(PopupIcons, ElementIconsByValue)
{
    // For these values the icon is 1015 plus the bits from 20 upwards: 0x300000 gives 3 and 1018,
    // 0xF00000 gives 15 and 1030.
    EXPECT_EQ(element_icon(0), 1015);
    EXPECT_EQ(element_icon(0x300000), 1018);
    EXPECT_EQ(element_icon(0xF00000), 1030);
}

TEST(Exclamation, StretchPassesOneDipsAndReturns)
{
    // The height grows from 0.05 to 1 at 0.15 s, dips to 0.95 at 0.25 s, is back at 1 by 0.35 s
    // and stays there.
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
    // Only a weak pointer is kept, so the pop's end is seen as expiry when the core lets it go.
    std::weak_ptr<pop_any_t> pop = make_pop_any(core(), 2, 3, &pop_curve(2), nullptr, shape);
    EXPECT_EQ(shape->scale, 0.66f);
    EXPECT_EQ(shape->scales, 1) << "set once, not eased";
    // 41 frames are 0.683 s, just short of the curve's 0.7 s; two more make 0.717 s.
    steps(41);
    EXPECT_FALSE(pop.expired());
    steps(2);
    EXPECT_TRUE(pop.expired());
}

TEST_F(PopupTest, PendingEffectOfCurve1FiresAt095Seconds)
{
    int fired = 0;
    auto shape = std::make_shared<recording_shape_t>();
    // A negative time counts back from the curve's end: 1.25 - 0.3 = 0.95 s, which is frame 57.
    auto effect = std::make_unique<pending_effect_t>(pending_effect_t{[&fired] { ++fired; }, -0.3});
    make_pop_any(core(), 2, 3, &pop_curve(1), std::move(effect), shape);
    steps(56); // 0.9333 s
    EXPECT_EQ(fired, 0);
    steps(1); // 0.95 s
    EXPECT_EQ(fired, 1);
    // Runs to 1.45 s, past the end of the curve, so neither the later frames nor the pop's removal
    // may fire the effect again.
    steps(30);
    EXPECT_EQ(fired, 1) << "at most once";
}

TEST_F(PopupTest, AnUnsetCellHidesTheShape)
{
    auto shape = std::make_shared<recording_shape_t>();
    make_pop_image(core(), INT_MIN, 3, shape);
    steps(40);
    EXPECT_EQ(shape->alpha, 0.0);
}

TEST_F(PopupTest, AUnitWithoutARecordPopsNothing)
{
    hud_t hud(core());
    // Counted after the hud is built, so the comparison covers just what the call itself adds.
    const auto before = core()->owned().size();
    hud.pop_unit_icon(987654, 1, 1, 0, nullptr);
    EXPECT_EQ(core()->owned().size(), before);
}

TEST_F(PopupTest, AnActorPuppetIsPlacedInBackBufferPixelsAndScaledByItsFactor)
{
    // A 1920 x 1080 picture 100 pixels in and 50 down: scale 1.5.
    tovel::host::record.game_area = {100, 50, 100 + 1920, 50 + 1080};
    auto r = actor_test::record(2, 'S', 7);
    r.scale = 2.0f;
    r.picture_scale = 1.5f;
    struct case_t {
        const char* name;
        bool with_82;
        float factor;
    } cases[] = {{"btConfig 82 at 0.8", true, 2.0f * 1.5f * 1.5f * 0.8f},
                 {"without btConfig 82: 0.5", false, 2.0f * 1.5f * 1.5f * 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_config({}, c.with_82 ? std::map<int, float>{{82, 0.8f}} : std::map<int, float>{});
        EXPECT_FLOAT_EQ(shape_ex_factor(r), c.factor);
        auto puppet = std::make_shared<recording_shape_t>();
        shape_ex shape(puppet, shape_ex_factor(r));
        shape.set_position(10.0f, 20.0f);
        // Positions are scaled and then shifted by the picture's corner: 100 + 10 x 1.5 = 115 and
        // 50 + 20 x 1.5 = 80. The factor affects the size and not the place.
        EXPECT_EQ(puppet->x, 115.0f);
        EXPECT_EQ(puppet->y, 80.0f);
        shape.set_size(0.5f);
        EXPECT_FLOAT_EQ(puppet->scale, 0.5f * c.factor);
        shape.set_alpha(0.25);
        EXPECT_EQ(puppet->alpha, 0.25);
    }
}

TEST_F(PopupTest, OnlyModelAndSpriteRecordsPopTheirPuppetOnCurve3)
{
    // Records: 1 a model, 2 a sprite, 5 an effect; 999 none.
    struct case_t {
        std::int32_t info;
        int pops;
    } cases[] = {{1, 1}, {2, 1}, {5, 0}, {999, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        // Each case needs a fresh core, or pops of the previous case could be counted. Tearing
        // down first keeps the calls in pairs with those of the test framework.
        TearDown();
        SetUp();
        // The pop is pushed to the shared state, and a step is run before the core's nodes are
        // searched.
        view_->get_shared_state()->push(view_->pop_actor_model(c.info, 3, 4));
        step();
        std::vector<std::shared_ptr<pop_any_t>> pops;
        for (const auto& node : core()->owned())
            if (auto p = std::dynamic_pointer_cast<pop_any_t>(node))
                pops.push_back(p);
        ASSERT_EQ(int(pops.size()), c.pops);
        if (pops.empty())
            continue;
        EXPECT_EQ(pops[0]->curve, &pop_curve(3));
        // The wrapper that converts to back buffer pixels sits between the pop and the actual
        // puppet, so the kind is checked one level down.
        auto* shape = dynamic_cast<shape_ex*>(pops[0]->shape.get());
        ASSERT_TRUE(shape);
        if (c.info == 2) {
            auto* sprite = dynamic_cast<sprite_shape_t*>(shape->puppet.get());
            ASSERT_TRUE(sprite);
            EXPECT_EQ(static_cast<tovel::draw::node_t*>(sprite)->order, tovel::Interface::hud_order::popups);
        } else {
            EXPECT_TRUE(dynamic_cast<model_shape_t*>(shape->puppet.get()));
        }
        // Curve 3 ends at 2.5 s, and the puppet with it.
        std::weak_ptr<shape_t> puppet = shape->puppet;
        // These strong pointers would keep the pop and its puppet alive, so they go before the
        // wait. 160 frames are 2.67 s.
        pops.clear();
        steps(160);
        EXPECT_TRUE(puppet.expired());
    }
}

TEST_F(PopupTest, ExclamationLivesOneSecond)
{
    hud_t hud(core());
    hud.pop_exclamation(1, 1);
    std::weak_ptr<pop_exclamation_t> pop;
    // The pop is looked up among the core's nodes and kept weakly, so the test does not extend its
    // life.
    for (const auto& node : core()->owned())
        if (auto p = std::dynamic_pointer_cast<pop_exclamation_t>(node))
            pop = p;
    ASSERT_FALSE(pop.expired());
    EXPECT_EQ(pop.lock()->image->scale().x, 0.25f);
    // The stretch applies to the height alone: at the start the width is 0.25 and the height 0.25
    // x 0.05 = 0.0125.
    EXPECT_FLOAT_EQ(pop.lock()->image->scale().y, 0.25f * 0.05f);
    // 59 frames are 0.983 s and 61 are 1.017 s, so the end is pinned to one second from both
    // sides.
    steps(59);
    EXPECT_FALSE(pop.expired());
    steps(2);
    EXPECT_TRUE(pop.expired());
}

} // namespace
