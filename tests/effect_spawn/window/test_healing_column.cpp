// The area heal, the healing columns and rain, and the petal falls.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/healing.h"
#include "effect/visual2/healing_column.h"
#include "effect/visual2/petal.h"

#include <cmath>
#include <cstring>

namespace {

using namespace effect_test;

// Checks the area heal, the columns and rain, and the petal falls, either on objects built
// directly or through SpawnEffectById, which returns null for these ids so that the effect has to
// be looked up afterwards. Pieces are recognised by their time scale, by their place in the live
// list or by the manager they sit in. Petals are placed at random, so their tests check ranges,
// while the tween functions are called directly with fixed numbers for exact results.
class HealingColumnTest : public EffectTest {};

// Off the origin in x and z, so a piece placed around the world's centre and not around the effect
// would be noticed.
const float kAt[3] = {1.0f, 0.0f, 2.0f};

// The column's crosses are the billboards running at one and a half times the frame clock.
int crosses()
{
    int n = 0;
    // 1.5 is exact in binary, so comparing it for equality is reliable.
    for (CBillboard* b : live_billboard_list(5))
        n += b->m_timeScale == 1.5 ? 1 : 0;
    return n;
}

TEST_F(HealingColumnTest, AHalfSecondStepMakesAHundredAndFiftyCrossesTheFlashAndSixPairs)
{
    // The fourth argument asks for 99, yet six pairs are expected below.
    auto* heal = new efEffect::CAreaHealing(kAt, 1.0f, 0xFF00FF00u, 99, 2.0f, 3.0f, 4.0f);
    const std::int32_t slot = heal->m_slot;
    EXPECT_TRUE(played(L"ef071"));
    UpdateEffects(0);
    // An update of no length passes no tick, so no cross may exist yet.
    EXPECT_EQ(crosses(), 0);
    UpdateEffects(0.5);
    EXPECT_EQ(crosses(), 150);
    EXPECT_TRUE(played(L"ef112"));
    EXPECT_FALSE(still_registered(heal, slot));
    // The flash and the six pairs, each a cross and a circle.
    EXPECT_EQ(static_cast<int>(live_billboards(5)) - crosses(), 2 + 6 * 2 * 2);
    for (CBillboard* b : live_billboard_list(5))
        if (b->m_timeScale == 1.5) {
            EXPECT_EQ(b->m_params.color, 0x006464C8u);  // its own blue whatever the colour asked
            // Only x and z count towards the radius of 3. The small allowance covers rounding for
            // a cross on the rim.
            const float dx = b->m_params.position[0] - kAt[0], dz = b->m_params.position[2] - kAt[2];
            EXPECT_LE(std::sqrt(dx * dx + dz * dz), 3.0f + 1e-4f);
            EXPECT_LE(b->m_params.position[1], 2.0f + 1e-4f);
        }
}

TEST_F(HealingColumnTest, CrossSizeGrowsWithTheRadiusBeyondThree)
{
    struct case_t {
        float radius, factor;
    };
    // Up to a radius of 3 the size stays as given; at 9 it doubles, so 0.5 becomes 1.
    for (const case_t c : {case_t{1.0f, 1.0f}, case_t{3.0f, 1.0f}, case_t{9.0f, 2.0f}}) {
        auto* heal = new efEffect::CAreaHealing(kAt, 0.5f, 0, 0, 0.0f, c.radius, 1.0f);
        EXPECT_FLOAT_EQ(heal->m_crossSize, 0.5f * c.factor) << c.radius;
    }
}

TEST_F(HealingColumnTest, NoFlashSizeOnlySoundsAndAlphaZeroHidesLaterCrosses)
{
    auto* heal = new efEffect::CAreaHealing(kAt, 1.0f, 0, 0, 0.0f, 2.0f, 2.0f);
    const std::int32_t slot = heal->m_slot;
    // Unlike CHealing, the area heal is not ended by this: it is still registered at 0.15 s, and
    // its crosses are made with an alpha of 0.
    heal->SetAlpha(0);
    UpdateEffects(0);
    UpdateEffects(0.1);
    ASSERT_GT(crosses(), 0);
    UpdateEffects(0.05);
    EXPECT_TRUE(still_registered(heal, slot));
    for (CBillboard* b : live_billboard_list(5))
        EXPECT_EQ(b->m_current.color >> 24, 0u);
    // Brings the clock to 0.55 s, past the flash. With a flash size of 0 the other sound plays.
    UpdateEffects(0.4);
    EXPECT_TRUE(played(L"ef108"));
    EXPECT_FALSE(played(L"ef112"));
}

TEST_F(HealingColumnTest, ColumnIdsTakeTheirColoursAndTheHeightFromParamOne)
{
    struct case_t {
        int id;
        std::uint32_t colour;
    };
    for (const case_t c : {case_t{20, 0x6464C8u}, case_t{24, 0xA050F0u}, case_t{626, 0xA050F0u}}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = c.id;
        r.scale = 2.0f;
        // For these ids param1 sets the height and the scale sets the radius, so 5 and 2 have to
        // arrive in different fields.
        r.param1 = 5.0f;
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        auto* column = first_effect<efEffect::CHealing>();
        ASSERT_NE(column, nullptr) << c.id;
        EXPECT_EQ(column->m_colour, c.colour);
        EXPECT_FLOAT_EQ(column->m_height, 5.0f);
        EXPECT_FLOAT_EQ(column->m_radius, 2.0f);
    }
}

TEST_F(HealingColumnTest, TheRainFallsBeforeAVioletColumn)
{
    SpawnHealingRain(kAt, 2.0f, 3.0f);
    EXPECT_EQ(count_effects<efEffect::CHealing>(), 1);
    const auto pieces = live_billboard_list(5);
    ASSERT_EQ(pieces.size(), 80u);
    // The cast has to succeed, as the axis flags belong to the primitive. This piece starts 39 x
    // 0.02 = 0.78 s late.
    auto* streak = dynamic_cast<CPrimitive*>(pieces[39]);
    ASSERT_NE(streak, nullptr);
    EXPECT_NEAR(streak->m_elapsed, -0.78, 1e-12);
    EXPECT_TRUE(streak->m_alignToAxis);
    EXPECT_TRUE(streak->m_faceCamera);
    // The streaks start at 1.4 times the height of 3 or above, so 4.2 is the lowest start allowed.
    EXPECT_GE(streak->m_params.position[1], 1.4f * 3.0f - 1e-4f);
    EXPECT_FALSE(pieces[79]->m_zEnable);
}

class PetalTest : public EffectTest {};

TEST_F(PetalTest, ACountOfZeroStillMakesOnePetal)
{
    // Neither zero nor a negative count suppresses the fall: one petal appears and the fall ends
    // within the first 0.02 s.
    for (int count : {0, -5}) {
        ResetEffectEngine();
        auto* fall = new efEffect::CSakura(L"sakura", kAt, 0xD2FFFFFFu, 3.0f, count, 0.0f, 2, true, 1.0, 0.0, 0.5f);
        const std::int32_t slot = fall->m_slot;
        UpdateEffects(0);
        UpdateEffects(0.02);
        EXPECT_EQ(live_billboards(2), 1u) << count;
        EXPECT_FALSE(still_registered(fall, slot));
    }
}

TEST_F(PetalTest, TenPetalsATickUntilTheCount)
{
    auto* fall = new efEffect::CSakura(L"maple", kAt, 0xE1FFFFFFu, 3.0f, 45, -1.0f, 5, false, 1.0, 0.0, 0.5f);
    const std::int32_t slot = fall->m_slot;
    UpdateEffects(0);
    // Ten petals for each tick of 0.01 s make 30. The extra half tick keeps rounding from losing
    // the third one.
    UpdateEffects(0.035);  // three ticks
    EXPECT_EQ(live_billboards(5), 30u);
    // Six ticks would make 60 petals, so the count of 45 has to stop the fall inside the fifth
    // tick and not at its end.
    UpdateEffects(0.03);   // three more, but the count ends it in the middle
    EXPECT_EQ(live_billboards(5), 45u);
    EXPECT_FALSE(still_registered(fall, slot));
}

TEST_F(PetalTest, PetalsBurstLevelOrUpwardOneUnitFromTheCentreAndEndOnTheGround)
{
    new efEffect::CSakura(L"sakura", kAt, 0xD2FFFFFFu, 4.0f, 30, -3.0f, 2, false, 1.0, 0.0, 0.5f);
    UpdateEffects(0);
    UpdateEffects(0.035);
    for (CBillboard* b : live_billboard_list(2)) {
        const float* s = b->m_params.position;
        const float d[3] = {s[0] - kAt[0], s[1] - kAt[1], s[2] - kAt[2]};
        // Each petal starts on a sphere of radius 1 around the centre; the check below limits it
        // to the upper half.
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0f, 1e-5f);
        EXPECT_GE(d[1], 0.0f);
        // The size varies by a quarter around 0.5, from 0.375 to 0.625, and the lifetime below by
        // a tenth around 1 s.
        EXPECT_GE(b->m_params.size[0], 0.375f - 1e-6f);
        EXPECT_LE(b->m_params.size[0], 0.625f + 1e-6f);
        // The ground height passed to the constructor, -3, is where the fall has to end.
        EXPECT_FLOAT_EQ(b->m_tweens[kTweenPosition].p2[1], -3.0f);
        // The number shifts the sway in hundredths, as the settling test below shows with 25 for
        // 0.25, so 0 to 99 covers one whole unit.
        EXPECT_GE(b->m_tweens[kTweenPosition].number, 0);
        EXPECT_LT(b->m_tweens[kTweenPosition].number, 100);
        EXPECT_GE(b->m_lifetime, 0.9);
        EXPECT_LE(b->m_lifetime, 1.1);
    }
}

TEST_F(PetalTest, ASettlingPetalRestsAtItsEndPointWithTheSwayFrozen)
{
    TweenSlot slot;
    const float burst[3] = {1, 2, 3}, end[3] = {4, 0, 6};
    slot.Set(TweenPetalSettle, nullptr, burst, 3, end, 3);
    // Gives a sway offset of 0.25, used in the expected values below.
    slot.number = 25;
    const float start[3] = {0, 0, 0};
    float out[3];
    TweenPetalSettle(out, start, 0.6, 1.0, slot);
    // The sway is added to the end point: 4 + 0.3 x sin(4 x 0.85) = 4 + 0.3 x sin(3.4), about
    // 3.923.
    EXPECT_FLOAT_EQ(out[0], static_cast<float>(4.0 + 0.3 * std::sin(4.0 * (0.25 + 0.6))));
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    TweenPetalSettle(out, start, 0.9, 1.0, slot);
    // At 0.9 the expected value still uses 0.6, so the petal lies still from then on and does not
    // go on swaying on the ground.
    EXPECT_FLOAT_EQ(out[0], static_cast<float>(4.0 + 0.3 * std::sin(4.0 * (0.25 + 0.6))));
    // Falling petals reach the burst point at a quarter and the ground at the end.
    TweenPetalFall(out, start, 0.25, 1.0, slot);
    // 2 is the height of the burst point, and the 6 checked below is the z of the end point.
    EXPECT_NEAR(out[1], 2.0f, 1e-6f);
    TweenPetalFall(out, start, 1.0, 1.0, slot);
    EXPECT_NEAR(out[2], 6.0f, 1e-6f);

    TweenSlot flip;
    // The first point holds the starting angle 0 and the flat width 0.5; the second holds 0.3 and
    // 2.0, the phase and the turn.
    const float flat[2] = {0.0f, 0.5f}, turn[2] = {0.3f, 2.0f};
    flip.Set(TweenPetalFlipSettle, EaseLinear, flat, 2, turn, 2);
    const float size[2] = {0.5f, 0.5f};
    float got[2];
    // Once settled, the petal lies flat at its full width of 0.5.
    TweenPetalFlipSettle(got, size, 0.6, 1.0, flip);
    EXPECT_FLOAT_EQ(got[0], 0.5f);
    EXPECT_FLOAT_EQ(got[1], 0.5f);
    TweenPetalFlipSettle(got, size, 0.1, 1.0, flip);
    // Early on only the phase counts: 0.5 x (1 - sin 0.3) is about 0.352. Flipping narrows the
    // width alone, so the height stays 0.5.
    EXPECT_FLOAT_EQ(got[0], static_cast<float>(0.5 * (1.0 - std::fabs(std::sin(0.3f)))));
    EXPECT_FLOAT_EQ(got[1], 0.5f);
    TweenFlutter(got, size, 1.0, 1.0, flip);
    // At the end the whole turn has been added: sin(2.3) is about 0.746, which leaves a width of
    // about 0.127.
    EXPECT_FLOAT_EQ(got[0], static_cast<float>(0.5 * (1.0 - std::fabs(std::sin(0.3 + 2.0)))));
}

TEST_F(PetalTest, PetalIdsTakeTheirTextureLifetimeScaleAndDelay)
{
    struct case_t {
        int id;
        float p2, p3;
        double scale;
        const wchar_t* texture;
        float size;
    };
    // A p2 of 0 selects the default lifetime scale of 2, while 0.5 and 1.5 are taken as given. p3
    // is a delay, so 0.25 has to appear as an elapsed time of -0.25.
    const case_t cases[] = {{722, 0.0f, 0.0f, 2.0, L"sakura", 0.5f}, {722, 0.5f, 0.25f, 0.5, L"sakura", 0.5f},
                            {723, 0.0f, 0.0f, 2.0, L"maple", 0.8f}, {724, 0.0f, 0.0f, 2.0, L"ginkgo", 0.7f},
                            {725, 1.5f, 0.0f, 1.5, L"plume", 0.8f}};
    for (const case_t& c : cases) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = c.id;
        // sizeof gives all three floats because kAt is an array here; for a pointer it would give
        // the pointer's size.
        std::memcpy(r.position, kAt, sizeof kAt);
        r.scale = 2.0f;
        r.param1 = c.p2;
        r.param2 = c.p3;
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        auto* fall = first_effect<efEffect::CSakura>();
        ASSERT_NE(fall, nullptr);
        EXPECT_DOUBLE_EQ(fall->m_lifetimeScale, c.scale) << c.id;
        EXPECT_EQ(fall->m_texture, c.texture);
        // The texture's own petal size is multiplied by the request's scale of 2, so 0.5 becomes
        // 1.
        EXPECT_FLOAT_EQ(fall->m_petalSize, c.size * 2.0f);
        EXPECT_FLOAT_EQ(fall->m_centre[1], 4.0f);
        EXPECT_EQ(fall->m_count, 120);
        EXPECT_TRUE(fall->m_settle);
        EXPECT_DOUBLE_EQ(fall->m_elapsed, -static_cast<double>(c.p3));
    }
}

TEST_F(PetalTest, LeafHealsWithASmallScaleMakeOnePetalAFall)
{
    for (int id : {396, 397}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = id;
        // So small a scale brings the petal count down to 0, which still leaves one petal per
        // fall, as the zero count test shows.
        r.scale = 0.05f;
        r.param1 = 3.0f;
        SpawnEffectById(r);
        // 396 starts two falls and 397 three.
        EXPECT_EQ(count_effects<efEffect::CSakura>(), id == 396 ? 2 : 3);
        EXPECT_EQ(first_effect<efEffect::CSakura>()->m_count, 0);
        // The sum accepts either healing class, but there has to be exactly one of them.
        EXPECT_EQ(count_effects<efEffect::CHealing>() + count_effects<efEffect::CAreaHealing>(), 1);
        // Forty steps of 0.02 s make 0.8 s, after which no fall may be left.
        for (int i = 0; i < 40; ++i)
            UpdateEffects(0.02);
        EXPECT_EQ(count_effects<efEffect::CSakura>(), 0);
    }
}

} // namespace
