// The test smoke and the two smoke recipes.
#include "effect/visual2/smoke_test.h"

#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"

namespace efEffect {

// Emits smoke around a point and starts the related smoke recipes. Each Update asks Every how many
// intervals the step covered and spawns that many triples, so a long step catches up. Position,
// scale, colour and alpha are read for each cluster, so a change shows only in later puffs.
CSmokeTest::CSmokeTest(const float (&position)[3], float scale)
    : CPointEffect(kEffectUpdateOnlyGroup, position, scale, 0x80808080u)
{
    m_resources.AddTexture(L"smoke_00");
}

bool CSmokeTest::Update(double dt)
{
    if (m_alpha == 0)
        return true;
    const std::uint64_t clusters = Every(0.06 / m_rate, dt);
    for (std::uint64_t i = 0; i < clusters; ++i) {
        float d[3];
        RandomDirection(d);
        const float s = 3.0f * m_scale;
        // With draws from 0 to 1, r runs from 3 * m_scale to a fixed 1: scale 0.1 gives 0.3 to 1.
        const float r = s + DrawUnit() * (1.0f - s);
        const float size = (1.0f + DrawUnit()) * m_scale;
        const float rise = 3.0f + 2.0f * DrawUnit();
        const float at[3] = {m_position[0] + r * d[0], m_position[1] + r * d[1], m_position[2] + r * d[2]};
        const float drift[3] = {-0.5f * r * d[0], rise, -0.5f * r * d[2]};
        // The alpha is stored as given; 64 bits keep any value's product defined.
        const auto alpha = static_cast<std::uint32_t>(static_cast<std::int64_t>(m_colour >> 24) * m_alpha / 255);
        // A colour alpha of 128 with m_alpha 128 gives 64; the mask keeps larger products out of
        // the colour bytes.
        const std::uint32_t colour = (m_colour & 0x00FFFFFFu) | (alpha & 0xFFu) << 24;
        SpawnSmokeTriple(at, colour, size, drift, 0, 0.0, m_rate);
    }
    return true;
}

} // namespace efEffect

void SpawnSmokeTest(const float* position, float scale)
{
    // The constructor takes a reference to a three-element array, which a pointer cannot bind to.
    const float at[3] = {position[0], position[1], position[2]};
    new efEffect::CSmokeTest(at, scale);
}

void SpawnSmokeBurstDefault(const float* position, float scale)
{
    SpawnSmokeBurst(position, 0xA0F0F0F0u, scale, nullptr, 0.0);
}

void SpawnSmokeCloud(const float* position, float scale)
{
    const float raised[3] = {position[0], position[1] + 0.25f * scale, position[2]};
    auto* smoke = new efEffect::CSmoke(raised, scale, 0xA0F0F0F0u, nullptr, 0.015, 1.0f, 0.0f);
    smoke->m_elapsed = 0.4;
}
