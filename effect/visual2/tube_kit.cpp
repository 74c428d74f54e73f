// Tube models of the second visual-effect family.
#include "effect/visual2/tube_kit.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/resources.h"
#include "effect_engine/time_idioms.h"

#include <cstring>

namespace efEffect {

// Turns a tube description into a registered model and adjusts it afterwards. MakeTube comes
// first, since the other functions change the model it returns: its axis, its row colours and its
// alpha tween. A null result must be checked before any of them is called, as they take
// references.
CEffectModel* MakeTube(const TubeSpec& spec)
{
    EffectModelParams mp{};
    std::memcpy(mp.position, spec.position, sizeof mp.position);
    std::memcpy(mp.scale, spec.scale, sizeof mp.scale);
    mp.angle = spec.angle;
    mp.firstColor = mp.lastColor = spec.colour;
    std::memcpy(mp.uv, spec.uv, sizeof mp.uv);
    auto* tube = new CEffectModel(&mp, spec.group, spec.lifetime);
    if (!tube->m_model.CreateTube(spec.segments, spec.top, spec.bottom)) {
        // A bare tube also returns null, so the caller cannot aim or fade it; it keeps the state
        // given by the spec.
        if (!spec.keepBare)
            delete tube;
        return nullptr;
    }
    LoadEffectTexture(tube->m_texture, spec.texture);
    return tube;
}

void AimTube(CEffectModel& tube, const float* direction)
{
    NormalizeOrUp(tube.m_axis, direction);
    tube.m_aim = true;
}

void TubeGradient(CEffectModel& tube, std::uint32_t fromArgb, std::uint32_t toArgb, std::uint32_t firstAlpha,
                  std::uint32_t lastAlpha)
{
    const EffectColor a = EffectColor::FromARGB(fromArgb), b = EffectColor::FromARGB(toArgb);
    tube.m_model.SetColorGradient(&a.r, &b.r, EaseLinear);
    // Only the alpha byte is replaced and the RGB stays. An alpha is cut to its low byte, so 256
    // would become 0.
    tube.m_start.firstColor = (tube.m_start.firstColor & 0x00FFFFFFu) | (firstAlpha & 0xFFu) << 24;
    tube.m_start.lastColor = (tube.m_start.lastColor & 0x00FFFFFFu) | (lastAlpha & 0xFFu) << 24;
}

void TubeFade(CEffectModel& tube, float rise, float fall)
{
    tube.m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
}

} // namespace efEffect
