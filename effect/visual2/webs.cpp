// Webs, dark spirals and stacked rings.
#include "effect/visual2/webs.h"

#include "effect_engine/primitive.h"
#include "effect_engine/effect_sound.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual2/camera_turn.h"
#include "effect/visual2/poison.h"
#include "effect/visual2/ring_bombs.h"

#include <cmath>
#include <initializer_list>

using namespace efEffect::kit;

namespace {

const float kUp[3] = {0.0f, 1.0f, 0.0f};
const float_range_t kSpiralPuffRange = {0.8f, 1.2f};

// What sets the three ring recipes apart; `stacked` holds all they share.
struct StackedRings {
    const wchar_t* textures[2];
    std::uint32_t colours[2];
    // At most 2, since it bounds the index into `textures` and `colours`. A recipe with one ring
    // per level leaves the second entries null and 0, and they are not read.
    int perLevel;
    double lifetime;
    float endSize;  // times the scale
    EaseFn sizeEase;
    float fadeOut;
    bool spiral;
};

// Makes three levels at heights 0, s/4 and s/2, each with `perLevel` flat rings on the same
// centre. A ring that could not be made is skipped and the others still appear.
void stacked(const float* point, float s, const StackedRings& k)
{
    for (int i = 0; i < 3; ++i) {
        const float at[3] = {point[0], point[1] + static_cast<float>(i) * s / 4.0f, point[2]};
        for (int j = 0; j < k.perLevel; ++j) {
            const BillboardParams p = Params(at, s, s, k.colours[j]);
            auto* ring = static_cast<CPrimitive*>(
                efEffect::AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, k.lifetime), k.textures[j]));
            if (!ring)
                continue;
            Grow(ring, k.sizeEase, k.endSize * s, k.endSize * s);
            if (k.spiral) {
                // Radius, starting phase and total turn for TweenSpiralIn. The phase steps by a
                // third of a turn per level, so the three rings circle 120 degrees apart and meet
                // on the axis.
                const float spiral[3] = {2.0f * s, static_cast<float>(i) * 2.0943952f, kTwoPi};
                ring->m_tweens[kTweenPosition].Set(TweenSpiralIn, EaseHoldFade, spiral, 3);
            }
            Fade(ring, 0.2f, k.fadeOut);
        }
    }
}

// Lays a black cloud and a coloured one on the same point with equal size and delay, so they show
// as one.
void two_clouds(const float* point, float s, std::uint32_t smoke, std::uint32_t bubble, double delay)
{
    auto* dark = new efEffect::CBatPoison(point, 0xA0000000u, 0x78000000u, 2, 1.0, s / 3.0f, 0.6f);
    dark->m_elapsed = -delay;
    auto* coloured = new efEffect::CBatPoison(point, smoke, bubble, 5, 1.0, s / 3.0f, 0.6f);
    coloured->m_elapsed = -delay;
}

} // namespace

float EaseHoldFade(double x)
{
    if (x < 0.2)
        return 1.0f;
    if (x >= 0.6)
        return 0.0f;
    return static_cast<float>(1.0 - (x - 0.2) / 0.4);
}

// For x = 0.825 this gives 0.5. Over the spiral rings' 2 s the shrinking starts at 1.3 s, after
// they have reached the centre.
float EaseLateRamp65(double x) { return x < 0.65 ? 0.0f : static_cast<float>((x - 0.65) / 0.35); }
float EaseLateRamp30(double x) { return x < 0.3 ? 0.0f : static_cast<float>((x - 0.3) / 0.7); }

// Goes 0, 1, 0, 1: a full half-sine peaking at x = 0.4 and back to 0 at 0.6, then a quarter-sine
// up to 1 at 0.8, held to the end. With an end size of 0.5 a ring dips to half, recovers, and dips
// again to stay.
float EaseSinBounce(double x)
{
    constexpr double kPiD = 3.141592653589793;
    if (x < 0.2)
        return 0.0f;
    if (x < 0.6)
        return static_cast<float>(std::sin(kPiD * (x - 0.2) / 0.4));
    if (x < 0.8)
        return static_cast<float>(std::sin(kPiD / 2.0 * (x - 0.6) / 0.2));
    return 1.0f;
}

bool TweenSpiralIn(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const double x = duration > 0.0 ? elapsed / duration : 1.0;
    const float f = slot.ease ? slot.ease(x < 1.0 ? x : 1.0) : static_cast<float>(x);
    // One factor drives both angle and radius, so the path winds in as f falls. With p1 = {2, 0, 2
    // pi} and f = 0.5 the angle is pi and the radius 1, which puts the point 1 unit from the start
    // along negative z. Height stays as it was.
    const float g = f * slot.p1[2] + slot.p1[1];
    const float r = f * slot.p1[0];
    out[0] = start[0] + r * Sin(g);
    out[1] = start[1];
    out[2] = start[2] + r * Cos(g);
    return elapsed < duration;
}

void SpawnSpiderWeb(const float* point, float scale)
{
    for (int i = 0; i < 5; ++i) {
        const float z = (0.8f + 0.4f * efEffect::DrawUnit()) * 1.5f * scale;
        const float a = kTwoPi * efEffect::DrawUnit() - kPi;
        // Made with zero size, so that Grow opens it from nothing.
        CBillboard* web = efEffect::SpawnChildBillboard(5, Params(point, 0.0f, 0.0f, 0x64FFFFFFu, a), 0.7, L"s_spiderweb");
        if (!web)
            continue;
        Grow(web, EaseSqrt, z, z);
        Fade(web, 0.0f, 0.8f);
        web->m_zEnable = false;
        web->m_elapsed = -0.07 * i;
        // Webs 0, 2 and 4 sound at 0, 0.14 and 0.28 s, each with its own web's delay. A web that
        // was not made skips its sound too.
        if (i % 2 == 0)
            PlayEffectSound(L"ef044", 100, 0.07 * i);
    }
    PlaySounds({L"ef048"});
}

void SpawnDarkSpiral(const float* point, float scale, float radius, float span, double time)
{
    float turn[9];
    // The camera turn is taken once, so all puffs lie in one plane even if the camera moves while
    // they appear.
    CameraFacingTurn(turn);
    for (int i = 0; i < 200; ++i) {
        const float f = static_cast<float>(i) / 200.0f;
        const float theta = f * span;
        const float r = radius * (1.0f - f);
        const float q[3] = {r * Sin(theta), 0.0f, r * Cos(theta)};
        const float z = scale / 3.0f * rand_range_float(kSpiralPuffRange);
        float o[3];
        TurnBy(o, turn, q);
        // The same offset added and subtracted gives the two arms, always opposite each other
        // across the point.
        const float plus[3] = {point[0] + o[0], point[1] + o[1], point[2] + o[2]};
        const float minus[3] = {point[0] - o[0], point[1] - o[1], point[2] - o[2]};
        const double delay = time * static_cast<double>(f);
        const struct {
            const float* at;
            std::uint32_t colour;
            float size;
            // Each place gets a dark puff of kind 2 and a coloured one of kind 5 that is 1.2 times
            // larger and so shows around its edge.
            int kind;
        } puffs[4] = {{plus, 0xC8000000u, z, 2},
                      {minus, 0xC8000000u, z, 2},
                      {plus, 0x78643296u, 1.2f * z, 5},
                      {minus, 0x78643296u, 1.2f * z, 5}};
        for (const auto& p : puffs)
            if (CBillboard* puff = SpawnRisingSmoke(p.at, p.colour, p.size, 5.0f, p.kind, 0.6, 0.0))
                puff->m_elapsed = -delay;
    }
    // The last puffs start at 0.995 of `time` almost at the centre, and the clouds follow at
    // `time` itself.
    two_clouds(point, scale, 0xA0643296u, 0x78643296u, time);
}

void SpawnDoublePoison(const float* point, float scale)
{
    two_clouds(point, scale, 0xA0C83232u, 0x78C83232u, 0.0);
    PlaySounds({L"ef807z", L"ef063", L"ef064", L"ef098", L"ef103", L"sb022", L"sb023"});
}

void SpawnSpiralRings(const float* point, float scale)
{
    stacked(point, scale,
            {{L"circle_17", nullptr}, {0xFF643296u, 0u}, 1, 2.0, 0.0f, EaseLateRamp65, 1.0f, true});
    PlaySounds({L"ef075"});
    PlaySounds({L"ef075b"}, 0.15);
    PlaySounds({L"ef075b"}, 0.3);
    // 1.3 s is 0.65 of the 2 s life, when EaseLateRamp65 begins to shrink the rings; change the
    // two together.
    PlaySounds({L"ef098", L"ef103"}, 1.3);
}

void SpawnShrinkingRings(const float* point, float scale)
{
    stacked(point, scale,
            {{L"circle_17", L"circle_11"}, {0xFFC86432u, 0xFFC83232u}, 2, 1.4, 0.0f, EaseLateRamp30, 1.0f, false});
    PlaySounds({L"ef098"});
    // 0.42 s is 0.3 of the 1.4 s life, the start of the shrinking.
    PlaySounds({L"ef103"}, 0.42);
}

void SpawnPulsingRings(const float* point, float scale)
{
    stacked(point, scale,
            {{L"circle_17", L"circle_11"}, {0xFFC86496u, 0xFF50283Cu}, 2, 1.4, 0.5f, EaseSinBounce, 0.9f, false});
    PlaySounds({L"ef098"});
    // The two "se027" fall at 0.2 and 0.6 of the 1.4 s life, where EaseSinBounce starts each of
    // its dips.
    PlaySounds({L"se027"}, 0.28);
    PlaySounds({L"se027"}, 0.84);
}
