// Rolling numbers of the HUD read-outs and the slide of movable panels.
#include <climits>
#include <cmath>

#include "hud_test_support.h"

#include "engine/graphic/shared_values.h"

namespace {

using namespace hud_test;

TEST(HudRollingNumber, FreshSetShowsAtOnceWithoutMotion)
{
    // INT_MIN and NaN mark a number that has not been shown yet. The first set therefore jumps to
    // its value, as there is nothing to roll from.
    auto n = rolling_number_t::unset();
    EXPECT_EQ(n.target, INT_MIN);
    EXPECT_TRUE(std::isnan(n.shown));
    EXPECT_TRUE(n.set(42, false));
    EXPECT_EQ(n.shown, 42.0);
    EXPECT_FALSE(n.moving);
    EXPECT_FALSE(n.roll(1.0 / 60.0)) << "nothing moves, nothing reports";
}

TEST(HudRollingNumber, ImmediateSetShowsAtOnceAndReportsOnceMore)
{
    auto n = rolling_number_t::unset();
    n.set(10, false);
    EXPECT_TRUE(n.set(90, true));
    EXPECT_EQ(n.shown, 90.0);
    // An immediate set leaves the moving flag on, so the next roll reports one change before it
    // settles.
    EXPECT_TRUE(n.roll(1.0 / 60.0));
    EXPECT_FALSE(n.moving);
    EXPECT_FALSE(n.roll(1.0 / 60.0));
}

TEST(HudRollingNumber, HalfUnitSnapsAndHundredMovesByTheLaw)
{
    auto n = rolling_number_t::unset();
    n.set(0, false);
    // The fields are set by hand to stand half a unit from the target. The law alone would move by
    // about 0.15 and leave 0.35, so reaching 0 proves the snap.
    n.shown = 0.5;
    n.moving = true;
    EXPECT_TRUE(n.roll(1.0 / 60.0));
    EXPECT_EQ(n.shown, 0.0);

    auto m = rolling_number_t::unset();
    m.set(100, false);
    // False means that the shown value has not changed yet; the rolling will do that.
    EXPECT_FALSE(m.set(0, false));
    EXPECT_TRUE(m.moving);
    EXPECT_TRUE(m.roll(1.0 / 60.0));
    EXPECT_NEAR(100.0 - m.shown, std::pow(100.0, 0.75) * 15.0 / 60.0, 1e-9);
    EXPECT_NEAR(100.0 - m.shown, 7.9, 0.01);
}

TEST(TranslationMatrix, ZeroIsTheSharedIdentity)
{
    // Compares addresses: a zero offset hands out the shared identity object and not an equal
    // copy.
    EXPECT_EQ(tovel::graphic::translation_matrix(0, 0).get(), tovel::graphic::identity_matrix().get());
    const auto m = tovel::graphic::translation_matrix(3.5f, -2.0f);
    EXPECT_EQ(m->m[3][0], 3.5f);
    EXPECT_EQ(m->m[3][1], -2.0f);
    EXPECT_EQ(m->m[3][2], 0.0f);
    EXPECT_EQ(m->m[0][0], 1.0f);
}

class MovablePanelTest : public HudTest {
protected:
    std::shared_ptr<movable_widgets_drawer_t> panel(point2_t start)
    {
        return make_panel<movable_widgets_drawer_t>(core(), start);
    }
    static float bone_x(const movable_widgets_drawer_t& p) { return p.bone->m[3][0]; }
};

TEST_F(MovablePanelTest, MoveToTheCurrentPositionWithoutDieDoesNothing)
{
    auto p = panel({10, 20});
    // The two flags are immediate and die. With neither set and no distance to cover, no motion is
    // created.
    p->move_to({10, 20}, false, false);
    EXPECT_FALSE(p->motion);
}

TEST_F(MovablePanelTest, SlidesBySquareRootLawAndArrives)
{
    auto p = panel({-300, 50});
    p->move_to({0, 50}, false, false);
    ASSERT_TRUE(p->motion);
    // The position is the target from the moment of the call; the motion holds where the panel is
    // drawn meanwhile.
    EXPECT_EQ(p->position, (point2_t{0, 50}));
    step();
    // The speed is 50 times the root of the distance, so the first frame covers 17.32 x 50 / 60 =
    // 14.4, from -300 to about -285.6.
    EXPECT_NEAR(p->motion->x, -300.0 + std::sqrt(300.0) * 50.0 / 60.0, 1e-9);
    EXPECT_EQ(bone_x(*p), float(p->motion->x));
    steps(600);
    EXPECT_FALSE(p->motion);
    EXPECT_EQ(bone_x(*p), 0.0f);
    EXPECT_TRUE(p->owned());
}

TEST_F(MovablePanelTest, AnAdvanceWithoutTheFrameFlagNeitherMovesNorEnds)
{
    auto p = panel({0, 0});
    p->move_to({0, 0}, true, true);
    // The panel is already at its goal and due to die, yet both motion and panel must last until
    // an advance with the frame flag set.
    step(1.0 / 60.0, false);
    EXPECT_TRUE(p->motion);
    EXPECT_TRUE(p->owned());
}

TEST_F(MovablePanelTest, ImmediateMoveWithDieRemovesThePanelOnItsNextAdvance)
{
    std::weak_ptr<movable_widgets_drawer_t> weak;
    {
        auto p = panel({0, 0});
        weak = p;
        p->move_to({-300, 0}, true, true);
        EXPECT_EQ(bone_x(*p), -300.0f);
    }
    EXPECT_FALSE(weak.expired()) << "the core owns it until it arrives";
    step();
    EXPECT_TRUE(weak.expired());
}

TEST_F(MovablePanelTest, ANewTargetContinuesFromWhereThePanelIs)
{
    auto p = panel({-300, 0});
    p->move_to({0, 0}, false, false);
    steps(5);
    const double x = p->motion->x;
    p->move_to({-300, 0}, false, true);
    // The new motion takes over the current x, so turning round causes no jump, and the new die
    // flag replaces the old one.
    EXPECT_EQ(p->motion->x, x);
    EXPECT_TRUE(p->motion->die);
}

} // namespace
