// Elemental impact rows.
#include "effect/visual2/impact_row.h"

#include "effect_engine/effect_sound.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/wind.h"
#include "effect/visual2/elemental.h"
#include "effect/visual2/eruption.h"
#include "effect/visual2/quil_strike.h"

#include <algorithm>

using efEffect::kit::PlaySounds;

void SpawnImpactFire(const float* point, float size, double delay)
{
    // The constant keeps the fire visible at tiny sizes: size 1 gives 0.9 and size 0 still gives
    // 0.1.
    const float c = 0.8f * size + 0.1f;
    auto* fire = new efEffect::CFire(point, c / 7.0f, 3.0f * c, 10, 0xA0C85032u, 0xC8F0321Fu, 1, 0.035, 1.4, c, c);
    // A negative elapsed time postpones the fire. The sounds get the same delay, so both start
    // together.
    fire->m_elapsed = -delay;
    PlaySounds({L"ef063", L"ef064"}, delay);
}

void SpawnImpactBurst(const float* point, float size, double delay)
{
    // Three bursts with their own sounds, 0.09 s apart: a delay of 0.18 gives starts at 0.18, 0.27
    // and 0.36 s.
    for (int i = 0; i < 3; ++i) {
        SpawnTubeBurst(point, size + 0.1f, delay + 0.09 * i);
        PlayEffectSound(L"ef105", 100, delay + 0.09 * i);
    }
}

void SpawnImpactWind(const float* point, float size, double delay)
{
    new efEffect::CWindSonic(point, 1.1f * size + 0.3f, 0, true, 0.6f, delay);
    PlaySounds({L"ef933", L"ef810"}, delay);
}

void SpawnImpactThunder(const float* point, float size, double delay)
{
    const float b = 0.28f * size + 0.1f;
    SpawnThunderGrid(point, 2, b, 0, true, 1.0f, 2.0f * b, true, delay);
    PlaySounds({L"ef153", L"ef931"}, delay);
}

void SpawnImpactCrush(const float* point, float size, double delay)
{
    SpawnCrushField(point, 1.5f * size + 3.0f, delay);
    PlaySounds({L"ef060", L"ef061"}, delay);
}

void SpawnImpactIce(const float* point, float size, double delay)
{
    // All lengths passed on derive from b, so the crystals keep their proportions: size 2 gives b
    // = 0.5 and crystal values of 0.3 and 0.45.
    const float b = 0.2f * size + 0.1f;
    SpawnIceCrystals(point, 0.6f * b, 0.9f * b, 0.0f, 1.0f, 4.0f * b, delay);
}

namespace {

using Impact = void (*)(const float*, float, double);

// The six impacts share one signature, so the row can call any of them through a pointer. Null
// marks a kind without an impact, and SpawnImpactRow then returns before it makes or plays
// anything.
Impact impact_of(int kind)
{
    switch (kind) {
    case 1: return SpawnImpactFire;
    case 2: return SpawnImpactBurst;
    case 3: return SpawnImpactWind;
    case 4: return SpawnImpactThunder;
    case 6: return SpawnImpactCrush;
    case 7: return SpawnImpactIce;
    default: return nullptr;
    }
}

// Adds sounds on top of those the impacts play themselves. Grade 1 adds none, and grade 3 plays
// the set of grade 2 plus its own. They start at once and do not wait for the delayed side
// impacts.
void row_sounds(int kind, int grade)
{
    if (grade < 2)
        return;
    switch (kind) {
    case 1:
        PlaySounds({L"ef704"});
        if (grade >= 3) {
            PlaySounds({L"ef703"});
            PlayEffectSound(L"ef077", 90, 0.0);
        }
        break;
    case 2:
        PlaySounds({L"ef933"});
        if (grade >= 3) {
            PlaySounds({L"ef060", L"ef061", L"ef082"});
            PlayEffectSound(L"ef077", 90, 0.0);
        }
        break;
    case 3:
        PlaySounds({L"ef121"});
        if (grade >= 3)
            PlayEffectSound(L"ef077", 90, 0.0);
        break;
    case 4:
        PlaySounds({L"ef153", L"ef931"});
        PlayEffectSound(L"ef930b", 95, 0.0);
        if (grade >= 3)
            PlaySounds({L"ef803"});
        break;
    case 6:
        PlaySounds({L"ef073", L"ef810", L"ef803", L"ef806"});
        if (grade >= 3)
            PlayEffectSound(L"ef077", 90, 0.0);
        break;
    case 7:
        PlaySounds({L"ef806", L"ef803"});
        if (grade >= 3)
            PlayEffectSound(L"ef382", 90, 0.0);
        break;
    default: break;
    }
}

} // namespace

void SpawnImpactRow(const float* point, int kind, float size, int grade)
{
    const Impact impact = impact_of(kind);
    if (!impact)
        return;
    impact(point, size, 0.0);
    // The spacing never drops below 4, which keeps small rows from bunching up. Size 2 puts the
    // sides at 4, 8 and 12 with sizes 1.8, 1.6 and 1.4; size 10 spaces them 10 apart.
    const float w = std::max(4.0f, size);
    struct Step {
        int grade;
        float reach, size;
        double delay;
    };
    // The first field is the lowest grade that gets the pair. Grade 1 has the centre alone, grade
    // 2 makes five impacts and grade 3 seven, the outermost 0.54 s late.
    for (const Step step : {Step{2, 1.0f, 0.9f, 0.18}, Step{2, 2.0f, 0.8f, 0.36}, Step{3, 3.0f, 0.7f, 0.54}}) {
        if (grade < step.grade)
            continue;
        // Both sides share the step's size and delay, so the row spreads evenly from the centre.
        for (float side : {1.0f, -1.0f}) {
            const float at[3] = {point[0] + side * step.reach * w, point[1], point[2]};
            impact(at, step.size * size, step.delay);
        }
    }
    row_sounds(kind, grade);
}
