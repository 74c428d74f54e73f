// Cases of the last recipes of the second visual family: eruptions and crush-rock fields (55, 56,
// 384, 385, 413 to 415, 549, 586), the crush grid (92), the wind twister (35), strike and bubble
// bursts (62, 192, 196, 262, 284, 288, 291), the smoke disc, petal, leaf and slash recipes (4, 593,
// 597, 599 to 602, 730), the last curse and the musical note (225, 625), the laser and the
// shikigami (224, 726), Merrith's thrust (560, 635), and the ice, thunder and fire recipes (48, 50
// to 54, 416 to 418, 606, 611, 735, 736), and the great slashes, burst waves and slash eruptions
// (91, 391, 460, 461, 496, 570, 607, 641, 729), the quil strike and the tube burst (212, 721), the
// curse rain (426), the shard bursts and tornado (408, 409, 470), the elemental impact rows (619 to
// 621, 644 to 658), the capture circle (613), resonance rings and short flashes (585, 590, 591),
// the whirlwind and fire spirals (425, 432, 687, 688), and the wind vortices and talisman seals
// (445 to 447, 666 to 668), the iceberg (429), the world end (423, 424) and the stone storms (430,
// 431).
#include "effect_spawn/spawn_cases.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/effect_sound.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/crush.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/capture.h"
#include "effect/visual2/crush_grid.h"
#include "effect/visual2/curse_rain.h"
#include "effect/visual2/elemental.h"
#include "effect/visual2/eruption.h"
#include "effect/visual2/great_slash.h"
#include "effect/visual2/iceberg.h"
#include "effect/visual2/impact_row.h"
#include "effect/visual2/impacts.h"
#include "effect/visual2/laser.h"
#include "effect/visual2/last_curse.h"
#include "effect/visual2/leaf_slash.h"
#include "effect/visual2/merrith.h"
#include "effect/visual2/quil_strike.h"
#include "effect/visual2/resonance.h"
#include "effect/visual2/shard_burst.h"
#include "effect/visual2/stone_storm.h"
#include "effect/visual2/strike_burst.h"
#include "effect/visual2/sword_skill.h"
#include "effect/visual2/upper.h"
#include "effect/visual2/vortex_seal.h"
#include "effect/visual2/whirlwind.h"
#include "effect/visual2/wind_twister.h"
#include "effect/visual2/world_end.h"

namespace effect_spawn {

namespace {

// Holds recipes that turn a request into calls of the visual builders, and the list that puts them
// into the spawner's table. A recipe passes on the position and, where it uses them, the scale,
// yaw, variant and parameters, adds delays and sounds, and returns null because the engine keeps
// what was made. Templates let ids that differ by a constant or a builder share one body. Pieces
// are timed against each other either by a delay argument or by setting an effect's clock below
// zero after it is made.
template <void (*Recipe)(const float*)> CEffect* point_case(const EffectSpawnRequest& r)
{
    Recipe(r.position);
    return nullptr;
}

CEffect* eruption_and_rock(const EffectSpawnRequest& r)
{
    // The two sizes follow the scale in the ratio 1 to 2: a scale of 10 gives 4 and 8.
    SpawnEruption(r.position, true, 0.4f * r.scale, 0.8f * r.scale, false, 0.3, 0.0);
    SpawnCrush(r.position, r.scale);
    efEffect::kit::PlaySounds({L"ef060", L"ef061"});
    return nullptr;
}

CEffect* eruption_pair(const EffectSpawnRequest& r)
{
    SpawnEruption(r.position, false, 3.0f, 6.0f, false, 0.3, 0.0);
    // Repeats the first eruption with only the last argument changed. Both ignore the request's
    // scale.
    SpawnEruption(r.position, false, 3.0f, 6.0f, false, 0.3, -0.02);
    return nullptr;
}

// Id 586: 32 eruptions walking twice round the border of a square of half side 10, from (10, 0,
// 0) towards -z, then the ring of rotating hits.
CEffect* eruption_square(const EffectSpawnRequest& r)
{
    // Offsets in x and z, 5 units apart, with each corner listed once. The last entry, (10, 5), is
    // one step from the first, so the second lap joins on without a gap or a doubled point.
    static const float kBorder[16][2] = {{10, 0},   {10, -5},  {10, -10}, {5, -10}, {0, -10}, {-5, -10},
                                         {-10, -10}, {-10, -5}, {-10, 0},  {-10, 5}, {-10, 10}, {-5, 10},
                                         {0, 10},    {5, 10},   {10, 10},  {10, 5}};
    for (int i = 0; i < 32; ++i) {
        const float at[3] = {r.position[0] + kBorder[i % 16][0], r.position[1], r.position[2] + kBorder[i % 16][1]};
        // The last argument falls evenly with i across both laps, from -0.04 at the first eruption
        // to -0.536 at the thirty-second; it uses i itself, not i % 16, so the second lap carries
        // on from the first.
        SpawnEruption(at, false, 3.0f, 6.0f, false, 0.3, -0.04 - 0.016 * i);
    }
    SpawnRotateHitRing(r.position, chosen::kEruptionSquareRedRing);
    return nullptr;
}

CEffect* crush_field(const EffectSpawnRequest& r)
{
    SpawnCrushField(r.position, r.scale, 0.0);
    efEffect::kit::PlaySounds({L"ef073", L"ef810", L"ef803", L"ef806"});
    return nullptr;
}

CEffect* wind_twister(const EffectSpawnRequest& r)
{
    // The third argument grows with the scale but has a fixed part: scale 3 gives 6.6, and scale 0
    // still gives 3.3.
    SpawnWindTwister(r.position, r.scale, 1.1f * r.scale + 3.3f, 0.0);
    efEffect::kit::PlaySounds({L"ef073", L"ef810", L"ef098"});
    return nullptr;
}

template <bool Fixed> CEffect* stone_thrust(const EffectSpawnRequest& r)
{
    // Id 62 takes the fixed 15 and ignores the request's scale; id 196 uses the scale. Both follow
    // the yaw.
    SpawnStoneThrust(r.position, Fixed ? 15.0f : r.scale, r.rotation[0]);
    return nullptr;
}

CEffect* smoke_fountain(const EffectSpawnRequest& r)
{
    SpawnSmokeFountain(r.position, r.scale, static_cast<double>(r.param1));
    return nullptr;
}

CEffect* bubble(const EffectSpawnRequest& r)
{
    SpawnBubble(r.position, r.scale);
    return nullptr;
}

CEffect* bubble_splash(const EffectSpawnRequest& r)
{
    SpawnBubbleSplash(r);
    return nullptr;
}

CEffect* maple_falls(const EffectSpawnRequest& r)
{
    for (int i = 0; i < 4; ++i) {
        // The four swirls stand at 0, 0.8, 1.6 and 2.4 above the point, each 0.1 further on in the
        // last argument than the one below it.
        const float at[3] = {r.position[0], r.position[1] + 0.8f * static_cast<float>(i), r.position[2]};
        SpawnMapleSwirl(at, 4.0f, 0.1 * i);
    }
    new efEffect::CSmokeBall(r.position, 0, 0, 0, 1.0 / 1.5);
    return nullptr;
}

CEffect* maple_burst(const EffectSpawnRequest& r)
{
    SpawnMapleBurst(r.position, 5.0f);
    PlayEffectSound(L"sb023", 100, 0.0);
    return nullptr;
}

CEffect* evasion_sparks(const EffectSpawnRequest& r)
{
    SpawnEvasionSparks(r.position, r.scale, r.param1);
    return nullptr;
}

CEffect* slash_streaks(const EffectSpawnRequest& r)
{
    for (int i = 0; i < 9; ++i) {
        float v[3];
        RandomDirection(v);
        // Each streak gets its own random offset, 1.2 times the direction drawn. The request's
        // scale plays no part in the offset or the streak's sizes.
        const float at[3] = {r.position[0] + 1.2f * v[0], r.position[1] + 1.2f * v[1], r.position[2] + 1.2f * v[2]};
        // The last argument staggers the nine streaks in steps of 0.15, up to 1.2 for the last.
        SpawnSlashStreak(at, 8.0f, 360.0f * efEffect::DrawUnit(), 0.0f, 6.0f, 0.15 * i);
    }
    return nullptr;
}

CEffect* last_curse(const EffectSpawnRequest& r)
{
    // The pointer is dropped because the effect belongs to the engine; returning it would tell the
    // caller to steer and end it.
    new efEffect::CLastCurse(r);
    efEffect::kit::PlaySounds({L"ef075", L"ef104"});
    return nullptr;
}

CEffect* musical_note(const EffectSpawnRequest& r)
{
    SpawnMusicalNoteNear(r);
    return nullptr;
}

CEffect* laser(const EffectSpawnRequest& r)
{
    efEffect::kit::PlaySounds({L"ef925b", L"ef077c", L"ef048", L"ef082", L"ef810"});
    // The flash lives 2 seconds, and the laser is given the same 2.0, so the two values should
    // change together.
    SpawnShineFlash(r.position, 0xC86432u, 3.0f * r.scale, 0xC83232u, 2.0, 0.0);
    new efEffect::CLaser(r.position, r.scale, 2.0, r.rotation[0], 200.0f);
    return nullptr;
}

template <bool Smoke> CEffect* merrith_thrust(const EffectSpawnRequest& r)
{
    // Ids 560 and 635 share this body and differ only in the boolean passed on.
    SpawnMerrithSkill7(r.position, Smoke, r.rotation[0], r.scale);
    return nullptr;
}

CEffect* ice_crystals(const EffectSpawnRequest& r)
{
    SpawnIceCrystals(r.position, 0.6f, 0.9f, 0.0f, 1.0f, 4.0f, 0.0);
    return nullptr;
}

// Id 418: a cluster with eight small ones on a circle of radius 10 round it.
CEffect* ice_crystal_ring(const EffectSpawnRequest& r)
{
    SpawnIceCrystals(r.position, 0.6f, 0.9f, 0.0f, 1.0f, 4.0f, 0.0);
    for (int i = 0; i < 8; ++i) {
        // The step is a quarter of pi, or 45 degrees: i = 2 lands on the +z side, and i = 7 stops
        // one step short of the start, so no cluster is doubled.
        const float a = static_cast<float>(i) * 0.7853982f;
        const float at[3] = {r.position[0] + 10.0f * efEffect::kit::Cos(a), r.position[1],
                             r.position[2] + 10.0f * efEffect::kit::Sin(a)};
        // The first size is half the middle cluster's 0.6; the other settings are the same.
        // Neither the circle nor the crystals follow the request's scale.
        SpawnIceCrystals(at, 0.3f, 0.9f, 0.0f, 1.0f, 4.0f, 0.0);
    }
    efEffect::kit::PlaySounds({L"ef806", L"ef803"});
    // The second group sounds 0.8 s later and repeats two names from the first, which are
    // therefore heard twice.
    efEffect::kit::PlaySounds({L"ef095", L"ef376", L"ef806", L"ef803"}, 0.8);
    return nullptr;
}

CEffect* ice_tower(const EffectSpawnRequest& r)
{
    // Ids 50 and 611 both come here, and the fixed 1.0 makes them look alike whatever the
    // request's scale.
    SpawnIceTower(r.position, 1.0f, 0.0);
    return nullptr;
}

template <void (*Grid)(const float*, int, float, bool)> CEffect* thunder_grid_fixed(const EffectSpawnRequest& r)
{
    // Grid is a template argument, so the comparison is settled for each instantiation: id 51 gets
    // 1.6 and id 53 gets 2.0. Both take n = 3 and the diamond form.
    Grid(r.position, 3, Grid == SpawnThunderGridA ? 1.6f : 2.0f, true);
    return nullptr;
}

// Ids 52 and 54: the grid's n from param1, a diamond when param2 is not 0.
template <void (*Grid)(const float*, int, float, bool)> CEffect* thunder_grid_asked(const EffectSpawnRequest& r)
{
    // param1 is a float from the request and goes through ThunderGridRings to become the integer
    // the grid takes.
    Grid(r.position, ThunderGridRings(r.param1), r.scale, r.param2 != 0.0f);
    return nullptr;
}

template <int Rings> CEffect* thunder_diamond(const EffectSpawnRequest& r)
{
    SpawnThunderGrid(r.position, Rings, 1.6f, 1, true, 0.5f, 5.0f, false, 0.0);
    efEffect::kit::PlaySounds({L"ef153", L"ef931"});
    // True for id 417 alone; id 416, with 2 rings, plays just the two sounds above.
    if (Rings == 4)
        PlayEffectSound(L"ef930b", 95, 0.0);
    return nullptr;
}

CEffect* fire_vortex(const EffectSpawnRequest& r)
{
    SpawnFireVortex(r.position, r.scale);
    return nullptr;
}

// Id 606: rings and a pillar of light over the fire vortex.
CEffect* fire_vortex_pillar(const EffectSpawnRequest& r)
{
    // A request with scale 0 gets 6, which makes the rings 18 and the flash 36. All the pieces
    // below must use k, not r.scale, or they would vanish or fall out of proportion in that case.
    const float k = r.scale == 0.0f ? 6.0f : r.scale;
    // The second ring starts 0.08 s after the first. Its clock is set after creation, so a null
    // from SpawnBillboard has to be skipped.
    for (int i = 0; i < 2; ++i)
        if (CBillboard* ring = SpawnBillboard(L"circle_11", r.position, 0.4, 3.0f * k, 0x64C86432u, 5))
            ring->m_elapsed = -0.08 * i;
    SpawnBillboard(L"circle_04", r.position, 0.4, 6.0f * k, 0x64FFFFFFu, 5);
    new efEffect::CNadrelSkill7(r.position, false, 0.0, 1.5f * k);
    SpawnFireVortex(r.position, k);
    return nullptr;
}

// Ids 460 and 461: the eruptions, the spinning hit and the sounds after the slash, 0.2 s late.
void eruptions_after_slash(const EffectSpawnRequest& r, int rings)
{
    // The same 0.2 s is given in three ways: as a delay argument here, as a clock of -0.2 on the
    // spinning hit, whose constructor call takes no delay, and as the delay of the sounds. Change
    // all three together or the parts drift apart.
    SpawnEruptionDiamond(r.position, rings, r.scale, 0.2);
    auto* hit = new efEffect::CRotateHit(r.position, 1.2f * r.scale, 0xC8C85032u, 0.3);
    hit->m_elapsed = -0.2;
    efEffect::kit::PlaySounds({L"ef060", L"ef061", L"ef073", L"ef810"}, 0.2);
}

CEffect* slash_eruption(const EffectSpawnRequest& r)
{
    // The slash has the fixed size 7, while the eruptions that follow it grow with the request's
    // scale.
    SpawnGreatSlash(r.position, false, 7.0f, false);
    eruptions_after_slash(r, 3);
    return nullptr;
}

CEffect* double_slash_eruption(const EffectSpawnRequest& r)
{
    SpawnGreatSlashDouble(r.position, 7.0f);
    eruptions_after_slash(r, 4);
    efEffect::kit::PlaySounds({L"ef803", L"ef806"}, 0.2);
    return nullptr;
}

CEffect* standing_double_slash(const EffectSpawnRequest& r)
{
    // The third argument is what sets this id apart from 391, which leaves it at its default.
    SpawnGreatSlashDouble(r.position, r.scale, true);
    return nullptr;
}

// Id 607: darkening rings and eight bursts of hit streaks before a standing doubled slash.
CEffect* dark_double_slash(const EffectSpawnRequest& r)
{
    // Scale 0 stands for 7 here, not 6 as in the fire vortex pillar, and every piece below is
    // sized from s.
    const float s = r.scale == 0.0f ? 7.0f : r.scale;
    for (int i = 0; i < 2; ++i)
        if (CBillboard* ring = SpawnBillboard(L"circle_04", r.position, 0.4, 3.8f * s, 0x50FF6446u, 5))
            ring->m_elapsed = -0.08 * i;
    // Four rings start 0.05 s apart and live 0.4 s each, so the last begins at 0.15 s and ends at
    // 0.55 s.
    for (int i = 0; i < 4; ++i)
        if (CBillboard* ring = SpawnBillboard(L"circle_02", r.position, 0.4, 3.0f * s, 0x80808080u, 6))
            ring->m_elapsed = -0.05 * i;
    new efEffect::CConcentrate(r.position, 0x78FFFFFFu, 0, 5, 0.15, 0.005, 9.0f * s, 0.2f);
    // Each step fires an inner and an outer burst at the same moment: at s = 7 their sizes are
    // 10.5 and 14.7. The last pair starts at 0.175 s, and the loop makes 256 streaks in all.
    for (int i = 0; i < 8; ++i) {
        SpawnHitStreaks(r.position, 0xF0501414u, 1.5f * s, 16, 0.7f, 0.8, 0.025 * i);
        SpawnHitStreaks(r.position, 0xF0501414u, 2.1f * s, 16, 0.7f, 0.8, 0.025 * i);
    }
    SpawnGreatSlash(r.position, true, s, true);
    return nullptr;
}

template <bool Extra> CEffect* burst_waves(const EffectSpawnRequest& r)
{
    // Id 496 passes false and id 570 true; position and scale are handled alike.
    SpawnBurstWaves(r.position, Extra, r.scale);
    return nullptr;
}

CEffect* quil_strike(const EffectSpawnRequest& r)
{
    new efEffect::CQuilStrike(r);
    return nullptr;
}

CEffect* tube_burst(const EffectSpawnRequest& r)
{
    SpawnTubeBurst(r.position, r.scale, 0.0);
    PlayEffectSound(L"ef105", 100, 0.0);
    return nullptr;
}

CEffect* curse_rain(const EffectSpawnRequest& r)
{
    SpawnCurseRain(r);
    return nullptr;
}

CEffect* shard_burst_column(const EffectSpawnRequest& r)
{
    SpawnShardBurst(r.position, 1.0, 0.0, 0.6f, r.scale, r.scale);
    // The fifth argument is false here and the recipe plays its own two sounds; id 409 passes true
    // for its sounding column and plays none itself.
    new efEffect::CUpper(r.position, 0.8f * r.scale, 0xC864FA14u, 1.0f, false, 5);
    efEffect::kit::PlaySounds({L"ef064", L"ef109"});
    return nullptr;
}

// Id 409: three stacked shard bursts and the rising streaks round a sounding column.
CEffect* shard_burst_stack(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    for (int i = 0; i < 3; ++i) {
        const float at[3] = {r.position[0], r.position[1] + 0.4f * static_cast<float>(i) * s, r.position[2]};
        // The growth is a fixed 0.1 a layer, not a share of the scale, while the height step does
        // follow the scale. At scale 2 the layers sit at 0, 0.8 and 1.6 with sizes 2, 2.1 and 2.2.
        const float grown = s + 0.1f * static_cast<float>(i);
        SpawnShardBurst(at, 1.0, 0.3 * i, 0.6f, grown, grown);
    }
    SpawnRisingStreaks(r.position, 0.0, 0.4f, s);
    new efEffect::CUpper(r.position, s, 0xC864FA14u, 1.0f, true, 5);
    return nullptr;
}

template <int Kind, int Grade> CEffect* impact_row(const EffectSpawnRequest& r)
{
    // Kind picks the family of three ids and Grade, 1 to 3, the id within it. The rows below use
    // kinds 1 to 4, 6 and 7, and their ids do not rise with the kind, so look up the row instead
    // of working out the id.
    SpawnImpactRow(r.position, Kind, r.scale, Grade);
    return nullptr;
}

template <void (*Recipe)(const EffectSpawnRequest&)> CEffect* request_case(const EffectSpawnRequest& r)
{
    // For builders that read more of the request than its point and scale and return nothing.
    Recipe(r);
    return nullptr;
}

CEffect* burst_flash_pair(const EffectSpawnRequest& r)
{
    SpawnBurstFlash(r.position, r.scale, 0.0);
    // Same flash again, with 0.15 in place of 0.0 as the last argument.
    SpawnBurstFlash(r.position, r.scale, 0.15);
    return nullptr;
}

template <int Speed> CEffect* fire_spiral(const EffectSpawnRequest& r)
{
    // Speed is an integer template argument, 1 for id 432 and 2 for id 687, and is widened to the
    // double the builder takes.
    SpawnFireSpiral(r.position, r.scale, static_cast<double>(Speed));
    return nullptr;
}

CEffect* wind_vortex(const EffectSpawnRequest& r)
{
    // The plain vortex passes 3 where the flared one passes 5, and it has neither rings nor
    // gathering streaks.
    SpawnWindVortex(r.position, 0xC8C85032u, r.scale, 3, 3.2f);
    efEffect::kit::PlaySounds({L"sb021", L"ef908", L"ef909", L"ef044"});
    return nullptr;
}

CEffect* wind_vortex_flare(const EffectSpawnRequest& r)
{
    // Two flare rings, the second 0.08 s later; they and the streaks grow with the request's
    // scale, here without a fallback for 0.
    for (int n = 0; n < 2; ++n)
        if (CBillboard* ring = SpawnBillboard(L"circle_04", r.position, 0.4, 3.8f * r.scale, 0x50FF6446u, 5))
            ring->m_elapsed = -0.08 * n;
    new efEffect::CConcentrate(r.position, 0x78FFFFFFu, 0, 5, 0.15, 0.005, 9.0f * r.scale, 0.2f);
    SpawnWindVortex(r.position, 0xC8C86432u, r.scale, 5, 3.2f);
    efEffect::kit::PlaySounds({L"sb022", L"ef908", L"ef909", L"ef933", L"ef044", L"ef703"});
    return nullptr;
}

CEffect* wind_vortex_flat(const EffectSpawnRequest& r)
{
    SpawnWindVortexFlat(r.position, r.scale, 3.2f);
    efEffect::kit::PlaySounds({L"sb021", L"ef908", L"ef909", L"ef044"});
    return nullptr;
}

// Ids 666 to 668: one to three seals 0.08 s apart, the sounds of the second stage timed by the
// first; variant and flash from the request.
template <int Seals> CEffect* talisman_seals(const EffectSpawnRequest& r)
{
    // Any value other than 0 turns the flash on, negative ones included.
    const bool flash = r.param1 != 0.0f;
    double second = 0.0;
    for (int i = 0; i < Seals; ++i) {
        const double at = SpawnTalismanSeal(r.position, r.variant, r.scale, flash, 0.08 * i);
        // Only the first seal's time is kept. Taking a later seal's would hold the sounds back by
        // its own delay, up to 0.16 s with three seals.
        if (i == 0)
            second = at;
    }
    // The sounds are outside the loop, so three seals are no louder than one. This one starts at
    // once, and the ones below wait for the second stage.
    PlayEffectSound(L"ef037", 100, 0.0);
    if (flash) {
        PlayEffectSound(L"ef906", 90, second);
        PlayEffectSound(L"ef014", 100, second);
    } else {
        PlayEffectSound(L"se023", 100, second);
    }
    return nullptr;
}

CEffect* iceberg(const EffectSpawnRequest& r)
{
    SpawnIceberg(r.position, r.scale);
    return nullptr;
}

template <std::uint32_t ColourA, std::uint32_t ColourB> CEffect* world_end(const EffectSpawnRequest& r)
{
    // The two colours are template arguments, which lets ids 423 and 424 share the recipe. The
    // size is fixed at 1.5.
    new efEffect::CWorldEnd(r.position, ColourA, ColourB, 1.5f);
    return nullptr;
}

CEffect* catastrophe(const EffectSpawnRequest& r)
{
    // The storm gets a reduced scale: a request of 10 gives 4 here and 6 in the tempest below.
    new efEffect::CCatastrophe(r.position, 0.4f * r.scale);
    return nullptr;
}

CEffect* tempest(const EffectSpawnRequest& r)
{
    new efEffect::CTempest(r.position, 0.6f * r.scale);
    return nullptr;
}

// Rows are grouped by kind of effect, not by id. Each id appears once, so their order has no
// effect now, but if an id were repeated the later row would win.
const SpawnRow kFinalVisualRows[] = {
    {413, eruption_and_rock},
    {549, eruption_pair},
    {586, eruption_square},
    {55, PointScaleCase<SpawnEruptionStrike>},
    {385, PointScaleCase<SpawnEruptionStrike>},
    {414, crush_field},
    {415, PointScaleCase<SpawnCrushFieldWide>},
    {56, PointScaleCase<SpawnCrushFieldHuge>},
    {384, PointScaleCase<SpawnCrushFieldHuge>},

    {92, point_case<SpawnCrushGrid>},
    {35, wind_twister},

    {192, PointScaleCase<SpawnRotateBlowBurst>},
    {262, PointScaleCase<SpawnRotateBlowBurst>},
    {62, stone_thrust<true>},
    {196, stone_thrust<false>},
    {284, smoke_fountain},
    {288, bubble},
    {291, bubble_splash},

    {4, point_case<SpawnSmokeDisc>},
    {730, point_case<SpawnKnifeFlurryRed>},
    {593, point_case<SpawnSakuraBlossom>},
    {599, maple_falls},
    {597, maple_burst},
    {601, evasion_sparks},
    {602, slash_streaks},
    {600, point_case<SpawnMapleStorm>},

    {225, last_curse},
    {625, musical_note},
    {224, laser},
    {726, PointScaleCase<SpawnShikigami>},
    {560, merrith_thrust<false>},
    {635, merrith_thrust<true>},

    {48, ice_crystals},
    {418, ice_crystal_ring},
    {50, ice_tower},
    {611, ice_tower},
    {51, thunder_grid_fixed<SpawnThunderGridA>},
    {52, thunder_grid_asked<SpawnThunderGridA>},
    {53, thunder_grid_fixed<SpawnThunderGridB>},
    {54, thunder_grid_asked<SpawnThunderGridB>},
    {416, thunder_diamond<2>},
    {417, thunder_diamond<4>},
    {735, fire_vortex},
    {606, fire_vortex_pillar},
    {736, point_case<SpawnBlueFireBurst>},

    {91, PointScaleCase<SpawnGreatSlashSingle>},
    {391, [](const EffectSpawnRequest& r) -> CEffect* {
        // The lambda captures nothing and so converts to a plain SpawnCase pointer. Its return
        // type has to be written out, since a bare nullptr would make it std::nullptr_t.
        SpawnGreatSlashDouble(r.position, r.scale);
        return nullptr;
    }},
    {460, slash_eruption},
    {461, double_slash_eruption},
    {641, standing_double_slash},
    {607, dark_double_slash},
    {496, burst_waves<false>},
    {570, burst_waves<true>},
    {729, PointScaleCase<SpawnSlashEruptionSquare>},

    {212, quil_strike},
    {721, tube_burst},
    {426, curse_rain},
    {408, shard_burst_column},
    {409, shard_burst_stack},
    {470, PointScaleCase<SpawnShardTornado>},

    {644, impact_row<1, 1>},
    {645, impact_row<1, 2>},
    {646, impact_row<1, 3>},
    {619, impact_row<2, 1>},
    {620, impact_row<2, 2>},
    {621, impact_row<2, 3>},
    {656, impact_row<3, 1>},
    {657, impact_row<3, 2>},
    {658, impact_row<3, 3>},
    {650, impact_row<4, 1>},
    {651, impact_row<4, 2>},
    {652, impact_row<4, 3>},
    {653, impact_row<6, 1>},
    {654, impact_row<6, 2>},
    {655, impact_row<6, 3>},
    {647, impact_row<7, 1>},
    {648, impact_row<7, 2>},
    {649, impact_row<7, 3>},

    {613, request_case<SpawnCapture>},
    {590, request_case<SpawnResonance>},
    {585, PointScaleCase<SpawnRingFlicker>},
    {591, burst_flash_pair},

    {425, PointScaleCase<SpawnWhirlwind>},
    {432, fire_spiral<1>},
    {687, fire_spiral<2>},
    {688, PointScaleCase<SpawnFireSpiralRings>},

    {445, wind_vortex},
    {446, wind_vortex_flare},
    {447, wind_vortex_flat},
    {666, talisman_seals<1>},
    {667, talisman_seals<2>},
    {668, talisman_seals<3>},

    {429, iceberg},
    {423, world_end<0x00A0D2F0u, 0x00FFFFFFu>},
    {424, world_end<0x00141450u, 0x00000000u>},
    {430, catastrophe},
    {431, tempest},
};

} // namespace

// The table builder calls this after the families in id order, so these rows replace any earlier
// entry for the same id. The hit part, one class and builder row lists are added afterwards and
// would replace these in turn.
void AddFinalVisualCases(SpawnCaseTable& table) { table.SetRows(kFinalVisualRows); }

} // namespace effect_spawn
