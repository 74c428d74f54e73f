// Poison clouds and bubbles.
#include "effect/visual2/poison.h"

#include "effect_engine/effect_random.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/ball_stream.h"
#include "effect/visual2/knife_flash.h"

#include <cmath>
#include <cstring>

namespace {

using namespace efEffect::kit;

// A bubble sprite of the kind at the point: four frames of "bubble_00" over its life; null when
// refused.
CBillboard* spawn_bubble(int kind, const float* at, float size, std::uint32_t colour, double lifetime)
{
    BillboardParams p = Params(at, size, size, colour);
    auto* bubble = new CBBSprite(&p, kind, lifetime);
    bubble->m_anim.mode = 2;
    bubble->m_anim.duration = lifetime;
    // Cells of half the texture in two columns and two rows cover it exactly. The animation lasts
    // as long as the bubble, so with a lifetime of 1.0 each of the four frames shows for 0.25 s.
    bubble->m_anim.cellWidth = bubble->m_anim.cellHeight = 0.5f;
    bubble->m_anim.columns = bubble->m_anim.rows = 2;
    bubble->m_anim.frameCount = 4;
    bubble->m_anim.firstFrame = 0;
    bubble->m_anim.ease = EaseLinear;
    return efEffect::AdoptChild(bubble, L"bubble_00");
}

// Moves the sprite straight up from the given point and fades it. The sprite must not be null, so
// callers test the result of spawn_bubble first.
void rise_and_fade(CBillboard* b, const float* from, float rise)
{
    const float top[3] = {from[0], from[1] + rise, from[2]};
    MoveTo(b, EaseLinear, top);
    Fade(b, 0.1f, 0.7f);
    b->m_zEnable = false;
}

void smoke_cloud(const float* point, float size, std::uint32_t colour)
{
    const float at[3] = {point[0], point[1] + 0.25f * size, point[2]};
    auto* cloud = new efEffect::CSmoke(at, size, colour, nullptr, 0.015, 1.0f, 0.0f);
    // A positive elapsed time starts the cloud 0.4 s into its run, so it doesn't have to build up
    // from nothing.
    cloud->m_elapsed = 0.4;
}

} // namespace

namespace efEffect {

// The rate is a speed: it divides the step, both phase lengths and the bubbles' life. It must not
// be zero.
CBatPoison::CBatPoison(const float* position, std::uint32_t smokeColour, std::uint32_t bubbleColour, int bubbleKind,
                       double rate, float spread, float heightFactor)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_spread(spread), m_height(heightFactor), m_smokeColour(smokeColour),
      m_bubbleColour(bubbleColour), m_bubbleKind(bubbleKind), m_rate(rate)
{
    std::memcpy(m_position, position, sizeof m_position);
    m_resources.AddTexture(L"smoke_00");
}

bool CBatPoison::Update(double dt)
{
    // At rate 1 a step is 0.04 s, with smoke for the first 0.6 s and bubbles until 1.2 s, about 15
    // steps each. Rate 2 halves all three times, so the number of pieces stays the same.
    const double period = 0.04 / m_rate;
    const float a = m_spread, h = m_height;
    // Decided once per update, so all steps caught up in one frame belong to the same phase.
    const bool smoking = m_elapsed < 0.6 / m_rate;
    for (std::uint64_t n = period != 0.0 ? Every(period, dt) : 0; n > 0; --n) {
        float d[3];
        RandomDirection(d);
        if (smoking) {
            const float D = 3.0f - 2.0f * DrawUnit();
            // D lies between 1 and 3, so adding 5 keeps the smoke at least 2 units above the point
            // before scaling, even for a direction straight down.
            const float v[3] = {D * d[0] * a, (D * d[1] + 5.0f) * a * h, D * d[2] * a};
            const float w = (1.0f + DrawUnit()) * a;
            const float k = 2.0f * DrawUnit();
            const float at[3] = {m_position[0] + v[0], m_position[1] + v[1], m_position[2] + v[2]};
            // The drift leads back over half the sideways offset and downwards, so the cloud draws
            // together as it sinks.
            const float drift[3] = {-v[0] / 2.0f, -(3.0f + k) * h, -v[2] / 2.0f};
            SpawnSmokeTriple(at, m_smokeColour, w, drift, 0, 0.0, m_rate);
            continue;
        }
        const float D = 6.0f - 4.0f * DrawUnit();
        // Bubbles spread wider than the smoke, with D from 2 to 6, and are raised by only 2.5.
        // They can therefore start below the point: D = 6 straight down gives -3.5 before scaling.
        const float at[3] = {m_position[0] + D * d[0] * a, m_position[1] + (D * d[1] + 2.5f) * a * h,
                             m_position[2] + D * d[2] * a};
        const float z = (0.3f + 0.2f * DrawUnit()) * a;
        if (CBillboard* bubble = spawn_bubble(m_bubbleKind, at, z, m_bubbleColour, 1.0 / m_rate))
            rise_and_fade(bubble, at, (1.5f + DrawUnit()) * a * h);
    }
    return 1.2 / m_rate > m_elapsed;
}

} // namespace efEffect

// Scatters bubbles over a disc from the middle outwards, then adds the smoke. A count of zero or
// less leaves out the bubbles but not the smoke.
void SpawnBubbleBurst(const float* point, std::uint32_t colour, float scale, int count)
{
    const float third = scale / 3.0f;
    for (int i = 0; i < count; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(count);
        const float th = efEffect::kit::kTwoPi * efEffect::DrawTurn();
        // The square root spreads the bubbles evenly over the disc's area instead of crowding the
        // middle. Bubble 15 of 60 has f = 0.25 and R = 2, half the full radius.
        const float R = 4.0f * std::sqrt(f);
        const float y = 2.5f * efEffect::DrawUnit();
        const float at[3] = {point[0] + R * static_cast<float>(std::cos(static_cast<double>(th))) * third,
                             point[1] + y * third,
                             point[2] + R * static_cast<float>(std::sin(static_cast<double>(th))) * third};
        const float size = (0.15f + 0.1f * efEffect::DrawUnit()) * third;
        CBillboard* bubble = spawn_bubble(5, at, size, colour, 1.0);
        if (!bubble)
            continue;
        rise_and_fade(bubble, at, (1.5f + efEffect::DrawUnit()) * scale / 6.0f);
        // The delay grows with i just as the radius does, so the patch spreads outwards; the last
        // of 60 bubbles starts at 1.18 s.
        bubble->m_elapsed = -0.02 * i;
    }
    SpawnSmokeBurst(point, colour, scale, nullptr, 0.0);
    // Four clouds overlap, two of them at full size, which makes the smoke denser near the point.
    for (float size : {0.6f * scale, 0.8f * scale, scale, scale})
        smoke_cloud(point, size, colour);
}

void SpawnPoisonCloud(const float* point, float scale)
{
    // The spread is a third of the scale, as the class multiplies it by offsets of several units.
    new efEffect::CBatPoison(point, 0xA032C832u, 0x7832C832u, 5, 1.0, scale / 3.0f, 0.6f);
    efEffect::kit::PlaySounds({L"ef072", L"ef807z"});
}

void SpawnPoisonCloudStream(const float* point, float scale)
{
    SpawnPoisonCloud(point, scale);
    SpawnBallStream(point, 0x7832C832u, 0.6f * scale, 5, 0.0);
    PlayEffectSound(L"ef098", 100, 0.0);
}

void SpawnPoisonCloudLarge(const float* point, float scale)
{
    // Draws scales towards 5: a scale of 5 stays 5, 10 becomes 8 and 0 still gives 2.
    const float s = 0.6f * scale + 2.0f;
    SpawnPoisonCloud(point, s);
    SpawnBallStream(point, 0x7832C832u, 0.6f * s, 5, 0.0);
    PlayEffectSound(L"ef098", 100, 0.0);
    smoke_cloud(point, s, 0xA032C832u);
    PlayEffectSound(L"ef098", 100, 0.0);
}

void SpawnPoisonStrike(const float* point, float scale)
{
    const float q[3] = {point[0], point[1] + 1.4f * scale, point[2]};
    // The flash has to come first, because the time it returns is passed on to both bursts below.
    const double t = SpawnTripleHitFlash(q, 0x8C64FA14u, 0xC864FA14u, 1.4f * scale, 3.926991f);
    SpawnBallBurst(q, 0x8C32C832u, 0.15f, 1.54f * scale, 8, 0.6, t);
    SpawnHitBillboards(q, 0xF0145014u, 1.68f * scale, 12, 0.5f, 0.8, t);
    efEffect::kit::PlaySounds({L"sb020", L"sb023"});
    // The cloud uses the original point, while the flash and the bursts sit 1.4 scales higher.
    SpawnPoisonCloudLarge(point, scale);
}

void SpawnPoisonBubbles(const float* point, float scale)
{
    SpawnBubbleBurst(point, 0xA032C832u, scale, 60);
    efEffect::kit::PlaySounds({L"ef072", L"ef807z", L"ef098", L"ef077b"});
}
