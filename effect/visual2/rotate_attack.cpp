// The rotate attack.
#include "effect/visual2/rotate_attack.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual2/tube_kit.h"

#include <cstring>

// Stages a spinning strike from parts that run on their own once started. The attack object
// creates two counter-turning tubes and a rotating hit in its constructor, keeps no pointer to
// them, and afterwards only times the repeated hit bursts. Because the tubes carry their own
// lifetime, they can outlast the object that made them. The spawn functions add the opening
// flashes and sounds, and the double form layers a wider attack over the plain one.
CEffectModel* SpawnSpinTube(const float* point, std::uint32_t colour, float radius, float height, float turn,
                            double lifetime)
{
    efEffect::TubeSpec spec{point, {radius, height, radius}, 0.0f, colour, {0.0f, 0.0f, 3.0f, 1.0f}, 12, 1.0f, 0.1f,
                            L"effect09", lifetime};
    spec.keepBare = true;
    CEffectModel* tube = efEffect::MakeTube(spec);
    if (!tube)
        return nullptr;
    tube->m_start.firstColor &= 0x00FFFFFFu;
    tube->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
    efEffect::TubeFade(*tube, 0.1f, 0.9f);
    tube->m_faceCamera = false;
    return tube;
}

namespace efEffect {

CRotateAttack::CRotateAttack(const float* position, std::uint32_t burstColour, std::uint32_t tubeColour,
                             std::uint32_t hitColour, double duration, float radius, float hitSize)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_radius(radius), m_burstColour(burstColour)
{
    std::memcpy(m_position, position, sizeof m_position);
    // The factor is 4 pi, two full turns a second: a duration of 1.3 s gives about 16.3 radians,
    // or 2.6 turns.
    const auto turn = static_cast<float>(12.566370964050293 * duration);
    SpawnSpinTube(m_position, tubeColour, radius, 1.5f * radius, turn, duration);
    // The second tube is wider and lower than the first and takes the negated turn, which makes
    // the pair counter-rotate at equal speed.
    SpawnSpinTube(m_position, tubeColour, 1.5f * radius, radius, -turn, duration);
    new CRotateHit(m_position, hitSize, hitColour, duration - 0.3);
}

bool CRotateAttack::Update(double dt)
{
    // Every gives the number of 0.1 s ticks due, so a long frame emits several bursts instead of
    // losing some.
    for (std::uint64_t n = Every(0.1, dt); n > 0; --n)
        SpawnHitBurst(m_position, m_burstColour, m_radius / 50.0f, 1.5f * m_radius, 0, 0.8, 0.0);
    // The same 0.3 s is taken off the rotating hit's time in the constructor; change both
    // together. With 1.3 s the bursts stop at 1.0 s while the tubes fade on.
    return m_duration - 0.3 > m_elapsed;
}

} // namespace efEffect

void SpawnRotateAttack(const float* point, float scale)
{
    for (int i = 0; i < 2; ++i)
        if (CPrimitive* ring = SpawnPrimitive(L"circle_11", point, 0.4, 2.0f * scale, 0x64C86432u, nullptr))
            ring->m_elapsed = -0.08 * i;
    SpawnPrimitive(L"circle_04", point, 0.4, 4.0f * scale, 0x64FFFFFFu, nullptr);
    new efEffect::CRotateAttack(point, 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, 1.3, scale / 3.0f, scale);
    efEffect::kit::PlaySounds({L"ef060", L"ef073", L"ef704", L"ef810"});
    PlayEffectSound(L"ef810", 100, 0.3);
}

void SpawnRotateAttackDouble(const float* point, float scale)
{
    SpawnRotateAttack(point, scale);
    // Both attacks last 1.3 s and end together. For scale 3 the first has radius 1 and this one
    // 2.1, so its tubes enclose the first pair.
    new efEffect::CRotateAttack(point, 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, 1.3, 0.7f * scale, 1.5f * scale);
    PlayEffectSound(L"ef810", 100, 0.6);
    PlayEffectSound(L"ef933", 100, 0.0);
}
