// The quil strike, growing tubes and the tube burst.
#include "effect/visual2/quil_strike.h"

#include <d3dx9.h>

#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_storm.h"
#include "effect/visual/smoke.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace efEffect {

using namespace kit;

// Drops a field model onto a point, squashes it on impact, holds it and fades it out, with smoke,
// rings and sounds at the moment it lands. The constructor loads the model, and Update derives the
// phase from elapsed time alone, passing height and scaling to Place, which writes the model's
// world matrix. The free functions below are independent of the strike and build tube effects from
// tweened models, a burst being several tubes with debris and wind smoke.
CQuilStrike::CQuilStrike(const EffectSpawnRequest& request)
    : CFrameEffect(kEffectUpdateOnlyGroup, 5), m_modelScale(request.scale / 7.0f), m_scale(request.scale),
      m_angle(request.rotation[0] + kPi)
{
    std::memcpy(m_position, request.position, sizeof m_position);
    if (LoadEffectFieldModel(m_model, L"effect\\obj033", 20, true)) {
        // Scaled to zero, the model stays invisible until the first Update gives it its real size.
        const float none[3] = {0.0f, 0.0f, 0.0f};
        Place(m_drop, none);
    }
    PlayEffectSound(L"ef70z", 100, 0.0);
}

void CQuilStrike::Place(float height, const float* scaling)
{
    if (!m_model.fieldMap || !m_model.fieldMap->model)
        return;
    D3DMATRIX m = effect_math::Identity();
    m._11 = scaling[0];
    m._22 = scaling[1];
    m._33 = scaling[2];
    // Scaling comes first, then the turn about the vertical. The position is written straight into
    // the fourth row afterwards, so neither of them affects it.
    m = effect_math::Multiply(m, effect_math::RotationAxis({0, 1, 0}, m_angle));
    m._41 = m_position[0];
    m._42 = m_position[1] + height;
    m._43 = m_position[2];
    const D3DXMATRIX world(&m._11);
    m_model.fieldMap->model->SetWorldMatrix(world);
}

bool CQuilStrike::Update(double dt)
{
    // When the model did not load, the strike ends at its first Update, before any smoke or
    // landing sound.
    if (!m_model.fieldMap)
        return false;
    const double t = m_elapsed;
    if (t >= m_fall + m_hold + m_fade)
        return false;
    const float f = static_cast<float>(std::min(1.0, t / m_fall));
    const float m = m_modelScale;
    float scaling[3] = {m, m, m};
    if (t >= m_fall && t < m_fall + 0.7 * m_hold) {
        // One half sine over the first 70 percent of the hold, so the size is continuous at both
        // ends. At its peak k is 1: the model is twice as wide and half as high.
        const float k = static_cast<float>(std::sin(3.141592653589793 * (t - m_fall) / (0.7 * m_hold)));
        scaling[0] = scaling[2] = m * (1.0f + k);
        scaling[1] = m * (1.0f - k / 2.0f);
    }
    Place((1.0f - f) * m_drop, scaling);
    // Alpha falls in a straight line from 1 to 0 over m_fade; halfway through it is 0.5.
    if (t >= m_fall + m_hold)
        SetFieldModelAlpha(m_model, static_cast<float>(1.0 - (t - m_fall - m_hold) / m_fade));
    if (OnceAt(m_fall, dt)) {
        const float s = m_scale;
        const float puff[3] = {m_position[0], m_position[1] + 0.175f * s, m_position[2]};
        for (int i = 0; i < 2; ++i) {
            auto* smoke = new CSmoke(puff, 0.7f * s, 0xA0F0F0F0u, nullptr, 0.015, 1.0f, 0.0f);
            // Starts the smoke 0.4 s into its life, so it is already developed at the impact.
            smoke->m_elapsed = 0.4;
        }
        for (int i = 0; i < 2; ++i)
            if (CEffectModel* ring = SpawnTubeEffectEx(m_position, 0x506464C8u, 2.0f * s, 0x64C85032u, 0, 1.0f, 0.7))
                ring->m_elapsed = -0.07 * i;
        PlaySounds({L"ef060", L"ef061", L"ef803"});
    }
    return true;
}

} // namespace efEffect

using namespace efEffect::kit;

CEffectModel* SpawnGrowingTube(const float* point, std::uint32_t colour, float width, float height, float top,
                               int group, double lifetime, double delay)
{
    EffectModelParams mp{};
    std::memcpy(mp.position, point, sizeof mp.position);
    mp.firstColor = mp.lastColor = colour;
    mp.uv[2] = 4.0f;
    mp.uv[3] = 1.0f;
    auto* tube = new CEffectModel(&mp, group, lifetime);
    // Without a mesh the tube is returned early, with no texture, tweens or delay, but not as
    // null.
    if (!tube->m_model.CreateTube(12, top, 1.0f))
        return tube;
    LoadEffectTexture(tube->m_texture, L"effect01");
    // Clears only the alpha byte of the starting colour, so the tube fades in from nothing:
    // 0xFF5AC8FF becomes 0x005AC8FF.
    tube->m_start.firstColor &= 0x00FFFFFFu;
    const float grown[3] = {width, height, width};
    tube->m_tweens[kModelTweenScale].Set(TweenHopVec3, EaseLinear, grown, 3);
    const float rise = 0.1f, fall = 0.9f;
    tube->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    tube->m_faceCamera = group != 2;
    // Negative elapsed time makes the tube wait for the delay before its life begins.
    tube->m_elapsed = -delay;
    return tube;
}

void SpawnTubeBurst(const float* point, float size, double delay)
{
    const float s = size;
    // Two shapes, a tall narrow tube and a lower one with a wider top, are each made twice: in
    // group 2 with the blue colour, then in group 5 as a faint white layer.
    SpawnGrowingTube(point, 0xFF5AC8FFu, 0.8f * s, 8.0f * s, 1.0f, 2, 0.5, delay);
    SpawnGrowingTube(point, 0xFF5AC8FFu, s, 4.0f * s, 2.0f, 2, 0.5, delay);
    SpawnGrowingTube(point, 0x40FFFFFFu, 0.8f * s, 8.0f * s, 1.0f, 5, 0.5, delay);
    SpawnGrowingTube(point, 0x40FFFFFFu, s, 4.0f * s, 2.0f, 5, 0.5, delay);
    SpawnDebrisBurst(L"ball_03", point, 1.2f * s, 8.0f * s, 0.2f * s, 0x6487CDEBu, 5, 12, false, delay);
    const float low[3] = {point[0], point[1] + 0.1f, point[2]};
    for (int j = 0; j < 6; ++j) {
        const float z = (0.8f + 0.4f * efEffect::DrawUnit()) * s;
        // Pale blue and white rings alternate and start 0.08 s apart: without a delay the first
        // comes at 0.25 s and the sixth at 0.65 s.
        if (CPrimitive* ring = SpawnWindSmoke(low, (j % 2) ? 0xA087CDEBu : 0xA0FFFFFFu, 0.6, 0.5f * z, 2.0f * z, 5))
            ring->m_elapsed = -(0.25 + 0.08 * j + delay);
    }
}
