// Valet panels joining, binding, sorting into rows and leaving, with the DP panel above them.
#include "hud_test_support.h"

#include "battle_view/hud/cockpit.h"

namespace {

using namespace hud_test;

// Each test adds valets by character, binds them to units and steps the core, then reads where the
// panels ended up. Adding or removing a valet leaves a relocation object waiting in the core; the
// next step runs it, sorting the panels into rows and showing or hiding the DP panel above them.
// Positions are therefore checked after a step, except where the cockpit runs the waiting
// relocation itself. Row n lies at y = 52 + 26 * n, so the first is at 78, below the DP panel at
// 50.
class ValetLayoutTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        hud = std::make_unique<hud_t>(core());
        // No setup_panels call is made here, so the DP maximum is given by hand.
        hud->dp_maximum = 30;
    }
    void TearDown() override
    {
        // The HUD was built on the base fixture's core, so it goes before the base tears down.
        hud.reset();
        HudTest::TearDown();
    }
    void bind(std::int32_t unit, std::int32_t character, std::int32_t order, bool late = false)
    {
        hud->assign_valet_unit(unit, {order, late}, character, false);
    }
    // The character must have a panel, as the result is used without a null check. The row is
    // final after one step even while the panel still slides in along x.
    float row_y(std::int32_t character) { return hud->find_valet_by_character(character)->position.y; }
    int relocations()
    {
        int n = 0;
        // Counting in the core's own list would reveal a second relocation, which the HUD's single
        // weak reference could not show.
        for (const auto& node : core()->owned())
            if (dynamic_cast<valet_relocater_t*>(node.get()))
                ++n;
        return n;
    }

    std::unique_ptr<hud_t> hud;
};

TEST_F(ValetLayoutTest, SortsByLateThenUnsignedOrderThenCharacter)
{
    for (std::int32_t c : {5, 6, 7, 8, 9})
        hud->add_valet(c, 1, false, 10, 10);
    bind(105, 5, 2);
    bind(106, 6, 1, true); // late: after every non-late one
    bind(107, 7, 2);       // same order as 5: by character id
    bind(108, 8, 0);
    // 9 stays unbound: order -1 sorts after the bound ones of its group
    step();
    EXPECT_EQ(row_y(8), 52 + 26 * 1);
    EXPECT_EQ(row_y(5), 52 + 26 * 2);
    EXPECT_EQ(row_y(7), 52 + 26 * 3);
    // The order is compared as unsigned, so -1 becomes 4294967295 and comes last among the panels
    // that are not late.
    EXPECT_EQ(row_y(9), 52 + 26 * 4);
    // Lateness outweighs order: 6 has order 1, yet stands below 5 and 7 with order 2.
    EXPECT_EQ(row_y(6), 52 + 26 * 5);
    auto dp = hud->dp.lock();
    ASSERT_TRUE(dp);
    EXPECT_EQ(dp->position, (point2_t{0, 50}));
}

TEST_F(ValetLayoutTest, RequestsOfOneFrameMakeOneRelocationImmediateIfAnyWas)
{
    hud->add_valet(5, 1, false, 10, 10);
    hud->add_valet(6, 1, true, 10, 10);
    bind(105, 5, 0);
    EXPECT_EQ(relocations(), 1);
    // Only the second add asked for an immediate layout; neither the earlier add nor the later
    // bind takes that away.
    EXPECT_TRUE(hud->relocater.lock()->immediate);
    step();
    EXPECT_EQ(relocations(), 0);
    auto panel = hud->find_valet_by_character(5);
    EXPECT_FALSE(panel->motion) << "immediate: already in its row";
    // This is the y translation of the panel's matrix, so the drawn place is checked too: 52 + 26
    // * 1 = 78.
    EXPECT_EQ(panel->bone->m[3][1], 78.0f);
}

// The battle's set-up lays the panels out at once: a relocation still waiting is removed and runs
// then, so a companion's panel made before it takes its row under the DP panel in that same frame,
// and no relocation is left for the next one.
TEST_F(ValetLayoutTest, ALayoutAtOnceRunsTheWaitingRelocation)
{
    cockpit_t cockpit(nullptr, core());
    // The cockpit has a HUD of its own, so the maximum set on the fixture's HUD does not reach it.
    cockpit.hud->dp_maximum = 30;
    cockpit.hud->add_valet(5, 3, false, 10, 10);
    ASSERT_TRUE(cockpit.hud->relocater.lock());
    // The relocation waiting from add_valet was not immediate; this request turns it into one that
    // is.
    cockpit.request_relocation(true);
    cockpit.relocate_now();
    EXPECT_FALSE(cockpit.hud->relocater.lock()) << "the cockpit still holds the relocation";
    auto dp = cockpit.hud->dp.lock();
    ASSERT_TRUE(dp) << "no DP panel above the companion's";
    EXPECT_EQ(dp->position, (point2_t{0, 50}));
    auto panel = cockpit.hud->find_valet_by_character(5);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->motion) << "immediate: already in its row";
    EXPECT_EQ(panel->bone->m[3][1], 78.0f);
    // Nothing waits: a later layout at once finds nothing to run.
    cockpit.relocate_now();
    EXPECT_EQ(panel->bone->m[3][1], 78.0f);
}

TEST_F(ValetLayoutTest, ANewPanelSlidesInOnItsOwnRow)
{
    hud->add_valet(5, 1, false, 10, 10);
    step();
    auto panel = hud->find_valet_by_character(5);
    ASSERT_TRUE(panel->motion);
    // Only x is animated: starting on the right y keeps the panel from crossing other rows.
    EXPECT_EQ(panel->motion->y, 78.0) << "jumped to its row off screen first";
    EXPECT_LT(panel->motion->x, 0.0);
}

TEST_F(ValetLayoutTest, RemovingTheLastValetHidesTheDpAfterATenthOfASecondAndAddingBringsItBack)
{
    hud->add_valet(5, 1, true, 10, 10);
    bind(105, 5, 0);
    step();
    auto dp = hud->dp.lock();
    ASSERT_TRUE(dp);
    // Removal goes by the unit, 105, and not by the character, 5.
    hud->remove_valet(105, false);
    step();
    // The relocation has just set the timer in this step, so nothing has been counted off yet.
    EXPECT_NEAR(dp->hide_timer, 0.1, 1e-12);
    steps(5);
    EXPECT_GT(dp->hide_timer, 0.0) << "still waiting after 5 frames";
    steps(2);
    EXPECT_EQ(dp->hide_timer, 0.0) << "hiding now";
    ASSERT_TRUE(dp->motion);
    // A motion with die set ends with the panel's removal, so coming back must also cancel it.
    EXPECT_TRUE(dp->motion->die);
    hud->add_valet(6, 1, false, 10, 10);
    step();
    EXPECT_EQ(hud->dp.lock(), dp) << "the sliding panel comes back";
    // The timer has three states: positive while waiting, 0 while hiding and -1 when no hiding is
    // due.
    EXPECT_EQ(dp->hide_timer, -1.0);
    EXPECT_FALSE(dp->motion && dp->motion->die);
}

TEST_F(ValetLayoutTest, ImmediateRemovalHidesTheDpAtOnce)
{
    hud->add_valet(5, 1, true, 10, 10);
    bind(105, 5, 0);
    step();
    // A weak reference is kept because a locked one would hold the panel alive and expired() could
    // not become true.
    std::weak_ptr<dp_drawer_t> dp = hud->dp;
    hud->remove_valet(105, true);
    step();
    step();
    EXPECT_TRUE(dp.expired());
}

TEST_F(ValetLayoutTest, BindingAGonePanelErasesWithoutRelocationAndRebindingRequestsNone)
{
    hud->add_valet(5, 1, true, 10, 10);
    bind(105, 5, 0);
    step();
    bind(105, 5, 3);
    EXPECT_EQ(relocations(), 0) << "same panel, new order only";
    // The new order is stored although no layout was requested, so it takes effect at the next
    // one.
    EXPECT_EQ(hud->find_valet_by_character(5)->order.order, 3);
    // An invisible panel counts as gone: the next bind drops it from the character map instead of
    // binding it.
    hud->find_valet_by_character(5)->visible = false;
    bind(106, 5, 1);
    EXPECT_EQ(relocations(), 0);
    EXPECT_EQ(hud->valets_by_character.count(5), 0u);
}

TEST_F(ValetLayoutTest, AddingAKnownValetUpdatesItsValues)
{
    hud->add_valet(5, 1, true, 10, 10);
    // This uses up the first add's relocation, so the count below speaks for the second add alone.
    step();
    hud->add_valet(5, 4, false, 3, 20);
    EXPECT_EQ(relocations(), 0);
    auto panel = hud->find_valet_by_character(5);
    EXPECT_EQ(number_of(*panel->level_text), 4);
    EXPECT_EQ(number_of(*panel->maximum_text), 20);
    // The panel is not bound to a unit here, and a lookup by 0 must not take it for a match.
    EXPECT_EQ(hud->find_valet_by_unit(0), nullptr) << "a zero key finds nothing";
}

} // namespace
