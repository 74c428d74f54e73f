// The player panel's HP law and colour, and the DP panel's layers and percentage.
#include <cmath>

#include "hud_test_support.h"

namespace {

using namespace hud_test;

class UnitPanelTest : public HudTest {};

TEST_F(UnitPanelTest, PlayerHpClampsAndShowsTheMaximum)
{
    // The maximum is truncated and raised to at least 1, then the current value is truncated and
    // held between 0 and that maximum; NaN counts as 0. So 37.9 of 80.6 shows 37 of 80.
    struct case_t {
        double current, maximum;
        std::int32_t shown, top;
    } cases[] = {
        {5, 0, 1, 1},        // maximum 0 shows 1
        {250, 100, 100, 100}, // above the maximum
        {-7, 100, 0, 100},   // negative
        {37.9, 80.6, 37, 80},
        {std::nan(""), 10, 0, 10},
    };
    for (const auto& c : cases) {
        // A new panel for each case, so the values come from construction and no roll from an
        // earlier case is under way.
        auto pc = make_panel<pc_drawer_t>(core(), 1, 3, true, c.current, c.maximum);
        EXPECT_EQ(pc->hp.target, c.shown) << c.current;
        EXPECT_EQ(pc->maximum, c.top) << c.current;
        EXPECT_EQ(number_of(*pc->current_text), c.shown) << c.current;
        EXPECT_EQ(number_of(*pc->maximum_text), c.top) << c.current;
        EXPECT_EQ(pc->gauge->range().maximum, double(c.top));
        EXPECT_EQ(pc->maximum_text->number_value()->prefix, 10) << "the separator glyph";
    }
}

TEST_F(UnitPanelTest, WarningColourNeedsTheShareStrictlyBelowTheThreshold)
{
    // The second list holds the float entries; entry 26 is the share of HP below which the gauge
    // warns.
    write_config({}, {{26, 0.25f}});
    auto pc = make_panel<pc_drawer_t>(core(), 1, 3, true, 25, 100);
    EXPECT_EQ(pc->gauge->color(), pc_layout.normal) << "exactly at 0.25";
    EXPECT_FALSE(pc->set_hp(25, 100, false)) << "same values change nothing";
    EXPECT_TRUE(pc->set_hp(24, 100, false));
    // The shown HP rolls towards its target over frames, so the roll must finish before the colour
    // is checked: 24 of 100 is 0.24, below 0.25.
    steps(60);
    EXPECT_EQ(pc->hp.shown, 24.0);
    EXPECT_EQ(pc->gauge->color(), pc_layout.warning);
}

TEST_F(UnitPanelTest, WithoutEntry26TheGaugeNeverWarns)
{
    auto pc = make_panel<pc_drawer_t>(core(), 1, 3, true, 1, 1000);
    // A share of 0.001 would be under nearly any threshold, so the normal colour shows that none
    // is in force.
    EXPECT_EQ(pc->gauge->color(), pc_layout.normal);
}

TEST_F(UnitPanelTest, GaugeFallsOverFramesAsTheHpRollsDown)
{
    auto pc = make_panel<pc_drawer_t>(core(), 1, 3, true, 100, 100);
    pc->set_hp(10, 100, false);
    double last = pc->gauge->value();
    int falls = 0;
    for (int i = 0; i < 30; ++i) {
        step();
        if (pc->gauge->value() < last)
            ++falls;
        // The gauge may pause but must not rise on the way down, and more than five separate falls
        // rule out a single jump.
        EXPECT_LE(pc->gauge->value(), last);
        last = pc->gauge->value();
    }
    EXPECT_GT(falls, 5);
    // The digits and the gauge follow the same rolled value, so they agree even if the roll is
    // unfinished.
    EXPECT_EQ(double(number_of(*pc->current_text)), last);
}

TEST_F(UnitPanelTest, FaceFromTheActorRecordOrNone)
{
    tovel::widget::imageinf_t record{};
    EXPECT_TRUE(face_picture(2, record)) << "record 2 has number 7";
    // The number is padded with zeros to three digits, so 7 gives ch007; longer numbers are
    // written in full.
    EXPECT_STREQ(record.file, "battle\\face\\ch007");
    EXPECT_FALSE(face_picture(1, record)) << "number 0: no face";
    EXPECT_FALSE(face_picture(999, record)) << "no record";
    // Works on a copy that keeps the existing records and adds one with a ten-digit number. The
    // resulting path has 24 characters, 25 with its terminator.
    auto big = records_;
    big.push_back(actor_test::record(40, 'S', 2000000000));
    rewrite(big);
    EXPECT_TRUE(face_picture(40, record)) << "ten digits still fit 32 characters";
    EXPECT_STREQ(record.file, "battle\\face\\ch2000000000");
}

TEST_F(UnitPanelTest, DpLayersByShownValue)
{
    // Maximum 30: capacity 10.
    struct case_t {
        // A full layer doesn't open the next: 10 still needs no extra layer, 11 needs one. 99 is
        // cut to the maximum of 30 and so gives two.
        std::int32_t dp, extra;
    } cases[] = {{0, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 2}, {30, 2}, {99, 2}};
    for (const auto& c : cases) {
        auto panel = make_panel<dp_drawer_t>(core(), 1.0, 30);
        panel->set_dp(c.dp, false);
        const std::int32_t shown = std::min(c.dp, 30);
        EXPECT_EQ(panel->extra_layers(shown), c.extra) << c.dp;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panel->layers[i].frame->alpha(), i <= c.extra ? 1.0 : 0.0) << c.dp << " layer " << i;
            // Each gauge is given the whole value; its own range decides which part of it is
            // drawn.
            for (auto& g : panel->layers[i].gauges)
                EXPECT_EQ(g->value(), double(shown));
        }
        // With no entry 42 written the divisor is 100, so the percentage equals the shown value.
        EXPECT_EQ(number_of(*panel->percentage), shown * 100 / 100);
    }
}

TEST_F(UnitPanelTest, DpLayerPlacesAreExact)
{
    auto panel = make_panel<dp_drawer_t>(core(), 1.0, 30);
    // 25 is above two capacities of 10, so all three layers are in use.
    panel->set_dp(25, false);
    const float expect[3][3] = {{65 + 26, 16 + 6, 0.8f}, {65 + 12, 16 + 1, 0.9f}, {65 - 2, 16 - 5, 1.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panel->layers[i].frame->position().x, expect[i][0]);
        EXPECT_EQ(panel->layers[i].frame->position().y, expect[i][1]);
        EXPECT_EQ(panel->layers[i].gauges[2]->scale().x, expect[i][2]);
    }
    // Each layer holds one capacity (10), split over its three gauges.
    EXPECT_EQ(panel->layers[1].gauges[0]->range().minimum, 10.0);
    // A third of 10 is cut to 3, so the first gauge covers 10 to 13, while the last one of a layer
    // ends exactly on the capacity.
    EXPECT_EQ(panel->layers[1].gauges[0]->range().maximum, 13.0);
    EXPECT_EQ(panel->layers[0].gauges[2]->range().maximum, 10.0);
}

TEST_F(UnitPanelTest, DpCapacityZeroShowsOneEmptyLayerAndDividesNothing)
{
    auto panel = make_panel<dp_drawer_t>(core(), 1.0, 2);
    // The capacity is a third of the maximum in whole numbers, so 2 gives 0, and finding the
    // layers must not divide by it.
    EXPECT_EQ(panel->capacity, 0);
    panel->set_dp(2, false);
    EXPECT_EQ(panel->extra_layers(2), 0);
    EXPECT_EQ(panel->layers[0].frame->alpha(), 1.0);
    EXPECT_EQ(panel->layers[1].frame->alpha(), 0.0);
}

TEST_F(UnitPanelTest, PercentageUsesEntry42AndTheRollingValue)
{
    write_config({{42, 50}}, {});
    auto panel = make_panel<dp_drawer_t>(core(), 1.0, 30);
    panel->set_dp(0, false);
    panel->set_dp(30, false);
    step();
    const auto shown = std::int32_t(std::trunc(panel->dp.shown));
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 30);
    EXPECT_EQ(number_of(*panel->percentage), shown * 100 / 50);
    // Long enough for the roll to end: 30 * 100 / 50 = 60.
    steps(300);
    EXPECT_EQ(number_of(*panel->percentage), 60);
}

} // namespace
