// The white screen flash: its phases at a fixed step, the instant speed, several at once, and a
// paused core.
#include "actor_test_support.h"

#include "battle_view/actor/flash.h"
#include "ui/widget/primitives.h"

using namespace actor_test;

TEST_F(ActorTest, FlashFadesInHoldsAndFadesOut)
{
    auto flash = start_screen_flash(*core_, flash_fast, 0.3);
    std::weak_ptr<tovel::widget::solid_box_t> box = flash->box;
    EXPECT_EQ(flash->box->order, 2147483644);
    EXPECT_FLOAT_EQ(flash->box->sub_order, 1.0f);
    const tovel::widget::rect_t full{0.0f, 0.0f, 1280.0f, 720.0f};
    EXPECT_TRUE(flash->box->rect() == full);
    EXPECT_EQ(flash->box->color(), 0xFFFFFFFFu);
    const double dt = 1.0 / 64;
    step(dt);
    EXPECT_DOUBLE_EQ(flash->box->alpha(), 0.0); // the first step only enters the fade-in
    double peak = 0.0;
    int opaque_steps = 0;
    for (int i = 0; i < 7; ++i) {
        step(dt);
        peak = std::max(peak, flash->box->alpha());
    }
    EXPECT_DOUBLE_EQ(peak, 1.0);
    std::weak_ptr<white_t> weak = flash;
    flash.reset();
    for (int i = 0; i < 200 && !weak.expired(); ++i) {
        step(dt);
        if (auto live = weak.lock(); live && live->box->alpha() == 1.0)
            ++opaque_steps;
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(box.expired());
    EXPECT_GE(opaque_steps, 5);
}

TEST_F(ActorTest, InstantFlashIsWhiteAtOnce)
{
    auto flash = start_screen_flash(*core_, flash_instant, 0.5);
    step(1.0 / 60);
    EXPECT_DOUBLE_EQ(flash->box->alpha(), 1.0);
    step(0.25);
    EXPECT_NEAR(flash->box->alpha(), 0.5, 1e-9);
}

TEST_F(ActorTest, FlashWithoutFadeOutVanishesWhenTheHoldEnds)
{
    std::weak_ptr<white_t> weak = start_screen_flash(*core_, flash_instant, 0.0);
    step(1.0 / 60);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ActorTest, TwoFlashesStackAtTheSameOrder)
{
    auto a = start_screen_flash(*core_, flash_slow, 0.3);
    auto b = start_screen_flash(*core_, flash_slow, 0.3);
    EXPECT_NE(a->box, b->box);
    EXPECT_EQ(a->box->order, b->box->order);
}

TEST_F(ActorTest, PausedCoreHoldsTheFlash)
{
    auto flash = start_screen_flash(*core_, flash_fast, 0.3);
    step(1.0 / 60, false);
    EXPECT_EQ(flash->phase, 0);
    step(1.0 / 60);
    EXPECT_EQ(flash->phase, 1);
}

TEST(ProgramRandom, XorshiftAndFloatDraws)
{
    const xorshift128_t saved = xorshift128_state;
    xorshift128_state = {1, 2, 3, 4};
    EXPECT_EQ(xorshift128_next(), 2061u);
    EXPECT_EQ(xorshift128_state.x, 2u);
    EXPECT_EQ(xorshift128_state.w, 2061u);
    EXPECT_FLOAT_EQ(rand_range_float(2.0f, 2.0f), 2.0f);
    xorshift128_state = saved;
}

TEST(OrbitVector, TurnsByPitchThenYaw)
{
    const auto a = tovel::graphic::orbit_vector(0.0f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(a.z, 10.0f);
    const auto b = tovel::graphic::orbit_vector(1.5707964f, 0.0f, 10.0f);
    EXPECT_NEAR(b.x, 10.0f, 1e-4);
    EXPECT_NEAR(b.z, 0.0f, 1e-4);
    const auto c = tovel::graphic::orbit_vector(0.0f, 1.5707964f, 10.0f);
    EXPECT_NEAR(c.y, -10.0f, 1e-4);
}
