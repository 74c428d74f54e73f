// The curse rain.
#include "effect/visual2/curse_rain.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual2/quil_strike.h"
#include "effect/visual2/wind_twister.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace efEffect {

using namespace kit;

CCurseRain::CCurseRain(const EffectSpawnRequest& request)
    : CFrameEffect(kEffectUpdateOnlyGroup, 5), m_scale(request.scale)
{
    std::memcpy(m_position, request.position, sizeof m_position);
}

// A drop's streak and landing are built together in one step, so nothing here has to follow a
// drop, and the effect can end while its last drops are still falling.
bool CCurseRain::Update(double dt)
{
    // 1.4 pi is 252 degrees, a direction of about (-0.31, -0.95): steeply down and a little
    // towards -x.
    const float slant = (1.5f - 0.1f) * kPi;
    // At 60 steps a second this gives five or six drops a step, so the rate doesn't depend on the
    // frame rate.
    for (std::uint64_t n = Every(1.0 / 350.0, dt); n > 0; --n) {
        const float a = kTwoPi * DrawTurn();
        // The square root spreads the drops evenly over the area: a draw of 0.25 gives r = 11, so
        // a quarter of them fall within half the radius.
        const float r = 22.0f * std::sqrt(DrawUnit());
        const float at[3] = {m_position[0] + r * Cos(a), m_position[1], m_position[2] + r * Sin(a)};
        SpawnCurseRainDrop(0.75, 0.0, at, 30.0f, 10.0f * m_scale, slant);
        // Ends in the middle of a step if need be; ticks left over in the loop are dropped, so the
        // count stays exact.
        if (++m_drops >= kCurseRainDrops)
            return false;
    }
    return true;
}

} // namespace efEffect

using namespace efEffect::kit;
using efEffect::DrawTurn;
using efEffect::DrawUnit;

namespace {

void streak(double life, double delay, const float* p, float fall, float s, float slant)
{
    const float w = (0.04f + 0.02f * DrawUnit()) * s;
    const float h = (0.8f + 0.4f * DrawUnit()) * s;
    const float d[3] = {Cos(slant), Sin(slant), 0.0f};
    // The streak starts back along the slant. For a fall of 30 at 252 degrees that is about 9.3 to
    // the +x side and 28.5 above the landing point.
    const float q[3] = {p[0] - fall * d[0], p[1] - fall * d[1], p[2]};
    const BillboardParams params = Params(q, w, 0.0f, 0xC8000000u);
    auto* line = static_cast<CPrimitive*>(
        efEffect::AdoptChild(new CPrimitive(&params, 2, false, nullptr, 0, life), L"hit2"));
    if (!line)
        return;
    // It starts with no height and stretches to h while thinning to a third of its width.
    Grow(line, EaseLinear, w / 3.0f, h);
    MoveTo(line, EaseLinear, p);
    line->m_elapsed = -delay;
    Fade(line, 0.0f, 0.8f);
    // The axis points against the fall, back to where the streak came from.
    line->m_axis[0] = -d[0];
    line->m_axis[1] = -d[1];
    line->m_axis[2] = -d[2];
    line->m_zEnable = false;
    line->m_alignToAxis = line->m_faceCamera = true;
}

void ripple(const float* p, float s, double start)
{
    const float r1 = (0.1f + 0.05f * DrawUnit()) * s;
    SpawnSpinningWindRing(p, r1, 0x32000000u, 2, 0.5, start);
}

void droplet(const float* p, float reach, float lift, float c, double start)
{
    const float elevation = kTwoPi * DrawTurn();
    const float azimuth = kTwoPi * DrawTurn();
    float e[3];
    DirectionFromAngles(e, azimuth, elevation);
    // Keeps the droplet between 0.2 and 1 times reach from the landing point.
    const float distance = reach - 0.8f * reach * DrawUnit();
    const float o[3] = {e[0] * distance, e[1] * distance, e[2] * distance};
    const float size = 0.3f * c + 0.6f * c * DrawUnit();
    // Alpha comes to about 70 to 130; shifted into the top byte with no colour bits it gives
    // translucent black.
    const std::uint32_t alpha =
        std::min<std::uint32_t>(255u, static_cast<std::uint32_t>((0.7f + 0.6f * DrawUnit()) * 100.0f));
    const double life = 0.4 + 0.2 * Random01();
    const float at[3] = {p[0] + o[0], p[1] + o[1], p[2] + o[2]};
    CBillboard* drop = efEffect::SpawnChildBillboard(2, Params(at, size, size, alpha << 24), life, L"ball_03");
    if (!drop)
        return;
    const float k1 = 1.0f + DrawUnit();
    const float k2 = 1.0f + DrawUnit();
    // Droplets fly outward the way they were offset, with one to two lifts of upward speed against
    // a downward pull of two lifts.
    const float velocity[3] = {k1 * o[0], o[1] + k2 * lift, k1 * o[2]};
    const float gravity[3] = {0.0f, -2.0f * lift, 0.0f};
    Ballistic(drop, EaseLinear, velocity, gravity);
    Fade(drop, 0.0f, 0.7f);
    drop->m_elapsed = -start;
}

} // namespace

void SpawnCurseRainDrop(double lifetime, double delay, const float* landing, float fall, float size, float slant)
{
    const float s = size;
    streak(lifetime, delay, landing, fall, s, slant);
    // The landing pieces are made now but start when the streak arrives: lifetime 0.75 with delay
    // 0 gives 0.75.
    const double landed = lifetime + delay;
    for (int i = 0; i < 6; ++i)
        ripple(landing, s, landed);
    const float reach = 0.12f * s, lift = 0.8f * s;
    // Drawn once per drop, so its four droplets share one base size; for size 10 that is 0.2 to
    // 0.3.
    const float c = (0.02f + 0.01f * DrawUnit()) * s;
    for (int i = 0; i < 4; ++i)
        droplet(landing, reach, lift, c, landed);
    struct Tube {
        std::uint32_t colour;
        float height, top;
    };
    for (const Tube t : {Tube{0x32000000u, 0.8f, 1.0f}, Tube{0x32000000u, 0.32f, 2.0f}, Tube{0x06000000u, 0.8f, 1.0f},
                         Tube{0x06000000u, 0.32f, 2.0f}})
        SpawnGrowingTube(landing, t.colour, 0.04f * s, t.height * s, t.top, 2, 0.4, landed);
}

void SpawnCurseRain(const EffectSpawnRequest& request)
{
    new efEffect::CCurseRain(request);
    PlayEffectSound(L"ef940", 100, 0.0);
    for (double d : {0.0, 1.0, 2.0})
        PlayEffectSound(L"ef077", 100, d);
    // The first drop lands 0.75 s after the start and the last at about 2.75 s, the span these
    // sounds and the random ones below cover.
    for (double d : {0.75, 1.25, 1.75, 2.25, 2.75})
        PlayEffectSound(L"ef807z", 100, d);
    for (int i = 0; i < 40; ++i) {
        const double first = 0.75 + 2.0 * Random01();
        PlayEffectSound(L"ef703", 100, first);
        const double second = 0.75 + 2.0 * Random01();
        PlayEffectSound(L"ef704", 100, second);
    }
}
