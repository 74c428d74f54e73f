// The player panel's HP law and colour, and the DP panel's layers and percentage; the whole HUD
// set up over tables that lack btConfig 26 and 42, and over a deviltry set whose maximum is 2.
#include <cmath>

#include "hud_test_support.h"

#include "data/info_records.h"

namespace {

using namespace hud_test;

// Most tests build one panel alone with make_panel, feed it values through set_hp or set_dp and
// read its gauges, texts and colours back. The last two write skill and deviltry tables and go
// through a complete hud_t made by party_hud, so the DP maximum comes from the tables instead of a
// constructor argument. Tables and the party gauge maximum are state outside the fixture:
// write_deviltry has to run before party_hud, and TearDown drops the loaded tables. Rolling values
// move only as frames are stepped, so a check after a change depends on how many steps ran.
class UnitPanelTest : public HudTest {
protected:
    void TearDown() override
    {
        // The tables are globals that outlive the test, so rows loaded here would otherwise still
        // be present for the next one.
        tovel::tables::btSkill.reset();
        tovel::tables::btDeviltry.reset();
        HudTest::TearDown();
    }
    // A deviltry set of level-1 skills with the given costs (ids from 0x22000590 up).
    void write_deviltry(const std::vector<std::int16_t>& costs)
    {
        std::vector<tovel::info::skillinf_t> skills;
        std::vector<tovel::info::deviltryinf_t> rows;
        for (std::size_t i = 0; i < costs.size(); ++i) {
            tovel::info::skillinf_t s{};
            // Costs {10, 40} give skills 0x22000590 and 0x22000591; each deviltry row below points
            // at its skill through the same id.
            s.id = 0x22000590 + std::int32_t(i);
            s.cost = costs[i];
            skills.push_back(s);
            tovel::info::deviltryinf_t d{};
            d.skill_id = s.id;
            d.level_needed = 1;
            d.use_default_entry = 1;
            rows.push_back(d);
        }
        actor_test::write_table(folder_, L"btSkill", skills);
        actor_test::write_table(folder_, L"btDeviltry", rows);
        // Resetting after the files are written makes the next read load the new rows instead of
        // ones loaded earlier.
        tovel::tables::btSkill.reset();
        tovel::tables::btDeviltry.reset();
        // The gauge maximum is derived from these tables, as the highest cost: {10, 40} gives 40
        // and {1, 2} gives 2. A value kept from earlier tables must go with them.
        reset_party_gauge_maximum();
    }
    // The HUD of a player at `hp` of 1000 with one valet bound and the DP panel in its place.
    std::unique_ptr<hud_t> party_hud(double hp)
    {
        auto hud = std::make_unique<hud_t>(core());
        party_status_t current{hp, 3, 50, 0.0f}, maximum{1000.0, 5, 100, 0.0f};
        hud->setup_panels(1, 3, current, maximum, 2);
        hud->add_valet(2, 4, true, 10, 10);
        std::int32_t character = 2;
        hud->assign_valet_unit(7, {0, false}, character, true);
        // The DP panel is made by the relocation that adding a valet requests, and that runs in a
        // step; without it hud->dp would still be empty for the callers.
        step();
        return hud;
    }
};

// Fractions are cut off, the maximum is raised to at least 1 and the current value is held between
// 0 and that maximum. So 5 of 0 becomes 1 of 1, and a NaN current value counts as 0.
TEST_F(UnitPanelTest, PlayerHpClampsAndShowsTheMaximum)
{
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
    // The first list holds whole-number entries, the second fractional ones, which is why 26
    // stands in the second and 42, elsewhere, in the first.
    write_config({}, {{26, 0.25f}});
    auto pc = make_panel<pc_drawer_t>(core(), 1, 3, true, 25, 100);
    // 25 / 100 is 0.25, exact in binary, so this really tests equality and not a rounding error.
    EXPECT_EQ(pc->gauge->color(), pc_layout.normal) << "exactly at 0.25";
    EXPECT_FALSE(pc->set_hp(25, 100, false)) << "same values change nothing";
    EXPECT_TRUE(pc->set_hp(24, 100, false));
    // The shown value rolls towards its target, so the frames must pass before 24 of 100, a share
    // of 0.24, can be read with its colour.
    steps(60);
    EXPECT_EQ(pc->hp.shown, 24.0);
    EXPECT_EQ(pc->gauge->color(), pc_layout.warning);
}

TEST_F(UnitPanelTest, WithoutEntry26TheGaugeNeverWarns)
{
    auto pc = make_panel<pc_drawer_t>(core(), 1, 3, true, 1, 1000);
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
        // Equal values are allowed because the gauge may rest between whole numbers or after it
        // has arrived; a rise is not.
        EXPECT_LE(pc->gauge->value(), last);
        last = pc->gauge->value();
    }
    // A jump straight to 10 would count as a single fall at most, so more than five shows the drop
    // is spread over frames.
    EXPECT_GT(falls, 5);
    EXPECT_EQ(double(number_of(*pc->current_text)), last);
}

TEST_F(UnitPanelTest, FaceFromTheActorRecordOrNone)
{
    tovel::widget::imageinf_t record{};
    EXPECT_TRUE(face_picture(2, record)) << "record 2 has number 7";
    // The number is padded with zeros to three digits, 7 becoming 007; longer numbers are written
    // in full.
    EXPECT_STREQ(record.file, "battle\\face\\ch007");
    EXPECT_FALSE(face_picture(1, record)) << "number 0: no face";
    EXPECT_FALSE(face_picture(999, record)) << "no record";
    auto big = records_;
    big.push_back(actor_test::record(40, 'S', 2000000000));
    rewrite(big);
    // The path has 14 characters before the number, so ten digits make 24, or 25 with the
    // terminator.
    EXPECT_TRUE(face_picture(40, record)) << "ten digits still fit 32 characters";
    EXPECT_STREQ(record.file, "battle\\face\\ch2000000000");
}

TEST_F(UnitPanelTest, DpLayersByShownValue)
{
    // Maximum 30: capacity 10.
    struct case_t {
        std::int32_t dp, extra;
    } cases[] = {{0, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 2}, {30, 2}, {99, 2}};
    for (const auto& c : cases) {
        auto panel = make_panel<dp_drawer_t>(core(), 1.0, 30);
        panel->set_dp(c.dp, false);
        const std::int32_t shown = std::min(c.dp, 30);
        // The results match (shown - 1) / 10 cut to a whole number: 10 still fits the first layer,
        // 11 opens the second and 21 the third. 99 is first held to 30.
        EXPECT_EQ(panel->extra_layers(shown), c.extra) << c.dp;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panel->layers[i].frame->alpha(), i <= c.extra ? 1.0 : 0.0) << c.dp << " layer " << i;
            // Every gauge gets the whole shown value, not its own share; its range decides how
            // much of it is filled.
            for (auto& g : panel->layers[i].gauges)
                EXPECT_EQ(g->value(), double(shown));
        }
        EXPECT_EQ(number_of(*panel->percentage), shown * 100 / 100);
    }
}

TEST_F(UnitPanelTest, DpLayerPlacesAreExact)
{
    auto panel = make_panel<dp_drawer_t>(core(), 1.0, 30);
    panel->set_dp(25, false);
    // 25 DP needs all three layers. The last one is drawn at full size, and each layer beneath it
    // is a tenth smaller and set further right and down.
    const float expect[3][3] = {{65 + 26, 16 + 6, 0.8f}, {65 + 12, 16 + 1, 0.9f}, {65 - 2, 16 - 5, 1.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panel->layers[i].frame->position().x, expect[i][0]);
        EXPECT_EQ(panel->layers[i].frame->position().y, expect[i][1]);
        EXPECT_EQ(panel->layers[i].gauges[2]->scale().x, expect[i][2]);
    }
    // Each layer holds one capacity (10), split over its three gauges.
    EXPECT_EQ(panel->layers[1].gauges[0]->range().minimum, 10.0);
    // A third of 10 is cut to 3, so this gauge covers 10 to 13. The last gauge of a layer ends at
    // the full capacity, which leaves no remainder uncovered.
    EXPECT_EQ(panel->layers[1].gauges[0]->range().maximum, 13.0);
    EXPECT_EQ(panel->layers[0].gauges[2]->range().maximum, 10.0);
}

TEST_F(UnitPanelTest, DpCapacityZeroShowsOneEmptyLayerAndDividesNothing)
{
    auto panel = make_panel<dp_drawer_t>(core(), 1.0, 2);
    // 2 / 3 in whole numbers is 0, so the layer count cannot be found by dividing by the capacity
    // here.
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
    // The first value given to a new panel shows at once; setting 0 first makes the following 30
    // roll.
    panel->set_dp(0, false);
    panel->set_dp(30, false);
    step();
    const auto shown = std::int32_t(std::trunc(panel->dp.shown));
    // These two bounds prove the value is caught in mid-roll, so the percentage below follows the
    // shown value and not the target.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 30);
    EXPECT_EQ(number_of(*panel->percentage), shown * 100 / 50);
    steps(300);
    // Settled at 30 with a base of 50: 30 * 100 / 50 = 60.
    EXPECT_EQ(number_of(*panel->percentage), 60);
}

TEST_F(UnitPanelTest, WithoutEntries26And42TheHudNeverWarnsAndCountsPercentOf100)
{
    write_deviltry({10, 40});
    write_config({}, {}); // neither 26 nor 42
    auto hud = party_hud(1.0);
    ASSERT_TRUE(hud->pc);
    EXPECT_EQ(hud->pc->gauge->color(), pc_layout.normal) << "1 HP of 1000";
    auto dp = hud->dp.lock();
    ASSERT_TRUE(dp);
    EXPECT_EQ(dp->maximum, 40);
    EXPECT_EQ(dp->percent_base, 100);
    hud->set_dp(30, true);
    step();
    // The base is 100, not the maximum of 40, so 30 DP reads 30 and not 75.
    EXPECT_EQ(number_of(*dp->percentage), 30);
}

TEST_F(UnitPanelTest, ADeviltryMaximumOf2GivesOneEmptyLayerAndDividesNothing)
{
    write_deviltry({1, 2});
    EXPECT_EQ(party_gauge_maximum(), 2);
    auto hud = party_hud(1000.0);
    auto dp = hud->dp.lock();
    ASSERT_TRUE(dp);
    EXPECT_EQ(dp->maximum, 2);
    EXPECT_EQ(dp->capacity, 0);
    // 5 lies above the maximum and must behave as 2.
    for (std::int32_t value : {0, 1, 2, 5}) {
        SCOPED_TRACE(value);
        hud->set_dp(value, true);
        step();
        EXPECT_EQ(dp->extra_layers(std::min(value, 2)), 0);
        EXPECT_EQ(dp->layers[0].frame->alpha(), 1.0);
        EXPECT_EQ(dp->layers[1].frame->alpha(), 0.0);
        EXPECT_EQ(dp->layers[2].frame->alpha(), 0.0);
        EXPECT_EQ(number_of(*dp->percentage), std::min(value, 2));
    }
}

} // namespace
