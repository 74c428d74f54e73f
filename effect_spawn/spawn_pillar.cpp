// The rising pillars' cases across the id space (41 to 45, 89, 90, 152, 354 to 358, 376, 427,
// 462, 464, 608, 664, 665, 679, 733): one pillar or a pair in a colour, the triple rows and the
// star, some with an enchantment or a combo burst that the case adds.
#include "effect_spawn/spawn_cases.h"

#include "effect/visual/combo.h"
#include "effect/visual/heal.h"
#include "effect/visual/healing.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/upper.h"

namespace effect_spawn {

void MakeUpper(const float* position, float scale, std::uint32_t colour, int kind)
{
    new efEffect::CUpper(position, scale, colour, 1.0f, true, kind);
}

namespace {

// Ids 354 to 358: the pillar only when param1 is 0.
template <std::uint32_t Colour> CEffect* upper_unless_param(const EffectSpawnRequest& r)
{
    if (r.param1 == 0.0f)
        MakeUpper(r.position, r.scale, Colour, 5);
    return nullptr;
}

// Id 376: a black pillar param2 high when param1 is 0, and in any case a dark enchantment param2
// times the scale across, which the caller takes.
CEffect* dark_upper_enchant(const EffectSpawnRequest& r)
{
    if (r.param1 == 0.0f)
        new efEffect::CUpper(r.position, r.scale, 0xC8000000u, r.param2, true, 5);
    return new efEffect::CEffectEnchant(r.position, 0x64000000u, r.param2 * r.scale);
}

// Id 462: a silent red pillar, an orange one with sounds and two smoke clouds half the scale up.
CEffect* red_orange_smoke(const EffectSpawnRequest& r)
{
    new efEffect::CUpper(r.position, r.scale, 0xC8C83232u, 1.0f, false, 5);
    new efEffect::CUpper(r.position, r.scale, 0xC8C85032u, 1.0f, true, 5);
    const float raised[3] = {r.position[0], r.position[1] + 0.5f * r.scale, r.position[2]};
    for (int i = 0; i < 2; ++i) {
        auto* cloud = new efEffect::CSmoke(raised, 2.0f * r.scale, 0xA0F0F0F0u, nullptr, 0.015, 1.0f, 0.0f);
        cloud->m_elapsed = 0.4;
    }
    return nullptr;
}

// Id 608: the healing spiral, then a silent violet pillar and an olive one with sounds.
CEffect* healing_spiral_upper(const EffectSpawnRequest& r)
{
    SpawnHealingSpiral(r.position, r.scale);
    new efEffect::CUpper(r.position, r.scale, 0x64643296u, 1.0f, false, 5);
    new efEffect::CUpper(r.position, r.scale, 0x64969632u, 1.0f, true, 5);
    return nullptr;
}

// Id 679: a combo burst and a low pillar in the element colour of variant (both of the actor's
// update class), then an enchantment the caller takes.
CEffect* element_upper_enchant(const EffectSpawnRequest& r)
{
    std::uint32_t c = 0xC832C832u, c2 = 0x78145014u;
    switch (r.variant) {
    case 1: c = 0xC8C86432u, c2 = 0x78C83232u; break;
    case 4: c = 0xC8969632u, c2 = 0x78502814u; break;
    case 5: c = 0xC8643296u, c2 = 0x7828143Cu; break;
    case 7: c = 0xC86464C8u, c2 = 0x783232C8u; break;
    default: break;
    }
    const std::uint32_t halved = (c >> 24) / 2 << 24 | (c & 0x00FFFFFFu);
    const bool was = g_effectMask2Spawn;
    g_effectMask2Spawn = true;
    new efEffect::CCombo(r.position, r.scale, halved, c2, true, 5);
    new efEffect::CUpper(r.position, r.scale, c, r.scale / 3.0f, true, 5);
    g_effectMask2Spawn = was;
    return new efEffect::CEffectEnchant(r.position, halved, r.scale);
}

} // namespace

void AddPillarCases(SpawnCaseTable& table)
{
    table.Set(41, PointScaleCase<SpawnUpperOrange>);
    table.Set(42, PointScaleCase<SpawnUpperRed>);
    table.Set(43, UpperCase<0xC8643296u>);
    table.Set(44, UpperCase<0xC83232C8u>);
    table.Set(45, PointScaleCase<SpawnUpperWhite>);
    table.Set(89, UpperCase<0xC8000000u>);
    table.Set(90, UpperCase<0xC8000000u, 2>);
    table.Set(152, PointScaleCase<SpawnUpperWhite>);
    table.Set(354, upper_unless_param<0xC8C83232u>);
    table.Set(355, upper_unless_param<0xC8C86432u>);
    table.Set(356, upper_unless_param<0xC8643296u>);
    table.Set(357, upper_unless_param<0xC864F064u>);
    table.Set(358, upper_unless_param<0xC83232C8u>);
    table.Set(376, dark_upper_enchant);
    table.Set(427, PointScaleCase<SpawnUpperPentagram>);
    table.Set(462, red_orange_smoke);
    table.Set(464, PointScaleCase<SpawnUpperTriple>);
    table.Set(608, healing_spiral_upper);
    table.Set(664, UpperCase<0xC832C832u>);
    table.Set(665, UpperCase<0xC8C83232u, 2>);
    table.Set(679, element_upper_enchant);
    table.Set(733, PointScaleCase<SpawnUpperTripleLow>);
}

} // namespace effect_spawn
