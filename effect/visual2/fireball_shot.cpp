// The fireball shot.
#include "effect/visual2/fireball_shot.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_random.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_burst.h"

#include <cstring>

using namespace efEffect::kit;

namespace {

// Plays a shot as pieces launched together: a glow and eight sparks at the muzzle, a ball with its
// smoke trail, and fires that wait out the flight on negative elapsed times. The ball is a
// separate billboard with its own tweens, while CFireballShot recomputes the same straight line to
// drop puffs on it, so both must keep the same ends, duration and linear pace. One colour set,
// chosen by variant, tints all of it.
struct ShotColours {
    std::uint32_t glow, edge, ball, fire1, fire2;
};

// glow and edge have a zero top byte, unlike the other three, which carry their alpha there.
ShotColours shot_colours(int variant)
{
    switch (variant) {
    case 1: return {0xC86432u, 0xC83232u, 0xC8C85032u, 0xA0C85032u, 0xC8F0321Fu};
    case 4: return {0x969632u, 0xC86432u, 0x96969632u, 0x78969632u, 0xC8FFD700u};
    case 5: return {0xC86496u, 0x643296u, 0x96C86496u, 0x78C86496u, 0xC8C86496u};
    case 7: return {0x6464C8u, 0x3232C8u, 0x966464C8u, 0x786464C8u, 0xC81F32F0u};
    default: return {0xFFFFFFu, 0xFFFFFFu, 0x96FFFFFFu, 0x78FFFFFFu, 0xC8FFFFFFu};
    }
}

// normalise(3 d + w) for a random direction w.
void veer(float out[3], const float d[3])
{
    float w[3];
    RandomDirection(w);
    // With d and w of unit length the sum is never shorter than 2 and leans at most about 19.5
    // degrees off d. The muzzle sparks pass through here twice, so they can stray up to twice
    // that.
    const float v[3] = {3.0f * d[0] + w[0], 3.0f * d[1] + w[1], 3.0f * d[2] + w[2]};
    NormalizeOrUp(out, v);
}

} // namespace

namespace efEffect {

CFireballShot::CFireballShot(const float* start, const float* end, std::uint32_t colour, double duration, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_size(size), m_colour(colour)
{
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_end, end, sizeof m_end);
    const BillboardParams p = Params(start, size, size, colour);
    // If the ball is refused, the shot still runs and leaves its smoke. The ball shrinks from full
    // size to nothing by its arrival.
    if (auto* ball = static_cast<CBBAfter*>(AdoptChild(new CBBAfter(&p, 5, duration), L"smoke"))) {
        MoveTo(ball, EaseLinear, end);
        Grow(ball, EaseLinear, 0.0f, 0.0f);
        Fade(ball, 0.1f, 1.0f);
        ball->m_afterInterval = 0.033;
        ball->m_afterLifetime = 0.3;
    }
    PlaySounds({L"ef064", L"ef063"});
}

bool CFireballShot::Update(double dt)
{
    const std::uint64_t n = Every(0.025, dt);
    for (std::uint64_t k = 0; k < n; ++k) {
        // Puffs are placed by their own times within the step, not bunched at its end. For a
        // duration of 0.5, elapsed 0.3 and dt 0.05, k = 1 gives f = 0.55. The duration must be
        // above zero.
        const auto f = static_cast<float>((m_elapsed - dt + 0.025 * static_cast<double>(k)) / m_duration);
        const float at[3] = {m_start[0] + (m_end[0] - m_start[0]) * f, m_start[1] + (m_end[1] - m_start[1]) * f,
                             m_start[2] + (m_end[2] - m_start[2]) * f};
        const float size = m_size * DrawBetween(0.7f, 0.8f);
        SpawnSmokeSpark(at, nullptr, 0.4, m_colour, size);
    }
    return m_duration > m_elapsed;
}

} // namespace efEffect

void SpawnFireballShot(const float* from, const float* to, float size, int variant, double duration)
{
    const float s = size;
    const ShotColours c = shot_colours(variant);
    SpawnShineFlash(from, c.glow, 2.0f * s, c.edge, 0.5, 0.0);
    const float ab[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    float d[3];
    NormalizeOrUp(d, ab);  // a shot onto its own start takes the up axis
    float muzzle[3];
    veer(muzzle, d);
    for (int i = 0; i < 8; ++i) {
        float q[3];
        veer(q, muzzle);
        const float k = 2.0f + efEffect::DrawUnit();
        const float r = DrawBetween(0.3f, 0.4f);
        const float drift[3] = {k * q[0], k * q[1], k * q[2]};
        SpawnSmokeSpark(from, drift, 0.4, c.ball, r * s);
    }
    new efEffect::CFireballShot(from, to, c.ball, duration, s);
    for (int i = 0; i < 3; ++i) {
        const float h = 7.0f * static_cast<float>(i);
        const float size1 = i == 0 ? 4.0f / 3.0f * s : s;
        const int count = i == 0 ? 18 : 0;
        for (float side : {1.0f, -1.0f}) {
            // At i = 0 both sides would fall on the same spot, so one fire is made there; the
            // others stand at 7 and 14 on each side.
            if (i == 0 && side < 0.0f)
                break;
            const float at[3] = {to[0], to[1], to[2] + side * h};
            auto* fire = new efEffect::CFire(at, 0.5f, 12.0f, count, c.fire1, c.fire2, 0, 0.03, 1.6, size1, size1);
            // The centre lights on arrival and each pair outward 0.15 s later, so the fire
            // spreads.
            fire->m_elapsed = -(duration + 0.15 * i);
        }
    }
    PlaySounds({L"ef063", L"ef064", L"ef704", L"ef703"}, duration);
}

void SpawnFireballShotRed(const float* from, const float* to, double duration)
{
    SpawnFireballShot(from, to, 3.0f, 1, duration);
}

void SpawnFireballShotBlue(const float* from, const float* to, double duration)
{
    SpawnFireballShot(from, to, 3.0f, 7, duration);
}
