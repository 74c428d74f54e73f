// Hit flash recipes.
#include "effect/visual2/hit_flash.h"

#include "effect_engine/effect.h"
#include "effect/visual/builders.h"
#include "effect/visual/combo.h"

// Turns a few parameters into ready-made hit effects, each call creating its pieces at once and
// returning nothing. The aura picks two colours by type and builds a CCombo, while the flashes
// pair a hit preset with SpawnRingFlash in a matching colour, the flash and ring versions
// differing in the count passed.
void SpawnComboAura(const float* position, int type, float scale)
{
    // These greys stay in force for type 0 and any value without a case.
    std::uint32_t c1 = 0x46A0A0A0u, c2 = 0x54808080u;
    switch (type) {
    case 1: c1 = 0x64C85050u, c2 = 0x78C83232u; break;
    case 2:
    case 7: c1 = 0x646464C8u, c2 = 0x783232C8u; break;
    case 3: c1 = 0x5064FA14u, c2 = 0x60145014u; break;
    case 4: c1 = 0x64969632u, c2 = 0x783C3C14u; break;
    case 5: c1 = 0x78643296u, c2 = 0x9028143Cu; break;
    case 6: c1 = 0x64C86432u, c2 = 0x78502814u; break;
    default: break;
    }
    // The global flag must be up only while CCombo is constructed, or later effects would see it
    // too. It is cleared afterwards, not put back to its earlier value.
    g_effectMask2Spawn = true;
    new efEffect::CCombo(position, scale, c1, c2, true, 5);
    g_effectMask2Spawn = false;
}

void SpawnBlueHitFlash(const float* position, float scale, float angle)
{
    SpawnHitPresetBlueSmall(position, scale, angle);
    SpawnRingFlash(position, 0xC85A5AE6u, scale, 1, 1.0f, 0.0);
}

void SpawnBlueHitRings(const float* position, float scale, float angle)
{
    SpawnHitPresetBlue(position, scale, angle);
    SpawnRingFlash(position, 0xC85A5AE6u, scale, 2, 1.0f, 0.0);
}

void SpawnOrangeHitFlash(const float* position, float scale, float angle)
{
    SpawnHitPresetOrange(position, scale, angle);
    SpawnRingFlash(position, 0xDCC85032u, scale, 1, 1.0f, 0.0);
}

void SpawnOrangeHitRings(const float* position, float scale, float angle)
{
    SpawnHitPresetOrangeStreaks(position, scale, angle, 0.0);
    SpawnRingFlash(position, 0xDCC85032u, scale, 2, 1.0f, 0.0);
}

void SpawnSpearHitFlash(const float* position, float scale)
{
    SpawnShineHitBurst(position, scale);
    SpawnRingFlash(position, 0xF0C85032u, scale, 1, 1.0f, 0.0);
}
