// Effect lights on the device's free indices, their fade timeline, screen fades and field fades.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/effect_host_link.h"
#include "effect/visual/light_fade.h"
#include "graphics/effect_host.h"

namespace {

using effect_test::EffectTest;

class LightFadeTest : public EffectTest {
protected:
    const float at[3] = {0, 1, 0};
    const float white[4] = {1, 1, 1, 1};

    // CAutoLight runs the timeline and CLight holds the brightness and the device index. The tests
    // create the first and observe the second through it.
    efEffect::CLight* light_of(efEffect::CAutoLight* automatic) { return automatic->m_light; }
};

TEST_F(LightFadeTest, ALightTakesTheFirstFreeIndexAboveZero)
{
    // With 1 to 7 in use there is no index to give out, and the light stays at -1. It is not
    // dropped: the next ApplyEffectLights tries again and takes index 3 once that is free.
    for (DWORD i = 1; i < 8; ++i)
        device.light_enabled[i] = true;  // lit by the scene
    efEffect::CLight* light = light_of(CreateEffectLight(at, white, 2.0f, 0.05, 0.3, 0.2));
    ApplyEffectLights();
    EXPECT_EQ(light->m_deviceIndex, -1);
    device.light_enabled[3] = false;
    ApplyEffectLights();
    EXPECT_EQ(light->m_deviceIndex, 3);
    EXPECT_TRUE(device.light_enabled[3]);
    EXPECT_EQ(device.lights[3].Type, D3DLIGHT_POINT);
    // Releasing the effects must also switch the device light off and empty the list, or a later
    // frame would still be lit by an effect that is gone.
    ReleaseAllEffects();
    EXPECT_FALSE(device.light_enabled[3]);
    EXPECT_TRUE(g_effectLights.empty());
}

TEST_F(LightFadeTest, HostsHandTheLightsToTheDeviceInTheirBegin)
{
    InstallEffectHost();
    efEffect::CLight* light = light_of(CreateEffectLight(at, white, 2.0f, 0.05, 0.3, 0.2));
    // Nothing here calls ApplyEffectLights directly; the host's begin does it. All indices above 0
    // are free, so the light gets the lowest, 1, and removing the host switches it off again.
    GetEffectHostOps()->begin();
    EXPECT_EQ(light->m_deviceIndex, 1);
    EXPECT_TRUE(device.light_enabled[1]);
    RemoveEffectHost();
    EXPECT_FALSE(device.light_enabled[1]);
}

TEST_F(LightFadeTest, FadesInHoldsSwitchesAndFadesOut)
{
    // The last three numbers are the fade-in of 0.05, the hold of 0.3 and the fade-out of 0.2
    // seconds.
    efEffect::CAutoLight* automatic = CreateEffectLight(at, white, 2.0f, 0.05, 0.3, 0.2);
    efEffect::CLight* light = light_of(automatic);
    const std::int32_t slot = light->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.05);
    EXPECT_FLOAT_EQ(light->m_level, 1.0f);
    EXPECT_FLOAT_EQ(light->m_light.Range, 2.0f * 9.869605f);
    EXPECT_FLOAT_EQ(light->m_light.Attenuation1, 6.2831855f / 4.0f);
    // Five steps take the clock from 0.05 to 0.30, still inside the hold, which ends at 0.05 + 0.3
    // = 0.35.
    for (int i = 0; i < 5; ++i)
        UpdateEffects(0.05);
    EXPECT_FALSE(light->m_fadingOut);
    // 0.35: the switch, from full brightness; the light then takes this step of its fade-out.
    UpdateEffects(0.05);
    EXPECT_TRUE(light->m_fadingOut);
    // The light's own clock restarts at the switch and advances by 0.05 in the same update. Of a
    // fade-out of 0.2 that is a quarter, which leaves a level of 0.75.
    EXPECT_NEAR(light->m_elapsed, 0.05, 1e-9);
    EXPECT_NEAR(light->m_level, 0.75f, 1e-6f);
    UpdateEffects(0.1);
    EXPECT_EQ(g_effectSlots.entries[slot], light);
    // The fade-out clock goes from 0.15 to 0.25, past 0.2, so the light gives up its slot. The
    // pointer is compared but no longer followed.
    UpdateEffects(0.1);
    EXPECT_NE(g_effectSlots.entries[slot], light);
}

TEST_F(LightFadeTest, ASwitchAtHalfBrightnessStartsHalfWayThroughTheFadeOut)
{
    efEffect::CAutoLight* automatic = CreateEffectLight(at, white, 1.0f, 1.0, 0.0, 0.2);
    efEffect::CLight* light = light_of(automatic);
    UpdateEffects(0);
    // Level and clock are set by hand: half brightness at 1.0, the end of the fade-in, with a hold
    // of 0. The zero step then triggers the switch without adding time.
    light->m_level = 0.5f;
    automatic->m_elapsed = 1.0;
    UpdateEffects(0);
    // The fade-out begins where its level matches the present one, at (1 - 0.5) * 0.2 = 0.1, so
    // the brightness does not jump.
    EXPECT_NEAR(light->m_elapsed, 0.1, 1e-9);
}

TEST_F(LightFadeTest, ScreenFadeRisesHoldsAndFalls)
{
    efEffect::CScreenFade* fade = CreateScreenFade(0xFF000000u, 1.5, 0.333, 0.666);
    EXPECT_EQ(fade->m_group, 8);
    struct sample_t {
        double time;
        std::uint32_t alpha;
    };
    // The two fractions refer to the duration of 1.5, so the rise ends at 0.4995 and the fall
    // begins at 0.999. At 0.25 the alpha is 255 * 0.25 / 0.4995 = 127.6, cut to 127.
    for (const sample_t s : {sample_t{0.25, 127}, sample_t{0.5, 255}, sample_t{0.99, 255}, sample_t{1.25, 127}}) {
        fade->m_elapsed = s.time;
        EXPECT_EQ(fade->CurrentColor() >> 24, s.alpha) << s.time;
    }
    efEffect::CScreenFade* darkening = CreateScreenFade(0xFF804020u, 1.5, 0.333, 0.666);
    // In this blend mode the colour bytes fade along with the alpha, and fractions are cut off:
    // 0x80 is 128, 128 * 127 / 255 = 63.7, giving 63 or 0x3F.
    darkening->m_blendMode = 6;
    darkening->m_elapsed = 0.25;
    EXPECT_EQ(darkening->CurrentColor(), 0x7F3F1F0Fu);  // each channel x 127 / 255
    device.journal.clear();
    fade->Draw();
    EXPECT_EQ(device.render[D3DRS_ZENABLE], 0u);  // put back as it was
    const std::int32_t slot = fade->m_slot;
    // Placed 0.1 before the end of its 1.5 seconds, the fade must be gone after the next step of
    // 0.1.
    fade->m_elapsed = 1.4;
    UpdateEffects(0);
    UpdateEffects(0.1);
    EXPECT_NE(g_effectSlots.entries[slot], fade);
}

TEST_F(LightFadeTest, FieldFadesEndByDelayAndDuration)
{
    // A field fade with neither delay nor duration is not created, so callers have to expect a
    // null pointer.
    EXPECT_EQ(CreateFieldFade(0.0, 1.0f, 0.0), nullptr);
    efEffect::CFieldFade* fade = CreateFieldFade(0.0, 1.0f, 0.5);
    ASSERT_NE(fade, nullptr);
    const std::int32_t slot = fade->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.25);
    EXPECT_EQ(g_effectSlots.entries[slot], fade);
    // The second step reaches 0.5 exactly, and the fade ends on reaching its duration.
    UpdateEffects(0.25);
    EXPECT_NE(g_effectSlots.entries[slot], fade);
}

} // namespace
