// The magic circle and the concentration rings.
#include "effect/visual2/magic_circle.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/galaxy.h"

#include <cstdint>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Composes two casting pictures from short-lived billboards, primitives and tube models. The magic
// circle runs a small table of layers through one loop and times its closing flash to the moment
// they stop growing. The concentration rings work at two heights: light gathers and flashes at a
// raised point, while the turning rings and wind swirls stay at the original point. Repeated
// pieces are staggered by setting a negative elapsed time.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// Makes a piece wait by starting its clock below zero: a delay of 0.08 sets -0.08. Null is
// ignored, so a spawn call can be passed in directly without checking its result.
void later(CBillboard* b, double delay)
{
    if (b)
        b->m_elapsed = -delay;
}

} // namespace

void SpawnMagicCircle(const float* point, float scale)
{
    const float s = scale;
    // Layers come in pairs with the same texture and spin, so the dark copy stays matched to its
    // coloured one. The two pairs turn in opposite directions.
    const struct {
        int kind;
        const wchar_t* texture;
        std::uint32_t colour;
        float spin;
    } layers[4] = {{5, L"magic_01", 0xDCC86432u, 1.0f},
                   {6, L"magic_01", 0x78000000u, 1.0f},
                   {5, L"magic_02", 0xDCC83232u, -1.0f},
                   {6, L"magic_02", 0x78000000u, -1.0f}};
    // Growth and turning share this part of the 2 s life, so both finish at 1.2 s and the circles
    // then hold still until they end.
    const float fraction = 0.6f;
    for (const auto& l : layers) {
        CBillboard* b = efEffect::SpawnChildBillboard(l.kind, Params(point, s, s, l.colour), 2.0, l.texture);
        if (!b)
            continue;
        const float to[2] = {2.0f * s, 2.0f * s};
        b->m_tweens[kTweenSize].Set(TweenVec2LerpFraction, EaseSqrt, to, 2, &fraction, 1);
        // Two full turns (4 pi), with the sign of spin giving the direction.
        const float turned = l.spin * 12.566371f;
        b->m_tweens[kTweenAngle].Set(TweenScalarLerpFraction, EaseRoot8, &turned, 1, &fraction, 1);
        Fade(b, 0.2f, 0.8f);
        b->m_zEnable = false;
    }
    if (CBillboard* flash = efEffect::SpawnChildBillboard(5, Params(point, 2.0f * s, 2.0f * s, 0x50C86432u), 0.7, L"magic_01")) {
        // Starts at 2 s, the size the circles have reached, and swells past them to 2.6 s.
        Grow(flash, EaseSqrt, 2.6f * s, 2.6f * s);
        Fade(flash, 0.1f, 0.5f);
        flash->m_zEnable = false;
        // Equals 0.6 of the circles' 2 s life. Change this together with the fraction or that
        // life, or the flash no longer meets the end of the growth.
        flash->m_elapsed = -1.2;
    }
    PlaySounds({L"ef096b", L"ef098"});
}

void SpawnConcentrationRings(const float* point, float height, float scale)
{
    const float s = scale;
    const float Q[3] = {point[0], point[1] + height, point[2]};
    for (const std::uint32_t colour : {0x78FFFFFFu, 0x78C86432u})
        new efEffect::CConcentrate(Q, colour, 0, 5, 0.15, 0.005, 6.0f * s, 0.2f);
    for (int i = 0; i < 3; ++i)
        later(SpawnPrimitive(L"circle_11", Q, 0.4, 3.75f * s, 0x64C86432u, nullptr), 0.08 * i);
    for (int i = 0; i < 2; ++i)
        later(SpawnPrimitive(L"circle_04", Q, 0.4, 7.5f * s, 0x64FFFFFFu, nullptr), 0.08 * i);
    const float tubeAt[3] = {Q[0], Q[1] + 0.1f, Q[2]};
    for (int i = 0; i < 3; ++i)
        if (CEffectModel* tube = SpawnTubeEffectEx(tubeAt, 0x64DC4B4Bu, 8.0f * s / 3.0f, 0x64964B64u, 0, 0.3f, 0.5))
            tube->m_elapsed = -0.05 * i;
    for (int k = 0; k < 2; ++k) {
        // Zeroed, so the x and z scales start at 0 and only the height is set. The scale tween
        // therefore opens the ring outwards from its axis at constant height.
        EffectModelParams mp{};
        std::memcpy(mp.position, point, sizeof mp.position);
        mp.scale[1] = 0.15f * s;
        mp.firstColor = mp.lastColor = 0xC8C83232u;
        mp.uv[1] = 0.01f;
        mp.uv[2] = 6.0f;
        mp.uv[3] = 1.0f;
        auto* ring = new CEffectModel(&mp, 5, 0.6);
        if (!ring->m_model.CreateTube(32, 1.2f, 0.65f))
            continue;
        LoadEffectTexture(ring->m_texture, L"effect01");
        const float wide[3] = {1.2f * s, 0.15f * s, 1.2f * s};
        ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, wide, 3);
        const float rise = 0.0f, fall = 0.35f;
        ring->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
        // Opposite signs make the two rings turn against each other.
        const float rate = (k == 0 ? 0.3f : -0.3f) * kPi;
        ring->m_tweens[kModelTweenAngle].Set(TweenVelocityFloat, EaseLinear, &rate, 1);
        // The live colour and the stored start colour are changed together so they stay equal. One
        // edge becomes opaque and the other gets alpha 0x32, which gives the ring its gradient.
        ring->m_firstColor = ring->m_start.firstColor = WithAlpha(ring->m_start.firstColor, 255u);
        ring->m_lastColor = ring->m_start.lastColor = WithAlpha(ring->m_start.lastColor, 0x32u);
    }
    for (int i = 0; i < 10; ++i) {
        // Alpha runs from 100 to 149, so the shift below fits the top byte.
        const std::uint32_t alpha = 100u + xorshift128_next() % 50u;
        const double life = 0.35 + 0.15 * Random01();
        const float size = (0.8f + 0.9f * efEffect::DrawUnit()) * s;
        const float angle = kTwoPi * efEffect::DrawUnit();
        // Swirls start 0.025 s apart, the last one at 0.225 s.
        later(SpawnWindPrimitive(point, size, 0.0f, angle, alpha << 24 | 0xFFFFFFu, kUp, life), 0.025 * i);
    }
    PlaySounds({L"ef044", L"ef061", L"ef703", L"ef908", L"ef933"});
}
