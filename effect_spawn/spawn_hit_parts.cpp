// Hit recipes put together from the shared hit pieces alone: scatter and burst hits with their
// ring flashes (11, 18, 168, 169, 465), hit-flash sets and ball bursts (172, 176, 458, 459,
// 509 to 511), the sparkles and angled hits read from the request (158, 294, 295, 298 to 300),
// the element-coloured hits (296, 297, 301 to 306, 347), white and coloured burst hits (377, 441,
// 632, 633, 660, 661), the cross slashes (622, 623) and the upper-hit rings (614, 663).
#include "effect_spawn/spawn_cases.h"

#include <algorithm>
#include <cmath>

#include "effect_engine/billboard.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/effect_sound.h"
#include "effect_spawn/spawn_colours.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/builders.h"
#include "effect/visual/upper_hit.h"

namespace effect_spawn {

namespace {

using namespace chosen::hit;

// The pieces at the sizes the rows leave open (times the request's scale s).
void burst(const float* p, float s, std::uint32_t c, double delay = 0.0)
{
    SpawnHitBurst(p, c, kBurstLength, s, 0, kBurstLife, delay);
}
void ring(const float* p, float s, std::uint32_t c, double delay = 0.0)
{
    SpawnRingFlash(p, c, s, kRingCount, kRingShine, delay);
}
void streaks(const float* p, float s, std::uint32_t c, double delay = 0.0)
{
    SpawnHitStreaks(p, c, kStreakSize * s, kStreakCount, kStreakLength, kStreakLife, delay);
}
void balls(const float* p, float s, std::uint32_t c, double delay = 0.0)
{
    SpawnBallBurst(p, c, kBallLength, kBallSize * s, kBallCount, kBallLife, delay);
}
void flash_set(const float* p, float s, std::uint32_t c1, std::uint32_t c2, float angle, double delay = 0.0)
{
    SpawnHitFlashSet(p, c1, s, angle, c2, kFlashSetScale, true, delay);
}
void shines(const float* p, float s, std::uint32_t c, std::uint32_t end)
{
    SpawnShineFlash(p, c, kShineSizes[0] * s, end, kShineLife, 0.0);
    SpawnShineFlash(p, c, kShineSizes[1] * s, end, kShineLife, 0.0);
}
void ball_flash(const float* p, float s, std::uint32_t c, double delay = 0.0) { SpawnBallHitFlash(p, c, s, delay); }
void double_ring(const float* p, float s, std::uint32_t c, double delay = 0.0)
{
    SpawnDoubleRing(p, c, kDoubleRingSize * s, delay);
}

// The element index of the element-coloured hits.
int element_of(const EffectSpawnRequest& r)
{
    const float e = r.param1;
    return std::isfinite(e) && std::fabs(e) < 1000.0f ? static_cast<int>(e) : 0;
}

// A count read from param1, truncated and kept to what a screen can show.
int count_of(float value, int most)
{
    if (!std::isfinite(value) || value < 1.0f)
        return 0;
    return value >= static_cast<float>(most) ? most : static_cast<int>(value);
}

CEffect* burst_ring(const EffectSpawnRequest& r)
{
    SpawnBurstHit(r.position, r.scale);
    ring(r.position, r.scale, 0xF0C85032u);
    return nullptr;
}

// Id 158: an angled flash at 90 degrees in colour type 3, then one more for every count of param1
// past the first, each 0.05 s later at a point jittered around the request's.
CEffect* angled_flash_run(const EffectSpawnRequest& r)
{
    EffectSpawnRequest flash = r;
    flash.param1 = 90.0f;
    flash.param2 = 3.0f;
    SpawnAngledHitFlash(flash, 0.0);
    PlayEffectSound(L"sb024", 100, 0.0);
    const float s = r.scale;
    const int count = count_of(r.param1, kMostAngledFlashes);
    for (int i = 1; i < count; ++i) {
        EffectSpawnRequest more = flash;
        more.position[0] = r.position[0] + static_cast<float>(RandomRange(-0.5 * s, 0.5 * s));
        more.position[1] = r.position[1] + static_cast<float>(RandomRange(-static_cast<double>(s), s));
        SpawnAngledHitFlash(more, 0.05 * i);
        PlayEffectSound(L"sb024", 100, 0.05 * i);
    }
    return nullptr;
}

template <std::uint32_t Burst, std::uint32_t Ring, std::uint32_t Streaks> CEffect* burst_hit(const EffectSpawnRequest& r)
{
    burst(r.position, r.scale, Burst);
    ring(r.position, r.scale, Ring);
    if constexpr (Streaks != 0)
        streaks(r.position, r.scale, Streaks);
    return nullptr;
}

CEffect* pink_flash_set(const EffectSpawnRequest& r)
{
    flash_set(r.position, r.scale, 0x78DC4669u, 0xC8DC4669u, r.param1);
    balls(r.position, r.scale, 0x8CC86496u);
    return nullptr;
}

template <std::uint32_t Colour> CEffect* ball_sparkle(const EffectSpawnRequest& r)
{
    SpawnBallSparkle(r.position, Colour, r.scale, 0, 0.0);
    return nullptr;
}

// Ids 510 and 511: a sparkle and three sprays of streaks in one colour.
template <std::uint32_t Colour> CEffect* sparkle_streaks(const EffectSpawnRequest& r)
{
    SpawnBallSparkle(r.position, Colour, r.scale, 0, 0.0);
    for (int i = 0; i < 3; ++i)
        streaks(r.position, r.scale, Colour);
    PlayEffectSound(L"sb005", 100, 0.0);
    return nullptr;
}

// Ids 296 and 297: element set A.
template <bool Streaks> CEffect* element_flash_set(const EffectSpawnRequest& r)
{
    std::uint32_t c[4];
    GetElementColorsA(element_of(r), &c[0], &c[1], &c[2], Streaks ? &c[3] : nullptr);
    flash_set(r.position, r.scale, c[0], c[1], 0.0f);
    balls(r.position, r.scale, c[2]);
    if (Streaks)
        streaks(r.position, r.scale, c[3]);
    PlayEffectSound(Streaks ? L"sb021" : L"sb020", 100, 0.0);
    return nullptr;
}

// Ids 301 to 306: element set B or C; level 1 balls and rings, level 2 with the ball flash, level
// 3 also with streaks. Set C has the ball flash at every level.
template <bool SetC, int Level> CEffect* element_ball_hit(const EffectSpawnRequest& r)
{
    constexpr bool flash = SetC || Level >= 2;
    std::uint32_t c[4];
    (SetC ? GetElementColorsC : GetElementColorsB)(element_of(r), &c[0], &c[1], flash ? &c[2] : nullptr,
                                                   Level >= 3 ? &c[3] : nullptr);
    const float* p = r.position;
    const float s = r.scale;
    if (flash)
        ball_flash(p, s, c[2]);
    balls(p, s, c[0]);
    if (Level >= 3)
        streaks(p, s, c[3]);
    double_ring(p, s, c[1]);
    if (Level == 3) {
        PlayEffectSound(L"sb021", 100, 0.0);
    } else {
        PlayEffectSound(L"sb024", 100, 0.0);
    }
    if (Level >= 2)
        PlayEffectSound(L"sb023", 100, 0.0);
    return nullptr;
}

// Id 347: element 4 of set B at 5/3 of the scale param1 seconds late, and a thunder volt charged
// for param1 seconds.
CEffect* thunder_element_hit(const EffectSpawnRequest& r)
{
    std::uint32_t c[3];
    GetElementColorsB(4, &c[0], &c[1], &c[2], nullptr);
    const double late = ChargeTime(r.param1);
    const float s = 5.0f / 3.0f * r.scale;
    ball_flash(r.position, s, c[2], late);
    balls(r.position, s, c[0], late);
    double_ring(r.position, s, c[1], late);
    new efEffect::CThunderVolt(r.position, chosen::kThunderVoltFlag, late, r.start_time, r.scale);
    PlayEffectSound(L"ef933", 100, late);
    PlayEffectSound(L"ef931", 100, late);
    return nullptr;
}

// Ids 299 and 300: a coloured sparkle and sideways streaks (300 adds two rings).
template <bool Rings> CEffect* sparkle_hit(const EffectSpawnRequest& r)
{
    const float* p = r.position;
    const float s = r.scale;
    SpawnColorSparkle(p, kSparkleColour, s, kSparkleShine, kSparkleShineEnd);
    SpawnHitBillboards(p, kSparkleStreaks, kStreakSize * s, kStreakCount, kSideStreakLength, kStreakLife, 0.0);
    if (Rings)
        for (int i = 0; i < 2; ++i)
            if (CBillboard* b = SpawnBillboard(L"circle_11", p, kRingLife, kRingSize * s, kSparkleRing, 5))
                b->m_elapsed = -0.05 * i;
    PlayEffectSound(Rings ? L"sb006" : L"sb005", 100, 0.0);
    return nullptr;
}

// Id 377: white sideways streaks and two wide rings.
CEffect* white_ring_hit(const EffectSpawnRequest& r)
{
    const float* p = r.position;
    const float s = r.scale;
    SpawnHitBillboards(p, 0xC8FFFFFFu, kStreakSize * s, kStreakCount, kSideStreakLength, kStreakLife, 0.0);
    for (int i = 0; i < 2; ++i)
        if (CBillboard* b = SpawnBillboard(L"circle_30", p, kRingLife, kRingSize * s, 0x64FFFFFFu, 5))
            b->m_elapsed = -0.04 * i;
    PlayEffectSound(L"sc015", 100, 0.0);
    return nullptr;
}

// Ids 441, 632, 633, 660 and 661: a burst, two shines, streaks when given and a ring flash.
template <std::uint32_t Burst, std::uint32_t Shine, std::uint32_t ShineEnd, std::uint32_t Streaks,
          std::uint32_t Ring>
CEffect* shine_burst(const EffectSpawnRequest& r)
{
    burst(r.position, r.scale, Burst);
    shines(r.position, r.scale, Shine, ShineEnd);
    if constexpr (Streaks != 0)
        streaks(r.position, r.scale, Streaks);
    ring(r.position, r.scale, Ring);
    return nullptr;
}

CEffect* green_flash_set(const EffectSpawnRequest& r)
{
    flash_set(r.position, r.scale, 0x8C32C832u, 0xC832C832u, 0.0f);
    balls(r.position, r.scale, 0x8C64FA14u);
    streaks(r.position, r.scale, 0xF0145014u);
    ring(r.position, r.scale, 0xC832C832u);
    PlayEffectSound(L"sb021", 100, 0.0);
    return nullptr;
}

// Id 459: five orange flash sets 0.07 s apart, each at a random point around the request's and
// turned by a random angle.
CEffect* scattered_flash_sets(const EffectSpawnRequest& r)
{
    const float s = r.scale;
    for (int i = 0; i < 5; ++i) {
        const double late = 0.07 * i;
        const float reach = static_cast<float>(Random01()) * kScatterReach * s;
        float d[3];
        RandomDirection(d);
        const float q[3] = {r.position[0] + reach * d[0], r.position[1] + reach * d[1], r.position[2] + reach * d[2]};
        const float angle = static_cast<float>(RandomRange(0.0, 6.283185307179586));
        flash_set(q, s, 0xA0C85032u, 0xDCC85032u, angle, late);
        balls(q, s, 0x8CC86432u, late);
        ring(q, s, 0xDCC85032u, late);
        PlayEffectSound(L"sb020", 100, late);
    }
    return nullptr;
}

template <bool Streaks> CEffect* cross_slash(const EffectSpawnRequest& r)
{
    SpawnCrossSlash(r.position, r.scale, r.param1);
    if (Streaks)
        streaks(r.position, r.scale, 0xF0C85032u);
    return nullptr;
}

// Ids 614 and 663: two rings 0.08 s apart and a flash, the hit preset, a ring flash and the upper
// hit, orange or blue.
template <bool Blue> CEffect* upper_rings(const EffectSpawnRequest& r)
{
    const float* p = r.position;
    const float s = r.scale;
    for (int i = 0; i < 2; ++i)
        if (CBillboard* b = SpawnBillboard(L"circle_11", p, kRingLife, kUpperRingSize * s,
                                           Blue ? 0x646464C8u : 0x64C86432u, 5))
            b->m_elapsed = -0.08 * i;
    SpawnBillboard(L"circle_04", p, kRingLife, kUpperFlashSize * s, 0x64FFFFFFu, 5);
    if (Blue) {
        SpawnHitPresetBlue(p, s, 0.0f);
        SpawnRingFlash(p, 0xC85A5AE6u, s, kRingCount, kRingShine, 0.0);
    } else {
        SpawnHitPresetOrangeStreaks(p, s, 0.0f, 0.0);
        SpawnRingFlash(p, 0xDCC85032u, s, kRingCount, kRingShine, 0.0);
    }
    new efEffect::CUpperHitEx2(p, s, Blue);
    return nullptr;
}

const SpawnRow kHitPartRows[] = {
    {11, PointScaleCase<SpawnScatterRing>},
    {18, burst_ring},
    {158, angled_flash_run},
    {168, burst_hit<0xC8C86432u, 0xF0C85032u, 0>},
    {169, burst_hit<0xC8C86432u, 0xF0C85032u, 0xF0C85032u>},
    {172, pink_flash_set},
    {176, ball_sparkle<0xC8C86432u>},
    {294, RequestPiecesCase<SpawnTypedSparkle>},
    {295, RequestPiecesCase<SpawnAngledHit>},
    {296, element_flash_set<false>},
    {297, element_flash_set<true>},
    {298, RequestPiecesCase<SpawnTypedSparkle>},
    {299, sparkle_hit<false>},
    {300, sparkle_hit<true>},
    {301, element_ball_hit<false, 1>},
    {302, element_ball_hit<false, 2>},
    {303, element_ball_hit<false, 3>},
    {304, element_ball_hit<true, 1>},
    {305, element_ball_hit<true, 2>},
    {306, element_ball_hit<true, 3>},
    {347, thunder_element_hit},
    {377, white_ring_hit},
    {441, shine_burst<0xC8C86496u, 0x00C86496u, 0x00C83232u, 0xF028143Cu, 0xF0643296u>},
    {458, green_flash_set},
    {459, scattered_flash_sets},
    {465, PointScaleCase<SpawnScatterHit>},
    {509, ball_sparkle<0xC86464C8u>},
    {510, sparkle_streaks<0xC8C86432u>},
    {511, sparkle_streaks<0xC86464C8u>},
    {614, upper_rings<false>},
    {622, cross_slash<false>},
    {623, cross_slash<true>},
    {632, shine_burst<0xC83232C8u, 0x006464C8u, 0x003232C8u, 0, 0xF06464C8u>},
    {633, shine_burst<0xC86464C8u, 0x006464C8u, 0x003232C8u, 0xF03232C8u, 0xF06464C8u>},
    {660, shine_burst<0xC832C832u, 0x0064FA14u, 0x0032C832u, 0, 0xF064FA14u>},
    {661, shine_burst<0xC864FA14u, 0x0064FA14u, 0x0032C832u, 0xF032C832u, 0xF064FA14u>},
    {663, upper_rings<true>},
};
static_assert(sizeof(kHitPartRows) / sizeof(kHitPartRows[0]) == 37);

} // namespace

void AddHitPartCases(SpawnCaseTable& table) { table.SetRows(kHitPartRows); }

} // namespace effect_spawn
