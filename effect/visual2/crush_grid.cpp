// The crush grid.
#include "effect/visual2/crush_grid.h"

#include "effect_engine/thunder.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/crystal.h"
#include "effect/visual2/eruption.h"
#include "effect/visual2/fire_column.h"

#include <cstdlib>

// Starts the fire storm and the glaciation, then walks a 7 x 7 grid and decides by each point's
// distance from the centre whether it gets lightning, a rock or nothing. Wind puffs and sounds
// finish the call. Grid effects are held back 0.3 s, so the storm and the ice lead.
void SpawnCrushGrid(const float* point)
{
    new efEffect::CFireStorm(point, false, 2.0f);
    new efEffect::CGlaciation(point, 1.0f, 0.6, 0.0);
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            // Distance counted in grid steps: i = -1, j = 1 gives 2 and gets lightning. Points at
            // 1 stay empty, as do those from 4 up, which cuts the square to a diamond.
            const int k = std::abs(i) + std::abs(j);
            const float c[3] = {point[0] + 5.0f * static_cast<float>(j), point[1],
                                point[2] + 5.0f * static_cast<float>(i)};
            if (k == 2) {
                const float top[3] = {c[0], c[1] + 40.0f, c[2]};
                const float mid[3] = {c[0], c[1] + 20.0f, c[2]};
                for (int n = 0; n < 3; ++n) {
                    // One thick bolt and two of half its width share the same path from 40 units
                    // up.
                    auto* bolt = new CLightningVolt(top, mid, c, n == 0 ? 0.8f : 0.4f, 0, 0.0f, 0, 1.0);
                    bolt->m_taperEnds = true;
                    bolt->m_elapsed = -0.3;
                }
                if (CBillboard* ring = SpawnBillboard(L"circle_11", c, 0.7, 6.5f, 0x806464C8u, 5))
                    ring->m_elapsed = -0.3;
                if (CThunderBall* ball = CreateThunderBall(c, 2.5f, 0.7f, true, 1.0))
                    ball->m_elapsed = -0.3;
            } else if (k == 0 || k == 3) {
                const float foot[3] = {c[0], point[1], c[2]};
                SpawnFieldRock(foot, k == 0 ? 1.2f : 0.8f, 0.3);
            }
        }
    for (int n = 0; n < 8; ++n) {
        // Lives vary, so the swirls do not all end at an even spacing; they start 0.2 s apart, the
        // last at 1.4 s.
        const double life = 1.6 + 0.4 * efEffect::DrawUnit();
        if (CBillboard* swirl = SpawnWindPuff(point, 0x64FFFFFFu, 2, life, 30.0f, 0.0f))
            swirl->m_elapsed = -0.2 * n;
    }
    efEffect::kit::PlaySounds({L"ef153", L"ef931", L"ef930", L"ef803", L"ef073", L"ef810", L"ef806"}, 0.3);
    efEffect::kit::PlaySounds({L"ef077", L"ef121"});
}
