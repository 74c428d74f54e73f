// Builders of the spawner's own.
#include "effect_spawn/spawn_builders.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/thunder.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual2/thrust.h"

#include <cmath>
#include <cstring>

// Builds two composite thunder effects from shared pieces. SpawnThunderThrust fills a request of
// its own and hands it to SpawnThunderRun with the flag set, so it can drop the returned volt,
// then adds the thrust along the same angle.
efEffect::CLightningVolt* SpawnThunderRun(const EffectSpawnRequest& request, std::uint8_t flag)
{
    const float* p = request.position;
    const float s = request.scale;
    SpawnShineFlash(p, 0x00C86432u, 2.0f * s, 0x00C83232u, 0.5, 0.0);
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < 2; ++k) {
            float d[3], bend[3];
            RandomDirection(d);
            RandomDirection(bend);
            const float reach = 8.0f * s;
            const float end[3] = {p[0] + reach * d[0], p[1] + reach * d[1], p[2] + reach * d[2]};
            // The run bends through this point: the midpoint pushed along a second random
            // direction by a quarter of the reach. At scale 1 the reach is 8 and the push 2 times
            // bend.
            const float middle[3] = {(p[0] + end[0]) / 2.0f + 0.25f * reach * bend[0],
                                     (p[1] + end[1]) / 2.0f + 0.25f * reach * bend[1],
                                     (p[2] + end[2]) / 2.0f + 0.25f * reach * bend[2]};
            CLightningRun* run = CreateLightningRun(L"thunder_04", p, middle, end, 0.3f * s, 0, 0.5f * s, 8, 0, 0.3,
                                                    0.5f);
            // A clock below zero delays the run; the last round starts at -0.15.
            if (run)
                run->m_elapsed = -0.05 * round;
        }
    }
    // Infinity would pass the first test alone, so isfinite is needed too.
    const float length = request.param1 > 0.0f && std::isfinite(request.param1) ? request.param1 : 40.0f;
    return new efEffect::CLightningVolt(p, s, flag, request.start_time, request.rotation[0], length);
}

void SpawnThunderThrust(const float* position, float scale, float angle)
{
    EffectSpawnRequest strike;
    std::memcpy(strike.position, position, sizeof strike.position);
    strike.rotation[0] = angle;
    strike.scale = 0.3f * scale;
    // Becomes the volt's length; a scale of 0 gives 0 here and so the fallback of 40.
    strike.param1 = 2.0f * scale;
    SpawnThunderRun(strike, 1);
    const float d[3] = {efEffect::kit::Sin(angle), 0.0f, efEffect::kit::Cos(angle)};
    SpawnHitThrust3Blue(position, d, scale);
}
