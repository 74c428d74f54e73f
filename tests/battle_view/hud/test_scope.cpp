// The scope's grid by kind and picture scale, the subject offset, its owners and fades.
#include <cmath>

#include "hud_test_support.h"

#include "engine/host/host.h"

namespace {

using namespace hud_test;

// Builds a HUD over a substituted back buffer and feeds its scope target from two fixture fields,
// which tests change to steer the subject. The game area is global, so it is set before the HUD is
// made and restored after the HUD is gone.
class ScopeTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        saved_ = tovel::host::record.game_area;
        // A 1920 x 1080 back buffer: picture scale 1.5.
        tovel::host::record.game_area = {0, 0, 1920, 1080};
        hud = std::make_unique<hud_t>(core());
        // Both callbacks read the fixture's fields when called, so a test can change them between
        // two calls on the same scope.
        hud->scope_target->follows_look_target = [this] { return follows; };
        hud->scope_target->subject_offset = [this] { return offset; };
    }
    void TearDown() override
    {
        hud.reset();
        tovel::host::record.game_area = saved_;
        HudTest::TearDown();
    }
    decltype(tovel::host::record.game_area) saved_{};
    std::unique_ptr<hud_t> hud;
    bool follows = true;
    point2_t offset{0, 0};
};

TEST_F(ScopeTest, GridByKindAtScaleOneAndAHalf)
{
    // Radii are given before the 1.5 scale and y is the centre as a fraction of the height. Kind 1
    // has 140 x 1.5 = 210, so its hole runs from 749.5 to 1169.5 across. Kinds 7 and -1 get kind
    // 4's grid.
    struct case_t {
        std::int32_t kind;
        float h, v, y;
    } cases[] = {
        {0, 80, 80, 0.43f}, {1, 140, 140, 0.4475f}, {2, 220, 193.2f, 0.465f}, {3, 312, 242.58f, 0.4825f},
        {4, 416, 288, 0.5f}, {7, 416, 288, 0.5f}, {-1, 416, 288, 0.5f},
    };
    for (const auto& c : cases) {
        scope_t scope(hud->scope_target, c.kind, true);
        EXPECT_NEAR(scope.horizontal_radius, c.h * 1.5f, 1e-3) << c.kind;
        EXPECT_NEAR(scope.vertical_radius, c.v * 1.5f, 1e-3) << c.kind;
        const double cx = 960.0, cy = 1080.0 * double(c.y);
        // The grid is four rows of four points: columns 1 and 2 are the hole's sides, columns 0
        // and 3 the screen's edges, pushed outward if the hole passes them.
        EXPECT_EQ(scope.base[1].x, float(std::nearbyint(cx - scope.horizontal_radius)) - 0.5f) << c.kind;
        EXPECT_EQ(scope.base[2].x, float(std::nearbyint(cx + scope.horizontal_radius)) - 0.5f) << c.kind;
        EXPECT_EQ(scope.base[4].y, float(std::nearbyint(cy - scope.vertical_radius)) - 0.5f) << c.kind;
        EXPECT_EQ(scope.base[0].x, std::min(-0.5f, scope.base[1].x)) << c.kind;
        EXPECT_EQ(scope.base[3].x, std::max(1919.5f, scope.base[2].x)) << c.kind;
        EXPECT_EQ(scope.base[15].y, std::max(1079.5f, scope.base[11].y)) << c.kind;
        EXPECT_EQ(scope.base[5].u, 0.0f);
        EXPECT_EQ(scope.base[10].u, 1.0f);
    }
}

TEST_F(ScopeTest, FollowingTheLookTargetKeepsTheHoleCentred)
{
    scope_t scope(hud->scope_target, 1, true);
    offset = {40, -10};
    // Comparing addresses shows that the base grid itself is returned, not an equal copy.
    EXPECT_EQ(&scope.choose_grid(), &scope.base);
    EXPECT_FALSE(scope.moved);
}

TEST_F(ScopeTest, TheHoleTracksTheSubjectUntilItsOffsetIsZero)
{
    scope_t scope(hud->scope_target, 1, true);
    follows = false;
    offset = {40, -10};
    const auto& moved = scope.choose_grid();
    ASSERT_TRUE(scope.moved);
    EXPECT_EQ(moved[1].x, scope.base[1].x + 40.0f);
    EXPECT_EQ(moved[5].y, scope.base[5].y - 10.0f);
    // Following again doesn't end the tracking by itself; the hole returns to the base grid only
    // once the offset reaches zero too.
    follows = true;
    offset = {12, 0};
    EXPECT_EQ(scope.choose_grid()[1].x, scope.base[1].x + 12.0f) << "still tracking";
    offset = {0, 0};
    EXPECT_EQ(&scope.choose_grid(), &scope.base);
    EXPECT_FALSE(scope.moved);
}

TEST_F(ScopeTest, SameKindKeepsOneScopeAnotherKindReplacesIt)
{
    auto first = std::make_shared<int>(0);
    auto longer = std::make_shared<int>(0);
    hud->show_scope(1, first, false);
    hud->show_scope(1, longer, false);
    auto scope = hud->scope.lock();
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->owners.size(), 2u);
    steps(20);
    EXPECT_EQ(scope->alpha, 1.0) << "faded in over a third of a second";
    first.reset();
    // Thirty steps outlast the twenty-step fade, so a scope that had begun to fade would show it
    // here.
    steps(30);
    EXPECT_EQ(scope->alpha, 1.0) << "the longer owner keeps it";
    // The longer owner still lives, so it is the change of kind that sends the old scope away.
    hud->show_scope(2, longer, true);
    EXPECT_NE(hud->scope.lock(), scope);
    std::weak_ptr<scope_t> old = scope;
    // The test's own pointer must go first, or the old scope could never expire.
    scope.reset();
    steps(21);
    EXPECT_TRUE(old.expired()) << "the old one faded out";
    EXPECT_EQ(hud->scope.lock()->alpha, 1.0);
}

} // namespace
