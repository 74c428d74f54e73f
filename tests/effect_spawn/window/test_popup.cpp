// Battle pop-ups: digits placed along the screen's right, the sheet's cells, the camera factor,
// the jumping words and their echoes, and the ids that lead to them.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/draw_context.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual2/popup.h"

#include <climits>
#include <cmath>

namespace {

using namespace effect_test;

// Checks the battle pop-ups, which live for one update: the pop-up turns its number or word into
// billboards of group 8 and ends, so everything after that is read from the billboards. Digits are
// stored and made least significant first, and their cells are cut from a sheet of 320 by 192. The
// camera that look_from sets decides the direction of the row and the size, so it must be set
// before the pop-up's update.
class PopupTest : public EffectTest {};

// The height is not 0, so a position that lost its base height would show.
const float kAt[3] = {0.0f, 2.0f, 0.0f};

// Runs the one update a pop-up lives for and returns every live billboard of group 8, those of
// earlier pop-ups included. The popup pointer must not be used afterwards.
std::vector<CBillboard*> made_by(CEffect* popup)
{
    const std::int32_t slot = popup->m_slot;
    UpdateEffects(0);
    EXPECT_FALSE(still_registered(popup, slot)) << "a pop-up ends in its first update";
    return live_billboard_list(8);
}

void look_from(float x, float y, float z)
{
    EffectViewCamera camera = MakeEffectCamera({x, y, z}, {0, 0, 0}, 0.78539819f, 1280, 720, 1.0f, 1000.0f);
    // Looking straight down, the usual up vector would be parallel to the view and give no right
    // direction, so z serves as up.
    if (x == 0 && z == 0)
        camera.up = {0, 0, 1};
    SetEffectFallbackCamera(camera);
}

TEST_F(PopupTest, DigitsStandAlongTheScreensRightMostSignificantFirst)
{
    const auto digits = made_by(new efEffect::CPopup(kAt, 1234, 0, false));
    ASSERT_EQ(digits.size(), 4u);
    // The digits stand 1.12 apart and are centred on the position: 1.5 * 1.12 = 1.68 and 0.5 *
    // 1.12 = 0.56. The units digit comes first in the list and stands furthest right.
    const float offsets[4] = {1.68f, 0.56f, -0.56f, -1.68f};
    const int values[4] = {4, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
        const BillboardParams& p = digits[i]->m_params;
        EXPECT_NEAR(p.position[0], offsets[i], 1e-5f) << i;
        EXPECT_FLOAT_EQ(p.position[1], kAt[1]);
        EXPECT_NEAR(p.position[2], 0.0f, 1e-6f);
        // A cell is 32 wide and 40 high and is cut one texel in on each side. The digit 4 spans
        // 129 to 159 of 320, and row 0 spans 1 to 39 of 192.
        EXPECT_FLOAT_EQ(p.uv[0], (32.0f * values[i] + 1.0f) / 320.0f);
        EXPECT_FLOAT_EQ(p.uv[2], (32.0f * values[i] + 31.0f) / 320.0f);
        EXPECT_FLOAT_EQ(p.uv[1], 1.0f / 192.0f);
        EXPECT_FLOAT_EQ(p.uv[3], 39.0f / 192.0f);
        EXPECT_NEAR(p.size[0], 0.7812f, 1e-4f);
        EXPECT_NEAR(p.size[1], 0.9765f, 1e-4f);
        EXPECT_EQ(digits[i]->m_kind, 8);
        EXPECT_FALSE(digits[i]->m_zEnable);
        EXPECT_DOUBLE_EQ(digits[i]->m_lifetime, 0.7);
    }
}

TEST_F(PopupTest, ZeroNegativeAndTheLowestNumber)
{
    struct case_t {
        std::int32_t number;
        std::vector<int> digits;  // least significant first
    };
    // Zero still shows one digit, and the sign is dropped. INT_MIN is the edge case: its magnitude
    // 2147483648 does not fit a 32-bit signed integer, so its last digit must be 8 where INT_MAX
    // has 7.
    const case_t cases[] = {{0, {0}}, {-507, {7, 0, 5}}, {INT_MIN, {8, 4, 6, 3, 8, 4, 7, 4, 1, 2}},
                            {INT_MAX, {7, 4, 6, 3, 8, 4, 7, 4, 1, 2}}};
    for (const case_t& c : cases) {
        ResetEffectEngine();
        auto* popup = new efEffect::CPopup(kAt, c.number, 2, false);
        // The stored digits are read before made_by, because the pop-up ends in that call.
        ASSERT_EQ(popup->m_digitCount, c.digits.size()) << c.number;
        for (std::size_t i = 0; i < c.digits.size(); ++i)
            EXPECT_EQ(popup->m_digits[i], c.digits[i]) << c.number;
        const auto made = made_by(popup);
        ASSERT_EQ(made.size(), c.digits.size());
        EXPECT_FLOAT_EQ(made[0]->m_params.uv[1], 81.0f / 192.0f);
    }
}

TEST_F(PopupTest, TheLastRowIsShorterAndTheBigFormShrinksIntoPlace)
{
    auto made = made_by(new efEffect::CPopup(kAt, 5, 4, true));
    ASSERT_EQ(made.size(), 1u);
    // Row 4 starts at 160, and a full 40 would run to 200, past the sheet's 192, so the cell ends
    // at the edge instead.
    EXPECT_FLOAT_EQ(made[0]->m_params.uv[3], 1.0f);
    EXPECT_FLOAT_EQ(made[0]->m_params.position[1], kAt[1] + 0.75f * 1.5f);
    // The big form is 1.5 times the normal size and starts at three times that, 3.52 wide, then
    // shrinks to 1.17 by 0.14 s.
    EXPECT_NEAR(made[0]->m_params.size[0], 3.0f * 0.7812f * 1.5f, 1e-4f);
    UpdateEffects(0);          // the billboards' own first update
    UpdateEffects(0.7 * 0.2);  // a fifth of its life: in place
    EXPECT_NEAR(made[0]->m_current.size[0], 0.7812f * 1.5f, 1e-3f);
}

TEST_F(PopupTest, FarCamerasEnlargeEverything)
{
    look_from(0, 0, -80);
    auto made = made_by(new efEffect::CPopup(kAt, 7, 0, false));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0]->m_params.size[0], 2.0f * 0.7812f, 1e-4f);
    made = made_by(new efEffect::CPopup(kAt, 7, 0, true));
    // The first pop-up's digit is still alive, so the new one is the last in the list. Its factor
    // of 9 is 3 for the start, 1.5 for the big form and 2 for the distance.
    EXPECT_NEAR(made.back()->m_params.size[0], 3.0f * 3.0f * 0.7812f, 1e-3f);

    ResetEffectEngine();
    made = made_by(new efEffect::CPopup(kAt, efEffect::kPopupMiss));
    ASSERT_EQ(made.size(), 2u);  // the word and its echo
    // The word grows less with distance than the digits do: 2.625 from 80 away against 1.75 from
    // 40, a factor of 1.5. The echo is twice as wide as the word.
    EXPECT_FLOAT_EQ(made[0]->m_params.size[0], 5.25f / 2.0f);
    EXPECT_FLOAT_EQ(made[1]->m_params.size[0], 5.25f);
    EXPECT_FLOAT_EQ(made[1]->m_params.position[1], kAt[1] + 3.0f);  // where the word rests: L / 2

    look_from(0, 0, -40);
    ResetEffectEngine();
    made = made_by(new efEffect::CPopup(kAt, efEffect::kPopupMiss));
    EXPECT_FLOAT_EQ(made[0]->m_params.size[0], 1.75f);
}

TEST_F(PopupTest, ALevelUpHasTwoEchoesAndAMissOne)
{
    auto made = made_by(new efEffect::CPopup(kAt, efEffect::kPopupLevelUp));
    ASSERT_EQ(made.size(), 3u);
    EXPECT_DOUBLE_EQ(made[0]->m_lifetime, 1.2);
    // A negative elapsed time is a delay: the echoes wait 0.36 s and 0.46 s before their lives of
    // 0.5 s begin.
    EXPECT_NEAR(made[1]->m_elapsed, -0.36, 1e-12);
    EXPECT_NEAR(made[2]->m_elapsed, -0.46, 1e-12);
    EXPECT_EQ(made[1]->m_params.color, 0x28FFFFFFu);
    EXPECT_DOUBLE_EQ(made[1]->m_lifetime, 0.5);
    // The word jumps up by L and rests at L / 2.
    UpdateEffects(0);
    UpdateEffects(0.15);
    // Here L is 3. At 0.15 s the bounce is at its peak of 1, which gives 3.0; at 0.65 s it rests
    // at 0.5, which gives 1.5.
    EXPECT_NEAR(made[0]->m_current.position[1], kAt[1] + 3.0f, 1e-4f);
    UpdateEffects(0.5);
    EXPECT_NEAR(made[0]->m_current.position[1], kAt[1] + 1.5f, 1e-4f);
}

TEST_F(PopupTest, OtherKindsMakeNothingAndStillEnd)
{
    // The same kinds go through both constructors, the one for numbers and the one for words, and
    // each must end without touching the sheet.
    for (std::int32_t kind : {5, 9, -1, 12, INT_MIN}) {
        ResetEffectEngine();
        EXPECT_TRUE(made_by(new efEffect::CPopup(kAt, 12, kind, false)).empty()) << kind;
        ResetEffectEngine();
        EXPECT_TRUE(made_by(new efEffect::CPopup(kAt, kind)).empty()) << kind;
    }
}

TEST_F(PopupTest, AViewStraightDownLaysTheDigitsAlongX)
{
    look_from(0, 40, 0);
    const auto made = made_by(new efEffect::CPopup(kAt, 12, 0, false));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FLOAT_EQ(made[0]->m_params.position[0], 0.56f);
    EXPECT_FLOAT_EQ(made[1]->m_params.position[0], -0.56f);
    EXPECT_FLOAT_EQ(made[0]->m_params.position[2], 0.0f);
}

TEST_F(PopupTest, TheBounceRisesSinksAndRests)
{
    EXPECT_FLOAT_EQ(EasePopBounce(0.0), 0.0f);
    EXPECT_NEAR(EasePopBounce(0.15), 1.0f, 1e-6f);
    // The argument stays just under 0.3 to read the end of the first arc. The curve goes 0, 1 at
    // 0.15, 0.5 at 0.3, a second hop to 0.75 at 0.4, and holds 0.5 from 0.5 on.
    EXPECT_NEAR(EasePopBounce(0.2999999), 0.5f, 1e-5f);
    EXPECT_NEAR(EasePopBounce(0.4), 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(EasePopBounce(0.5), 0.5f);
    EXPECT_FLOAT_EQ(EasePopBounce(3.0), 0.5f);
    EXPECT_FLOAT_EQ(EaseRamp30(0.15), 0.5f);
    EXPECT_FLOAT_EQ(EaseRamp30(0.5), 1.0f);
    // Halfway through the 0.2 ramp the square gives 0.5 * 0.5 = 0.25; past the end the value stays
    // at 1.
    EXPECT_FLOAT_EQ(EaseSquareRamp20(0.1), 0.25f);
    EXPECT_FLOAT_EQ(EaseSquareRamp20(0.3), 1.0f);
}

TEST_F(PopupTest, IdsReadTheNumberAndTheBigFlagFromTheRequest)
{
    struct case_t {
        int id;
        float number, flag;
        std::uint32_t digits;
        float top;  // of the sheet row
    };
    // The top texel is 40 * row + 1, so ids 712 to 716 use rows 0 to 4, 710 shares row 0 and 711
    // shares row 3. Converting NaN or 1e30 straight to an integer is undefined in C++: NaN must
    // come out as a single digit and both huge values as ten.
    const case_t cases[] = {{712, 1234.0f, 0.0f, 4, 1.0f}, {713, -56.0f, 1.0f, 2, 41.0f},
                            {716, std::nanf(""), 0.0f, 1, 161.0f}, {715, 1e30f, 0.0f, 10, 121.0f},
                            {711, -1e30f, 0.0f, 10, 121.0f}, {714, 9.0f, 0.0f, 1, 81.0f}, {710, 3.0f, 0.0f, 1, 1.0f}};
    for (const case_t& c : cases) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = c.id;
        r.param1 = c.number;
        r.param2 = c.flag;
        // The call returns null although it makes a pop-up, so the test has to find the pop-up
        // among the registered effects.
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        auto* popup = first_effect<efEffect::CPopup>();
        ASSERT_NE(popup, nullptr) << c.id;
        EXPECT_EQ(popup->m_digitCount, c.digits) << c.id;
        EXPECT_EQ(popup->m_big, c.flag != 0.0f) << c.id;
        UpdateEffects(0);
        ASSERT_EQ(live_billboards(8), c.digits) << c.id;
        EXPECT_FLOAT_EQ(live_billboard_list(8)[0]->m_params.uv[1], c.top / 192.0f) << c.id;
    }
    for (int id : {708, 709}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = id;
        SpawnEffectById(r);
        UpdateEffects(0);
        EXPECT_EQ(live_billboards(8), id == 708 ? 2u : 3u);
    }
}

} // namespace
