// What the test drivers ask of the live effects: the watch on the next effect and the hidden passes.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/effect.h"
#include "effect_engine/effect_host_link.h"
#include "effect_engine/effect_probe.h"
#include "effect_spawn/spawn_effect.h"
#include "graphics/effect_host.h"
#include "tests/support/log_capture.h"

#include <cwchar>
#include <string>

using effect_test::EffectTest;
using effect_test::probe_effect_t;

namespace {

using EffectProbe = EffectTest;

// One frame of the host: update, the draw pass of group 0, then the frame's end for the watch.
bool frame(unsigned frames)
{
    UpdateEffects(1.0 / 30.0);
    DrawEffects(0, -1);
    return WatchedEffectDrawnFrames(frames);
}

TEST_F(EffectProbe, TheWatchCountsTheFramesOfTheNextEffectOnly)
{
    auto* old = new probe_effect_t(0, kEffectMaskAll, 1);
    WatchNextEffect();
    EXPECT_FALSE(frame(2)) << "an effect live before the watch is not the next one";
    EXPECT_FALSE(frame(2));
    auto* next = new probe_effect_t(0, kEffectMaskAll, 1);
    EXPECT_FALSE(frame(2));
    EXPECT_TRUE(frame(2)) << "drawn in its second frame";
    EXPECT_FALSE(frame(2)) << "told once";
    EXPECT_EQ(next->draws, 3);
    EXPECT_EQ(old->draws, 5);
    StopEffectWatch();
}

TEST_F(EffectProbe, AnEffectThatEndsEarlyHandsTheWatchToTheNextOne)
{
    WatchNextEffect();
    auto* brief = new probe_effect_t(0, kEffectMaskAll, 1);
    EXPECT_FALSE(frame(3));
    delete brief;
    auto* lasting = new probe_effect_t(0, kEffectMaskAll, 1);
    EXPECT_FALSE(frame(3));
    EXPECT_FALSE(frame(3));
    EXPECT_TRUE(frame(3)) << "three frames of the effect that lasted";
    EXPECT_EQ(lasting->draws, 3);
    StopEffectWatch();
}

// An effect that stands at a point of the field, as a damage number does.
class placed_effect_t : public probe_effect_t {
public:
    using probe_effect_t::probe_effect_t;
    bool WorldPoint(float* out) const override
    {
        out[0] = 1.0f, out[1] = 2.0f, out[2] = 3.0f;
        return true;
    }
};

TEST_F(EffectProbe, AWatchForPlacedEffectsPassesOverTheOthers)
{
    WatchNextEffect(true);
    auto* swing = new probe_effect_t(0, kEffectMaskAll, 1);
    EXPECT_FALSE(frame(2));
    EXPECT_FALSE(frame(2)) << "an effect at no point of the field is not watched";
    auto* number = new placed_effect_t(0, kEffectMaskAll, 1);
    EXPECT_FALSE(frame(2));
    EXPECT_TRUE(frame(2)) << "the placed effect drawn in its second frame";
    EXPECT_EQ(number->draws, 2);
    EXPECT_EQ(swing->draws, 4);
    StopEffectWatch();
}

TEST_F(EffectProbe, AnUpdateOnlyEffectCountsTheFramesItRuns)
{
    WatchNextEffect();
    new probe_effect_t(kEffectUpdateOnlyGroup, kEffectMaskAll, 1);
    EXPECT_FALSE(frame(2));
    EXPECT_TRUE(frame(2));
    StopEffectWatch();
}

// A damage number as the battle asks for one: the pop-up ends in its first update, and what the
// player sees are the digits it hands to the overlay billboards.
class damage_number_t {
public:
    static constexpr float kAt[3] = {0.0f, 2.0f, 0.0f};

    explicit damage_number_t(float number)
    {
        EffectSpawnRequest request;
        request.id = 712;
        request.position[0] = kAt[0], request.position[1] = kAt[1], request.position[2] = kAt[2];
        request.param1 = number;
        g_effectMask2Spawn = true;
        SpawnEffectById(request);
        g_effectMask2Spawn = false;
    }

    // One frame of the battle's 3D layer: update, the overlay pass, the frame's end for the watch.
    static bool frame(unsigned frames)
    {
        UpdateEffects(1.0 / 30.0);
        DrawEffects(8, -1);
        return WatchedEffectDrawnFrames(frames);
    }
};

TEST_F(EffectProbe, ADamageNumberIsListedByItsDigitsAtItsPoint)
{
    marovel::test::LogCapture log(L"effect_probe_number");
    damage_number_t number(25.0f);
    for (int i = 0; i < 4; ++i)
        damage_number_t::frame(1);
    EXPECT_EQ(LogLiveEffects(), 1u) << "the digits' manager alone: the pop-up has ended";
    const std::wstring text = log.text();
    const std::wstring mark = L"effect:   2 billboards of efEffect::CPopup group 8 screen ";
    const std::size_t at = text.find(mark);
    ASSERT_NE(at, std::wstring::npos) << "the digits are not listed as the pop-up's";
    int x = 0, y = 0;
    ASSERT_EQ(std::swscanf(text.c_str() + at + mark.size(), L"%d,%d", &x, &y), 2);
    EffectScreenPoint expected{};
    ASSERT_TRUE(EffectDrawContext().Project(damage_number_t::kAt, expected));
    EXPECT_NEAR(x, expected.x, 3.0f) << "the digits stand either side of the number's point";
    EXPECT_LT(y, expected.y) << "and have risen above it";
    EXPECT_GT(y, expected.y - 60.0f);
}

TEST_F(EffectProbe, AWatchForPlacedEffectsTakesADamageNumbersDigits)
{
    WatchNextEffect(true);
    auto* swing = new probe_effect_t(8, kEffectMaskAll, 1);  // an overlay at no point of the field
    EXPECT_FALSE(damage_number_t::frame(2));
    damage_number_t number(7.0f);
    EXPECT_FALSE(damage_number_t::frame(2)) << "the pop-up makes its digit in this frame";
    EXPECT_FALSE(damage_number_t::frame(2));
    EXPECT_TRUE(damage_number_t::frame(2)) << "the digit drawn in its second frame";
    EXPECT_EQ(swing->draws, 4);
    StopEffectWatch();
}

TEST_F(EffectProbe, HiddenPassesDrawNothingWhileTheEffectsGoOn)
{
    InstallEffectHost();
    const EffectHostOps* ops = GetEffectHostOps();
    ASSERT_NE(ops, nullptr);
    auto* e = new probe_effect_t(0, kEffectMaskAll, 1);
    ops->update(0.1, kEffectMaskAll, false);
    SetEffectPassesShown(false);
    ops->update(0.1, kEffectMaskAll, false);
    ops->draw(0, -1);
    EXPECT_EQ(e->draws, 0);
    EXPECT_EQ(e->steps.size(), 2u);
    SetEffectPassesShown(true);
    ops->draw(0, -1);
    EXPECT_EQ(e->draws, 1);
    RemoveEffectHost();
}

} // namespace
