// The miasma fog's easing and clamping, the loss overlay's fades and hide tokens, and the dark
// overlay's timing, keys and field lighting.
#include <cmath>
#include <limits>

#include "hud_test_support.h"

namespace {

using namespace hud_test;

class OverlayTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The hide tokens live outside the hud, so they are reset before and after each test. One
        // left over would make hud_hidden() true in the next test.
        reset_hud_hide_tokens();
        hud = std::make_unique<hud_t>(core());
        hud->dark_field.layer = &layer_.implementation();
        // The loaded and the live ambient start equal, so a live value of 0xFF808040 later means
        // that the colour has been restored.
        layer_.implementation().scene.env_loaded.ambient = 0xFF808040u;
        layer_.implementation().scene.env.ambient = 0xFF808040u;
        // Every light starts off, so lights_on() counts just what the dark overlay switches on.
        for (auto& e : layer_.implementation().scene.env.lightEnable)
            e = 0;
    }
    void TearDown() override
    {
        // The hud was built on the core and points into the layer, so it goes before the base
        // fixture takes its own parts down.
        hud.reset();
        reset_hud_hide_tokens();
        HudTest::TearDown();
    }
    std::uint32_t ambient() { return layer_.implementation().scene.env.ambient; }
    int lights_on()
    {
        int n = 0;
        for (int e : layer_.implementation().scene.env.lightEnable)
            n += e != 0;
        return n;
    }
    std::unique_ptr<hud_t> hud;
};

TEST_F(OverlayTest, MiasmaLevelsClampToTheTable)
{
    struct case_t {
        std::int32_t levels;
        std::uint32_t level;
        std::int32_t target;
    } cases[] = {
        {0, 2, 25}, {1, 2, 25}, {3, 1, 127}, {3, 2, 255}, {3, 7, 255}, {3, 0xFFFFFFFFu, 255},
    };
    for (const auto& c : cases) {
        write_config({{53, c.levels}}, {{55, 0.1f}, {58, 0.5f}, {61, 1.0f}});
        auto fog = std::make_shared<miasma_t>(core());
        fog->set_level(c.level, true);
        EXPECT_EQ(fog->opacity.target, c.target) << c.levels << " levels, level " << c.level;
        EXPECT_EQ(fog->image->alpha(), double(c.target) / 255.0);
    }
}

TEST_F(OverlayTest, MiasmaEasesFromZeroAndSettlesAtFullOpacity)
{
    write_config({{53, 3}}, {{55, 0.0f}, {58, 0.5f}, {61, 1.0f}});
    hud->set_miasma(2, false);
    auto fog = hud->miasma.lock();
    ASSERT_TRUE(fog);
    EXPECT_EQ(fog->image->alpha(), 0.0) << "eases from the constructor's 0";
    EXPECT_EQ(fog->image->order, 3);
    step();
    const double first = fog->opacity.shown;
    // The step is distance to the power 0.75, times 0.2 x 15 per second. From 0 to 255 that is
    // about 63.8 x 0.05 = 3.19 in the first frame.
    EXPECT_NEAR(first, std::pow(255.0, 0.75) * 0.2 * 15.0 / 60.0, 1e-9);
    // The easing slows down near its target but needs roughly 5.3 s for the whole way, so 20 s
    // leaves ample room.
    steps(60 * 20);
    EXPECT_EQ(fog->image->alpha(), 1.0);
    EXPECT_FALSE(fog->changing);
    hud->set_miasma(0, true);
    EXPECT_EQ(fog->image->alpha(), 0.0) << "immediate shows on the same frame";
    EXPECT_EQ(hud->miasma.lock(), fog) << "one fog per battle";
}

TEST_F(OverlayTest, LossHideAndShowInOneFrameEndsAtFullAlphaAndGoes)
{
    hud->setup_panels(1, 1, {50, 2, 10, 0}, {100, 4, 100, 0}, 3);
    // No frame passes between hiding and showing, so the alpha has not left 1. The overlay must
    // still exist after both calls and end itself on the next step.
    hud->show_loss(true, false);
    hud->show_loss(false, false);
    std::weak_ptr<loss_t> loss = hud->loss;
    ASSERT_FALSE(loss.expired());
    step();
    EXPECT_TRUE(loss.expired());
    EXPECT_EQ(hud->pc->alpha, 1.0);
    EXPECT_FALSE(hud_hidden());
}

TEST_F(OverlayTest, ImmediateHideIsAlmostZeroAtOnceAndZeroNextFrame)
{
    hud->setup_panels(1, 1, {50, 2, 10, 0}, {100, 4, 100, 0}, 3);
    std::weak_ptr<void> held;
    // The hook gets a weak token and the test stores it weakly, so holding it here cannot prolong
    // the hiding.
    hud->hold_footers = [&held](const std::weak_ptr<void>& token) { held = token; };
    hud->show_loss(true, true);
    // The smallest positive double is practically invisible yet not zero. The true zero is reached
    // on the next frame. Texts and numbers take this alpha at once, while the frame keeps 1.
    EXPECT_EQ(hud->pc->alpha, std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(hud->pc->current_text->alpha(), hud->pc->alpha);
    EXPECT_EQ(hud->mp->number->alpha(), hud->pc->alpha);
    EXPECT_EQ(hud->pc->frame->alpha(), 1.0) << "frames keep theirs";
    EXPECT_TRUE(hud_hidden());
    EXPECT_FALSE(held.expired()) << "the footers are held while hidden";
    step();
    EXPECT_EQ(hud->pc->alpha, 0.0);
    hud->show_loss(false, false);
    steps(40);
    EXPECT_EQ(hud->pc->alpha, 1.0);
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(hud->loss.expired());
}

TEST_F(OverlayTest, ANewDpPanelTakesTheFadingAlpha)
{
    hud->dp_maximum = 30;
    hud->show_loss(true, false);
    steps(10);
    const double alpha = hud->loss.lock()->alpha;
    // The valet is added in the middle of the fade, so its panel has to join at the overlay's
    // alpha instead of appearing opaque.
    hud->add_valet(5, 1, true, 10, 10);
    step();
    ASSERT_TRUE(hud->dp.lock());
    EXPECT_LT(hud->dp.lock()->alpha, 1.0);
    // The fade moves on during the extra step, so the alpha read before it is an upper bound and
    // not an exact value.
    EXPECT_LE(hud->dp.lock()->alpha, alpha);
}

TEST_F(OverlayTest, DarkFadesInHoldsAndFadesOut)
{
    hud->set_dark(0.5f, 1);
    auto dark = hud->dark.lock();
    ASSERT_TRUE(dark);
    // The fade-in takes 0.75 s, which is 45 frames. The extra frame leaves room for a sum of
    // sixtieths that falls just short.
    steps(45); // 0.75 s
    steps(1);
    EXPECT_EQ(dark->state, dark_t::holding);
    EXPECT_EQ(dark->level, 0.5);
    // 0x80 becomes 0x40 and 0x40 becomes 0x20, while the alpha byte stays 0xFF.
    EXPECT_EQ(ambient(), 0xFF404020u) << "base x (1 - 0.5), rounded";
    EXPECT_EQ(lights_on(), 1);
    EXPECT_TRUE(hud->dark_light_state().active);
    const auto& light = layer_.implementation().scene.env.lights[dark->light_index];
    // The diffuse colour is minus the level, so this directional light takes brightness away from
    // what it reaches.
    EXPECT_EQ(light.Diffuse.r, -0.5f);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    // Another second of holding must give the same colour, which fails if each frame dims the
    // previous result instead of the base.
    steps(60);
    EXPECT_EQ(ambient(), 0xFF404020u) << "the colour never compounds";
    hud->set_dark(0.0f, 1);
    // The strong pointer is dropped so that the overlay can expire once its fade-out is over.
    std::weak_ptr<dark_t> weak = dark;
    dark.reset();
    steps(30);
    EXPECT_LT(weak.lock()->level, 0.5);
    EXPECT_GT(weak.lock()->level, 0.0);
    steps(70);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(ambient(), 0xFF808040u);
    EXPECT_EQ(lights_on(), 0);
}

TEST_F(OverlayTest, TwoKeysTheHighestWinsAndErasingStartsTheLower)
{
    hud->set_dark(0.3f, 1);
    hud->set_dark(0.6f, 2);
    steps(60);
    // The level arrives as a float and is widened, so the comparison needs double(0.6f); the
    // literal 0.6 is a different double.
    EXPECT_EQ(hud->dark.lock()->target_level, double(0.6f));
    EXPECT_EQ(lights_on(), 1) << "one light however many darks";
    hud->set_dark(0.0f, 2);
    // Erasing the higher key makes the lower one current within the call, before a frame passes.
    // The light count must stay at one during the change.
    auto lower = hud->dark.lock();
    EXPECT_EQ(lower->target_level, double(0.3f));
    steps(10);
    EXPECT_EQ(lights_on(), 1);
    steps(200);
    EXPECT_EQ(lower->state, dark_t::holding);
    // 128 x 0.7 = 89.6 rounds to 90 (0x5A), and 64 x 0.7 = 44.8 rounds to 45 (0x2D). Cutting off
    // would give 0x59 and 0x2C.
    EXPECT_EQ(ambient(), 0xFF5A5A2Du) << "0x80 x 0.7 and 0x40 x 0.7, rounded";
}

TEST_F(OverlayTest, ReleasedWhileFadingInFadesOutFromWhereItWas)
{
    hud->set_dark(0.8f, 1);
    steps(9); // about a fifth of the fade-in
    auto dark = hud->dark.lock();
    const double reached = dark->level;
    hud->set_dark(0.0f, 1);
    step();
    // The fade-out starts from the level reached, so the picture must not first jump to the full
    // 0.8.
    EXPECT_LE(dark->level, reached);
}

TEST_F(OverlayTest, FactorZeroReleasesTheLightAndRestoresTheColour)
{
    hud->set_dark(0.5f, 1);
    steps(60);
    EXPECT_EQ(lights_on(), 1);
    // The key stays set; the factor alone makes the next step give back the light and the base
    // colour.
    hud->dark_field.factor = 0.0f;
    step();
    EXPECT_EQ(lights_on(), 0);
    EXPECT_EQ(ambient(), 0xFF808040u);
    EXPECT_FALSE(hud->dark_light_state().active);
}

// The relocater, the dark and the loss overlay outlive the holder: it lets go of them first, so
// they neither call it back nor light the field through it afterwards.
TEST_F(OverlayTest, OverlaysOutliveTheHudHolderQuietly)
{
    hud->add_valet(5, 1, false, 10, 10);
    hud->set_dark(0.5f, 1);
    hud->show_loss(true, false);
    steps(5);
    hud->request_relocation(false);
    auto relocater = hud->relocater.lock();
    auto loss = hud->loss.lock();
    auto dark = hud->dark.lock();
    ASSERT_TRUE(relocater);
    ASSERT_TRUE(loss);
    ASSERT_TRUE(dark);
    // Strong pointers keep the three overlays alive past the holder, so their cleared back
    // pointers can be read.
    hud.reset();
    EXPECT_EQ(relocater->owner, nullptr);
    EXPECT_EQ(loss->owner, nullptr);
    EXPECT_EQ(dark->field, nullptr);
    relocater.reset();
    loss.reset();
    dark.reset();
    // There is nothing to compare here: the remaining nodes just have to run on and finish without
    // reaching the destroyed holder.
    steps(200);
}

} // namespace
