// MP pips and flashes, satiety clamps and the floor number.
#include <algorithm>
#include <cmath>

#include "hud_test_support.h"

namespace {

using namespace hud_test;

class CounterPanelTest : public HudTest {};

TEST_F(CounterPanelTest, MpPipsZigzagFilledFirst)
{
    auto mp = make_panel<mp_drawer_t>(core(), 3, 5, true);
    ASSERT_EQ(mp->pips.size(), 5u);
    // The pips stand 11 apart in x, starting at 109, and alternate between y = 9 and y = 21.
    const float xs[] = {109, 120, 131, 142, 153};
    const float ys[] = {9, 21, 9, 21, 9};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mp->pips[i]->position().x, xs[i]);
        EXPECT_EQ(mp->pips[i]->position().y, ys[i]);
    }
    // Row 3 of the matrix is its translation, so this is the panel's x position.
    EXPECT_EQ(mp->bone->m[3][0], 280.0f);
    EXPECT_EQ(number_of(*mp->number), 3);
}

TEST_F(CounterPanelTest, MpClampsAndSameValuesKeepThePips)
{
    struct case_t {
        std::int32_t current, maximum;
        std::size_t pips;
        std::int32_t shown;
    } cases[] = {{2, 0, 0, 0}, {2, -4, 0, 0}, {9, 4, 4, 4}, {-1, 4, 4, 0}};
    // The maximum is limited to 0 or more first and then the current value to it: 9 of 4 shows 4,
    // -1 of 4 shows 0, and a maximum of -4 leaves no pips.
    for (const auto& c : cases) {
        auto mp = make_panel<mp_drawer_t>(core(), c.current, c.maximum, true);
        EXPECT_EQ(mp->pips.size(), c.pips) << c.current << "/" << c.maximum;
        EXPECT_EQ(mp->current, c.shown);
    }
    auto mp = make_panel<mp_drawer_t>(core(), 2, 4, true);
    // Object identity tells whether the row was rebuilt. Repeating 2 of 4 must keep the same pip
    // object, while 1 of 4 replaces even the first one.
    const auto first = mp->pips[0];
    mp->set_mp(2, 4, false);
    EXPECT_EQ(mp->pips[0], first);
    mp->set_mp(1, 4, false);
    EXPECT_NE(mp->pips[0], first);
}

TEST_F(CounterPanelTest, FlashGrowsAndFadesByTheSquareRootThenGoes)
{
    auto mp = make_panel<mp_drawer_t>(core(), 2, 4, true);
    mp->mp_flash(9, core());
    std::shared_ptr<mp_flasher_t> flasher;
    // `mp_flash` is not asked for a result here; the flasher is found among the nodes the core
    // owns.
    for (const auto& node : core()->owned())
        if (auto f = std::dynamic_pointer_cast<mp_flasher_t>(node))
            flasher = f;
    ASSERT_TRUE(flasher);
    EXPECT_EQ(flasher->pip->position().x, mp_pip_position(9).x) << "beyond the row still flashes";
    std::weak_ptr<tovel::widget::image_box_t> pip = flasher->pip;
    // The numbers fit a flash of 0.75 seconds: 0.1875 / 0.75 is 0.25, whose square root is 0.5, so
    // the scale is 1 + 3 * 0.5 = 2.5 and the opacity 1 - 0.5.
    step(0.1875);
    EXPECT_NEAR(flasher->pip->scale().x, 1.0 + 3.0 * 0.5, 1e-6);
    EXPECT_NEAR(flasher->pip->alpha(), 0.5, 1e-12);
    // The test's own pointer has to go first, or it would keep the pip alive and the weak pointer
    // could never expire.
    flasher.reset();
    steps(40);
    EXPECT_TRUE(pip.expired());
}

// The view's flash command lights the pip of the index it names: each index its own place.
TEST_F(CounterPanelTest, FlashPositionsFollowTheIndex)
{
    auto mp = make_panel<mp_drawer_t>(core(), 2, 4, true);
    std::vector<float> xs;
    std::vector<std::shared_ptr<mp_flasher_t>> seen;
    // Earlier flashers may still be running, so the newest is the one not yet in `seen`.
    for (const std::int32_t index : {0, 1, 3}) {
        mp->mp_flash(index, core());
        std::shared_ptr<mp_flasher_t> newest;
        for (const auto& node : core()->owned())
            if (auto f = std::dynamic_pointer_cast<mp_flasher_t>(node);
                f && std::find(seen.begin(), seen.end(), f) == seen.end())
                newest = f;
        seen.push_back(newest);
        ASSERT_TRUE(newest) << index;
        EXPECT_EQ(newest->pip->position().x, mp_pip_position(index).x) << index;
        EXPECT_EQ(newest->pip->position().y, mp_pip_position(index).y) << index;
        xs.push_back(newest->pip->position().x);
    }
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[1], xs[2]);
}

TEST_F(CounterPanelTest, SatietyClampsByTheMaximumOfEachUpdate)
{
    auto tp = make_panel<tp_drawer_t>(core(), 150, 100, true);
    EXPECT_EQ(number_of(*tp->number), 100);
    EXPECT_EQ(tp->bone->m[3][0], 1280.0f);
    // The same 150 was cut to 100 by the first maximum; now it passes whole, so the old limit is
    // not remembered.
    tp->set_satiety(150, 200);
    EXPECT_EQ(tp->satiety.target, 150);
    tp->set_satiety(-5, 200);
    EXPECT_EQ(tp->satiety.target, 0);
    // The shown number runs after its target, so it gets plenty of frames to reach 0.
    steps(600);
    EXPECT_EQ(number_of(*tp->number), 0);
}

TEST_F(CounterPanelTest, FloorBelowOneShowsOne)
{
    for (std::int32_t f : {0, -3}) {
        auto floor = make_panel<floor_drawer_t>(core(), f, true);
        EXPECT_EQ(number_of(*floor->number), 1);
        EXPECT_EQ(floor->number->position().x, -38.0f) << "btConfigL without entry 1";
    }
    EXPECT_EQ(number_of(*make_panel<floor_drawer_t>(core(), 12, true)->number), 12);
}

} // namespace
