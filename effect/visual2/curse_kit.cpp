// What the last curse and the world end share.
#include "effect/visual2/curse_kit.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

using namespace kit;

namespace {

// Makes the three building blocks of a curse: motes drawn in to a point, a swelling core and
// ribbons rising from below. All of them come through this helper, which creates a kind 2
// billboard with its depth flag off and returns null when the spawn is refused, so callers must
// test the result before adding tweens.
CBillboard* curse_billboard(const BillboardParams& params, double life, const wchar_t* texture)
{
    CBillboard* b = SpawnChildBillboard(2, params, life, texture);
    if (b)
        b->m_zEnable = false;
    return b;
}

} // namespace

// The mote starts at distance reach in a random direction and travels inward to the point.
void SpawnCurseMote(const float* point, float size, std::uint32_t rgb)
{
    const double life = 0.8 + 0.2 * Random01();
    const float z = (1.8f + 1.8f * DrawUnit()) * size;
    const float reach = (10.0f + 5.0f * DrawUnit()) * size;
    const float elevation = kTwoPi * DrawTurn();
    const float azimuth = kTwoPi * DrawTurn();
    float d[3];
    DirectionFromAngles(d, azimuth, elevation);
    const float at[3] = {point[0] + reach * d[0], point[1] + reach * d[1], point[2] + reach * d[2]};
    // The alpha is merged in by OR, so rgb must have its top byte clear; other bits there would
    // alter the 0xC8.
    if (CBillboard* mote = curse_billboard(Params(at, z, z, 0xC8000000u | rgb), life, L"ball_02")) {
        MoveTo(mote, EaseSquare, point);
        Fade(mote, 0.2f, 0.9f);
    }
}

void SpawnCurseCore(const float* point, float size, std::uint32_t rgb)
{
    // Two cores share the centre and grow from nothing, one to twice the other's size.
    for (float grown : {5.0f * size, 10.0f * size})
        if (CBillboard* core = curse_billboard(Params(point, 0.0f, 0.0f, 0xFF000000u | rgb), 4.2, L"ball_03")) {
            Grow(core, EaseSqrt, grown, grown);
            Fade(core, 0.4f, 0.9f);
        }
}

void SpawnCurseRibbon(const float* point, float size, float reach, int j, std::uint32_t rgb)
{
    const double life = 1.0 + 0.3 * Random01();
    const float z = (0.9f + 0.2f * DrawUnit()) * reach;
    // The foot sits 2 x size under the point, and the height grows from 0 to 5 x z.
    const float foot[3] = {point[0], point[1] - 2.0f * size, point[2]};
    BillboardParams params = Params(foot, 0.5f * z, 0.0f, 0xC8000000u | rgb);
    params.pivot[1] = -1.0f;  // grows upward from its lower edge
    CBillboard* ribbon = curse_billboard(params, life, L"ball_02");
    if (!ribbon)
        return;
    Grow(ribbon, EaseLinear, 1.25f * z, 5.0f * z);
    // Odd j turns half a circle one way and even j the other, so ribbons with consecutive numbers
    // counter-rotate.
    const float turn = (j % 2) ? kPi : -kPi;
    ribbon->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseSqrt, &turn, 1);
    Fade(ribbon, 0.4f, 0.9f);
}

} // namespace efEffect
