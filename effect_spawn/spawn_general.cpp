// Recipes of ids 1 to 18: general hits (explosion, smoke, combo bursts, charge rings, hit sets
// and ring flashes).
#include "effect_spawn/spawn_cases.h"

#include <algorithm>

#include "effect_engine/billboard.h"
#include "effect_engine/effect_sound.h"
#include "effect_spawn/spawn_colours.h"
#include "effect/visual/builders.h"
#include "effect/visual/combo.h"
#include "effect/visual/smoke.h"
#include "effect/visual/status.h"
#include "effect/visual2/ball_stream.h"
#include "effect/visual2/smoke_test.h"

namespace effect_spawn {

void ExplosionRing(const float* position, float scale)
{
    new efEffect::CExplode(position, std::max(1.3f, 0.3f * scale), 0.0f, scale, false, 0x8CC85032u, -1, false,
                           std::min(0.800000011920929, 0.1 * static_cast<double>(scale)));
}

namespace {

CEffect* smoke_burst(const EffectSpawnRequest& r)
{
    SpawnSmokeBurstDefault(r.position, r.scale);
    return nullptr;
}

CEffect* smoke_cloud(const EffectSpawnRequest& r)
{
    SpawnSmokeCloud(r.position, r.scale);
    return nullptr;
}

CEffect* explode(const EffectSpawnRequest& r)
{
    ExplosionRing(r.position, r.scale);
    return nullptr;
}

// Id 6, whatever the scale: two pulses 0.1 s apart of two "circle_11" rings in the variant's colour
// (0.08 s apart), then the two pulses' "circle_04" flashes and their gathering streaks.
CEffect* charge_pulses(const EffectSpawnRequest& r)
{
    const std::uint32_t ring = VariantColor(r.variant, 0x64FFFFFFu);
    for (int pulse = 0; pulse < 2; ++pulse)
        for (int i = 0; i < 2; ++i)
            if (CBillboard* b = SpawnBillboard(L"circle_11", r.position, chosen::kChargeRingLife, 40.0f, ring, 5))
                b->m_elapsed = -(0.1 * pulse + 0.08 * i);
    for (int pulse = 0; pulse < 2; ++pulse)
        if (CBillboard* b = SpawnBillboard(L"circle_04", r.position, chosen::kChargeRingLife, 80.0f, 0x64FFFFFFu, 5))
            b->m_elapsed = -0.1 * pulse;
    for (int pulse = 0; pulse < 2; ++pulse) {
        auto* gather = new efEffect::CConcentrate(r.position, 0x786464C8u, 0, 5, chosen::kChargeGatherTime,
                                                  chosen::kChargeGatherPeriod, chosen::kChargeGatherLength,
                                                  chosen::kChargeGatherWidth);
        gather->m_elapsed = -0.1 * pulse;
    }
    return nullptr;
}

// Ids 7, 8 and 10: two combo bursts in two colour pairs, a ball stream and the combo sounds.
template <std::uint32_t A1, std::uint32_t A2, std::uint32_t B1, std::uint32_t B2, std::uint32_t Balls>
CEffect* combo_stream(const EffectSpawnRequest& r)
{
    new efEffect::CCombo(r.position, r.scale, A1, A2, chosen::kComboSound, chosen::kComboPieceGroup);
    new efEffect::CCombo(r.position, r.scale, B1, B2, chosen::kComboSound, chosen::kComboPieceGroup);
    SpawnBallStream(r.position, Balls, r.scale, 5, 0.0);
    PlayEffectSound(L"ef082", 100, 0.0);
    PlayEffectSound(L"ef109", 100, 0.0);
    return nullptr;
}

// Id 9: the magic square's two circles turning apart, and three blue ball streams 0.3 s apart.
CEffect* magic_square_streams(const EffectSpawnRequest& r)
{
    new efEffect::CMagicSquare(r.position, 1.3f * r.scale, 0x286464C8u, -1.0f, 0, 1.0);
    new efEffect::CMagicSquare(r.position, 1.3f * r.scale, 0x506464C8u, 1.0f, 0, 1.0);
    SpawnBallStream(r.position, 0xC83232C8u, r.scale, 5, 0.0);
    SpawnBallStream(r.position, 0xC86464C8u, r.scale, 5, 0.3);
    SpawnBallStream(r.position, 0xC86464C8u, r.scale, 5, 0.6);
    PlayEffectSound(L"ef805", 100, 0.0);
    return nullptr;
}

const SpawnRow kGeneralHitRows[] = {
    {1, explode},
    {2, smoke_burst},
    {3, smoke_cloud},
    {6, charge_pulses},
    {7, combo_stream<0x64C85050u, 0x78C83232u, 0x64000000u, 0x78000000u, 0xC8C83232u>},
    {8, combo_stream<0x643232C8u, 0x783232C8u, 0x32FFFFFFu, 0x3CFFFFFFu, 0xC83232C8u>},
    {9, magic_square_streams},
    {10, combo_stream<0x64C85050u, 0x78C83232u, 0x64C86432u, 0x78502814u, 0xC8C86432u>},
    {12, PointScaleCase<SpawnScatterHit>},
};
static_assert(sizeof(kGeneralHitRows) / sizeof(kGeneralHitRows[0]) == 9);

} // namespace

void AddGeneralHitCases(SpawnCaseTable& table) { table.SetRows(kGeneralHitRows); }

} // namespace effect_spawn
