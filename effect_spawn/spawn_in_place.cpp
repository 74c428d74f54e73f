// Recipes that build their effect in place (the planet spark 109, the fire breaths 220 to 223) and
// the cut-ins (410, 561 to 563, 612, 678). A still cut-in never ends by itself, so it is handed back
// to the caller, who alone can take it off the screen; the sweep (561) ends itself and is not.
#include "effect_spawn/spawn_cases.h"

#include <algorithm>
#include <cmath>

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_sound.h"
#include "effect/visual/cut_in.h"
#include "effect/visual/fire.h"
#include "effect/visual/thunder_beam.h"

namespace effect_spawn {

namespace {

// Registration kind 5: registered at once.
constexpr int kRegisterNow = 5;
// The most fire segments one request makes (param1 of 200 seconds): a longer duration makes this
// many, so a wild value cannot fill the slot table. A NaN duration makes one, as 0 does.
constexpr double kMostFireSegments = 1000.0;

// The planet spark hangs over the camera's target, just in front of the request's depth; it comes
// back unregistered, for the caller to register.
CEffect* planet_thunder_spark(const EffectSpawnRequest& r)
{
    const EffectViewCamera camera = CurrentEffectCamera();
    const float anchor[3] = {camera.at.x, camera.at.y, r.position[2] - 1.0f};
    return new efEffect::CPlanetThunderSpark(r.start_time, anchor, 0);
}

// One fire segment per 0.2 s of param1 (at least one), each started 0.2 s after the one before,
// crossing from the position to the target at 100 units a second.
template <std::uint32_t Colour> CEffect* fire_breath(const EffectSpawnRequest& r)
{
    const double segments = static_cast<double>(r.param1) / 0.2;
    const int count = segments >= 1.0 ? static_cast<int>(std::min(segments, kMostFireSegments)) : 1;
    const float dx = r.target[0] - r.position[0], dy = r.target[1] - r.position[1], dz = r.target[2] - r.position[2];
    const double travel = std::sqrt(dx * dx + dy * dy + dz * dz) / 100.0;
    for (int i = 0; i < count; ++i)
        new efEffect::CFireBreath(travel, r.position, r.target, r.scale, Colour, true, -0.2 * i, kRegisterNow);
    for (const wchar_t* name : {L"ef064", L"ef063"})
        PlayEffectSound(name, 100, 0.0);
    return nullptr;
}

// A picture number or letter given as a float: truncated, within the 32-bit range, NaN as 0.
std::int32_t whole_of(float v)
{
    if (std::isnan(v))
        return 0;
    const double clamped = std::clamp(static_cast<double>(v), -2147483648.0, 2147483647.0);
    return static_cast<std::int32_t>(clamped);
}

// Mirrored when the request faces the negative side.
std::int32_t side_of(const EffectSpawnRequest& r) { return r.rotation[0] < 0.0f ? -1 : 1; }

// The picture param1 with the letter param2, at the screen centre at the request's scale.
CEffect* made_cut_in(const EffectSpawnRequest& r)
{
    return CreateCutIn(whole_of(r.param1), whole_of(r.param2), r.scale, side_of(r), false);
}

// A cut-in of a picture without a letter (or with one) at the screen centre, at the request's
// scale, mirrored as `side_of` says.
CEffect* cut_in(const EffectSpawnRequest& r, std::int32_t picture, std::int32_t letter)
{
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    const float scales[2] = {r.scale, r.scale};
    return new efEffect::CCutIn(picture, letter, 0, 1.0f, centre, scales, side_of(r) < 0, false);
}

template <std::int32_t Picture> CEffect* fixed_cut_in(const EffectSpawnRequest& r) { return cut_in(r, Picture, -1); }

// The sweeping cut-in ends itself: the table keeps it and nobody is handed it.
CEffect* sweeping_cut_in(const EffectSpawnRequest& r)
{
    cut_in(r, 10, -1);
    return nullptr;
}

CEffect* picture_cut_in(const EffectSpawnRequest& r) { return cut_in(r, whole_of(r.param1), -1); }

CEffect* lettered_cut_in(const EffectSpawnRequest& r) { return cut_in(r, whole_of(r.param1), whole_of(r.param2)); }

} // namespace

void AddInPlaceAndCutInCases(SpawnCaseTable& table)
{
    table.Set(109, planet_thunder_spark);
    table.Set(220, fire_breath<0xC8C85032u>);
    table.Set(221, fire_breath<0xC86464C8u>);
    table.Set(222, fire_breath<0xC8969632u>);
    table.Set(223, fire_breath<0xC832C832u>);
    table.Set(410, made_cut_in);
    table.Set(561, sweeping_cut_in);
    table.Set(562, fixed_cut_in<20>);
    table.Set(563, picture_cut_in);
    table.Set(612, made_cut_in);
    table.Set(678, lettered_cut_in);
}

} // namespace effect_spawn
