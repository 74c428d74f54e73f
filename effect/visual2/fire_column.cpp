// The fire storm.
#include "effect/visual2/fire_column.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/log/debug_log.h"
#include "foundation/log/failure_filter.h"

using namespace efEffect::kit;

namespace {

struct StormColours {
    // `spark` has no alpha, because SpawnFlameBurst puts a random one into its top byte; the other
    // colours carry their own.
    std::uint32_t tube1, tube2, inner, middle, outer, smoke, tongue, spark;
};

// The tables are static, so the returned reference stays valid and callers may hold on to it.
const StormColours& storm_colours(bool blue)
{
    static const StormColours normal{0xC8C86432u, 0xC8C83232u, 0x46C86432u, 0x55C85032u,
                                     0x64C83232u, 0x64C85032u, 0x64C86432u, 0xC86432u};
    static const StormColours cold{0xC86464C8u, 0xC83232C8u, 0x466464C8u, 0x555FBEFFu,
                                   0x643232C8u, 0x645FBEFFu, 0x646464C8u, 0x6464C8u};
    return blue ? cold : normal;
}

// The largest storm a request may ask for: its swirl count (36 a unit of size) stays a few
// thousand. Larger, infinite or undefined sizes make a storm of size 1, logged once per cause.
constexpr float kLargestStormSize = 100.0f;

float checked_storm_size(float size)
{
    // An undefined size fails this comparison like an oversized one, so both reach the fallback
    // below.
    if (std::fabs(size) <= kLargestStormSize)
        return size;
    static CauseFilter causes;
    const char* cause = std::isnan(size) ? "undefined" : std::isinf(size) ? "infinite" : "too large";
    if (causes.is_new(cause))
        debug_printf_utf8("effect: fire storm of %s size %g made with size 1", cause, double(size));
    return 1.0f;
}

} // namespace

namespace efEffect {

// Radius, height and swirl count are computed from m_size, so m_size must stay declared before
// them in the class. The check has to come first, as converting an infinite or undefined float to
// an integer is undefined behaviour. Size 1 gives radius 6, height 12 and 36 swirls.
CFireStorm::CFireStorm(const float* position, bool blue, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(checked_storm_size(size)), m_radius(6.0f * m_size),
      m_height(12.0f * m_size), m_swirlTotal(static_cast<std::int32_t>(36.0f * m_size)), m_blue(blue)
{
    std::memcpy(m_position, position, sizeof m_position);
}

// Places one swirl on a helix that makes two full turns on its way up. At size 1, swirl 9 of 36
// has f = 0.25, so it sits 3 units up at half a turn. Update calls this just while m_swirls is
// below m_swirlTotal, which keeps f below 1.
void CFireStorm::Swirl()
{
    const StormColours& c = storm_colours(m_blue);
    const float f = static_cast<float>(m_swirls) / static_cast<float>(m_swirlTotal);
    const float w = 0.5f * m_radius * (0.9f + 0.2f * DrawUnit());
    const double life = 0.7 + 0.2 * static_cast<double>(DrawUnit());
    const float azimuth = 2.0f * kTwoPi * f;
    const float q[3] = {m_position[0], m_position[1] + f * m_height, m_position[2]};
    const float orbit = m_radius / 20.0f;
    // The three layers share place and width but not life: with life 0.8 they last about 0.26,
    // 0.53 and 0.8 s, so the colour shifts from inner to outer as the swirl ages.
    SpawnOrbitWind(q, c.inner, w, 2.0f * w, orbit, azimuth, 5, 0.33 * life);
    SpawnOrbitWind(q, c.middle, w, 2.0f * w, orbit, azimuth, 5, 0.66 * life);
    SpawnOrbitWind(q, c.outer, w, 2.0f * w, orbit, azimuth, 5, life);
    ++m_swirls;
}

bool CFireStorm::Update(double dt)
{
    const StormColours& c = storm_colours(m_blue);
    const float s = m_size, R = m_radius;
    if (!m_started) {
        m_started = true;
        // The three tubes start 0.1 s apart.
        for (int i = 0; i < 3; ++i)
            if (CEffectModel* tube = SpawnTubeEffectEx(m_position, c.tube1, 15.0f * s, c.tube2, 0, 1.0f, 0.4))
                tube->m_elapsed = -0.1 * i;
        PlaySounds({L"ef077", L"ef933", L"ef803", L"ef063", L"ef064", L"ef072"});
    }
    // One tick count drives both loops below, so swirls and smoke keep a ratio of 5 to 3 at any
    // frame rate until the swirls run out. Three ticks in one frame make up to 15 swirls and 9
    // puffs.
    const std::uint64_t ticks = Every(0.02, dt);
    for (std::uint64_t n = 5 * ticks; n > 0 && m_swirls < m_swirlTotal; --n)
        Swirl();
    for (std::uint64_t n = 3 * ticks; n > 0; --n) {
        const float d = (0.4f + 0.1f * DrawUnit()) * R;
        const float theta = kTwoPi * DrawTurn();
        // d sets both the distance and, divided by 3, the size of the puff, so wider puffs tend to
        // stand further out.
        const float rho = 0.5f * d + 0.5f * d * DrawUnit();
        const float at[3] = {m_position[0] + rho * Cos(theta), m_position[1], m_position[2] + rho * Sin(theta)};
        SpawnSmokeRise(at, c.smoke, 0.4, d / 3.0f, m_height, 4.0f);
    }
    // m_bursts caps the flame bursts at six over the whole storm, not per update. They stand from
    // R outwards, outside the smoke.
    for (std::uint64_t n = Every(0.1, dt); n > 0 && m_bursts < 6; --n) {
        const float b = (0.2f + 0.2f * DrawUnit()) * 2.0f * R;
        const float g = (0.4f + 0.4f * DrawUnit()) * 2.0f * R;
        const float theta = kTwoPi * DrawTurn();
        const float rho = R * (1.0f + 0.4f * DrawUnit());
        const float at[3] = {m_position[0] + rho * Cos(theta), m_position[1], m_position[2] + rho * Sin(theta)};
        SpawnFlameBurst(at, m_blue, b, g, 1.0);
        ++m_bursts;
    }
    // Five swirls per 0.02 s tick need total / 5 ticks; 0.4 s is added to that. At size 1 this is
    // 0.4 + 0.02 * 7.2 = 0.544 s, and a larger storm lasts longer.
    return 0.4 + 0.02 * static_cast<double>(m_swirlTotal) / 5.0 > m_elapsed;
}

} // namespace efEffect

// A scale of 7 makes a storm of size 1, in the normal colours.
efEffect::CFireStorm* SpawnFireStorm(const float* position, float scale)
{
    return new efEffect::CFireStorm(position, false, scale / 7.0f);
}

CBillboard* SpawnSmokeRise(const float* position, std::uint32_t colour, double lifetime, float size, float rise,
                           float heightRatio)
{
    // The puff starts square, and heightRatio affects its final height alone: the storm's ratio of
    // 4 ends at 2.4 w wide and 9.6 w high. The result is null when no billboard could be made.
    const float w = (0.4f + 0.2f * efEffect::DrawUnit()) * size;
    CBillboard* puff = efEffect::SpawnChildBillboard(5, Params(position, w, w, colour), lifetime, L"smoke_00");
    if (!puff)
        return nullptr;
    const float top[3] = {position[0], position[1] + rise, position[2]};
    MoveTo(puff, EaseLinear, top);
    Grow(puff, EaseLinear, 2.4f * w, 2.4f * w * heightRatio);
    Fade(puff, 0.2f, 0.6f);
    return puff;
}

void SpawnFlameBurst(const float* position, bool blue, float size, float height, double lifetime)
{
    const StormColours& c = storm_colours(blue);
    BillboardParams p = Params(position, 2.0f * size, 0.0f, c.tongue);
    // Anchors the tongue at its lower edge, so it grows upwards from the ground and not both ways
    // from its middle.
    p.pivot[1] = 1.0f;
    if (CBillboard* tongue = efEffect::SpawnChildBillboard(5, p, lifetime, L"ball_05")) {
        Grow(tongue, EaseRoot4, 0.0f, height);
        Fade(tongue, 0.0f, 0.7f);
    }
    for (int i = 0; i < 8; ++i) {
        const float k = (0.1f + 0.4f * efEffect::DrawUnit()) * size;
        // 0 to 114 on top of 140 keeps the alpha at 254 or less, so the shift loses no bits.
        const std::uint32_t a = xorshift128_next() % 115u;
        const double life = 0.8 + 0.4 * Random01();
        CBillboard* spark =
            efEffect::SpawnChildBillboard(5, Params(position, k, k, (140u + a) << 24 | c.spark), life, L"ball_02");
        if (!spark)
            continue;
        float v[3];
        RandomDirection(v);
        const float q = 5.0f - 4.0f * efEffect::DrawUnit();
        // Speeds follow height / 18, apart from the random vertical part q * v[1]. With height 9
        // and a draw of 0.5, l is 30 * 0.5 = 15, so the spark climbs at 15 plus that part until
        // gravity turns it back.
        const float m = (1.0f + efEffect::DrawUnit()) * height / 18.0f;
        const float l = (20.0f + 20.0f * efEffect::DrawUnit()) * height / 18.0f;
        const float velocity[3] = {q * m * v[0], q * v[1] + l, q * m * v[2]};
        const float gravity[3] = {0.0f, -30.0f, 0.0f};
        Ballistic(spark, EaseLinear, velocity, gravity);
        Fade(spark, 0.0f, 0.7f);
    }
}
