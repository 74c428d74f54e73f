// The world end.
#include "effect/visual2/world_end.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/light_fade.h"
#include "effect/visual2/curse_kit.h"
#include "effect/visual2/tube_kit.h"

#include <cstring>

namespace efEffect {

using namespace kit;

// Keeps only the RGB of both colours, so that each spawn can OR in an alpha of its own (FF, C8 or
// 64 below). The position is copied, so the caller's array need not outlive the call.
CWorldEnd::CWorldEnd(const float* position, std::uint32_t colourA, std::uint32_t colourB, float scale)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_scale(scale), m_colourA(colourA & 0x00FFFFFFu),
      m_colourB(colourB & 0x00FFFFFFu)
{
    std::memcpy(m_position, position, sizeof m_position);
    PlaySounds({L"ef075", L"ef104"});
}

// Makes one ring whose scale tween runs to zero, so that it closes on the point. Update calls it
// at 3.8, 4.0 and 4.2 of the finale's own time, 0.1 s apart in engine time. The sound plays even
// when no tube was made.
void CWorldEnd::Ring() const
{
    const float k = m_scale;
    TubeSpec spec{m_position, {40.0f * k, 0.0f, 40.0f * k}, 0.0f, 0xFF000000u | m_colourA, {0.0f, 0.0f, 8.0f, 1.0f},
                  32, 0.3f, 1.0f, L"effect06", 0.5, 2};
    if (CEffectModel* ring = MakeTube(spec)) {
        const float none[3] = {0.0f, 0.0f, 0.0f};
        ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSquare, none, 3);
        TubeFade(*ring, 0.3f, 1.0f);
        // m_colourA has no alpha bits, so the gradient starts fully transparent and ends opaque in
        // the same RGB.
        const EffectColor from = EffectColor::FromARGB(m_colourA), to = EffectColor::FromARGB(0xFF000000u | m_colourA);
        ring->m_model.SetColorGradient(&from.r, &to.r, EaseLinear);
        ring->m_faceCamera = true;
        ring->m_zEnable = false;
    }
    PlayEffectSound(L"ef082", 100, 0.0);
}

void CWorldEnd::Flash() const
{
    const float k = m_scale;
    const std::uint32_t full = 0xFF000000u | m_colourA;
    const auto flash = [&](const wchar_t* texture, float w, float h, double delay) {
        CBillboard* b = SpawnChildBillboard(2, Params(m_position, w, h, full), 1.0, texture);
        if (b) {
            b->m_zEnable = false;
            // A negative elapsed time serves as the delay: 1.0 puts the start at -1, one second of
            // the billboard's own clock before 0. That clock is not the finale's doubled one.
            b->m_elapsed = -delay;
        }
        return b;
    };
    for (float h : {k, 4.0f * k})
        if (CBillboard* line = flash(L"ball_02", 120.0f * k, h, 1.0))
            Grow(line, EaseLinear, 120.0f * k, 0.0f);
    if (CBillboard* disc = flash(L"ball_03", 15.0f * k, 15.0f * k, 1.0))
        Fade(disc, 0.0f, 0.2f);
    if (CBillboard* disc = flash(L"ball_03", 30.0f * k, 30.0f * k, 1.0))
        Grow(disc, EaseLinear, 36.0f * k, 0.0f);
    // The glow starts at zero size and only 0.1 s late, so it swells while the pieces delayed by
    // 1.0 still wait.
    if (CBillboard* glow = flash(L"ball_03", 0.0f, 0.0f, 0.1))
        Grow(glow, EaseLinear, 30.0f * k, 30.0f * k);
    if (CBillboard* ring = SpawnBillboardQuickGrow(L"circle_17", m_position, 0.6, 60.0f * k, 0xC8000000u | m_colourA, 2))
        ring->m_elapsed = -1.0;
    if (CBillboard* ring = SpawnBillboardQuickGrow(L"ring00", m_position, 2.0, 50.0f * k, 0x64000000u | m_colourB, 2))
        ring->m_elapsed = -1.0;
    PlayEffectSound(L"ef933", 100, 0.1);
}

bool CWorldEnd::Update(double dt)
{
    // The finale's own clock runs at twice the engine's.
    m_elapsed += dt;
    // The step has to match the distance the clock moves between updates, because OnceAt, Every
    // and the phase test below take t - step to t as the span of this update.
    const double step = 2.0 * dt;
    const double t = m_elapsed;
    // Tests the start of the step, so an update that crosses 3.0 still runs this phase: with t =
    // 3.05 and a step of 0.1, 2.95 passes.
    if (t - step < 3.0) {
        for (std::uint64_t n = Every(0.03, step); n > 0; --n)
            SpawnCurseMote(m_position, m_scale, m_colourA);
        if (m_stage == 0) {
            if (OnceAt(0.5, step))
                SpawnCurseCore(m_position, m_scale, m_colourA);
            if (OnceAt(1.0, step))
                m_stage = 1;
        }
        // Not an else: the update that sets stage 1 goes straight on to the ribbons.
        if (m_stage == 1) {
            // The reach widens with time, by an amount that the scale does not multiply: at scale
            // 1 it goes from 2.5 at t = 1 to about 3.33 at t = 3.
            const float reach = 2.5f * (m_scale + static_cast<float>((t - 1.0) / 6.0));
            const std::uint64_t due = Every(0.3, step);
            for (std::uint64_t i = 0; i < 2 * due; ++i)
                SpawnCurseRibbon(m_position, m_scale, reach, static_cast<int>(i), m_colourA);
        }
        if (OnceAt(1.0, step))
            PlayEffectSound(L"ef104", 100, 0.0);
        if (OnceAt(2.0, step))
            PlayEffectSound(L"ef104", 100, 0.0);
        return true;
    }
    if (OnceAt(3.8, step) || OnceAt(4.0, step) || OnceAt(4.2, step)) {
        Ring();
        return true;
    }
    if (OnceAt(4.5, step)) {
        Flash();
        return true;
    }
    if (OnceAt(5.5, step)) {
        CreateScreenFade(0xFF000000u | m_colourB, 1.5, 0.333, 0.666);
        return true;
    }
    return t < 6.5;
}

} // namespace efEffect
